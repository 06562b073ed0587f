// UFO sources written from the font model, checked with fontTools: ufoLib
// validates every package, designspaceLib reads the designspace as the model
// says, we read what ufoLib writes, and fontmake builds a variable font.
#include <gtest/gtest.h>

#include <sstream>

#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "oracle_python.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"
#include "ufo/ufo.h"
#include "ufo_model_fixture.h"

using namespace quillora;
using namespace quillora::ufo_model_test;
namespace fs = std::filesystem;

namespace {

// Glyphs per layer and kerning pairs, after a validating read of everything.
const char* const kValidate = R"PY(
import sys
from fontTools.ufoLib import UFOReader
from fontTools.pens.recordingPen import RecordingPointPen
r = UFOReader(sys.argv[1], validate=True)
class Obj: pass
r.readInfo(Obj())
r.readGroups()
print("kerning %d" % len(r.readKerning()))
r.readLib()
r.readFeatures()
for layer in r.getLayerNames():
    gs = r.getGlyphSet(layer, validateRead=True, validateWrite=True)
    for name in gs.keys():
        gs.readGlyph(name, Obj(), RecordingPointPen(), validate=True)
    print("layer %s %d" % (layer, len(gs)))
)PY";

// The expected text comes from our own reader, so ufoLib has to accept each package and also count
// the same pairs and glyphs as we do.
TEST(UfoModelOracle, UfoLibValidatesEverythingWeWrite) {
  auto python = python_with("fontTools.ufoLib");
  if (!python) GTEST_SKIP() << "python3 with fontTools is not installed";
  TempDir dir;
  for (bool for_build : {false, true}) {
    const fs::path out = dir.path() / (for_build ? "build" : "export");
    ASSERT_TRUE(write_ufo_sources(two_master_font(), out, {.for_build = for_build}));
    for (const auto& e : fs::directory_iterator(out)) {
      // The export folder also holds the designspace, which UFOReader can't open.
      if (e.path().extension() != ".ufo") continue;
      auto ours = ufo::read_ufo(e.path(), Lang::Fr);
      ASSERT_TRUE(ours);
      std::ostringstream want;
      size_t pairs = 0;
      // Our kerning is nested by first member, while ufoLib returns one flat table of pairs, so
      // the seconds are added up. A fixture master has two firsts with one second each: 1 + 1 = 2.
      for (const auto& [a, seconds] : ours->kerning) pairs += seconds.size();
      want << "kerning " << pairs << "\n";
      for (const auto& l : ours->layers) want << "layer " << l.name << " " << l.glyphs.size() << "\n";
      // The script prints each layer's line after reading its glyphs, so a validation error cuts
      // the output short and the comparison fails. Layers must also come in the same order in both
      // readers.
      EXPECT_EQ(run_python(*python, kValidate, {e.path().string()}), want.str()) << e.path();
    }
  }
}

// Prints the document one item to a line, in document order. Locations are sorted by axis name to
// keep the text stable, and %g drops trailing zeros, so 30.0 prints as 30. The values are printed
// as stored, without applying the axis map.
const char* const kDesignspace = R"PY(
import sys
from fontTools.designspaceLib import DesignSpaceDocument
d = DesignSpaceDocument.fromfile(sys.argv[1])
def loc(l): return " ".join("%s=%g" % (k, v) for k, v in sorted(l.items()))
for a in d.axes:
    print("axis %s %s %g %g %g map %s" % (a.tag, a.name, a.minimum, a.default, a.maximum,
          " ".join("%g:%g" % m for m in a.map)))
for s in d.sources:
    print("source %s layer %s style %s at %s" % (s.filename, s.layerName, s.styleName, loc(s.location)))
for r in d.rules:
    print("rule %s %s subs %s" % (r.name,
          " ".join("%s %g..%g" % (c["name"], c["minimum"], c["maximum"]) for cs in r.conditionSets for c in cs),
          " ".join("%s>%s" % s for s in r.subs)))
for i in d.instances:
    print("instance %s at %s" % (i.styleName, loc(i.location)))
)PY";

