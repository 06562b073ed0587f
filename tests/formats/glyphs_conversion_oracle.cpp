// Families moved between formats, read by the open tool chain: a UFO saved as
// .glyphs gives glyphsLib the UFO's font information, outlines, backgrounds
// and lib keys back and builds with fontmake; a Glyphs source exported as UFO sources carries glyphsLib's
// production names, backup layers and component anchors.
#include <gtest/gtest.h>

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

// The build takes those names: post's glyph names and underline as fontmake's.
TEST(GlyphsConversionOracle, ABuildOfAGlyphsSourceNamesItsGlyphsAsFontmakeDoes) {
  auto python = python_with("fontTools");
  auto fontmake = find_program("fontmake");
  if (!python || !fontmake) GTEST_SKIP() << "fontmake is not installed";
  const fs::path source = kData / "glyphs" / "ProductionNames.glyphs";
  auto font = read_glyphs_file(source, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  auto built = compile_ttf(*font);
  ASSERT_TRUE(built) << built.error().message;
  const fs::path ours = dir.path() / "ours.ttf";
  ASSERT_TRUE(write_file_safely(ours, std::string(built->bytes.begin(), built->bytes.end())));
  ASSERT_NO_FATAL_FAILURE(fontmake_ttf(*fontmake, source, dir.path()));
  constexpr const char* kPost = R"PY(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
print(f.getGlyphOrder(), f['post'].underlinePosition, f['post'].underlineThickness)
)PY";
  EXPECT_EQ(run_python(*python, kPost, {ours.string()}),
            run_python(*python, kPost, {(dir.path() / "out" / "ProductionNames-Regular.ttf").string()}));
}

}  // namespace
