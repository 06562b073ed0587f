// The inking against FreeType: round-nib strokes beside FT_Stroker's outline
// of the same centre lines, silhouettes beside the union of their own stamps,
// and the SVG dump of the silhouette trace read back by xmllint and rsvg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "../effects/dejavu_glyphs.h"
#include "glyph_strokes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "stroke/exact.h"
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
      // Whole-unit rounding and the fit's precision (5.6 units for "Feutre")
      // cost up to about 3 % on thin or wide strokes.
      EXPECT_GE(raster_iou(lib, contours_path(inked), stamp_hulls(layer), true), 0.96) << g << " " << brush.name;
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

}  // namespace
}  // namespace quillora
