// Glyph outlines of fonts that fontTools builds: cubic outlines of a CFF font
// in font units, and the first font of a collection.
#include <gtest/gtest.h>

#include "core/binary/compiled_glyph.h"
#include "font_corpus.h"
#include "test_support.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

const fs::path kDejaVuTtf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Arguments: a TrueType font, the CFF font to write, the collection to write.
// The CFF font (units per em 2000) has .notdef and "a", one contour of a
// line and a cubic curve; the collection holds it first, then the TrueType font.
constexpr const char* kBuildCffScript = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import TTFont, TTCollection
tt_path, otf_path, ttc_path = sys.argv[1:4]
fb = FontBuilder(2000, isTTF=False)
fb.setupGlyphOrder([".notdef", "a"])
fb.setupCharacterMap({ord("a"): "a"})
def charstring(draw):
    pen = T2CharStringPen(600, None)
    draw(pen)
    return pen.getCharString()
def notdef(pen):
    pass
def a(pen):
    pen.moveTo((100, -50))
    pen.lineTo((900, -50))
    pen.curveTo((900, 300), (700, 1500), (100, 1500))
    pen.closePath()
fb.setupCFF("Probe", {"FullName": "Probe"}, {".notdef": charstring(notdef), "a": charstring(a)}, {})
fb.setupHorizontalMetrics({".notdef": (600, 0), "a": (1000, 100)})
fb.setupHorizontalHeader(ascent=1600, descent=-400)
fb.setupNameTable({"familyName": "Probe", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost()
fb.save(otf_path)
ttc = TTCollection()
ttc.fonts = [TTFont(otf_path), TTFont(tt_path)]
ttc.save(ttc_path)
)PY";

}  // namespace

TEST(CompiledGlyphOracle, CffCurvesInFontUnitsAndTheFirstFontOfACollection) {
  if (!fonttools_python()) GTEST_SKIP() << "no Python with fontTools";
  if (!fs::exists(kDejaVuTtf)) GTEST_SKIP() << "DejaVu Sans is not installed";
  TempDir tmp;
  const fs::path otf = tmp.path() / "probe.otf", ttc = tmp.path() / "probe.ttc";
  auto r = run_fonttools(kBuildCffScript, {kDejaVuTtf.string(), otf.string(), ttc.string()});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "python did not start");

  Path expect;
  expect.move_to({100, -50});
  expect.line_to({900, -50});
  expect.cubic_to({900, 300}, {700, 1500}, {100, 1500});
  expect.line_to({100, -50});
  expect.close();
  const Bytes font = read_bytes(otf);
  EXPECT_EQ(compiled_glyph_path(font, 1, {}), expect);
  EXPECT_TRUE(compiled_glyph_path(font, 0, {}).empty());
  EXPECT_TRUE(compiled_glyph_path(font, 2, {}).empty());

  // Glyph 1 of the collection is the CFF font's, not DejaVu's.
  EXPECT_EQ(compiled_glyph_path(read_bytes(ttc), 1, {}), expect);
}
