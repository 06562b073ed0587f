// Skeletonising DejaVu Sans a–z and A–Z at the batch word's scale: the
// centre-line extraction and the skeleton strokes with a brush from the
// widths, per stage, and the thinning beside scikit-image's Zhang–Suen on
// the same masks (timed inside Python).
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/effects/dejavu_glyphs.h"
#include "core/model/outline.h"
#include "platform/process.h"
#include "core/stroke/centre_lines.h"
#include "core/stroke/path_mask.h"
#include "core/stroke/skeleton_graph.h"
#include "core/stroke/skeleton_pixels.h"
#include "core/stroke/skeletonize.h"

namespace quillora {
namespace {

namespace to = geom::testing_outlines;
using Clock = std::chrono::steady_clock;

using bench::median;
using bench::ms_since;

// DejaVu Sans: ascender 1901, descender −483 (units per em 2048).
constexpr double kScale = 200.0 / (1901 + 483);

// Returns up to 52 layers, lowercase first, with only their contours filled in. A letter that
// can't be had is skipped, so an empty result tells the callers that the font is missing.
std::vector<Layer> letters() {
  to::FreeTypeLibrary lib;
  std::vector<Layer> out;
  for (char32_t c = U'a'; c <= U'z'; ++c)
    if (auto l = testing::dejavu_letter(lib, c)) out.push_back(Layer{}), out.back().contours = *l;
  for (char32_t c = U'A'; c <= U'Z'; ++c)
    if (auto l = testing::dejavu_letter(lib, c)) out.push_back(Layer{}), out.back().contours = *l;
  return out;
}

// The mask centre_lines_at_scale fills for the layer.
MaskWindow letter_mask(const Layer& layer, double s) {
  const Path outline = layer_outline_path(layer);
  // The bounds are dereferenced directly: the layer must have a non-empty outline.
  const Rect b = *path_bounds(outline);
  // Two pixels of margin on each side, in font units: at kScale, about 0.0839 pixels per unit,
  // that is 23.84 units. A letter 1000 units wide needs 83.9 + 4 pixels, rounded up to 88.
  const double m = 2 / s;
  const std::size_t W = std::size_t(std::max(std::ceil((b.x_max - b.x_min + 2 * m) * s), 1.0));
  const std::size_t H = std::size_t(std::max(std::ceil((b.y_max - b.y_min + 2 * m) * s), 1.0));
  std::vector<double> rows(H);
  // Rows run from the top down and are sampled at pixel centres: row 0 lies 1.5 pixels above
  // y_max, and each later row is 1/s units lower.
  for (std::size_t r = 0; r < H; ++r) rows[r] = b.y_max + m - (double(r) + 0.5) / s;
  MaskWindow w;
  w.bytes = rasterise_path_mask(outline, b.x_min - m, s, W, rows);
  w.x1 = W;
  w.y1 = H;
  return w;
}

void BM_Skeletonize(benchmark::State& state) {
  const std::vector<Layer> glyphs = letters();
  if (glyphs.empty()) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  // Argument 0 keeps the default parameters; any other value asks for two optimisation passes.
  const SkeletonParams params = state.range(0) == 0 ? SkeletonParams{} : [] {
    SkeletonParams p;
    p.optimise_passes = 2;
    return p;
  }();
  std::vector<double> per_glyph, mask_ms, thin_ms, trace_ms, recentre_ms, fit_ms, caps_ms, opt_ms, ious;
  for (auto _ : state) {
    for (const Layer& g : glyphs) {
      auto t = Clock::now();
      const MaskWindow w = letter_mask(g, kScale);
      mask_ms.push_back(ms_since(t));
      t = Clock::now();
      // The border exceeds the closing radius by two pixels. Padding, closing and thinning are
      // timed together as thinning_ms.
      PixelGrid grid = pad_mask(w, params.close_radius + 2);
      close_mask(grid, params.close_radius);
      thin_mask(grid);
      thin_ms.push_back(ms_since(t));
      t = Clock::now();
      benchmark::DoNotOptimize(trace_skeleton(w, params));
      // Tracing starts again from the raw mask, so the thinning time just measured is subtracted
      // to leave the tracing alone.
      trace_ms.push_back(ms_since(t) - thin_ms.back());
      {
        SkeletonParams raw_params = params;
        // Recentring is switched off in the extraction so that the loop below does that work
        // itself, on untouched lines and under the clock.
        raw_params.recentre = raw_params.smooth_widths = false;
        auto raw = extract_centre_lines(g, kScale, raw_params);
        const Path outline = layer_outline_path(g);
        t = Clock::now();
        for (CentreLine& l : raw)
          if (l.points.size() > 2 && !l.blob) recentre_line(l, outline);
        recentre_ms.push_back(ms_since(t));
      }
      // The whole pipeline of one glyph, then its stroke stages on their own.
      t = Clock::now();
      const auto lines = extract_centre_lines(g, kScale, params);
      std::vector<double> widths;
      // The widths of all the lines are pooled, giving one brush for the whole glyph.
      for (const CentreLine& l : lines) widths.insert(widths.end(), l.widths.begin(), l.widths.end());
      const Brush brush = skeleton_brush_from_widths(widths);
      // skeletonize_layer changes the layer it is given, so each run below starts from a fresh
      // copy of the letter.
      Layer done = g;
      skeletonize_layer(done, lines, brush, params);
      per_glyph.push_back(ms_since(t));
      ious.push_back(outline_iou(layer_outline_path(g), layer_outline_path(done)));

      // Both variables are process-wide. The first run has the two set and gives the fitting time;
      // the second has only SKEL_NO_OPT, and its excess over the first is the caps time. Both must
      // be cleared before the next letter, whose whole-pipeline run would otherwise be timed with
      // them set.
      setenv("SKEL_NO_CAPS", "1", 1);
      setenv("SKEL_NO_OPT", "1", 1);
      Layer bare = g;
      t = Clock::now();
      skeletonize_layer(bare, lines, brush, params);
      fit_ms.push_back(ms_since(t));
      unsetenv("SKEL_NO_CAPS");
      Layer capped = g;
      t = Clock::now();
      skeletonize_layer(capped, lines, brush, params);
      caps_ms.push_back(ms_since(t) - fit_ms.back());
      unsetenv("SKEL_NO_OPT");
      if (params.optimise_passes > 0) {
        Layer drawing;
        // The optimiser gets the original contours as its target, while the strokes it adjusts are
        // those of the capped layer.
        drawing.contours = g.contours;
        t = Clock::now();
        optimise_strokes(capped, layer_outline_path(drawing), 0.5, params.optimise_passes);
        opt_ms.push_back(ms_since(t));
      }
    }
  }
  // Each counter is a median over the letters taken on its own, so the stages need not add up to
  // glyph_ms.
  state.counters["glyph_ms"] = median(per_glyph);
  state.counters["mask_ms"] = median(mask_ms);
  state.counters["thinning_ms"] = median(thin_ms);
  state.counters["tracing_ms"] = median(trace_ms);
  state.counters["recentring_ms"] = median(recentre_ms);
  state.counters["fitting_ms"] = median(fit_ms);
  state.counters["caps_ms"] = median(caps_ms);
  state.counters["optimisation_ms"] = median(opt_ms);
  state.counters["iou_median"] = median(ious);
  // min_element returns end() on an empty vector, which must not be dereferenced.
  state.counters["iou_min"] = ious.empty() ? 0 : *std::min_element(ious.begin(), ious.end());
}
// One iteration is enough, since the samples come from the letters.
BENCHMARK(BM_Skeletonize)->Name("skeletonize")->Arg(0)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reads masks from standard input, each a "width height" line followed by its rows of 0 and 1, up
// to the first empty line. It repeats the whole set at least three times and until one second has
// been spent, then prints the best pass in milliseconds: passes of 600 ms stop after three, passes
// of 50 ms after about twenty.
constexpr const char* kSkimageTiming = R"(import sys, time
import numpy as np
from skimage.morphology import skeletonize
masks = []
lines = sys.stdin.read().split('\n')
i = 0
while i < len(lines) and lines[i]:
    w, h = map(int, lines[i].split()); i += 1
    rows = lines[i:i + h]; i += h
    masks.append(np.array([[c == '1' for c in r] for r in rows], dtype=bool))
best, total, k = 1e30, 0.0, 0
while k < 3 or total < 1.0:
    t = time.perf_counter()
    for m in masks: skeletonize(m, method='zhang')
    t = time.perf_counter() - t
    best, total, k = min(best, t), total + t, k + 1
print(best * 1000)
)";

void BM_Thinning(benchmark::State& state) {
  const std::vector<Layer> glyphs = letters();
  if (glyphs.empty()) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  std::vector<PixelGrid> grids;
  std::string text;
  for (const Layer& g : glyphs) {
    // Padding is again the closing radius plus two, here 1 + 2. The text is written from the
    // closed grid, so both programs thin the same pixels.
    PixelGrid grid = pad_mask(letter_mask(g, kScale), 3);
    close_mask(grid, 1);
    text += std::to_string(grid.width) + " " + std::to_string(grid.height) + "\n";
    for (std::size_t y = 0; y < grid.height; ++y) {
      for (std::size_t x = 0; x < grid.width; ++x) text += grid.pixels[y * grid.width + x] ? '1' : '0';
      text += '\n';
    }
    // Moved only once its pixels have been written out as text.
    grids.push_back(std::move(grid));
  }
  double best = 1e30;
  for (auto _ : state) {
    for (int k = 0; k < 5; ++k) {
      // Thinning works in place, so every round takes new copies, made before the clock starts.
      // The best of five rounds over all letters is kept, to match the best pass the script
      // prints.
      std::vector<PixelGrid> work = grids;
      const auto t = Clock::now();
      for (PixelGrid& g : work) zhang_suen_thin(g);
      best = std::min(best, ms_since(t));
    }
  }
  state.counters["ours_ms"] = best;
  std::optional<double> peer;
  if (const auto python = bench::python_with_module("skimage")) {
    auto outcome = run_process({*python, {"-c", kSkimageTiming}, text, std::chrono::minutes(5), {}});
    if (outcome && outcome->succeeded()) {
      double v = 0;
      // Output that isn't a number leaves v at 0, which the test below rejects.
      std::istringstream(outcome->out) >> v;
      if (v > 0) peer = v;
    }
  }
  if (peer) {
    state.counters["skimage_ms"] = *peer;
    // Above 1 means the thinning here is faster: 30 ms against 10 ms gives 3.
    state.counters["x_skimage"] = *peer / best;
  } else {
    state.SetLabel("scikit-image absent");
  }
}
BENCHMARK(BM_Thinning)->Name("thinning")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
