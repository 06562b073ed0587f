// The inking against FreeType: round-nib strokes beside FT_Stroker's outline
// of the same centre lines, silhouettes beside the union of their own stamps,
// and the SVG dump of the silhouette trace read back by xmllint and rsvg.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "core/stroke/centre_lines.h"
#include "core/stroke/exact.h"
#include "core/stroke/liquid.h"
#include "core/stroke/skeleton_pixels.h"
#include "core/stroke/skeletonize.h"
#include "core/stroke/ink_layer.h"
#include "core/stroke/stamp.h"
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
    SkeletonParams bare_params = params;
    bare_params.cap_ends = false;
    bare_params.optimise_passes = 0;
    skeletonize_layer(bare, lines, brush, bare_params);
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

// Thinning by a table of pixel neighbourhoods, scanning every interior pixel
// in parallel, one sub-iteration after the other, until a round of both
// clears nothing. Bit k of a neighbourhood code is neighbour k in the order
// N, NE, E, SE, S, SW, W, NW.
using ThinningTable = std::array<std::array<bool, 256>, 2>;

void thin_by_table(PixelGrid& g, const ThinningTable& table) {
  const long W = long(g.width), H = long(g.height);
  constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  for (bool cleared = true; cleared;) {
    cleared = false;
    for (int sub = 0; sub < 2; ++sub) {
      std::vector<std::size_t> marked;
      for (long y = 1; y + 1 < H; ++y)
        for (long x = 1; x + 1 < W; ++x) {
          if (!g.ink(x, y)) continue;
          int code = 0;
          for (int k = 0; k < 8; ++k) code |= (g.ink(x + dx[k], y + dy[k]) ? 1 : 0) << k;
          if (table[std::size_t(sub)][std::size_t(code)]) marked.push_back(std::size_t(y * W + x));
        }
      for (std::size_t i : marked) g.pixels[i] = 0;
      cleared = cleared || !marked.empty();
    }
  }
}

// Zhang and Suen's conditions: 2 <= B <= 6 ink neighbours, A = 1 empty-to-ink
// step round the ring, then N·E·S = 0 and E·S·W = 0 in the first
// sub-iteration, N·E·W = 0 and N·S·W = 0 in the second.
ThinningTable classic_zhang_suen_table() {
  ThinningTable t{};
  for (int code = 0; code < 256; ++code) {
    int n[8], b = 0, a = 0;
    for (int k = 0; k < 8; ++k) b += n[k] = (code >> k) & 1;
    for (int k = 0; k < 8; ++k) a += (n[k] == 0 && n[(k + 1) % 8] == 1) ? 1 : 0;
    const bool shape = b >= 2 && b <= 6 && a == 1;
    t[0][std::size_t(code)] = shape && !(n[0] && n[2] && n[4]) && !(n[2] && n[4] && n[6]);
    t[1][std::size_t(code)] = shape && !(n[0] && n[2] && n[6]) && !(n[0] && n[4] && n[6]);
  }
  return t;
}