TEST(UfoModelOracle, DesignspaceLibReadsOurDesignspace) {
  auto python = python_with("fontTools.designspaceLib");
  if (!python) GTEST_SKIP() << "python3 with fontTools is not installed";
  TempDir dir;
  // The third source expected below is the "{wght=450}" layer. It shares the Light package, names
  // its layer and has no style name, and its location is 30 + (450 - 300) / (500 - 300) * (80 -
  // 30) = 67.5. The rule's 500 to 700 becomes 80 to 120 through the same map.
  auto path = write_ufo_sources(two_master_font(), dir.path());
  ASSERT_TRUE(path) << path.error();
  // Locations and rule bounds in design coordinates (the map 300:30 500:80 700:120).
  EXPECT_EQ(run_python(*python, kDesignspace, {path->string()}),
            "axis wght Weight 300 300 700 map 300:30 500:80 700:120\n"
            "source Sanstitre-Light.ufo layer None style Light at Weight=30\n"
            "source Sanstitre-Bold.ufo layer None style Bold at Weight=120\n"
            "source Sanstitre-Light.ufo layer {wght=450} style None at Weight=67.5\n"
            "rule heavy_dollar Weight 80..120 subs O>O.alt\n"
            "instance Light at Weight=30\n"
            "instance Medium at Weight=80\n"
            "instance Bold at Weight=120\n");
}

// Writes a small package with ufoLib alone, so that reading it doesn't depend on our writer. The
// test below checks these values one by one, so change both together. No descender is written, the
// O is quadratic, and the glyph order differs from the alphabetical one.
const char* const kWriteUfo = R"PY(
import sys
from fontTools.ufoLib import UFOWriter
from fontTools.pens.pointPen import AbstractPointPen
w = UFOWriter(sys.argv[1], formatVersion=3)
class Info: pass
info = Info()
info.familyName = "Oracle"
info.styleName = "Bold"
info.unitsPerEm = 2048
info.ascender = 1500
w.writeInfo(info)
w.writeGroups({"public.kern1.O": ["O"], "public.kern2.A": ["A"]})
w.writeKerning({("public.kern1.O", "public.kern2.A"): -40, ("A", "O"): 12})
w.writeLib({"public.glyphOrder": ["O", "A"], "public.skipExportGlyphs": ["A"]})
w.writeFeatures("feature ss01 { sub O by A; } ss01;\n")
gs = w.getGlyphSet()
class G: pass
def draw_o(pen):
    pen.beginPath()
    for x, y, t in ((0, 0, "qcurve"), (100, 100, None), (200, 0, "qcurve"), (100, -100, None)):
        pen.addPoint((x, y), t)
    pen.endPath()
o = G(); o.width = 600; o.unicodes = [0x4F]
gs.writeGlyph("O", o, draw_o)
def draw_a(pen):
    pen.beginPath()
    pen.addPoint((0, 0), "line"); pen.addPoint((50, 700), "line", smooth=False); pen.addPoint((100, 0), "line")
    pen.endPath()
    pen.addComponent("O", (1, 0, 0, 1, 10, 20))
a = G(); a.width = 500; a.unicodes = [0x41]; a.anchors = [{"name": "top", "x": 50, "y": 700}]
a.lib = {"com.schriftgestaltung.Glyphs.glyph.leftMetricsKey": "=O"}
gs.writeGlyph("A", a, draw_a)
gs.writeContents()
w.writeLayerContents()
w.close()
)PY";

