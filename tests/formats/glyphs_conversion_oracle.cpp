// Families moved between formats, read by the open tool chain: a UFO saved as
// .glyphs gives glyphsLib the UFO's font information, outlines, backgrounds,
// lib keys and rules back and builds with fontmake; a Glyphs source exported
// as UFO sources carries glyphsLib's production names, backup layers,
// component anchors, bracket alternates and rules, instance names and
// parameters, glyph hints, metric keys and the kern writer's setting beside a
// kern feature written by hand.
#include <gtest/gtest.h>

#include <optional>

#include "core/fontbuild/font_build.h"
#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/project/project_file.h"
#include "oracle_python.h"
#include "platform/files.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(QUILLORA_TEST_DATA);

// The font-information values a family states by hand, one line each, of a
// UFO (argument "ufo") or of the first master glyphsLib makes of a Glyphs file.
constexpr const char* kStatedInfo = R"PY(
import sys
kind, path = sys.argv[1], sys.argv[2]
if kind == 'ufo':
    import ufoLib2
    info = ufoLib2.Font.open(path).info
else:
    import glyphsLib
    info = glyphsLib.to_ufos(glyphsLib.GSFont(path), minimize_glyphs_diffs=True)[0].info
for key in ['familyName', 'styleName', 'styleMapFamilyName', 'styleMapStyleName', 'unitsPerEm', 'italicAngle',
            'openTypeOS2TypoAscender',
            'openTypeOS2TypoDescender', 'openTypeOS2TypoLineGap', 'openTypeHheaAscender', 'openTypeHheaDescender',
            'openTypeHheaLineGap', 'openTypeOS2WinAscent', 'openTypeOS2WinDescent', 'postscriptUnderlinePosition',
            'postscriptUnderlineThickness', 'openTypeOS2StrikeoutPosition', 'openTypeOS2StrikeoutSize',
            'openTypeOS2WeightClass', 'openTypeOS2WidthClass', 'openTypeOS2CodePageRanges',
            'openTypeOS2UnicodeRanges', 'openTypeOS2Selection', 'openTypeOS2Panose', 'openTypeOS2VendorID']:
    value = getattr(info, key)
    if isinstance(value, list) and key != 'openTypeOS2Panose': value = sorted(value)
    if isinstance(value, float) and value == int(value): value = int(value)
    print(key, repr(value if value is None or isinstance(value, (str, list)) else int(value)))
)PY";

// The production names, layers and component info glyphsLib gives the first
// master of a Glyphs file, or that a UFO holds.
constexpr const char* kSourceLib = R"PY(
import sys
kind, path = sys.argv[1], sys.argv[2]
if kind == 'ufo':
    import ufoLib2
    ufo = ufoLib2.Font.open(path)
else:
    import glyphsLib
    ufo = glyphsLib.to_ufos(glyphsLib.GSFont(path), minimize_glyphs_diffs=True)[0]
print('names', sorted(ufo.lib.get('public.postscriptNames', {}).items()))
print('underline', ufo.info.postscriptUnderlinePosition, ufo.info.postscriptUnderlineThickness)
for layer in ufo.layers:
    if layer.name in ('public.default', 'public.background'): continue
    for g in sorted(layer, key=lambda g: g.name):
        print('layer', layer.name, g.name, g.width, [len(c) for c in g.contours],
              [(c.baseGlyph, tuple(c.transformation)) for c in g.components],
              sorted((a.name, a.x, a.y) for a in g.anchors))
for g in sorted(ufo, key=lambda g: g.name):
    info = g.lib.get('com.schriftgestaltung.Glyphs.ComponentInfo', [])
    anchors = [(i['name'], i['index'], i['anchor']) for i in info if 'anchor' in i]
    if anchors: print('component anchors', g.name, anchors)
)PY";