// scikit-image's `skeletonize(method="zhang")` goes by a table of its own.
// Compared by experiment with the classic conditions, with Lü and Wang's
// 3 <= B <= 6 and with Guo and Hall's first algorithm (Hilditch crossing
// number 1, 2 <= min(N1, N2) <= 3, (N | NE | !SE) & E = 0 then
// (S | SW | !NW) & W = 0), under every rotation and mirroring of the
// neighbourhood and either order of the sub-iterations, none reproduces it.
// Read back from its output on many random masks, its table is the classic
// one with these neighbourhoods turned round (bits as above):
// - staircase pixels, two ink 4-neighbours at right angles with the diagonal
//   between them empty (A = 2, though clearing them keeps 8-connectivity),
//   are cleared: {N,E} {E,S} {N,W} {S,W} in both sub-iterations, with an ink
//   diagonal beside them {N,NE,W} {N,W,SW} {N,NE,W,SW} {N,E,NW} {S,W,NW} in
//   the first and {N,E,SE} {E,S,SW} {NE,E,S,SW} {SE,S,W} in the second;
// - end pixels of two-pixel-thick lines (two adjacent ink neighbours) and
//   block corners are kept where the classic rule clears them: {E,SE} {SE,S}
//   {S,SW} {SW,W} {W,NW} {E,SE,S} {S,SW,W} in the first sub-iteration,
//   {N,NE} {NE,E} {SE,S} {N,NW} {W,NW} {N,NE,E} {N,W,NW} in the second.
// So its skeletons keep a pixel or two more at line ends and corners, and
// lose the staircase pixels our redundant-pixel pass clears afterwards.
ThinningTable scikit_image_zhang_table() {
  ThinningTable t = classic_zhang_suen_table();
  const std::vector<int> first = {5, 20, 65, 80, 67, 97, 99, 133, 208, 12, 24, 48, 96, 192, 28, 112};
  const std::vector<int> second = {5, 20, 65, 80, 13, 52, 54, 88, 3, 6, 24, 129, 192, 7, 193};
  for (int code : first) t[0][std::size_t(code)] = !t[0][std::size_t(code)];
  for (int code : second) t[1][std::size_t(code)] = !t[1][std::size_t(code)];
  return t;
}

std::string grid_text(const PixelGrid& g) {
  std::string out;
  for (std::size_t y = 0; y < g.height; ++y) {
    for (std::size_t x = 0; x < g.width; ++x) out += g.pixels[y * g.width + x] ? '#' : '.';
    out += '\n';
  }
  return out;
}

// Our thinning before its redundant-pixel pass is the classic Zhang–Suen
// rule to the pixel, and scikit-image's Zhang–Suen is that rule with the
// neighbourhoods listed above turned round, to the pixel, on 100 random
// padded masks.
TEST(SkeletonOracle, ThinningBesideScikitImage) {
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
  std::mt19937 random(5);
  std::string text;
  std::vector<PixelGrid> masks;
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
    masks.push_back(std::move(g));
  }
  const ThinningTable classic = classic_zhang_suen_table();
  for (std::size_t m = 0; m < masks.size(); ++m) {
    PixelGrid ours = masks[m], expected = masks[m];
    zhang_suen_thin(ours);
    thin_by_table(expected, classic);
    ASSERT_EQ(grid_text(ours), grid_text(expected)) << "mask " << m << "\n" << grid_text(masks[m]);
  }

  if (python.empty()) GTEST_SKIP() << "scikit-image missing";
  const char* script = R"(import sys
import numpy as np
from skimage.morphology import skeletonize
lines = sys.stdin.read().split('\n'); i = 0; out = []
while i < len(lines) and lines[i]:
    w, h = map(int, lines[i].split()); i += 1
    m = np.array([[c == '1' for c in r] for r in lines[i:i + h]], dtype=bool); i += h
    s = skeletonize(m, method='zhang')
    out.append('\n'.join(''.join('#' if v else '.' for v in row) for row in s))
print('\n'.join(out))
)";
  auto outcome = run_process({python, {"-c", script}, text, std::chrono::minutes(2), {}});
  ASSERT_TRUE(outcome && outcome->succeeded());
  std::istringstream in(outcome->out);
  const ThinningTable theirs = scikit_image_zhang_table();
  std::size_t differing_from_classic = 0;
  for (std::size_t m = 0; m < masks.size(); ++m) {
    std::string skimage;
    for (std::size_t y = 0; y < masks[m].height; ++y) {
      std::string row;
      std::getline(in, row);
      skimage += row + "\n";
    }
    PixelGrid emulated = masks[m], classic_result = masks[m];
    thin_by_table(emulated, theirs);
    thin_by_table(classic_result, classic);
    EXPECT_EQ(grid_text(emulated), skimage) << "mask " << m << "\n" << grid_text(masks[m]);
    differing_from_classic += grid_text(classic_result) != skimage ? 1 : 0;
  }
  // The turned-round neighbourhoods matter: on blobs like these the classic
  // rule and scikit-image part on nearly every mask.
  EXPECT_GE(differing_from_classic, 90u);
}

}  // namespace
}  // namespace quillora
