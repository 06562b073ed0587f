// Contour areas, decomposed bounds and axis normalisation compared with
// fontTools (AreaPen, BoundsPen, the designspace axis map and normalizeValue).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include <fmt/format.h>

#include "core/model/location.h"
#include "core/model/outline.h"
#include "model_fixtures.h"
#include "platform/process.h"
#include "python_oracle.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// Feeds input to the script and reads its output as numbers split at white space, with None as
// NaN. A process that doesn't start gives an empty list, and one that fails gives what it printed
// before, so callers must check the size before they index.
std::vector<double> run_python(const std::string& python, const std::string& script,
                               const std::string& input) {
  auto r = run_process({.program = python,
                        .args = {"-c", script},
                        .stdin_data = input,
                        .time_limit = std::chrono::seconds(120)});
  // ASSERT_TRUE returns without a value and so can't be used in a function that returns a vector.
  EXPECT_TRUE(r && r->succeeded()) << (r ? r->err : "not started");
  std::vector<double> values;
  if (!r) return values;
  std::istringstream in(r->out);
  std::string word;
  while (in >> word) values.push_back(word == "None" ? std::nan("") : std::stod(word));
  return values;
}

// 17 significant digits carry a double through text unchanged, so both sides work on the same
// input.
std::string number(double v) { return fmt::format("{:.17g}", v); }

// The letters and number counts must match draw in kPenScript, which steps over 2, 4 or 6 words
// after a letter. The trailing space keeps successive elements apart.
void write_path(const Path& path, std::string& out) {
  for (const PathElement& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move: out += fmt::format("M {} {} ", number(e.p1.x), number(e.p1.y)); break;
      case PathVerb::Line: out += fmt::format("L {} {} ", number(e.p1.x), number(e.p1.y)); break;
      case PathVerb::Quad:
        out += fmt::format("Q {} {} {} {} ", number(e.p1.x), number(e.p1.y), number(e.p2.x),
                           number(e.p2.y));
        break;
      case PathVerb::Cubic:
        out += fmt::format("C {} {} {} {} {} {} ", number(e.p1.x), number(e.p1.y), number(e.p2.x),
                           number(e.p2.y), number(e.p3.x), number(e.p3.y));
        break;
      case PathVerb::Close: out += "Z "; break;
    }
  }
}

// A closed contour of 1 to 6 segments, each a line, a quadratic or a cubic.
Contour random_contour(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> coord(-1000, 1000);
  Contour c;
  c.closed = true;
  const int segments = 1 + static_cast<int>(rng() % 6);
  for (int s = 0; s < segments; ++s) {
    // kind is also the number of handles: 0 for a line, 1 for a quadratic, 2 for a cubic. They
    // precede the node that ends their segment, so the first ones drawn belong to the segment from
    // the last node back to the first.
    const int kind = static_cast<int>(rng() % 3);
    for (int h = 0; h < kind; ++h) c.nodes.push_back({coord(rng), coord(rng), NodeKind::Off});
    c.nodes.push_back({coord(rng), coord(rng), kind == 0 ? NodeKind::Line : NodeKind::Curve});
  }
  return c;
}

// Each input line holds the glyph's own path, the path of its base and six transform numbers,
// split by bars. The area covers the own path alone, while both paths go into one bounds pen,
// which ends up with the box around the two. Five numbers come back per line: the area, then the
// box as x min, y min, x max, y max.
constexpr const char* kPenScript = R"(
import sys
from fontTools.pens.areaPen import AreaPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.transformPen import TransformPen
def draw(pen, words):
    i = 0
    f = lambda k: (float(words[i + k]), float(words[i + k + 1]))
    while i < len(words):
        w = words[i]; i += 1
        if w == 'M': pen.moveTo(f(0)); i += 2
        elif w == 'L': pen.lineTo(f(0)); i += 2
        elif w == 'Q': pen.qCurveTo(f(0), f(2)); i += 4
        elif w == 'C': pen.curveTo(f(0), f(2), f(4)); i += 6
        elif w == 'Z': pen.closePath()
for line in sys.stdin:
    own, base, xform = line.split('|')
    area = AreaPen()
    draw(area, own.split())
    bounds = BoundsPen(None)
    draw(bounds, own.split())
    draw(TransformPen(bounds, [float(v) for v in xform.split()]), base.split())
    print(repr(area.value), *[repr(v) for v in bounds.bounds])
)";

}  // namespace

