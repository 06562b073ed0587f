// The pass after every edit over a 500-glyph, 3-master font whose layers each
// hold four live seams (a one-piece and a two-piece curvature bridge, a
// tangent seam and a smooth-spline contour), beside the same pass over the
// same font without seams (x_no_seams). touch_unchanged: nothing moved since
// the last pass (`rewritten`: glyphs the pass wrote, so copied out of the
// undo step sharing them); touch_drag: one bridge end moved before each pass.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/model/font.h"
#include "core/seam/seams.h"

#include "../tests/seams/seam_fixtures.h"

using namespace quillora;

namespace {

constexpr std::size_t kGlyphs = 500;
constexpr int kMasters = 3;

using Clock = std::chrono::steady_clock;

using seam_test::four_seam_layer;

Font seamed_font() {
  Font font;
  for (std::size_t g = 0; g < kGlyphs; ++g) {
    Glyph glyph = new_glyph("g" + std::to_string(g));
    for (int m = 0; m < kMasters; ++m) glyph.layers["m0" + std::to_string(m + 1)] = four_seam_layer(double(g % 7) + m);
    font.glyphs.push_back(glyph);
  }
  refresh_font_after_edit(font);
  return font;
}

Font without_seams(Font font) {
  for (std::size_t g = 0; g < font.glyphs.size(); ++g)
    for (auto& entry : edit_glyph(font, g).layers) {
      entry.second.seams.clear();
      for (Contour& c : entry.second.contours)
        for (Node& n : c.nodes) n.set_seam(std::nullopt);
    }
  return font;
}

double pass_ms(Font& font) {
  const auto t = Clock::now();
  refresh_font_after_edit(font);
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void report(benchmark::State& state, double ours, double plain) {
  const double n = double(state.iterations());
  state.counters["pass_ms"] = ours / n;
  state.counters["x_no_seams"] = plain / n;
}

void BM_TouchUnchanged(benchmark::State& state) {
  Font font = seamed_font();
  Font plain = without_seams(font);
  double ours = 0, peer = 0, rewritten = 0;
  for (auto _ : state) {
    // An undo step sharing every glyph, as the history holds one: a glyph the
    // pass writes is copied out of it.
    state.PauseTiming();
    const Font step = font;
    state.ResumeTiming();
    ours += pass_ms(font);
    peer += pass_ms(plain);
    state.PauseTiming();
    for (std::size_t g = 0; g < font.glyphs.size(); ++g) rewritten += &*font.glyphs[g] != &*step.glyphs[g];
    state.ResumeTiming();
  }
  report(state, ours, peer);
  // Glyphs written by a pass over the unchanged font: none should be.
  state.counters["rewritten"] = rewritten / double(state.iterations());
}
BENCHMARK(BM_TouchUnchanged)->Name("touch_unchanged")->Unit(benchmark::kMillisecond);

void BM_TouchDrag(benchmark::State& state) {
  Font font = seamed_font();
  Font plain = without_seams(font);
  double ours = 0, peer = 0;
  std::size_t frame = 0;
  for (auto _ : state) {
    // The end node of the one-piece bridge of one glyph follows the pointer.
    const std::size_t g = frame % kGlyphs;
    const double dy = (frame++ % 2) ? 3 : -3;
    state.PauseTiming();
    edit_glyph(font, g).layers["m01"].contours[0].nodes[6].y += dy;
    edit_glyph(plain, g).layers["m01"].contours[0].nodes[6].y += dy;
    state.ResumeTiming();
    ours += pass_ms(font);
    peer += pass_ms(plain);
  }
  report(state, ours, peer);
}
BENCHMARK(BM_TouchDrag)->Name("touch_drag")->Unit(benchmark::kMillisecond);

}  // namespace