// fontmake's static fonts of a Glyphs file, in `dir`/out.
void fontmake_ttf(const fs::path& fontmake, const fs::path& source, const fs::path& dir) {
  auto r = run_process({.program = fontmake.string(),
                        .args = {"-g", source.string(), "-o", "ttf", "--output-dir", (dir / "out").string()},
                        .time_limit = std::chrono::minutes(10),
                        .working_dir = dir});
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->succeeded()) << r->err;
}

// The static font of a Glyphs file built by us into `ours` and by fontmake
// into `dir`/out.
void build_both(const fs::path& fontmake, const fs::path& source, const fs::path& dir, const fs::path& ours) {
  auto font = read_glyphs_file(source, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  auto built = compile_ttf(*font);
  ASSERT_TRUE(built) << built.error().message;
  ASSERT_TRUE(write_file_safely(ours, std::string(built->bytes.begin(), built->bytes.end())));
  ASSERT_NO_FATAL_FAILURE(fontmake_ttf(fontmake, source, dir));
}

// The font of `path` saved as .glyphs reads in `script` (argument "glyphs")
// as `want`.
void expect_saved_as_glyphs_to_read(const std::string& python, const char* script, const fs::path& path,
                                    const std::string& want) {
  SCOPED_TRACE(path.filename().string());
  auto font = load_font_file(path, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  const fs::path saved = dir.path() / "Stated.glyphs";
  ASSERT_TRUE(write_glyphs_file(*font, saved, Lang::Fr));
  EXPECT_EQ(run_python(python, script, {"glyphs", saved.string()}), want);
}

// The UFO, and the font fontmake built from it, saved as .glyphs.
TEST(GlyphsConversionOracle, AFontSavedAsGlyphsGivesGlyphsLibItsFontInfoBack) {
  auto python = python_with("glyphsLib, ufoLib2");
  if (!python) GTEST_SKIP() << "glyphsLib or ufoLib2 is not installed";
  const fs::path ufo = kData / "StatedMetrics.ufo";
  const std::string want = run_python(*python, kStatedInfo, {"ufo", ufo.string()});
  for (const fs::path& path : {ufo, kData / "import" / "StatedMetrics.ttf"})
    expect_saved_as_glyphs_to_read(*python, kStatedInfo, path, want);
}

// The zones and stems of a UFO (and of a CFF font) saved as .glyphs, as glyphsLib reads the
// file: zones off the metrics are metrics of their own and stem widths the
// font's stems. glyphsLib carries a format-3 file's zones and stems into no
// UFO, so they are taken from its reading of the file's metrics and stems,
// the way it turns format-2 zones into blue values: a zone that rises or sits
// at the baseline is a blue zone, one that hangs an other-blue zone. Family
// zones are parameters, which it carries into the UFO.
TEST(GlyphsConversionOracle, AUfoSavedAsGlyphsGivesGlyphsLibItsZonesAndStemsBack) {
  auto python = python_with("glyphsLib, ufoLib2");
  if (!python) GTEST_SKIP() << "glyphsLib or ufoLib2 is not installed";
  constexpr const char* kZones = R"PY(
import sys
kind, path = sys.argv[1], sys.argv[2]
def ints(values): return [int(v) if v == int(v) else v for v in values or []]
if kind == 'ufo':
    import ufoLib2
    info = ufoLib2.Font.open(path).info
    values = {key: getattr(info, key) for key in ['postscriptBlueValues', 'postscriptOtherBlues', 'postscriptStemSnapH',
                                                  'postscriptStemSnapV', 'postscriptFamilyBlues', 'postscriptFamilyOtherBlues']}
else:
    import glyphsLib
    f = glyphsLib.GSFont(path)
    m = f.masters[0]
    blues, others = [], []
    for d, v in zip(f.metrics, m.metrics):
        if d.filter or d.type == 'italic angle' or not v.overshoot: continue
        pos, size = v.position or 0, v.overshoot
        (blues if pos == 0 or size >= 0 else others).append(tuple(sorted((pos, pos + size))))
    stems = list(zip(f.stems, m.stems))
    info = glyphsLib.to_ufos(f, minimize_glyphs_diffs=True)[0].info
    values = {'postscriptBlueValues': [x for z in sorted(blues) for x in z],
              'postscriptOtherBlues': [x for z in sorted(others) for x in z],
              'postscriptStemSnapH': [w for d, w in stems if d.horizontal and w],
              'postscriptStemSnapV': [w for d, w in stems if not d.horizontal and w],
              'postscriptFamilyBlues': info.postscriptFamilyBlues,
              'postscriptFamilyOtherBlues': info.postscriptFamilyOtherBlues}
for key, value in values.items(): print(key, ints(value))
)PY";
  const fs::path ufo = kData / "StatedMetrics.ufo";
  const std::string want = run_python(*python, kZones, {"ufo", ufo.string()});
  ASSERT_NE(want.find("942, 950"), std::string::npos) << want;
  // The font compiled from it holds them in its private dictionary.
  for (const fs::path& path : {ufo, kData / "import" / "StatedMetrics.otf"})
    expect_saved_as_glyphs_to_read(*python, kZones, path, want);
}

// A designspace of quadratic UFOs saved as .glyphs (directly and through the
// project format) gives glyphsLib's designspace and UFOs of the file the
// original's outlines, point by point, their backgrounds, the lib keys of
// the designspace, the packages and the glyphs, and the creation date.
TEST(GlyphsConversionOracle, AQuadraticDesignspaceSavedAsGlyphsComesBackThroughGlyphsLib) {
  auto python = python_with("glyphsLib, ufoLib2");
  if (!python) GTEST_SKIP() << "glyphsLib or ufoLib2 is not installed";
  constexpr const char* kFamily = R"PY(
import os, sys
import glyphsLib, ufoLib2
from fontTools.designspaceLib import DesignSpaceDocument
kind, path = sys.argv[1], sys.argv[2]
if kind == 'ufo':
    doc = DesignSpaceDocument.fromfile(path)
    ufos = [ufoLib2.Font.open(os.path.join(os.path.dirname(path), s.filename)) for s in doc.sources]
else:
    doc = glyphsLib.to_designspace(glyphsLib.GSFont(path), ufo_module=ufoLib2, minimize_glyphs_diffs=True)
    ufos = [s.font for s in doc.sources]
def own(lib): return sorted((k, v) for k, v in lib.items() if k.startswith('com.example'))
def contours(g): return [[(p.segmentType, p.x, p.y, p.smooth) for p in c.points] for c in g.contours]
print('designspace', own(doc.lib))
for u in ufos:
    print('master', u.info.styleName, u.info.openTypeHeadCreated, own(u.lib))
    for name in ['o', 'ring', 'l']:
        print('  glyph', name, u[name].width, contours(u[name]), own(u[name].lib))
    background = u.layers['public.background'] if 'public.background' in u.layers else {}
    for name in sorted(background.keys()):
        if background[name].contours: print('  background', name, contours(background[name]))
)PY";
  const fs::path source = kData / "lib_background" / "LibBackground.designspace";
  const std::string want = run_python(*python, kFamily, {"ufo", source.string()});
  ASSERT_NE(want.find("qcurve"), std::string::npos) << want;
  ASSERT_NE(want.find("background o"), std::string::npos) << want;
  auto font = load_font_file(source, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  ASSERT_TRUE(write_glyphs_file(*font, dir.path() / "Saved.glyphs", Lang::Fr));
  EXPECT_EQ(run_python(*python, kFamily, {"glyphs", (dir.path() / "Saved.glyphs").string()}), want);
  ASSERT_TRUE(save_project(*font, dir.path() / "Kept.quillora", Lang::Fr));
  auto reopened = open_project(dir.path() / "Kept.quillora", Lang::Fr);
  ASSERT_TRUE(reopened) << reopened.error();
  ASSERT_TRUE(write_glyphs_file(*reopened, dir.path() / "Project.glyphs", Lang::Fr));
  EXPECT_EQ(run_python(*python, kFamily, {"glyphs", (dir.path() / "Project.glyphs").string()}), want);
}

// The UFO's features hold a GDEF block, which fontmake refuses in a Glyphs
// file: its glyph classes go to the glyphs' categories and its carets to
// anchors instead.
TEST(GlyphsConversionOracle, FontmakeBuildsAUfoWithAGdefBlockSavedAsGlyphs) {
  auto python = python_with("fontTools");
  auto fontmake = find_program("fontmake");
  if (!python || !fontmake) GTEST_SKIP() << "fontmake is not installed";
  auto font = read_single_ufo(kData / "StatedMetrics.ufo", Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  const fs::path saved = dir.path() / "Stated.glyphs";
  ASSERT_TRUE(write_glyphs_file(*font, saved, Lang::Fr));
  ASSERT_NO_FATAL_FAILURE(fontmake_ttf(*fontmake, saved, dir.path()));
  const fs::path ttf = dir.path() / "out" / "Stated-BoldItalic.ttf";
  ASSERT_TRUE(fs::exists(ttf));
  // The glyph classes the block gave, and the line metrics the UFO stated.
  constexpr const char* kBuilt = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
gdef = f['GDEF'].table
print(sorted(gdef.GlyphClassDef.classDefs.items()))
print([[c.Coordinate for c in g.CaretValue] for g in gdef.LigCaretList.LigGlyph])
print(f['hhea'].ascent, f['hhea'].descent, f['hhea'].lineGap, f['OS/2'].fsSelection & 0x80)
)PY";
  EXPECT_EQ(run_python(*python, kBuilt, {ttf.string()}),
            "[('A', 1), ('A_A', 2), ('Aacute', 1), ('acutecomb', 3)]\n[[600]]\n950 -268 0 0\n");
}

TEST(GlyphsConversionOracle, AGlyphsSourceExportedAsUfoHasGlyphsLibsNamesLayersAndComponentAnchors) {
  auto python = python_with("glyphsLib, ufoLib2");
  if (!python) GTEST_SKIP() << "glyphsLib or ufoLib2 is not installed";
  const fs::path source = kData / "glyphs" / "ProductionNames.glyphs";
  auto font = read_glyphs_file(source, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  auto written = write_ufo_sources(*font, dir.path());
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(run_python(*python, kSourceLib, {"ufo", written->string()}),
            run_python(*python, kSourceLib, {"glyphs", source.string()}));
}

// What glyphsLib gives fontmake of a Glyphs source (argument "glyphs") or what
// a designspace with its sources holds: the designspace lib, the masters' and
// brace layers' locations, each instance's names, style-map names, custom
// parameters and location, each master's glyph hints and metric keys.
constexpr const char* kFontmakeRoad = R"PY(
import os, sys
from fontTools.designspaceLib import DesignSpaceDocument
kind, path = sys.argv[1], sys.argv[2]
if kind == 'glyphs':
    import glyphsLib
    doc = glyphsLib.to_designspace(glyphsLib.GSFont(path), minimize_glyphs_diffs=False)
    fonts = [s.font for s in doc.sources if not s.layerName]
else:
    import ufoLib2
    doc = DesignSpaceDocument.fromfile(path)
    fonts = [ufoLib2.Font.open(os.path.join(os.path.dirname(path), s.filename)) for s in doc.sources if not s.layerName]
print('lib', sorted((k, repr(v)) for k, v in doc.lib.items() if k != 'public.skipExportGlyphs'))
# Masters and brace layers by location (the layers' names differ).
print('sources', sorted((bool(s.layerName), sorted((k, float(v)) for k, v in s.location.items())) for s in doc.sources))
PARAMS = 'com.schriftgestaltung.customParameters'
for i in doc.instances:
    params = [list(p) for p in i.lib.get(PARAMS, [])]
    print('instance', i.familyName, i.styleName, i.styleMapFamilyName, i.styleMapStyleName, i.postScriptFontName, params,
          sorted((k, float(v)) for k, v in i.location.items()))
for f in fonts:
    for g in sorted(f, key=lambda g: g.name):
        lib = sorted((k, repr(v)) for k, v in g.lib.items() if k == 'com.schriftgestaltung.hints' or
                     (k.startswith('com.schriftgestaltung.Glyphs.') and 'MetricsKey' in k))
        print('glyph', f.info.styleName, g.name, lib)
)PY";

// The Glyphs fixture `source` read and exported as UFO sources into `folder`:
// `written` names the designspace (left empty, the test failed).
void export_glyphs_source(const fs::path& source, const fs::path& folder, std::optional<fs::path>& written) {
  auto font = read_glyphs_file(source, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  auto out = write_ufo_sources(*font, folder);
  ASSERT_TRUE(out) << out.error();
  written = *out;
}

TEST(GlyphsConversionOracle, AGlyphsSourceExportedAsUfoGivesFontmakeItsInstancesHintsKeysAndKernWriter) {
  auto python = python_with("glyphsLib, ufoLib2");
  if (!python) GTEST_SKIP() << "glyphsLib or ufoLib2 is not installed";
  for (const char* name : {"HandKern2.glyphs", "HandKern3.glyphs"}) {
    SCOPED_TRACE(name);
    const fs::path source = kData / "glyphs" / name;
    TempDir dir;
    std::optional<fs::path> written;
    export_glyphs_source(source, dir.path(), written);
    if (!written) return;
    EXPECT_EQ(run_python(*python, kFontmakeRoad, {"ufo", written->string()}),
              run_python(*python, kFontmakeRoad, {"glyphs", source.string()}));
  }
}

// The designspace `ds` that glyphsLib makes of a Glyphs file (argument
// "glyphs"), or one on disk with its sources.
const std::string kReadDesignspace = R"PY(
import sys
kind, path = sys.argv[1], sys.argv[2]
if kind == 'glyphs':
    import glyphsLib
    ds = glyphsLib.to_designspace(glyphsLib.GSFont(path), minimize_glyphs_diffs=True)
else:
    from fontTools.designspaceLib import DesignSpaceDocument
    import ufoLib2
    ds = DesignSpaceDocument.fromfile(path)
    ds.loadSourceFonts(ufoLib2.Font.open)
)PY";

// The rules of such a designspace, and each source's alternate glyphs:
// drawing, advance, components, code points, the layer they come from, kerning.
const std::string kBrackets = kReadDesignspace + R"PY(
for r in ds.rules:
    print('rule', r.name, [[(c['name'], float(c['minimum']), float(c['maximum'])) for c in s] for s in r.conditionSets], r.subs)
for s in ds.sources:
    f = s.font
    for g in sorted(f, key=lambda g: g.name):
        if 'BRACKET' not in g.name: continue
        print('glyph', s.styleName, g.name, g.width, g.unicodes, [[(p.x, p.y, p.segmentType) for p in c] for c in g.contours],
              [c.baseGlyph for c in g.components], g.lib.get('com.schriftgestaltung.Glyphs._originalLayerName'))
    print('kerning', s.styleName, sorted((k, v) for k, v in f.kerning.items() if 'BRACKET' in k[0] + k[1]))
    print('groups', s.styleName, sorted((k, v) for k, v in f.groups.items() if any('BRACKET' in n for n in v)))
)PY";

