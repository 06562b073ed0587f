// glyphsLib reads a Glyphs file we saved unedited (we write format 3) as it
// reads the original, directly and through the project format: a Glyphs 2
// family's master names and locations, zones on and off the metrics, stems,
// hints and the nodes they name (a layer listing its components before its
// paths among them), the nodes' own data, corner components, component
// backgrounds with their anchors, backup,
// bracket and colour layers and font keys; a single master's axis values; a
// Glyphs 3 family's named zones, the axis along which its masters do not
// vary, and a metric of the model's kind that only a filtered one gives; in
// both formats, components placed by hand beside a base that has a path,
// a rotated component's matrix, where a background path starts, the master
// of a brace layer, a glyph's metric keys beside its layers' own, the
// categories as stated and a carriage return in a display string.
#include <gtest/gtest.h>

#include "core/formats/glyphs/glyphs_file.h"
#include "core/project/project_file.h"
#include "oracle_python.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

// The values of both formats in one shape: zones as (position, size) from a
// format-2 master's list or a format-3 master's metric values, stems as
// (direction, width) from a format-2 master's two lists or the format-3
// definitions with the master's values. Stems of width 0 are those a master
// lacks where another has one more. Weight and width classes by number, as
// format 3 writes them; the axis map we write is the one glyphsLib derives from them,
// and the origin master the one glyphsLib builds on. Format 2 names the
// licence and the like by parameters, format 3 by properties.
constexpr const char* kBothFormatsFields = R"PY(
import sys, glyphsLib
f = glyphsLib.GSFont(sys.argv[1])
v3 = f.format_version >= 3
def n(v):
    try: return repr(float(v))
    except Exception: return repr(v)
def pt(v):
    if v is None or isinstance(v, str): return v
    return tuple(float(x) for x in v)
named = {'license': 'licenses', 'licenseURL': 'licenseURL', 'description': 'descriptions', 'vendorID': 'vendorID',
         'trademark': 'trademarks'}
skip = ('Axis Location', 'Axis Mappings', 'Variable Font Origin', 'Variation Font Origin', 'note', 'Axes') + tuple(named)
def names():
    if not v3: return sorted((named[p.name], p.value) for p in f.customParameters if p.name in named)
    out = []
    for p in f.properties:
        if p.key not in named.values(): continue
        out.append((p.key, p.value or (p.localized_values or {}).get('dflt')))
    return sorted(out)
def params(owner):
    return sorted('%s=%r' % (p.name, p.value) for p in owner.customParameters if p.name not in skip)
def zones(m):
    if not v3: return sorted((n(z.position), n(z.size)) for z in m.alignmentZones)
    out = []
    for d, v in zip(f.metrics, m.metrics):
        if d.filter or d.type == 'italic angle' or not v.overshoot: continue
        out.append((n(v.position), n(v.overshoot)))
    return sorted(out)
def stems(m):
    if not v3:
        out = [('h', n(s)) for s in (m.horizontalStems or [])] + [('v', n(s)) for s in (m.verticalStems or [])]
    else:
        out = [('h' if d.horizontal else 'v', n(v)) for d, v in zip(f.stems, m.stems)]
    return sorted(s for s in out if s[1] != '0.0')
classes = {'Thin': 100, 'ExtraLight': 200, 'UltraLight': 200, 'Light': 300, 'Normal': 400, 'Regular': 400,
           'Medium': 500, 'SemiBold': 600, 'DemiBold': 600, 'Bold': 700, 'ExtraBold': 800, 'UltraBold': 800,
           'Black': 900, 'Heavy': 900}
def weight(v): return classes.get(v, v) if isinstance(v, str) else int(v)
widths = {'Ultra Condensed': 1, 'Extra Condensed': 2, 'Condensed': 3, 'SemiCondensed': 4, 'Semi Condensed': 4,
          'Medium (normal)': 5, 'Semi Expanded': 6, 'Expanded': 7, 'Extra Expanded': 8, 'Ultra Expanded': 9}
def width(v): return widths.get(v, v) if isinstance(v, str) else int(v)
# The node a hint refers to, as glyphsLib finds it among the layer's paths.
def node(h, which):
    try:
        found = getattr(h, which)
        return None if found is None else (n(found.position.x), n(found.position.y))
    except Exception:
        return 'none'
from glyphsLib.builder.axes import get_regular_master
origin = get_regular_master(f).name
print('axes', [(a.name, a.axisTag) for a in f.axes], 'origin', origin)
print('note', repr(f.note), 'nice', bool(f.disablesNiceNames), 'display', list(f.DisplayStrings or []), 'date', f.date)
print('params', params(f), 'names', names(), 'userData', dict(f.userData))
for m in f.masters:
    print('master', m.id, m.name, [n(v) for v in m.axes], n(m.ascender), n(m.capHeight), n(m.xHeight), n(m.descender),
          n(m.italicAngle), repr(m.iconName))
    print('  zones', zones(m), 'stems', stems(m), 'params', params(m))
    print('  filtered', [(d.type, d.filter, n(v.position), n(v.overshoot)) for d, v in zip(f.metrics, m.metrics)
                         if d.filter] if v3 else [])