TEST(ModelOracle, AreaAndDecomposedBoundsAgreeWithFontTools) {
  auto python = python_with("fontTools");
  if (!python) GTEST_SKIP() << "python3-fonttools is not installed";
  std::mt19937_64 rng(20261215);
  std::uniform_real_distribution<double> unit(-2, 2), shift(-500, 500);
  std::string input;
  std::vector<double> areas;
  std::vector<std::optional<Rect>> boxes;
  // The cases are collected into one text first, so Python starts once instead of 500 times.
  for (int i = 0; i < 500; ++i) {
    Glyph base = new_glyph("base");
    base.layers["m01"].contours.push_back(random_contour(rng));
    const Affine xform{unit(rng), unit(rng), unit(rng), unit(rng), shift(rng), shift(rng)};
    Glyph glyph = new_glyph("g");
    Layer& layer = glyph.layers["m01"];
    layer.contours.push_back(random_contour(rng));
    layer.components.push_back(new_component("base", xform));
    // The font gets copies of both glyphs, so layer still refers to the local one; its component
    // finds base by name in the font.
    Font font = font_with({base, glyph});

    areas.push_back(contour_area(layer.contours[0]));
    boxes.push_back(decomposed_bounds(font, layer, "m01"));
    write_path(contour_path(layer.contours[0]), input);
    input += "|";
    write_path(contour_path(base.layers["m01"].contours[0]), input);
    input += fmt::format("|{} {} {} {} {} {}\n", number(xform.xx), number(xform.xy),
                         number(xform.yx), number(xform.yy), number(xform.dx), number(xform.dy));
  }
  std::vector<double> expected = run_python(*python, kPenScript, input);
  // Stops here if the script failed, as the loop below reads five numbers per case.
  ASSERT_EQ(expected.size(), 500u * 5);
  for (int i = 0; i < 500; ++i) {
    const double* e = &expected[i * 5];
    // Near an area of 4,000,000 neighbouring doubles lie about 5e-10 apart, so this leaves room
    // for rounding and little more.
    const double tolerance = 1e-7;
    EXPECT_NEAR(areas[i], e[0], tolerance) << "case " << i;
    ASSERT_TRUE(boxes[i]);
    EXPECT_NEAR(boxes[i]->x_min, e[1], tolerance) << "case " << i;
    EXPECT_NEAR(boxes[i]->y_min, e[2], tolerance) << "case " << i;
    EXPECT_NEAR(boxes[i]->x_max, e[3], tolerance) << "case " << i;
    EXPECT_NEAR(boxes[i]->y_max, e[4], tolerance) << "case " << i;
  }
}

namespace {

// A line holds minimum, default, maximum, the number n of map pairs, the pairs and the value,
// which therefore sits at word 4 + 2n. The limits are mapped as well as the value, since
// normalising happens in design values.
constexpr const char* kAxisScript = R"(
import sys
from fontTools.designspaceLib import AxisDescriptor
from fontTools.varLib.models import normalizeValue
for line in sys.stdin:
    w = [float(v) for v in line.split()]
    a = AxisDescriptor()
    a.minimum, a.default, a.maximum = w[0], w[1], w[2]
    n = int(w[3])
    a.map = [(w[4 + 2 * k], w[5 + 2 * k]) for k in range(n)]
    v = w[4 + 2 * n]
    triple = tuple(a.map_forward(x) for x in (a.minimum, a.default, a.maximum))
    print(repr(normalizeValue(a.map_forward(v), triple)))
)";

}  // namespace

TEST(ModelOracle, AxisNormalisationAgreesWithFontTools) {
  auto python = python_with("fontTools");
  if (!python) GTEST_SKIP() << "python3-fonttools is not installed";
  std::mt19937_64 rng(4242);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::string input;
  std::vector<double> ours;
  for (int i = 0; i < 1000; ++i) {
    const double min = std::round(uniform(rng) * 400);
    const double max = min + 1 + std::round(uniform(rng) * 800);
    // Defaults at either end of the range too.
    const double def = i % 10 == 0 ? min : i % 10 == 1 ? max : min + std::round(uniform(rng) * (max - min));
    Axis axis = new_axis("wght", "Weight", min, def, max);
    if (i % 4 != 0) {
      // A monotonic map through the ends and the default, with a few points between.
      std::vector<double> users = {min, def, max};
      for (int k = static_cast<int>(rng() % 4); k > 0; --k) users.push_back(min + uniform(rng) * (max - min));
      std::sort(users.begin(), users.end());
      // unique removes equal neighbours, hence the sort before it. A default at either end of the
      // range would otherwise be listed twice and make a step in the map.
      users.erase(std::unique(users.begin(), users.end()), users.end());
      double design = uniform(rng) * 100;
      for (double u : users) {
        axis.map.push_back({u, design});
        // Increments of at least 1 keep the design values strictly rising, so distinct limits stay
        // distinct after mapping.
        design += 1 + uniform(rng) * 200;
      }
      std::shuffle(axis.map.begin(), axis.map.end(), rng);  // the map may be unsorted
    }
    // Reaches up to 100 beyond either end, so the clamping is compared as well.
    const double v = min - 100 + uniform(rng) * (max - min + 200);
    ours.push_back(normalize_axis_value(axis, v));
    input += fmt::format("{} {} {} {}", number(min), number(def), number(max), axis.map.size());
    for (auto [u, d] : axis.map) input += fmt::format(" {} {}", number(u), number(d));
    input += fmt::format(" {}\n", number(v));
  }
  std::vector<double> expected = run_python(*python, kAxisScript, input);
  ASSERT_EQ(expected.size(), ours.size());
  for (std::size_t i = 0; i < ours.size(); ++i)
    EXPECT_NEAR(ours[i], expected[i], 1e-12) << "case " << i;
}