// A Glyphs source's bracket layers exported as UFO sources, as glyphsLib
// writes them: the alternate glyphs in every master (a master without the
// layer lending its drawing) and the rules that substitute them, Glyphs 3's
// axis rules and Glyphs 2's layer names alike.
TEST(GlyphsConversionOracle, BracketLayersExportAsGlyphsLibsAlternatesAndRules) {
  auto python = python_with("glyphsLib, ufoLib2");
  if (!python) GTEST_SKIP() << "glyphsLib or ufoLib2 is not installed";
  for (const char* name : {"BracketLayers3.glyphs", "BracketLayers2.glyphs"}) {
    SCOPED_TRACE(name);
    const fs::path source = kData / "glyphs" / name;
    TempDir dir;
    std::optional<fs::path> written;
    export_glyphs_source(source, dir.path(), written);
    if (!written) return;
    const std::string theirs = run_python(*python, kBrackets, {"glyphs", source.string()});
    EXPECT_NE(theirs.find("a.BRACKET.500"), std::string::npos);
    EXPECT_EQ(run_python(*python, kBrackets, {"designspace", written->string()}), theirs);
  }
}

// The rules of one set of one condition on the first axis reaching one of its
// ends, of a designspace or of the one glyphsLib makes of a Glyphs file: its range, and per
// substitution the glyph substituted and its substitute's drawing in every
// source (alternates named as each tool names them), the rules in the order
// of their ranges.
const std::string kBracketRules = kReadDesignspace + R"PY(
first = ds.axes[0]
design = [d for _, d in first.map] or [first.minimum, first.maximum]
blocks = []
for r in ds.rules:
    if len(r.conditionSets) != 1 or len(r.conditionSets[0]) != 1 or r.conditionSets[0][0]['name'] != first.name: continue
    c = r.conditionSets[0][0]
    if c['minimum'] > min(design) and c['maximum'] < max(design): continue
    block = ['rule %s %s' % (float(c['minimum']), float(c['maximum']))]
    for a, b in r.subs:
        for s in ds.sources:
            if s.layerName: continue
            g = s.font[b]
            block.append('  %s %s %s' % (a, g.width, [[(p.x, p.y, p.segmentType) for p in contour] for contour in g]))
    blocks.append('\n'.join(block))
