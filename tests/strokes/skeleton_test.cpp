// Centre lines of filled drawings: pixel tools, graph tracing, extraction,
// recentring, skeleton strokes, caps, width refinement and optimisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <string>
#include <vector>

#include "core/batch/batch.h"
#include "core/glyphdata/demo.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/project/project_file.h"
#include "core/outline/path.h"
#include "core/stroke/centre_lines.h"
#include "core/stroke/path_mask.h"
#include "core/stroke/skeleton_graph.h"
#include "core/stroke/skeleton_pixels.h"
#include "core/stroke/skeletonize.h"
#include "stroke_fixtures.h"

namespace quillora {
namespace {

using test::square_contour;
using test::stroke_node;

// A window from rows of text: '#' is ink.
MaskWindow picture(const std::vector<std::string>& rows) {
  MaskWindow w;
  w.x1 = rows.empty() ? 0 : rows[0].size();
  w.y1 = rows.size();
  for (const std::string& r : rows)
    for (char c : r) w.bytes.push_back(c == '#' ? 1 : 0);
  return w;
}

// A window of W × H with ink where the predicate holds at the pixel centre.
template <class F>
MaskWindow drawn(std::size_t W, std::size_t H, F inside) {
  MaskWindow w;
  w.x1 = W;
  w.y1 = H;
  for (std::size_t y = 0; y < H; ++y)
    for (std::size_t x = 0; x < W; ++x) w.bytes.push_back(inside(double(x) + 0.5, double(y) + 0.5) ? 1 : 0);
  return w;
}

std::size_t ink_count(const PixelGrid& g) {
  std::size_t n = 0;
  for (auto v : g.pixels) n += v;
  return n;
}

Contour rect_contour(double x0, double y0, double x1, double y1) {
  Contour c;
  c.closed = true;
  c.nodes = {stroke_node(x0, y0), stroke_node(x1, y0), stroke_node(x1, y1), stroke_node(x0, y1)};
  return c;
}

Contour polygon_contour(const std::vector<Point>& points) {
  Contour c;
  c.closed = true;
  for (const Point& p : points) c.nodes.push_back(stroke_node(p.x, p.y));
  return c;
}

Layer drawing(std::vector<Contour> contours) {
  Layer l;
  l.contours = std::move(contours);
  return l;
}

class EnvSwitch {
 public:
  EnvSwitch(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~EnvSwitch() { unsetenv(name_); }

 private:
  const char* name_;
};

// A polygon as a path, closed unless asked otherwise.
Path polygon_path(const std::vector<Point>& points, bool close = true) {
  Path p;
  p.move_to(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) p.line_to(points[i]);
  if (close) p.close();
  return p;
}

TEST(SkeletonPixels, OutlineFill) {
  // Filled at scale 1 from x = 0 over 10 columns, rows at y = 0.5 … 9.5; each
  // expectation is the mask as rows from the lowest ordinate, '#' for ink.
  const auto square = [](double x0, double y0, double x1, double y1) {
    return polygon_path({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  };
  Path same = square(0, 0, 6, 10), opposite = square(0, 0, 6, 10);
  append_path(same, square(4, 0, 10, 10));
  append_path(opposite, polygon_path({{4, 0}, {4, 10}, {10, 10}, {10, 0}}));
  const std::string full = "##########";
  struct Case {
    const char* name;
    Path path;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"square (0, 0)–(10, 10)", square(0, 0, 10, 10), std::vector<std::string>(10, full)},
      {"overlap drawn the same way", same, std::vector<std::string>(10, full)},
      {"overlap drawn the opposite way", opposite, std::vector<std::string>(10, "####..####")},
      {"open subpath", polygon_path({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false), std::vector<std::string>(10, full)},
      // Edges on the ordinates 2.5 and 6.5: the row at the lower edge is in,
      // the one at the upper edge out.
      {"edges on row ordinates", square(2, 2.5, 8, 6.5),
       {"..........", "..........", "..######..", "..######..", "..######..", "..######..", "..........", "..........",
        "..........", ".........."}},
      // A vertex on a row ordinate in the middle of a side counts once.
      {"vertex on a row ordinate", polygon_path({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 4.5}}),
       std::vector<std::string>(10, full)},
      {"empty path", Path{}, std::vector<std::string>(10, "..........")},
  };
  std::vector<double> ordinates;
  for (int r = 0; r < 10; ++r) ordinates.push_back(r + 0.5);
  for (const Case& c : cases) {
    const auto mask = rasterise_path_mask(c.path, 0, 1, 10, ordinates);
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < 10; ++r) {
      std::string row;
      for (std::size_t x = 0; x < 10; ++x) row += mask[r * 10 + x] ? '#' : '.';
      rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows) << c.name;
  }
  // At scale 2 from x = −1 the square covers columns 2 … 21 of 24.
  const auto wide = rasterise_path_mask(square(0, 0, 10, 10), -1, 2, 24, {5});
  EXPECT_EQ(std::count(wide.begin(), wide.end(), 1), 20);
  EXPECT_EQ(wide[2] + wide[21] - wide[1] - wide[22], 2);
}

TEST(SkeletonPixels, ClosingPaddingAndThinning) {
  // A one-pixel hole in a solid area is filled; ink at the border erodes.
  PixelGrid g(7, 7);
  for (auto& v : g.pixels) v = 1;
  g.pixels[3 * 7 + 3] = 0;
  close_mask(g, 1);
  EXPECT_EQ(g.pixels[3 * 7 + 3], 1);
  EXPECT_EQ(g.pixels[0], 0);
  EXPECT_EQ(ink_count(g), 25u);  // the 5 × 5 interior
  // Padded by radius + 2 the same square survives the closing whole.
  MaskWindow solid;
  solid.x1 = solid.y1 = 7;
  solid.bytes.assign(49, 1);
  PixelGrid padded = pad_mask(solid, 3);
  EXPECT_EQ(padded.width, 13u);
  close_mask(padded, 1);
  EXPECT_EQ(ink_count(padded), 49u);

  // A 3-pixel-thick bar thins to a one-pixel line; a grid 2 wide is left alone.
  PixelGrid bar = pad_mask(picture({"############", "############", "############"}), 2);
  thin_mask(bar);
  for (std::size_t x = 0; x < bar.width; ++x) {
    int column = 0;
    for (std::size_t y = 0; y < bar.height; ++y) column += bar.pixels[y * bar.width + x];
    EXPECT_LE(column, 1) << x;
  }
  EXPECT_GE(ink_count(bar), 8u);
  PixelGrid narrow(2, 5);
  narrow.pixels.assign(10, 1);
  thin_mask(narrow);
  EXPECT_EQ(ink_count(narrow), 10u);
}

TEST(SkeletonPixels, LocalRadius) {
  PixelGrid g = pad_mask(picture(std::vector<std::string>(7, "#######")), 3);
  EXPECT_DOUBLE_EQ(local_radius(g, 6, 6, 10), 3.5);  // nearest empty pixel 4 away
  EXPECT_DOUBLE_EQ(local_radius(g, 6, 6, 2), 2);    // nothing empty within the limit
  EXPECT_DOUBLE_EQ(local_radius(g, 6, 6, 0), 0);
  EXPECT_DOUBLE_EQ(local_radius(g, 3, 3, 10), 0.5);  // a corner pixel: at least 0.5
}

struct TraceCase {
  const char* name;
  MaskWindow window;
  std::size_t lines;
  std::size_t closed;
  std::size_t blobs;
};

TEST(SkeletonTrace, ShapesGiveTheirLines) {
  const auto disc = [](double cx, double cy, double r) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
  };
  const auto ring = [](double x, double y) {
    const double d = std::hypot(x - 20, y - 20);
    return d <= 16 && d >= 10;
  };
  const auto tee = [](double x, double y) { return (y >= 4 && y <= 10 && x >= 4 && x <= 40) || (x >= 19 && x <= 25 && y >= 4 && y <= 40); };
  const auto cross = [](double x, double y) {
    return std::fabs(x - y) <= 3.5 || std::fabs(x + y - 44) <= 3.5;
  };
  const auto bar = [](double x, double y) { return x >= 4 && x <= 40 && y >= 4 && y <= 12; };
  const auto two_dots = [](double x, double y) { return std::hypot(x - 10, y - 10) <= 4 || std::hypot(x - 30, y - 10) <= 4; };
  const std::vector<TraceCase> cases = {
      {"dot", drawn(20, 20, disc(10, 10, 4)), 1, 0, 1},
      {"O", drawn(40, 40, ring), 1, 1, 0},
      {"T", drawn(44, 44, tee), 2, 0, 0},
      {"X", drawn(44, 44, [&](double x, double y) { return x > 2 && x < 42 && y > 2 && y < 42 && cross(x, y); }), 2, 0, 0},
      {"bar", drawn(44, 16, bar), 1, 0, 0},
      {"two dots", drawn(40, 20, two_dots), 2, 0, 2},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = trace_skeleton(c.window, SkeletonParams{});
    std::size_t closed = 0, blobs = 0;
    for (const PixelLine& l : lines) {
      closed += l.closed;
      blobs += l.blob;
      ASSERT_EQ(l.points.size(), l.radii.size());
      if (l.closed) {
        EXPECT_EQ(l.points.front(), l.points.back());
      }
    }
    EXPECT_EQ(lines.size(), c.lines) << skeleton_ascii(c.window, SkeletonParams{});
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(blobs, c.blobs);
  }
}

TEST(SkeletonTrace, DotBarAndTeeGeometry) {
  // A dot: two points half a pixel apart carrying the dot's radius.
  const auto dot = trace_skeleton(drawn(20, 20, [](double x, double y) { return std::hypot(x - 10, y - 10) <= 4; }), {});
  ASSERT_EQ(dot.size(), 1u);
  ASSERT_EQ(dot[0].points.size(), 2u);
  EXPECT_DOUBLE_EQ(dot[0].points[1].x - dot[0].points[0].x, 0.5);
  EXPECT_NEAR(dot[0].radii[0], 4, 1);

  // A square-ended bar: the forks are pruned and the ends reach to one radius
  // inside the ink's ends.
  const auto bar = trace_skeleton(drawn(44, 16, [](double x, double y) { return x >= 4 && x <= 40 && y >= 4 && y <= 12; }), {});
  ASSERT_EQ(bar.size(), 1u);
  const double x0 = std::min(bar[0].points.front().x, bar[0].points.back().x);
  const double x1 = std::max(bar[0].points.front().x, bar[0].points.back().x);
  EXPECT_NEAR(x0, 4 + bar[0].radii.front(), 1.5);
  EXPECT_NEAR(x1, 40 - bar[0].radii.back(), 1.5);
  for (const Point& p : bar[0].points) EXPECT_NEAR(p.y, 7.5, 1) << p.x;

  // The T's bar passes straight through the junction.
  const auto tee = trace_skeleton(drawn(44, 44, [](double x, double y) {
    return (y >= 4 && y <= 10 && x >= 4 && x <= 40) || (x >= 19 && x <= 25 && y >= 4 && y <= 40);
  }), {});
  ASSERT_EQ(tee.size(), 2u);
  bool horizontal = false;
  std::string ends;
  for (const PixelLine& l : tee) {
    horizontal = horizontal || std::fabs(l.points.front().x - l.points.back().x) > 25;
    ends += fmt::format("({}, {})–({}, {}) ", l.points.front().x, l.points.front().y, l.points.back().x, l.points.back().y);
  }
  EXPECT_TRUE(horizontal) << ends;
}

TEST(SkeletonTrace, AsciiPictureOfAPlus) {
  // The redundant-pixel pass clears the crossing pixel (its four neighbours
  // touch diagonally), leaving the arms joined by their corners.
  const std::string text = skeleton_ascii(picture({"..#..", "..#..", "#####", "..#..", "..#.."}), SkeletonParams{0});
  EXPECT_EQ(text,
            "         \n"
            "         \n"
            "    o    \n"
            "    +    \n"
            "  o+.+o  \n"
            "    +    \n"
            "    o    \n"
            "         \n"
            "         \n");
}

// The skeleton picture and the traced lines of a mask, as the golden files
// under tests/data/skeleton hold them: the mask, the picture with '|' ending
// each row, then each line with its points and radii.
std::string skeleton_report(const std::vector<std::string>& mask_rows) {
  const MaskWindow window = picture(mask_rows);
  std::string out = "mask\n";
  for (const std::string& r : mask_rows) out += r + "\n";
  out += "skeleton\n";
  std::istringstream pic(skeleton_ascii(window, SkeletonParams{}));
  for (std::string row; std::getline(pic, row);) out += row + "|\n";
  out += "lines\n";
  for (const PixelLine& l : trace_skeleton(window, SkeletonParams{})) {
    out += fmt::format("{} {}\n", l.blob ? "blob" : l.closed ? "closed" : "open", l.points.size());
    for (std::size_t i = 0; i < l.points.size(); ++i)
      out += fmt::format("  {:.2f} {:.2f} r {:.2f}\n", l.points[i].x, l.points[i].y, l.radii[i]);
  }
  return out;
}

TEST(SkeletonTrace, GoldenPicturesAndLines) {
  for (const char* name : {"dot", "o", "t", "x", "bar", "two_dots"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = std::filesystem::path(QUILLORA_TEST_DATA) / "skeleton" / (std::string(name) + ".txt");
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream lines(golden);
    std::vector<std::string> mask;
    std::string row;
    std::getline(lines, row);
    ASSERT_EQ(row, "mask");
    while (std::getline(lines, row) && row != "skeleton") mask.push_back(row);
    const std::string ours = skeleton_report(mask);
    if (ours != golden) {
      // The new report beside the old, for review.
      const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / fmt::format("skeleton-golden-{}", getpid());
      std::filesystem::create_directories(dir);
      const std::filesystem::path out = dir / (std::string(name) + ".txt");
      std::ofstream(out) << ours;
      ADD_FAILURE() << "differs from " << file << "; ours is in " << out << "\n" << ours;
    }
  }
}

TEST(SkeletonSupport, ListRoutines) {
  SkeletonBranch b;
  for (long i = 0; i < 10; ++i) b.pixels.push_back({i, 0});
  EXPECT_EQ(branch_direction_from(b, true), (Point{1, 0}));
  EXPECT_EQ(branch_direction_from(b, false), (Point{-1, 0}));
  SkeletonBranch same;
  same.pixels = {{3, 3}, {3, 3}};
  EXPECT_EQ(branch_direction_from(same, true), (Point{0, 0}));

  PixelLine no_radii;
  no_radii.points = {{0, 0}, {0.1, 0}};
  EXPECT_EQ(short_line_flags({no_radii}), std::vector<bool>{false});

  std::vector<CentreSample> loop(10, CentreSample{true, {}, 1});
  for (std::size_t i = 0; i < 10; ++i) loop[i].width = double(i);
  EXPECT_EQ(neighbour_widths(0, -8, -1, true, loop), (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(neighbour_widths(0, -8, -1, false, loop).empty());

  const std::vector<std::size_t> kept = kept_indices({0, 1, 0, 1, 1});
  EXPECT_EQ(kept, (std::vector<std::size_t>{1, 3, 4}));
  EXPECT_EQ(consecutive_pairs(kept, false).size(), 2u);
  EXPECT_EQ(consecutive_pairs(kept, true).back(), (std::pair<std::size_t, std::size_t>{4, 1}));

  const std::vector<Point> pts{{0, 0}, {1, 0}, {2, 0}};
  EXPECT_EQ(point_at_index(pts, -1, true), (Point{2, 0}));
  EXPECT_EQ(point_at_index(pts, -1, false), (Point{0, 0}));
}

TEST(CentreLines, RefusalsAndResolutions) {
  SkeletonParams params;
  Layer inked = drawing({rect_contour(0, 0, 100, 40)});
  inked.ink = Brush{};
  EXPECT_TRUE(extract_centre_lines(inked, 0.25, params).empty());
  EXPECT_TRUE(extract_centre_lines(drawing({rect_contour(0, 0, 0.5, 100)}), 0.25, params).empty());
  EXPECT_TRUE(extract_centre_lines(drawing({rect_contour(0, 0, 100, 40)}), 0, params).empty());
  EXPECT_TRUE(extract_centre_lines(Layer{}, 0.25, params).empty());

  // 3000 × 2500 units and the margin exceed the grid at scale 1, not at 0.5.
  const Layer big = drawing({rect_contour(0, 0, 3000, 2500)});
  EXPECT_TRUE(extract_centre_lines(big, 1, params).empty());
  EXPECT_FALSE(extract_centre_lines(big, 0.5, params).empty());

  // A stroke 40 units wide at scale 0.25 (radius 5 pixels) reports full widths near 40.
  const auto lines = extract_centre_lines(drawing({rect_contour(0, 0, 400, 40)}), 0.25, params);
  ASSERT_EQ(lines.size(), 1u);
  const auto& w = lines[0].widths;
  for (std::size_t i = 2; i + 2 < w.size(); ++i) EXPECT_NEAR(w[i], 40, 1) << i;
  EXPECT_DOUBLE_EQ(lines[0].pixel, 4);
}

TEST(CentreLines, AdaptiveSecondPass) {
  // Strokes 10 units wide at scale 0.2 are 2 pixels: a finer second pass.
  const Layer thin = drawing({rect_contour(0, 0, 400, 10)});
  const auto first = extract_centre_lines(thin, 0.2, {});
  ASSERT_FALSE(first.empty());
  EXPECT_DOUBLE_EQ(first[0].pixel, 5);
  SkeletonParams finer;
  finer.finer_pass = true;
  const auto second = extract_centre_lines(thin, 0.2, finer);
  ASSERT_FALSE(second.empty());
  // The bar is 2 pixels thick: its skeleton row lies 1 pixel from the empty
  // row beside it, less the half-pixel edge correction, so its thinnest
  // width measures 1 pixel (5 units) and the second pass runs at
  // min(4 × 0.2 / 1, 1) = 0.8, 1.25 units a pixel.
  EXPECT_DOUBLE_EQ(second[0].pixel, 1.25);
  // At scale 1 there is no second pass.
  EXPECT_DOUBLE_EQ(extract_centre_lines(thin, 1, finer)[0].pixel, 1);
}

TEST(CentreLines, RecentringAndWidthSmoothing) {
  // A line traced half a pixel off the middle of a 40-unit stroke comes back.
  const Contour bar = rect_contour(0, 0, 300, 40);
  const Path outline = contour_path(bar);
  CentreLine line;
  line.pixel = 4;
  for (int i = 0; i <= 20; ++i) {
    line.points.push_back({40 + 10.0 * i, 22});
    line.widths.push_back(38);
  }
  recentre_line(line, outline);
  for (std::size_t i = 0; i < line.points.size(); ++i) {
    EXPECT_NEAR(line.points[i].y, 20, 1e-6) << i;
    EXPECT_NEAR(line.widths[i], 40, 1e-6) << i;
  }
  ASSERT_EQ(line.points.size(), 21u);

  CentreLine spike;
  spike.widths = {10, 10, 40, 10, 10};
  spike.points.resize(5);
  smooth_widths(spike, 3);
  for (double w : spike.widths) EXPECT_DOUBLE_EQ(w, 10);
  CentreLine two;
  two.widths = {10, 40};
  smooth_widths(two, 3);
  EXPECT_EQ(two.widths, (std::vector<double>{10, 40}));

  EXPECT_EQ(median_of({3, 1, 2, 4}), 3);
  EXPECT_FALSE(median_of({}));
}

TEST(CentreLines, RecentringTrace) {
  CentreLine line;
  line.pixel = 4;
  for (int i = 0; i < 5; ++i) {
    line.points.push_back({100 + 10.0 * i, 22});
    line.widths.push_back(38);
  }
  EnvSwitch trace("SKEL_TRACE_RC", "1");
  testing::internal::CaptureStderr();
  recentre_line(line, contour_path(rect_contour(0, 0, 300, 40)));
  const std::string out = testing::internal::GetCapturedStderr();
  std::size_t count = 0;
  for (std::size_t at = 0; (at = out.find("rc ", at)) != std::string::npos; at += 3) ++count;
  EXPECT_EQ(count, 5u) << out;
  EXPECT_EQ(out.substr(0, 3), "rc ");
}

TEST(SkeletonStrokes, BrushFromWidthsAndMatchScore) {
  struct Row {
    std::vector<double> widths;
    double min, max;
  };
  for (const Row& r : std::vector<Row>{{{}, 1, 3}, {{12}, 12, 14}, {{0.4, 0.6}, 1, 3}, {{12, NAN}, 12, 14}}) {
    const Brush b = skeleton_brush_from_widths(r.widths);
    EXPECT_EQ(b.name, "Squelette");
    EXPECT_EQ(b.min, r.min);
    EXPECT_EQ(b.max, r.max);
    EXPECT_EQ(b.gamma, 1);
    EXPECT_EQ(b.taper, 0);
  }
  const Path a = contour_path(rect_contour(0, 0, 100, 100));
  const Path b = contour_path(rect_contour(200, 0, 300, 100));
  const Path half = contour_path(rect_contour(0, 0, 100, 50));
  struct IouRow {
    Path a, b;
    double iou;
  };
  for (const IouRow& r : std::vector<IouRow>{{{}, {}, 1}, {a, a, 1}, {a, b, 0}, {a, half, 0.5}})
    EXPECT_NEAR(outline_iou(r.a, r.b), r.iou, 0.02);
}

TEST(SkeletonStrokes, PressureInvertsTheWidthLaw) {
  Brush b;
  b.min = 10;
  b.max = 110;
  b.gamma = 2;
  for (double p : {0.0, 0.3, 0.7, 1.0}) EXPECT_NEAR(pressure_for_width(b, brush_width_at(b, p)), p, 1e-12);
  b.gamma = 1;
  EXPECT_DOUBLE_EQ(pressure_for_width(b, 60), 0.5);
  EXPECT_DOUBLE_EQ(pressure_for_width(b, 500), 1);
  b.max = b.min;
  EXPECT_DOUBLE_EQ(pressure_for_width(b, 3), 1);
}

TEST(SkeletonStrokes, LayerBecomesStrokes) {
  const Layer original = drawing({rect_contour(0, 0, 400, 40)});
  Layer layer = original;
  EXPECT_EQ(skeletonize_layer(layer, {}, Brush{}, {}), 0u);
  EXPECT_EQ(layer, original);

  const auto lines = extract_centre_lines(original, 0.25, {});
  std::vector<double> widths;
  for (const CentreLine& l : lines) widths.insert(widths.end(), l.widths.begin(), l.widths.end());
  const Brush brush = skeleton_brush_from_widths(widths);
  EXPECT_EQ(skeletonize_layer(layer, lines, brush, {}), 1u);
  EXPECT_EQ(layer.background, original.contours);
  ASSERT_TRUE(layer.ink);
  EXPECT_EQ(layer.ink->name, "Squelette");
  ASSERT_FALSE(layer.contours[0].closed);
  EXPECT_GE(outline_iou(contour_path(original.contours[0]), layer_outline_path(layer)), 0.85);
}

TEST(SkeletonStrokes, CapsAreKeptOnlyWhenTheyRaiseTheMatch) {
  // Square-ended stems gain from their caps; round ends get none; caps onto
  // a serif would lower the match. Every cap kept raises the match by more than 0.0005 over the same
  // strokes without caps, and when no cap is kept the strokes are the
  // uncapped ones.
  Contour round_ends;
  round_ends.closed = true;
  for (int k = 0; k < 64; ++k) {
    const double a = 2 * M_PI * k / 64;
    const double cx = std::cos(a) >= 0 ? 300 : 60;
    round_ends.nodes.push_back(stroke_node(cx + 30 * std::cos(a), 30 + 30 * std::sin(a)));
  }
  struct Case {
    const char* name;
    std::vector<Contour> contours;
  };
  const std::vector<Case> cases = {
      {"stem", {rect_contour(0, 0, 60, 500)}},
      {"bar and stem", {rect_contour(0, 0, 400, 50), rect_contour(500, 0, 560, 400)}},
      {"round ends", {round_ends}},
      {"slanted cut", {polygon_contour({{0, 0}, {60, 40}, {60, 500}, {0, 500}})}},
      // Caps onto the serif's edges lose more than they gain: undone.
      {"serifed foot",
       {polygon_contour({{-30, 0}, {90, 0}, {90, 15}, {60, 15}, {60, 500}, {0, 500}, {0, 15}, {-30, 15}})}},
  };
  std::size_t capped_cases = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Layer original = drawing(c.contours);
    const auto lines = extract_centre_lines(original, 0.3, {});
    ASSERT_FALSE(lines.empty());
    std::vector<double> widths;
    for (const CentreLine& l : lines) widths.insert(widths.end(), l.widths.begin(), l.widths.end());
    const Brush brush = skeleton_brush_from_widths(widths);
    Layer capped = original, plain = original;
    skeletonize_layer(capped, lines, brush, {});
    SkeletonParams no_caps;
    no_caps.cap_ends = false;
    skeletonize_layer(plain, lines, brush, no_caps);
    const Path drawn = layer_outline_path(original);
    std::size_t caps = 0;
    for (const Contour& k : capped.contours)
      for (const Node& n : k.nodes) caps += n.cap() ? 1 : 0;
    if (caps == 0) {
      EXPECT_EQ(capped.contours, plain.contours);
    } else {
      ++capped_cases;
      EXPECT_GT(outline_iou(drawn, layer_outline_path(capped)), outline_iou(drawn, layer_outline_path(plain)) + 0.0005);
    }
  }
  EXPECT_GE(capped_cases, 1u);
}

TEST(SkeletonStrokes, ClosedLineClosesAndCapsCanBeSwitchedOff) {
  // A round ring (square corners would keep their outward spurs as lines).
  Contour outer, inner;
  outer.closed = inner.closed = true;
  for (int i = 0; i < 64; ++i) {
    const double a = 2 * M_PI * i / 64;
    outer.nodes.push_back(stroke_node(150 + 150 * std::cos(a), 150 + 150 * std::sin(a)));
    inner.nodes.push_back(stroke_node(150 + 110 * std::cos(-a), 150 + 110 * std::sin(-a)));
  }
  const Layer ring = drawing({outer, inner});
  const auto lines = extract_centre_lines(ring, 0.25, {});
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(lines[0].closed);
  Layer layer = ring;
  ASSERT_EQ(skeletonize_layer(layer, lines, skeleton_brush_from_widths(lines[0].widths), {}), 1u);
  const auto& nodes = layer.contours[0].nodes;
  std::size_t last = nodes.size() - 1;
  while (nodes[last].kind == NodeKind::Off) --last;
  EXPECT_EQ(nodes[last].x, nodes[0].x);
  EXPECT_EQ(nodes[last].y, nodes[0].y);

  const Layer stem = drawing({rect_contour(0, 0, 60, 500)});
  const auto stem_lines = extract_centre_lines(stem, 0.3, {});
  SkeletonParams no_caps;
  no_caps.cap_ends = false;
  Layer plain = stem;
  skeletonize_layer(plain, stem_lines, skeleton_brush_from_widths(stem_lines[0].widths), no_caps);
  for (const Contour& c : plain.contours)
    for (const Node& n : c.nodes) EXPECT_FALSE(n.cap());
}

TEST(SkeletonCaps, SquareFootedStem) {
  // A stem 60 wide from y = 0 to 500, its stroke stopping 20 short of each end.
  const Path stem = contour_path(rect_contour(0, 0, 60, 500));
  Brush brush = skeleton_brush_from_widths({60});
  Contour stroke;
  stroke.nodes = {stroke_node(30, 20, NodeKind::Move, 1), stroke_node(30, 250, NodeKind::Line, 1),
                  stroke_node(30, 480, NodeKind::Line, 1)};
  cap_stroke_ends(stroke, stem, brush);
  const Node& top = stroke.nodes.back();
  const Node& foot = stroke.nodes.front();
  ASSERT_TRUE(top.cap());
  ASSERT_TRUE(foot.cap());
  EXPECT_TRUE(*top.cap() < 1 || *top.cap() > 179) << *top.cap();
  EXPECT_DOUBLE_EQ(foot.y, 0);
  EXPECT_DOUBLE_EQ(top.y, 500);
  EXPECT_EQ(foot.w(), 0.0);  // the foot is 60 wide: the brush minimum

  // A closed contour, and ends 1.5 apart, are never capped.
  Contour closed = stroke;
  closed.closed = true;
  closed.nodes = {stroke_node(30, 20, NodeKind::Line, 1), stroke_node(30, 480, NodeKind::Line, 1)};
  cap_stroke_ends(closed, stem, brush);
  for (const Node& n : closed.nodes) EXPECT_FALSE(n.cap());
  Contour tiny;
  tiny.nodes = {stroke_node(30, 20, NodeKind::Move, 1), stroke_node(31.5, 20, NodeKind::Line, 1)};
  cap_stroke_ends(tiny, stem, brush);
  for (const Node& n : tiny.nodes) EXPECT_FALSE(n.cap());
}

TEST(SkeletonCaps, InkBeyondTheEndIsNotCapped) {
  // The top of the stroke stops 10 short of an edge across it. Where that
  // edge ends the drawing the end is capped onto it; where a second contour
  // standing on that edge carries the ink on past it, the probes beyond the
  // edge fall inside and the end stays as it is.
  struct Case {
    const char* name;
    std::vector<Contour> contours;
    bool capped;
  };
  const std::vector<Case> cases = {
      {"edge ends the drawing", {rect_contour(0, 0, 60, 300)}, true},
      {"drawing goes on past the edge", {rect_contour(0, 0, 60, 300), rect_contour(0, 300, 60, 500)}, false},
  };
  const Brush brush = skeleton_brush_from_widths({60});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Path drawn = layer_outline_path(drawing(c.contours));
    Contour stroke;
    stroke.nodes = {stroke_node(30, 20, NodeKind::Move, 1), stroke_node(30, 150, NodeKind::Line, 1),
                    stroke_node(30, 290, NodeKind::Line, 1)};
    testing::internal::CaptureStderr();
    EnvSwitch trace("SKEL_TRACE_CAPS", "1");
    cap_stroke_ends(stroke, drawn, brush);
    const std::string out = testing::internal::GetCapturedStderr();
    const Node& top = stroke.nodes.back();
    EXPECT_EQ(top.cap().has_value(), c.capped) << out;
    EXPECT_DOUBLE_EQ(top.y, c.capped ? 300 : 290);
    EXPECT_NE(out.find(c.capped ? "au-delà encré non" : "au-delà encré oui"), std::string::npos) << out;
  }
}

TEST(SkeletonCaps, ThreeCandidatesAreNotEnough) {
  // A thin spike whose only edge across the stroke is 4 units long: 3 samples.
  Path lone;
  lone.move_to({28, 500});
  lone.line_to({32, 500});
  lone.line_to({30, 0});
  lone.close();
  Brush brush = skeleton_brush_from_widths({4});
  brush.max = brush.min = 4;
  Contour stroke;
  stroke.nodes = {stroke_node(30, 20, NodeKind::Move, 0), stroke_node(30, 497, NodeKind::Line, 0)};
  testing::internal::CaptureStderr();
  EnvSwitch trace("SKEL_TRACE_CAPS", "1");
  cap_stroke_ends(stroke, lone, brush);
  const std::string out = testing::internal::GetCapturedStderr();
  for (const Node& n : stroke.nodes) EXPECT_FALSE(n.cap());
  EXPECT_NE(out.find("points seulement"), std::string::npos) << out;
}

TEST(SkeletonRefine, WidthNodes) {
  Brush brush = skeleton_brush_from_widths({20, 40});
  brush.min = 20;
  brush.max = 40;
  std::vector<Point> pts;
  std::vector<double> swelling, even;
  for (int i = 0; i <= 100; ++i) {
    pts.push_back({double(i) * 4, 0});
    swelling.push_back(20 + 20 * (1 - std::fabs(i - 50) / 50.0));
    even.push_back(20);
  }
  Contour straight;
  straight.nodes = {stroke_node(0, 0, NodeKind::Move, 0), stroke_node(400, 0, NodeKind::Line, 0)};
  Contour none = straight;
  refine_stroke_widths(none, pts, swelling, brush, 1, 0);
  EXPECT_EQ(none.nodes.size(), 2u);
  Contour uniform = straight;
  refine_stroke_widths(uniform, pts, even, brush, 1, 24);
  EXPECT_EQ(uniform.nodes.size(), 2u);
  Contour swollen = straight;
  refine_stroke_widths(swollen, pts, swelling, brush, 1, 1);
  ASSERT_EQ(swollen.nodes.size(), 3u);
  EXPECT_NEAR(swollen.nodes[1].x, 200, 1);
  EXPECT_NEAR(*swollen.nodes[1].w(), 1, 0.01);
}

TEST(SkeletonOptimise, OneUnitOffIsMovedBack) {
  const Path target = contour_path(rect_contour(0, -20, 300, 20));
  Brush brush = skeleton_brush_from_widths({40});
  brush.min = brush.max = 40;
  Layer layer;
  layer.ink = brush;
  Contour stroke;
  stroke.nodes = {stroke_node(20, 3, NodeKind::Move, 1), stroke_node(280, 3, NodeKind::Line, 1)};
  layer.contours = {stroke};
  const double before = outline_iou(target, layer_outline_path(layer));
  Layer unchanged = layer;
  optimise_strokes(unchanged, target, 0.5, 0);
  EXPECT_EQ(unchanged, layer);
  optimise_strokes(layer, target, 0.5, 3);
  EXPECT_LT(std::fabs(layer.contours[0].nodes[0].y), 3);
  EXPECT_GT(outline_iou(target, layer_outline_path(layer)), before);
  Layer plain;
  plain.contours = {stroke};
  EXPECT_EQ(optimise_strokes(plain, target, 0.5, 3), 0);
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

std::string project_text(const Font& font) {
  auto text = project_to_json(font);
  return text ? *text : "(" + text.error() + ")";
}

TEST(SkeletonPresets, WordsNameTheThreePresets) {
  struct Case {
    std::vector<std::string> words;
    double width_tolerance;
    std::uint64_t nodes;
    double fit_accuracy, fit_px;
    std::uint64_t passes;
  };
  const Case cases[] = {
      {{"exact"}, 0.01, 96, 0.25, 0.3, 2},       {{"fidèle"}, 0.03, 48, 0.4, 0.6, 1},
      {{"faithful"}, 0.03, 48, 0.4, 0.6, 1},     {{"fidele"}, 0.03, 48, 0.4, 0.6, 1},
      {{"éditable"}, 0.08, 24, 0.6, 1.2, 0},     {{}, 0.08, 24, 0.6, 1.2, 0},
      {{"poster", "exact"}, 0.01, 96, 0.25, 0.3, 2}, {{"Exact"}, 0.08, 24, 0.6, 1.2, 0},
  };
  for (const Case& c : cases) {
    const std::string name = c.words.empty() ? "(none)" : fmt::format("{}", fmt::join(c.words, " "));
    const SkeletonParams p = skeleton_preset_from_words(c.words);
    // The first four values are shared by every preset.
    EXPECT_EQ(p.close_radius, 1u) << name;
    EXPECT_EQ(p.spur_factor, 1.3) << name;
    EXPECT_EQ(p.smooth_window, 2u) << name;
    EXPECT_EQ(p.carried_a, 3.0) << name;
    EXPECT_EQ(p.width_tolerance, c.width_tolerance) << name;
    EXPECT_EQ(p.max_inserted_nodes, c.nodes) << name;
    EXPECT_EQ(p.carried_b, c.fit_accuracy) << name;
    EXPECT_EQ(p.fit_factor, c.fit_px) << name;
    EXPECT_EQ(p.optimise_passes, c.passes) << name;
  }
}

TEST(SkeletonBatch, WordSkeletonisesTheTargets) {
  Font font = build_demo_project();
  BatchState state{{"H"}, std::string("m01")};
  const std::string before = project_text(font);
  auto r = execute_batch_line(font, state, "skeletonize 300 fidèle", Lang::Fr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->rfind("1 glyphe squelettisé, ", 0), 0u) << *r;
  EXPECT_NE(r->find(" traits, pinceau "), std::string::npos) << *r;
  const Layer& h = font.glyphs[glyph_index(font, "H").value()].get().layers.find("m01")->second;
  ASSERT_TRUE(h.ink);
  EXPECT_FALSE(h.background.empty());
  // Already inked: nothing left to skeletonise, and the line changes nothing.
  const std::string after = project_text(font);
  auto again = execute_batch_line(font, state, "skeletonize", Lang::Fr);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "rien à squelettiser (dessins vides, composites ou déjà encrés)");
  EXPECT_EQ(project_text(font), after);
  EXPECT_NE(after, before);
}

}  // namespace
}  // namespace quillora
