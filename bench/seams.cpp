// The pass after every edit over a 500-glyph, 3-master font whose layers each
// hold four live seams (a one-piece and a two-piece curvature bridge, a
// tangent seam and a smooth-spline contour), beside the same pass over the
// same font without seams (x_no_seams). touch_unchanged: nothing moved since
// the last pass; touch_drag: one bridge end moved before each pass.
#include <benchmark/benchmark.h>

#include <chrono>

#include "model/font.h"
#include "seam/seams.h"

#include "../tests/seams/seam_fixtures.h"

using namespace quillora;

namespace {

constexpr std::size_t kGlyphs = 500;
constexpr int kMasters = 3;

using Clock = std::chrono::steady_clock;

using seam_test::on;

Node node_at(double x, double y, NodeKind kind, bool smooth = false) { return on(x, y, kind, smooth); }

Contour arc_path(double x0, double y0, double x1, double y1, double bulge) {
  Contour c;
  c.nodes = {node_at(x0, y0, NodeKind::Move), node_at(x0 + (x1 - x0) / 3, y0 + bulge, NodeKind::Off),
             node_at(x0 + 2 * (x1 - x0) / 3, y1 + bulge, NodeKind::Off), node_at(x1, y1, NodeKind::Curve)};
  return c;
}

// One layer of the font: four seams on five contours.
Layer seamed_layer(double shift) {
  Layer layer;
  const SeamParams curvature{Continuity::Curvature, 0.2, 0, true};
  // Bridges between two pairs of open arcs.
  layer.contours.push_back(arc_path(0, 0, 100, 20 + shift, 30));
  layer.contours.push_back(arc_path(220, 60, 320, 40, -25));
  layer.contours.push_back(arc_path(0, 300, 100, 320, 30));
  layer.contours.push_back(arc_path(220, 380, 320, 340 + shift, 20));
  create_bridge_seam(layer, 0, 3, 1, 0, 1, curvature, 1);
  create_bridge_seam(layer, 1, 3, 2, 0, 2, curvature, 2);
  // A spline contour and a node held on it.
  Contour loop;
  loop.closed = true;
  for (int i = 0; i < 6; ++i) {
    const double a = i * 3.14159265358979 / 3;
    loop.nodes.push_back(node_at(500 + 120 * std::cos(a), 300 + 150 * std::sin(a) + shift, NodeKind::Curve, true));
    loop.nodes.push_back(node_at(0, 0, NodeKind::Off));
    loop.nodes.push_back(node_at(0, 0, NodeKind::Off));
  }
  layer.contours.push_back(loop);
  convert_contour_to_spiro(layer, 2, 3);
  Contour held = arc_path(660, 200, 760, 260, 40);
  layer.contours.push_back(held);
  create_tangent_seam(layer, 3, 0, 2, 4, curvature);
  return layer;
}

Font seamed_font() {
  Font font;
  for (std::size_t g = 0; g < kGlyphs; ++g) {
    Glyph glyph = new_glyph("g" + std::to_string(g));
    for (int m = 0; m < kMasters; ++m) glyph.layers["m0" + std::to_string(m + 1)] = seamed_layer(double(g % 7) + m);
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
        for (Node& n : c.nodes) n.seam.reset();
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
  double ours = 0, peer = 0;
  for (auto _ : state) {
    ours += pass_ms(font);
    peer += pass_ms(plain);
  }
  report(state, ours, peer);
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