print('\n'.join(sorted(blocks)))
)PY";

// A designspace's rules saved as .glyphs, as glyphsLib reads the file: the
// rule Glyphs can say as bracket layers substitutes, over the same range, a
// glyph drawn as the designspace's alternate in every master.
TEST(GlyphsConversionOracle, RulesSavedAsGlyphsGiveGlyphsLibTheSameAlternates) {
  auto python = python_with("glyphsLib, ufoLib2");
  if (!python) GTEST_SKIP() << "glyphsLib or ufoLib2 is not installed";
  const fs::path source = kData / "RulesVariable" / "Rules.designspace";
  auto font = load_font_file(source, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  const fs::path saved = dir.path() / "Rules.glyphs";
  ASSERT_TRUE(write_glyphs_file(*font, saved, Lang::Fr));
  const std::string theirs = run_python(*python, kBracketRules, {"designspace", source.string()});
  EXPECT_NE(theirs.find("rule 60.0 90.0"), std::string::npos) << theirs;
  EXPECT_NE(theirs.find("rule 20.0 40.0"), std::string::npos) << theirs;
  EXPECT_EQ(run_python(*python, kBracketRules, {"glyphs", saved.string()}), theirs);
}

// The build takes those names: post's glyph names and underline as fontmake's.
TEST(GlyphsConversionOracle, ABuildOfAGlyphsSourceNamesItsGlyphsAsFontmakeDoes) {
  auto python = python_with("fontTools");
  auto fontmake = find_program("fontmake");
  if (!python || !fontmake) GTEST_SKIP() << "fontmake is not installed";
  TempDir dir;
  const fs::path ours = dir.path() / "ours.ttf";
  ASSERT_NO_FATAL_FAILURE(build_both(*fontmake, kData / "glyphs" / "ProductionNames.glyphs", dir.path(), ours));
  constexpr const char* kPost = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
print(f.getGlyphOrder(), f['post'].underlinePosition, f['post'].underlineThickness)
)PY";
  EXPECT_EQ(run_python(*python, kPost, {ours.string()}),
            run_python(*python, kPost, {(dir.path() / "out" / "ProductionNames-Regular.ttf").string()}));
}

