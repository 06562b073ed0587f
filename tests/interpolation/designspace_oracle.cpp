// The designspace our UFO writer saves, read by fontTools' designspaceLib:
// axes with their map, sources with their layers, instances, and design
// values written as the shortest text of their 32-bit value.
#include <gtest/gtest.h>

#include "core/formats/ufo/ufo_sources.h"
#include "interpolation_fixtures.h"
#include "platform/process.h"
#include "python_oracle.h"
#include "test_support.h"

namespace quillora {
namespace {

// Printed to stdout for an exact text comparison, so the axis map and locations are sorted to make
// the order predictable. The Python lines start at column zero because the string goes to the
// interpreter as it stands, where indentation counts. f32 narrows a double to 32 bits and back, so
// the last line compares the width at the precision the writer keeps.
constexpr const char* kRead = R"(
import sys, struct
from fontTools.designspaceLib import DesignSpaceDocument
d = DesignSpaceDocument.fromfile(sys.argv[1])
for a in d.axes:
    print('axis', a.name, a.tag, a.minimum, a.default, a.maximum, sorted(a.map))
for s in d.sources:
    print('source', s.styleName, s.layerName, sorted(s.location.items()))
for i in d.instances:
    print('instance', i.styleName, sorted(i.location.items()))
def f32(v): return struct.unpack('f', struct.pack('f', v))[0]
print('width exact', f32(d.instances[0].location['Width']) == f32(400.1))
)";

// The map sends 100 to 20 and 900 to 180, so a weight w is written as 20 + (w - 100) / 5: the
// default 400 gives 80, the layer at 650 gives 130 and the instance at 500 gives 100. Width has no
// map and keeps its numbers.
TEST(DesignspaceOracle, OurDesignspaceLoadsInDesignspaceLib) {
  auto python = python_with("fontTools.designspaceLib");
  if (!python) GTEST_SKIP() << "fontTools is not installed";
  Font f = test::regular_bold();
  f.axes[0] = new_axis("wght", "Weight", 100, 400, 900);
  f.axes[0].map = {{100, 20}, {900, 180}};
  f.axes.push_back(new_axis("wdth", "Width", 50, 100, 500));
  f.masters[1].location = {{"wght", 900}};
  edit_glyph(f, 0).layers["{wght=650}"] = test::square_layer(150, 550);
  // 400.1 has no exact 32-bit form; widened to a double it would print as 400.1000061035156, so
  // the expected 400.1 shows that the short text was written.
  f.instances = {{"Semi", {{"wght", 500}, {"wdth", 400.1}}}};
  TempDir dir;
  auto written = write_ufo_sources(f, dir.path());
  ASSERT_TRUE(written) << written.error();
  // With -c, sys.argv[1] is the first argument after the script, here the path the writer
  // returned.
  auto r = run_process({.program = *python, .args = {"-c", kRead, written->string()},
                        .time_limit = std::chrono::minutes(1)});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "not run");
  EXPECT_EQ(r->out,
            "axis Weight wght 100.0 400.0 900.0 [(100.0, 20.0), (900.0, 180.0)]\n"
            "axis Width wdth 50.0 100.0 500.0 []\n"
            "source Regular None [('Weight', 80.0), ('Width', 100.0)]\n"
            "source Bold None [('Weight', 180.0), ('Width', 100.0)]\n"
            "source None {wght=650} [('Weight', 130.0), ('Width', 100.0)]\n"
            "instance Semi [('Weight', 100.0), ('Width', 400.1)]\n"
            "width exact True\n");
}

}  // namespace
}  // namespace quillora