for i in f.instances:
    print('instance', i.name, [n(v) for v in i.axes], i.exports, i.isBold, i.isItalic, i.linkStyle, weight(i.weight), width(i.width))
for g in f.glyphs:
    print('glyph', g.name, g.category, g.subCategory, g.script, g.lastChange, g.leftMetricsKey, g.rightMetricsKey, g.widthMetricsKey, g.export,
          [int(u, 16) for u in g.unicodes], g.production)
    lines = []
    for l in g.layers:
        lines.append('  layer %s %r master=%s width=%s keys=%r/%r/%r anchors=%r comps=%r paths=%r' % (
            l.layerId, l.name, l.associatedMasterId, n(l.width), l.leftMetricsKey, l.rightMetricsKey, l.widthMetricsKey,
            sorted((a.name, n(a.position.x), n(a.position.y)) for a in l.anchors),
            [(c.name, [n(v) for v in c.transform], c.alignment) for c in l.components],
            [[(n(x.position.x), n(x.position.y), x.type, x.smooth, dict(x.userData)) for x in p.nodes] for p in l.paths]))
        if l.associatedMasterId != l.layerId:
            lines.append('    bracket %r color %r' % (l._bracket_info(), l._color_palette_index()))
        lines.append('    hints %r' % [(h.type, bool(h.horizontal), pt(h.origin), pt(h.target), h.name, node(h, 'originNode'),
                                         node(h, 'targetNode')) for h in l.hints])
        bg = l.background
        if bg is not None:
            lines.append('    background anchors=%r comps=%r paths=%r' % (
                sorted((a.name, n(a.position.x), n(a.position.y)) for a in bg.anchors),
                [(c.name, [n(v) for v in c.transform]) for c in bg.components],
                [[(n(x.position.x), n(x.position.y), x.type, dict(x.userData)) for x in p.nodes] for p in bg.paths]))
    for line in lines: print(line)
)PY";

// The fields of the file saved as it is, and through the project format.
void expect_read_as_the_original(const std::string& python, const fs::path& original) {
  auto font = read_glyphs_file(original, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  const std::string expected = run_python(python, kBothFormatsFields, {original.string()});
  TempDir dir;
  ASSERT_TRUE(write_glyphs_file(*font, dir.path() / "saved.glyphs", Lang::Fr));
  EXPECT_EQ(run_python(python, kBothFormatsFields, {(dir.path() / "saved.glyphs").string()}), expected) << original;
  ASSERT_TRUE(save_project(*font, dir.path() / "kept.quillora", Lang::Fr));
  auto reopened = open_project(dir.path() / "kept.quillora", Lang::Fr);
  ASSERT_TRUE(reopened) << reopened.error();
  ASSERT_TRUE(write_glyphs_file(*reopened, dir.path() / "project.glyphs", Lang::Fr));
  EXPECT_EQ(run_python(python, kBothFormatsFields, {(dir.path() / "project.glyphs").string()}), expected) << original;
}

class GlyphsSavedOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(GlyphsSavedOracle, GlyphsLibReadsOurSaveAsTheOriginal) {
  auto python = python_with("glyphsLib");
  if (!python) GTEST_SKIP() << "glyphsLib is not installed";
  expect_read_as_the_original(*python, fs::path(QUILLORA_TEST_DATA) / "glyphs" / GetParam());
}

// Every .glyphs file below the folder QUILLORA_GLYPHS_CORPUS names.
TEST(GlyphsSavedCorpusOracle, GlyphsLibReadsOurSaveAsTheOriginal) {
  const char* corpus = std::getenv("QUILLORA_GLYPHS_CORPUS");
  if (!corpus || !*corpus) GTEST_SKIP() << "QUILLORA_GLYPHS_CORPUS is not set";
  auto python = python_with("glyphsLib");
  if (!python) GTEST_SKIP() << "glyphsLib is not installed";
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(corpus, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".glyphs" && it->is_regular_file()) expect_read_as_the_original(*python, it->path());
  EXPECT_FALSE(ec) << corpus << ": " << ec.message();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GlyphsSavedOracle,
                         ::testing::Values("Glyphs2Family.glyphs", "Glyphs2Single.glyphs", "kept/ZonesGrade.glyphs",
                                           "kept/FilteredMetric.glyphs", "FlatAxis.glyphs", "kept/Glyphs2Placed.glyphs",
                                           "kept/Glyphs3Placed.glyphs"),
                         [](const auto& info) {
                           return fs::path(info.param).stem().string();
                         });

}  // namespace