// A glyphOrder parameter orders the built glyphs, and those it leaves out
// come after them by name: a partial list, and one pasted as a single
// "/a/b" text, which names no glyph at all.
TEST(GlyphsConversionOracle, ABuildOfAGlyphsSourceOrdersItsGlyphsAsFontmakeDoes) {
  auto python = python_with("fontTools");
  auto fontmake = find_program("fontmake");
  if (!python || !fontmake) GTEST_SKIP() << "fontmake is not installed";
  auto text = read_file(kData / "glyphs" / "ProductionNames.glyphs");
  ASSERT_TRUE(text);
  const std::size_t at = text->find("familyName = ");
  ASSERT_NE(at, std::string::npos);
  constexpr const char* kOrder = R"PY(
import sys
from fontTools.ttLib import TTFont
print(TTFont(sys.argv[1]).getGlyphOrder())
)PY";
  for (const char* order : {"(f, ornament, A, micro)", "(\"/A/a/f\")"}) {
    SCOPED_TRACE(order);
    TempDir dir;
    const fs::path source = dir.path() / "Ordered.glyphs";
    ASSERT_TRUE(write_file_safely(source, text->substr(0, at) + "customParameters = (\n{\nname = glyphOrder;\nvalue = " +
                                              order + ";\n}\n);\n" + text->substr(at)));
    const fs::path ours = dir.path() / "ours.ttf";
    ASSERT_NO_FATAL_FAILURE(build_both(*fontmake, source, dir.path(), ours));
    fs::path theirs;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir.path() / "out", ec))
      if (e.path().extension() == ".ttf") theirs = e.path();
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(run_python(*python, kOrder, {ours.string()}), run_python(*python, kOrder, {theirs.string()}));
  }
}

