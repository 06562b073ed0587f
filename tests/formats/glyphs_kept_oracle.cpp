// glyphsLib reads a Glyphs family we saved unedited as it reads the original:
// custom parameters, zones, guides, metric keys, colours, backgrounds, backup
// layers, userData, instances with their style linking, feature flags, the
// date, the masters' order and every component's transform.
#include <gtest/gtest.h>

#include "core/formats/glyphs/glyphs_file.h"
#include "oracle_python.h"
#include "python_oracle.h"
#include "test_support.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

// Every value of the file that a designer set, one line each, sorted within
// a glyph so that the order of its layers does not count.
constexpr const char* kFields = R"PY(
import sys, glyphsLib
f = glyphsLib.GSFont(sys.argv[1])
def n(v):
    try: return '%.4f' % float(v)
    except Exception: return repr(v)
def params(owner):
    return sorted('%s=%r' % (p.name, p.value) for p in owner.customParameters)
print('date', f.date, 'version', f.versionMajor, f.versionMinor, 'upm', f.upm)
print('params', params(f))
print('userData', dict(f.userData))
print('properties', sorted((p.key, repr(p.value), repr(sorted((p.localized_values or {}).items()))) for p in f.properties))
for ft in f.features: print('feature', ft.name, ft.automatic, ft.disabled, repr(ft.code))
for m in f.masters:
    print('master', m.id, m.name, n(m.ascender), n(m.capHeight), n(m.xHeight), n(m.descender), n(m.italicAngle))
    print('  params', params(m))
    print('  zones', sorted((n(z.position), n(z.size)) for z in m.alignmentZones))
    print('  guides', [(n(g.position.x), n(g.position.y), n(g.angle), bool(g.locked)) for g in m.guides])
    print('  userData', dict(m.userData))
for i in f.instances:
    print('instance', i.name, i.exports, i.weight, i.width, i.isBold, i.isItalic, i.linkStyle, i.familyName,
          [n(v) for v in i.axes], params(i))
for g in f.glyphs:
    lines = []
    lines.append('glyph %s color=%r lk=%r rk=%r wk=%r note=%r production=%r userData=%r export=%r' % (
        g.name, g.color, g.leftMetricsKey, g.rightMetricsKey, g.widthMetricsKey, g.note, g.production,
        dict(g.userData), g.export))
    for l in g.layers:
        comps = [(c.name, [n(v) for v in c.transform], c.alignment) for c in l.components]
        paths = [len(p.nodes) for p in l.paths]
        bg = l.background
        lines.append('  layer %s %s width=%s anchors=%r comps=%r paths=%r guides=%r keys=%r/%r/%r userData=%r annotations=%d' % (
            l.layerId, l.name, n(l.width), sorted((a.name, n(a.position.x), n(a.position.y)) for a in l.anchors),
            comps, paths, [(n(x.position.x), n(x.position.y), n(x.angle)) for x in l.guides],
            l.leftMetricsKey, l.rightMetricsKey, l.widthMetricsKey, dict(l.userData), len(l.annotations)))
        if bg is not None:
            lines.append('    background paths=%r comps=%r' % ([len(p.nodes) for p in bg.paths], [(c.name, [n(v) for v in c.transform]) for c in bg.components]))
    print(lines[0])
    for line in sorted(lines[1:]): print(line)
)PY";

TEST(GlyphsKeptOracle, GlyphsLibReadsOurSaveAsTheOriginal) {
  auto python = python_with("glyphsLib");
  if (!python) GTEST_SKIP() << "glyphsLib is not installed";
  const fs::path original = fs::path(QUILLORA_TEST_DATA) / "glyphs" / "KeptFamily.glyphs";
  auto font = read_glyphs_file(original, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  TempDir dir;
  ASSERT_TRUE(write_glyphs_file(*font, dir.path() / "saved.glyphs", Lang::Fr));
  EXPECT_EQ(run_python(*python, kFields, {(dir.path() / "saved.glyphs").string()}),
            run_python(*python, kFields, {original.string()}));
}

}  // namespace
