// The liquid outline at the default style for 10, 50 and 200 capsules,
// beside the plain loop that evaluates every capsule at every grid node, in
// the same run; both fields must trace to the same contours.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "core/stroke/liquid.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;

using bench::median;
using bench::ms_since;

// Strokes of a letter-sized drawing: a wandering pen line cut into strokes of
// 10 nodes (9 capsules each, plus single-node dots to reach the count).
std::vector<LiquidStroke> strokes_with(std::size_t capsules) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> turn(-0.5, 0.5), rad(15, 45);
  std::vector<LiquidStroke> out;
  std::size_t made = 0;
  double x = 200, y = 200, a = 0.3;
  while (made < capsules) {
    LiquidStroke s;
    const std::size_t nodes = std::min<std::size_t>(10, capsules - made + 1);
    for (std::size_t i = 0; i < nodes; ++i) {
      s.nodes.push_back({x, y, rad(random)});
      a += turn(random);
      x = std::clamp(x + 30 * std::cos(a), 50.0, 650.0);
      y = std::clamp(y + 30 * std::sin(a), -100.0, 800.0);
    }
    made += nodes == 1 ? 1 : nodes - 1;
    out.push_back(std::move(s));
  }
  return out;
}

void BM_Capsules(benchmark::State& state) {
  const auto strokes = strokes_with(std::size_t(state.range(0)));
  const LiquidStyle style;
  std::vector<double> ours;
  for (auto _ : state) {
    const auto t = Clock::now();
    benchmark::DoNotOptimize(liquid_outline(strokes, {}, style, 0));
    ours.push_back(ms_since(t));
  }
  // The same field by the plain loop, on the grid the builder uses.
  std::vector<LiquidCapsule> caps;
  double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300, rsum = 0, rmin = 1e300;
  for (const LiquidStroke& s : strokes) {
    for (std::size_t i = 0; i + 1 < s.nodes.size(); ++i)
      caps.push_back({s.nodes[i].x, s.nodes[i].y, s.nodes[i].r, s.nodes[i + 1].x, s.nodes[i + 1].y, s.nodes[i + 1].r});
    if (s.nodes.size() == 1) caps.push_back({s.nodes[0].x, s.nodes[0].y, s.nodes[0].r, s.nodes[0].x, s.nodes[0].y, s.nodes[0].r});
    for (const LiquidNode& n : s.nodes) {
      minx = std::min(minx, n.x - n.r), maxx = std::max(maxx, n.x + n.r);
      miny = std::min(miny, n.y - n.r), maxy = std::max(maxy, n.y + n.r);
    }
  }
  for (const LiquidCapsule& c : caps) rsum += (c.r0 + c.r1) / 2, rmin = std::min({rmin, c.r0, c.r1});
  const double R = rsum / double(caps.size());
  const double h0 = std::min(6.0, std::max(0.6 * rmin, 1.0)), k = style.melt;
  const double Sx = maxx - minx + 2 * k, Sy = maxy - miny + 2 * k;
  const double h = std::max(h0, std::sqrt(Sx * Sy / 600000)), M = k + 2 * h;
  LiquidGrid grid;
  grid.x0 = minx - M;
  grid.y0 = miny - M;
  grid.h = h;
  grid.nx = std::size_t(std::max(std::ceil((maxx + M - grid.x0) / h), 2.0));
  grid.ny = std::size_t(std::max(std::ceil((maxy + M - grid.y0) / h), 2.0));
  LiquidFieldParams p{1, k, 0, 0, R, h0, 0};
  LiquidGrid fast = grid, plain = grid;
  double fast_ms = 1e300, plain_ms = 1e300;
  for (int i = 0; i < 9; ++i) {  // the best of 9, the machine being shared
    auto t = Clock::now();
    liquid_field(caps, p, nullptr, fast);
    fast_ms = std::min(fast_ms, ms_since(t));
    t = Clock::now();
    liquid_field_plain(caps, p, nullptr, plain);
    plain_ms = std::min(plain_ms, ms_since(t));
  }
  const double tol = std::max(h, std::min(std::max(0.5 * rmin, 1.0), 3.0));
  const bool same = trace_liquid_contours(fast, 14, tol) == trace_liquid_contours(plain, 14, tol);
  state.counters["outline_ms"] = median(ours);
  state.counters["field_ms"] = fast_ms;
  state.counters["plain_field_ms"] = plain_ms;
  state.counters["x_plain"] = plain_ms / fast_ms;
  state.counters["same_contours"] = same ? 1 : 0;
}
BENCHMARK(BM_Capsules)->Name("capsules")->Arg(10)->Arg(50)->Arg(200)->Iterations(10)->Unit(benchmark::kMillisecond);

// The glyph of the Liquid view's benchmark (five strokes of eight nodes,
// radius 30) at melts the Melt slider's drag passes through, with the time of
// its field alone.
void BM_ViewGlyph(benchmark::State& state) {
  std::vector<LiquidStroke> strokes(5);
  for (std::size_t k = 0; k < strokes.size(); ++k)
    for (int n = 0; n < 8; ++n) strokes[k].nodes.push_back({80.0 + 50 * n, 80.0 + 120 * double(k) + 10 * std::sin(n), 30});
  LiquidStyle style;
  style.melt = double(state.range(0));
  std::vector<double> times;
  for (auto _ : state) {
    const auto t = Clock::now();
    benchmark::DoNotOptimize(liquid_outline(strokes, {}, style, 0));
    times.push_back(ms_since(t));
  }
  state.counters["outline_ms"] = median(times);
}
BENCHMARK(BM_ViewGlyph)->Name("view_glyph")->Arg(40)->Arg(100)->Arg(150)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora
