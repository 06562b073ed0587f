// The inking against FreeType: round-nib strokes beside FT_Stroker's outline
// of the same centre lines, silhouettes beside the union of their own stamps,
// and the SVG dump of the silhouette trace read back by xmllint and rsvg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "../effects/dejavu_glyphs.h"
#include "glyph_strokes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "stroke/centre_lines.h"
#include "stroke/exact.h"
#include "stroke/liquid.h"
#include "stroke/skeleton_pixels.h"
#include "stroke/skeletonize.h"
#include "stroke/ink_layer.h"
#include "stroke/stamp.h"
#include "stroke_fixtures.h"

namespace quillora {
namespace {

namespace to = geom::testing_outlines;
using test::preset;

// A FreeType coverage raster at one pixel per unit over a fixed grid, drawn
// tile by tile (FreeType's rasteriser gives up on large figures of many
// contours), or as the pixelwise maximum of the rasters of each subpath.
struct Raster {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<float> cells;
  Raster(const Rect& box) {
    x0 = int(std::floor(box.x_min)) - 2;
    y0 = int(std::floor(box.y_min)) - 2;
    w = int(std::ceil(box.x_max)) + 2 - x0;
    h = int(std::ceil(box.y_max)) + 2 - y0;
    cells.assign(std::size_t(w) * std::size_t(h), 0.0f);
  }
  void add(const to::FreeTypeLibrary& lib, const Path& path, int bx, int by, int bw, int bh) {
    const auto c = testing::coverage_of(lib, path, bx, by, bw, bh);
    for (int j = 0; j < bh; ++j)
      for (int i = 0; i < bw; ++i) {
        const int x = bx + i - x0, y = by + j - y0;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        float& cell = cells[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        cell = std::max(cell, c.cells[std::size_t(j) * std::size_t(bw) + std::size_t(i)]);
      }
  }
  void draw_tiled(const to::FreeTypeLibrary& lib, const Path& path) {
    for (int by = y0; by < y0 + h; by += 128)
      for (int bx = x0; bx < x0 + w; bx += 128) add(lib, path, bx, by, 128, 128);
  }
  void draw_each_subpath(const to::FreeTypeLibrary& lib, const Path& path) {
    Path sub;
    auto flush = [&] {
      if (const auto b = path_bounds(sub)) {
        const int bx = int(std::floor(b->x_min)) - 1, by = int(std::floor(b->y_min)) - 1;
        add(lib, sub, bx, by, int(std::ceil(b->x_max)) + 1 - bx, int(std::ceil(b->y_max)) + 1 - by);
      }
      sub = Path{};
    };
    for (const PathElement& e : path.elements) {
      if (e.verb == PathVerb::Move) flush();
      sub.elements.push_back(e);
    }
    flush();
  }
};

double iou(const Raster& a, const Raster& b) {
  double inter = 0, uni = 0;
  for (std::size_t i = 0; i < a.cells.size(); ++i) {
    inter += std::min(a.cells[i], b.cells[i]);
    uni += std::max(a.cells[i], b.cells[i]);
  }
  return uni > 0 ? inter / uni : 0;
}

std::optional<Rect> joint_box(const Path& a, const Path& b) {
  auto box = path_bounds(a);
  const auto other = path_bounds(b);
  if (!box || !other) return std::nullopt;
  return Rect{std::min(box->x_min, other->x_min), std::min(box->y_min, other->y_min),
              std::max(box->x_max, other->x_max), std::max(box->y_max, other->y_max)};
}

// Intersection over union of the coverage of two paths; with `b_as_pieces`
// b is taken as the OR of its subpaths' own rasters.
double raster_iou(const to::FreeTypeLibrary& lib, const Path& a, const Path& b, bool b_as_pieces = false) {
  const auto box = joint_box(a, b);
  if (!box) return 0;
  Raster ra(*box), rb(*box);
  ra.draw_tiled(lib, a);
  if (b_as_pieces) rb.draw_each_subpath(lib, b);
  else rb.draw_tiled(lib, b);
  return iou(ra, rb);
}

std::vector<Contour> centre_lines() {
  return {test::polyline_stroke({{0, 0}, {400, 0}}), test::polyline_stroke({{0, 0}, {300, 200}, {600, 0}}),
          test::cubic_stroke({0, 0}, {100, 400}, {400, 400}, {500, 0}),
          test::cubic_stroke({0, 0}, {300, 300}, {-100, 500}, {300, 700})};
}

TEST(InkOracle, RoundNibStrokesAgreeWithFreeTypesStroker) {
  to::FreeTypeLibrary lib;
  Brush felt = preset("Feutre");
  felt.min = felt.max = 72;
  for (const Contour& c : centre_lines()) {
    const Layer layer = test::stroke_layer(felt, {c});
    const Path peer = testing::ft_stroke_outline(lib, contour_path(c), 36);
    const auto exact = ink_layer_exact(layer);
    ASSERT_TRUE(exact);
    EXPECT_GE(raster_iou(lib, contours_path(*exact), peer), 0.99);
    EXPECT_GE(raster_iou(lib, contours_path(ink_layer(layer, false)), peer), 0.97);
  }
}

// The raw stamp hulls of every stroke of the layer, as the silhouettes see them.
Path stamp_hulls(const Layer& layer) {
  Path out;
  for (const Contour& c : layer.contours) {
    if (c.closed) continue;
    Brush b = *layer.ink;
    b.smoothing = 0;
    stamp_stroke(b, stroke_samples(c, b, brush_stamp_spacing(b)), out);
  }
  return out;
}

TEST(InkOracle, GlyphDrawingsWithEveryPresetAreCleanAndCoverTheirStamps) {
  if (!std::filesystem::exists(testing::kStrokeFont)) GTEST_SKIP() << "DejaVu Sans is not installed";
  to::FreeTypeLibrary lib;
  // The whole 200 glyphs only when asked: each takes a while with six brushes.
  const std::size_t count = std::getenv("QUILLORA_STROKE_CORPUS") ? 200 : 12;
  const auto drawings = testing::glyph_stroke_drawings(lib, count + 30);
  std::size_t checked = 0;
  for (std::size_t g = 30; g < drawings.size(); ++g, ++checked) {
    for (const Brush& brush : brush_presets()) {
      Layer layer = drawings[g];
      layer.ink = brush;
      const Layer inked = ink_layer(layer, false);
      for (const Contour& c : inked.contours) {
        EXPECT_TRUE(c.closed);
        EXPECT_FALSE(c.ink);
      }
      EXPECT_TRUE(test::whole_units(inked)) << g << " " << brush.name;
      // The fit's precision (a tenth of the thinnest stroke: 5.6 units for
      // "Feutre") and whole-unit rounding on "Crayon"'s thin strokes leave
      // those two about 3 % off, within the silhouette's own 3 % quality gate;
      // every other preset stays within 2 %.
      const bool loose = brush.name == "Crayon" || brush.name == "Feutre";
      EXPECT_GE(raster_iou(lib, contours_path(inked), stamp_hulls(layer), true), loose ? 0.97 : 0.98)
          << g << " " << brush.name;
    }
  }
  EXPECT_EQ(checked, count);
}

TEST(InkOracle, SilhouetteSvgDumpIsValidSvg) {
  if (!find_program("xmllint") || !find_program("rsvg-convert")) GTEST_SKIP() << "xmllint or rsvg-convert missing";
  auto dir = make_private_temp_dir_in(temp_dir(), "quillora-ink-svg-");
  ASSERT_TRUE(dir);
  setenv("QUILLORA_INK_TRACE", "1", 1);
  setenv("QUILLORA_INK_SVG", dir->c_str(), 1);
  clear_ink_cache();
  ::testing::internal::CaptureStderr();
  (void)ink_layer(test::stroke_layer(preset("Pinceau"), {test::cubic_stroke({0, 0}, {100, 400}, {400, 400}, {500, 0})}), false);
  const std::string trace = ::testing::internal::GetCapturedStderr();
  unsetenv("QUILLORA_INK_TRACE");
  unsetenv("QUILLORA_INK_SVG");
  EXPECT_NE(trace.find("silhouette : "), std::string::npos);
  const auto file = *dir / ("silhouette-" + std::to_string(current_process_id()) + ".svg");
  ASSERT_TRUE(std::filesystem::exists(file));
  auto lint = run_process({"xmllint", {"--noout", file.string()}, "", std::chrono::seconds(20), {}});
  ASSERT_TRUE(lint);
  EXPECT_TRUE(lint->succeeded()) << lint->err;
  auto png = run_process({"rsvg-convert", {"-o", (*dir / "out.png").string(), file.string()}, "", std::chrono::seconds(20), {}});
  ASSERT_TRUE(png);
  EXPECT_TRUE(png->succeeded()) << png->err;
  std::filesystem::remove_all(*dir);
}


// The letters of DejaVu Sans skeletonised at the batch word's scale and inked
// back match their drawings; caps and optimisation never lower the match.
TEST(SkeletonOracle, DejaVuLettersSkeletonisedAndInkedBack) {
  if (!std::filesystem::exists(testing::kStrokeFont)) GTEST_SKIP() << "DejaVu Sans is not installed";
  to::FreeTypeLibrary lib;
  const double scale = 200.0 / (1901 + 483);
  std::vector<double> ious;
  std::string letters;
  for (char32_t c = U'a'; c <= U'z'; ++c) letters += char(c);
  for (char32_t c = U'A'; c <= U'Z'; ++c) letters += char(c);
  for (char c : letters) {
    const auto contours = testing::dejavu_letter(lib, char32_t(c));
    ASSERT_TRUE(contours);
    Layer drawing;
    drawing.contours = *contours;
    const Path drawn = layer_outline_path(drawing);
    SkeletonParams params;
    params.optimise_passes = c == 'a' || c == 'R' || c == 'k' ? 1 : 0;  // the slow pass on a few letters
    const auto lines = extract_centre_lines(drawing, scale, params);
    ASSERT_FALSE(lines.empty()) << c;
    std::vector<double> widths;
    for (const CentreLine& l : lines) widths.insert(widths.end(), l.widths.begin(), l.widths.end());
    const Brush brush = skeleton_brush_from_widths(widths);
    Layer full = drawing, bare = drawing;
    skeletonize_layer(full, lines, brush, params);
    setenv("SKEL_NO_CAPS", "1", 1);
    setenv("SKEL_NO_OPT", "1", 1);
    skeletonize_layer(bare, lines, brush, params);
    unsetenv("SKEL_NO_CAPS");
    unsetenv("SKEL_NO_OPT");
    const double with = outline_iou(drawn, layer_outline_path(full)), without = outline_iou(drawn, layer_outline_path(bare));
    EXPECT_GE(with, 0.7) << c;
    EXPECT_GE(with + 1e-9, without) << c;
    ious.push_back(with);
  }
  std::sort(ious.begin(), ious.end());
  EXPECT_GE(ious[ious.size() / 2], 0.85);
}

// With melt 0 the liquid outline is the union of its capsules: beside
// FreeType's raster of the capsules drawn one by one.
TEST(SkeletonOracle, LiquidOutlineIsTheCapsulesUnion) {
  to::FreeTypeLibrary lib;
  // A letter "d" drawn with the default radius: a bowl of 24 nodes and a stem.
  std::vector<LiquidStroke> strokes(2);
  for (int i = 0; i <= 24; ++i) {
    const double a = 2 * M_PI * i / 24;
    strokes[0].nodes.push_back({300 + 220 * std::cos(a), 260 + 240 * std::sin(a), 45 + 15 * std::cos(a)});
  }
  for (int i = 0; i < 6; ++i) strokes[1].nodes.push_back({560, 20 + 140.0 * i, 55});
  LiquidStyle style;
  style.melt = 0;
  const auto outline = liquid_outline(strokes, {}, style, 0);
  ASSERT_TRUE(outline);
  Path ours;
  for (const Contour& c : outline->first) append_contour_path(c, ours);
  Path capsules;
  for (const LiquidStroke& s : strokes)
    for (std::size_t i = 0; i < s.nodes.size(); ++i) {
      const LiquidNode a = s.nodes[i], b = s.nodes[std::min(i + 1, s.nodes.size() - 1)];
      if (i + 1 == s.nodes.size() && s.nodes.size() > 1) break;
      // The capsule as its distance defines it: a half disc of r0 behind the
      // first node, a band whose half width runs linearly from r0 to r1, a
      // half disc of r1 beyond the second node.
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      const Point u = len > 1e-9 ? Point{(b.x - a.x) / len, (b.y - a.y) / len} : Point{1, 0}, n{-u.y, u.x};
      std::vector<Point> hull;
      for (int k = 0; k <= 64; ++k) {
        const double t = M_PI / 2 - M_PI * k / 64;  // from the left side round the far end
        hull.push_back({b.x + b.r * (std::cos(t) * u.x + std::sin(t) * n.x), b.y + b.r * (std::cos(t) * u.y + std::sin(t) * n.y)});
      }
      for (int k = 0; k <= 64; ++k) {
        const double t = -M_PI / 2 - M_PI * k / 64;  // round the near end
        hull.push_back({a.x + a.r * (std::cos(t) * u.x + std::sin(t) * n.x), a.y + a.r * (std::cos(t) * u.y + std::sin(t) * n.y)});
      }
      capsules.move_to(hull[0]);
      for (std::size_t k = 1; k < hull.size(); ++k) capsules.line_to(hull[k]);
      capsules.close();
    }
  EXPECT_GE(raster_iou(lib, ours, capsules, true), 0.97);
}

// Our thinning before its redundant-pixel pass is scikit-image's Zhang–Suen.
TEST(SkeletonOracle, ThinningMatchesScikitImage) {
  // The Python on PATH may be a private one without the system's packages.
  std::string python;
  for (const char* candidate : {"python3", "/usr/bin/python3"}) {
    if (!find_program(candidate)) continue;
    auto probe = run_process({candidate, {"-c", "import skimage"}, "", std::chrono::seconds(60), {}});
    if (probe && probe->succeeded()) {
      python = candidate;
      break;
    }
  }
  if (python.empty()) GTEST_SKIP() << "scikit-image missing";
  std::mt19937 random(5);
  std::string text;
  std::vector<PixelGrid> ours;
  for (int m = 0; m < 100; ++m) {
    const std::size_t w = 8 + random() % 30, h = 8 + random() % 30;
    MaskWindow window;
    window.x1 = w;
    window.y1 = h;
    // Blobs of ink: a few random discs and bars.
    window.bytes.assign(w * h, 0);
    for (int k = 0; k < 4; ++k) {
      const double cx = double(random() % w), cy = double(random() % h), r = 1.5 + double(random() % 6);
      const bool bar = random() % 2;
      for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
          const double dx = double(x) - cx, dy = double(y) - cy;
          if (bar ? (std::fabs(dy) <= r / 2 && std::fabs(dx) <= 3 * r) : dx * dx + dy * dy <= r * r) window.bytes[y * w + x] = 1;
        }
    }
    PixelGrid g = pad_mask(window, 2);
    text += std::to_string(g.width) + " " + std::to_string(g.height) + "\n";
    for (std::size_t y = 0; y < g.height; ++y) {
      for (std::size_t x = 0; x < g.width; ++x) text += g.pixels[y * g.width + x] ? '1' : '0';
      text += '\n';
    }
    zhang_suen_thin(g);
    ours.push_back(std::move(g));
  }
  const char* script = R"(import sys
import numpy as np
from skimage.morphology import skeletonize
lines = sys.stdin.read().split('\n'); i = 0; out = []
while i < len(lines) and lines[i]:
    w, h = map(int, lines[i].split()); i += 1
    m = np.array([[c == '1' for c in r] for r in lines[i:i + h]], dtype=bool); i += h
    s = skeletonize(m, method='zhang')
    out.append('\n'.join(''.join('1' if v else '0' for v in row) for row in s))
print('\n'.join(out))
)";
  auto outcome = run_process({python, {"-c", script}, text, std::chrono::minutes(2), {}});
  ASSERT_TRUE(outcome && outcome->succeeded());
  // scikit-image's Zhang–Suen goes by a lookup table of its own, which keeps
  // pixels the classic conditions clear (a 12 × 5 bar keeps a two-pixel step
  // at one end), so its skeletons are a little thicker: ours lies within
  // theirs, theirs has more.
  std::istringstream in(outcome->out);
  std::size_t shared = 0, ours_count = 0, theirs_count = 0, identical = 0;
  for (std::size_t m = 0; m < ours.size(); ++m) {
    bool same = true;
    for (std::size_t y = 0; y < ours[m].height; ++y) {
      std::string row;
      std::getline(in, row);
      for (std::size_t x = 0; x < ours[m].width && x < row.size(); ++x) {
        const bool a = ours[m].pixels[y * ours[m].width + x] == 1, b = row[x] == '1';
        shared += a && b;
        ours_count += a;
        theirs_count += b;
        same = same && a == b;
      }
    }
    identical += same ? 1 : 0;
  }
  RecordProperty("identical_masks", int(identical));
  EXPECT_GE(double(shared) / double(std::max<std::size_t>(ours_count, 1)), 0.95);
  std::printf("identical %zu of 100; shared %zu, ours %zu, scikit-image %zu\n", identical, shared, ours_count,
              theirs_count);
}

}  // namespace
}  // namespace quillora