TEST(UfoModelOracle, WeReadWhatUfoLibWrites) {
  auto python = python_with("fontTools.ufoLib");
  if (!python) GTEST_SKIP() << "python3 with fontTools is not installed";
  TempDir dir;
  const fs::path ufo = dir.path() / "Oracle.ufo";
  // The script's output is not checked here; if it fails to write the package, the read that
  // follows reports it.
  run_python(*python, kWriteUfo, {ufo.string()});
  auto font = read_single_ufo(ufo, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ(font->info.family, "Oracle");
  EXPECT_EQ(font->info.upm, 2048);
  ASSERT_EQ(font->masters.size(), 1u);
  EXPECT_EQ(font->masters[0].name, "Bold");
  EXPECT_EQ(font->masters[0].ascender, 1500);
  // The package has no descender, so the reader fills one in from the em size: -0.2 * 2048 =
  // -409.6.
  EXPECT_DOUBLE_EQ(font->masters[0].descender, -409.6);
  EXPECT_EQ(font->masters[0].kerning.at("public.kern1.O").at("public.kern2.A"), -40);
  EXPECT_EQ(font->masters[0].kerning.at("A").at("O"), 12);
  EXPECT_EQ(font->groups.at("public.kern2.A"), std::vector<std::string>{"A"});
  EXPECT_EQ(font->features, "feature ss01 { sub O by A; } ss01;\n");
  ASSERT_EQ(font->glyphs.size(), 2u);
  // The positions follow public.glyphOrder, which lists O before A.
  const Glyph& o = *font->glyphs[0];
  const Glyph& a = *font->glyphs[1];
  EXPECT_EQ(o.name, "O");
  EXPECT_TRUE(o.export_);
  // A is listed in public.skipExportGlyphs: it is still read, but not exported.
  EXPECT_FALSE(a.export_);
  // The package names no master id; its only master is read as "m01".
  const Layer& ol = o.layers.at("m01");
  EXPECT_EQ(ol.width, 600);
  ASSERT_EQ(ol.contours.size(), 1u);
  // The contour starts with a qcurve point and not a move, which in UFO means closed. Its last
  // off-curve point belongs to the segment that runs back to the start.
  EXPECT_TRUE(ol.contours[0].closed);
  // Two quadratic segments (the second closes the contour), raised to cubics.
  EXPECT_EQ(std::count_if(ol.contours[0].nodes.begin(), ol.contours[0].nodes.end(),
                          [](const Node& n) { return n.kind == NodeKind::Off; }),
            2 * 2);
  const Layer& al = a.layers.at("m01");
  EXPECT_EQ(al.contours[0].nodes.size(), 3u);
  ASSERT_EQ(al.components.size(), 1u);
  // The last two numbers are the offset, in the same order as the script passes them to
  // addComponent.
  EXPECT_EQ(al.components[0].xform, (Affine{1, 0, 0, 1, 10, 20}));
  EXPECT_EQ(al.anchors, (std::vector<Anchor>{{"top", 50, 700}}));
  // The key arrives through the glyph's lib, since a glif has no element for metric keys.
  EXPECT_EQ(al.lsb_key, std::string("=O"));
}

TEST(UfoModelOracle, FontmakeBuildsAVariableFontFromOurSources) {
  auto python = python_with("fontTools.ufoLib");
  auto fontmake = find_program("fontmake");
  if (!python || !fontmake) GTEST_SKIP() << "fontmake is not installed";
  // Both forms of the sources have to build, the one written for a build and the plain export.
  for (bool for_build : {true, false}) {
    // A new folder for each pass, so a font left by the first build can't satisfy the second
    // pass's check.
    TempDir dir;
    auto ds = write_ufo_sources(two_master_font(), dir.path() / "src", {.for_build = for_build});
    ASSERT_TRUE(ds) << ds.error();
    // Output goes to a folder of its own beside the sources. The time limit ends a build that
    // hangs.
    auto r = run_process({.program = fontmake->string(),
                          .args = {"-m", ds->string(), "-o", "variable", "--output-dir", (dir.path() / "vf").string()},
                          .time_limit = std::chrono::minutes(10),
                          .working_dir = dir.path()});
    // First that the process ran at all, since `r` is dereferenced next, then that fontmake itself
    // reported success.
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded()) << r->err;
    // fontmake names the variable font after the designspace file, with "-VF" added to its stem.
    EXPECT_TRUE(fs::exists(dir.path() / "vf" / "Sanstitre-VF.ttf")) << r->out << r->err;
  }
}

}  // namespace