// A Glyphs source stating no categories: fontmake's GDEF classes each glyph
// by glyphsLib's glyph data and its anchors (fi and fl ligatures by their code
// points, f_f by its name, ffi a base), and ours does the same, glyph for
// glyph, with the same ligature carets and marks placed alike.
TEST(GlyphsConversionOracle, ABuildOfAGlyphsSourceClassesItsGlyphsAsFontmakeDoes) {
  auto python = python_with("fontTools");
  auto fontmake = find_program("fontmake");
  if (!python || !fontmake) GTEST_SKIP() << "fontmake is not installed";
  TempDir dir;
  const fs::path ours = dir.path() / "ours.ttf";
  ASSERT_NO_FATAL_FAILURE(build_both(*fontmake, kData / "glyphs" / "GdefClasses.glyphs", dir.path(), ours));
  // By glyph ID: fontmake renames glyphs to their production names.
  constexpr const char* kGdef = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
gdef = f['GDEF'].table
print(sorted((f.getGlyphID(g), c) for g, c in gdef.GlyphClassDef.classDefs.items()))
carets = gdef.LigCaretList
print(sorted((f.getGlyphID(g), [c.Coordinate for c in l.CaretValue]) for g, l in zip(carets.Coverage.glyphs, carets.LigGlyph)) if carets else [])
)PY";
  const std::string theirs = run_python(*python, kGdef, {(dir.path() / "out" / "GdefClasses-Regular.ttf").string()});
  EXPECT_NE(theirs.find(", 2)"), std::string::npos) << theirs;
  EXPECT_EQ(run_python(*python, kGdef, {ours.string()}), theirs);
  // A ligature takes no mark as a base does: an acute after fi, after the
  // fi and fl characters and after a is placed as fontmake places it.
  if (auto hb = find_program("hb-shape")) {
    const fs::path text = dir.path() / "text.txt";
    ASSERT_TRUE(write_file_safely(text, "fi\xCC\x81 \xEF\xAC\x81\xCC\x81 \xEF\xAC\x82\xCC\x81 a\xCC\x81"));
    auto shape = [&](const fs::path& font) {
      auto r = run_process({.program = hb->string(), .args = {"--no-glyph-names", font.string(), "--text-file=" + text.string()},
                            .time_limit = std::chrono::minutes(1)});
      return r && r->succeeded() ? r->out : std::string("failed");
    };
    EXPECT_EQ(shape(ours), shape(dir.path() / "out" / "GdefClasses-Regular.ttf"));
  }
}

// The axes of a designspace, one line each, user values with three decimals:
// glyphsLib's of a .glyphs file ("glyphs"), designspaceLib's of a written
// designspace ("designspace"), or the fvar axes of a built font ("fvar",
// no map).
constexpr const char* kAxes = R"PY(
import logging, sys
logging.disable(logging.WARNING)
kind, path = sys.argv[1], sys.argv[2]
def n(v): return '%.3f' % float(v)
if kind == 'fvar':
    from fontTools.ttLib import TTFont
    for a in TTFont(path)['fvar'].axes:
        print(a.axisTag, n(a.minValue), n(a.defaultValue), n(a.maxValue))
    sys.exit()
if kind == 'glyphs':
    import glyphsLib, ufoLib2
    doc = glyphsLib.to_designspace(glyphsLib.GSFont(path), ufo_module=ufoLib2)
else:
    from fontTools.designspaceLib import DesignSpaceDocument
    doc = DesignSpaceDocument.fromfile(path)
for a in doc.axes:
    print(a.tag, n(a.minimum), n(a.default), n(a.maximum), ' '.join(n(u) + ':' + n(d) for u, d in a.map))
)PY";

// The axes glyphsLib reads in a Glyphs source are those it reads in our save
// of it, those of the sources we export and (bounds and default) those of
// our variable build: a Glyphs 2 family's implicit width axis set by its
// instances' width classes, whose masters state width 100 or none, and an
// optical-size axis that its exported instances span beyond the masters.
TEST(GlyphsConversionOracle, EveryRoadFromAGlyphsSourceHasTheAxesGlyphsLibReads) {
  auto python = python_with("glyphsLib, ufoLib2");
  if (!python) GTEST_SKIP() << "glyphsLib or ufoLib2 is not installed";
  const std::pair<const char*, const char*> cases[] = {
      {"ImplicitWidth2.glyphs", "wght 300.000 300.000 700.000 300.000:50.000 700.000:150.000\n"
                                "wdth 75.000 75.000 75.000 75.000:100.000\n"},
      {"InstanceSpan.glyphs", "wght 300.000 300.000 700.000 300.000:40.000 700.000:160.000\n"
                              "opsz 6.000 10.000 144.000 \n"}};
  for (const auto& [name, axes] : cases) {
    SCOPED_TRACE(name);
    const fs::path source = kData / "glyphs" / name;
    const std::string want = run_python(*python, kAxes, {"glyphs", source.string()});
    ASSERT_EQ(want, axes);
    auto font = read_glyphs_file(source, Lang::Fr);
    ASSERT_TRUE(font) << font.error();
    TempDir dir;
    ASSERT_TRUE(write_glyphs_file(*font, dir.path() / "Saved.glyphs", Lang::Fr));
    EXPECT_EQ(run_python(*python, kAxes, {"glyphs", (dir.path() / "Saved.glyphs").string()}), want);
    auto reread = read_glyphs_file(dir.path() / "Saved.glyphs", Lang::Fr);
    ASSERT_TRUE(reread) << reread.error();
    for (const Font* road : {&*font, &*reread}) {
      auto written = write_ufo_sources(*road, dir.path() / (road == &*font ? "sources" : "saved-sources"));
      ASSERT_TRUE(written) << written.error();
      EXPECT_EQ(run_python(*python, kAxes, {"designspace", written->string()}), want);
    }
    auto built = compile_variable_ttf(*font);
    ASSERT_TRUE(built) << built.error().message;
    const fs::path ttf = dir.path() / "Variable.ttf";
    ASSERT_TRUE(write_file_safely(ttf, std::string(built->bytes.begin(), built->bytes.end())));
    std::string bounds;
    for (std::size_t at = 0; at < want.size();) {
      const std::size_t end = want.find('\n', at);
      const std::string line = want.substr(at, end - at);
      std::size_t cut = 0;
      for (int i = 0; i < 4; ++i) cut = line.find(' ', cut + 1);
      bounds += line.substr(0, cut) + "\n";
      at = end + 1;
    }
    EXPECT_EQ(run_python(*python, kAxes, {"fvar", ttf.string()}), bounds);
  }
}

}  // namespace
