// An SVG drawing read and made glyph contours (what the paste window and the
// script function import_svg do) on drawings of 10 000 to a million points:
// one path whose points lie closer than the half unit the import merges, and
// as many points in small squares, a contour each. Beside it, fontTools'
// SVG path parser (svgLib) on the same path data in the same run, and the
// times the import took before it was made linear (0.22 / 0.86 / 3.20 s for
// 10 000 / 20 000 / 40 000 points, a million out of reach). `ratio` is
// fontTools' time over ours; `per_point_us` stays flat as the size grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "core/formats/svg/svg_document.h"

namespace {

using namespace quillora;

// The path data of `points` points round a wavy circle, about 0.3 units apart
// at a million points and closer below: most of them merge.
std::string wavy_path(int points) {
  std::string d;
  d.reserve(std::size_t(points) * 20);
  char buf[64];
  for (int i = 0; i < points; ++i) {
    const double a = 2 * M_PI * i / points, r = 400 * (1 + 0.01 * (i % 3));
    std::snprintf(buf, sizeof buf, "%c%.3f %.3f ", i == 0 ? 'M' : 'L', 500 + r * std::cos(a), 500 + r * std::sin(a));
    d += buf;
  }
  return d + "Z";
}

// Squares of 2 units, 3 apart, four points each.
std::string squares(int points) {
  std::string body;
  char buf[96];
  for (int i = 0; i < points / 4; ++i) {
    std::snprintf(buf, sizeof buf, "<path d='M%d %d h2 v2 h-2 z'/>", (i % 300) * 3, (i / 300) * 3);
    body += buf;
  }
  return body;
}

std::string drawing(const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'>" + body + "</svg>";
}

constexpr const char* kFontToolsTiming = R"(import sys, time
from fontTools.svgLib.path import parse_path
from fontTools.pens.recordingPen import RecordingPen
d = open(sys.argv[1]).read()
best, total, k = 1e30, 0.0, 0
while k < 3 and total < 20:
    t = time.perf_counter(); parse_path(d, RecordingPen()); t = time.perf_counter() - t
    best, total, k = min(best, t), total + t, k + 1
print(best)
)";

// fontTools' time on the path data, in milliseconds; none without it.
std::optional<double> fonttools_ms(const std::string& d) {
  static const std::optional<std::string> python = bench::python_with_module("fontTools.svgLib.path");
  if (!python) return std::nullopt;
  const std::filesystem::path file = bench::run_folder() / "path_data.txt";
  std::ofstream(file) << d;
  auto r = run_process({.program = *python, .args = {"-c", kFontToolsTiming, file.string()},
                        .time_limit = std::chrono::minutes(10)});
  if (!r || !r->succeeded()) return std::nullopt;
  double seconds = 0;
  std::istringstream(r->out) >> seconds;
  return seconds * 1000;
}

double import_ms(const std::string& text, std::size_t& contours) {
  const auto start = std::chrono::steady_clock::now();
  auto parsed = parse_svg(text);
  if (const auto* doc = std::get_if<SvgDocument>(&parsed))
    contours = svg_to_layer(*doc, SvgScaleMode::Units, 0).contours.size();
  return bench::ms_since(start);
}

void report(benchmark::State& state, int points, double ours, std::size_t contours, std::optional<double> peer,
            bool one_path) {
  state.counters["points"] = points;
  state.counters["contours"] = double(contours);
  state.counters["ours_ms"] = ours;
  state.counters["per_point_us"] = ours * 1000 / points;
  const double before = points == 10000 ? 220 : points == 20000 ? 860 : points == 40000 ? 3200 : 0;
  if (one_path && before > 0) state.counters["before_ms"] = before;
  if (peer) {
    state.counters["fonttools_ms"] = *peer;
    state.counters["ratio"] = *peer / ours;
  }
}

void BM_SvgImport_OnePath(benchmark::State& state) {
  const int points = int(state.range(0));
  const std::string d = wavy_path(points);
  const std::string text = drawing("<path d='" + d + "'/>");
  double best = 1e30;
  std::size_t contours = 0;
  for (auto _ : state) best = std::min(best, import_ms(text, contours));
  report(state, points, best, contours, fonttools_ms(d), true);
}

void BM_SvgImport_Squares(benchmark::State& state) {
  const int points = int(state.range(0));
  const std::string text = drawing(squares(points));
  double best = 1e30;
  std::size_t contours = 0;
  for (auto _ : state) best = std::min(best, import_ms(text, contours));
  report(state, points, best, contours, std::nullopt, false);
}

BENCHMARK(BM_SvgImport_OnePath)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgImport_Squares)->Arg(10000)->Arg(40000)->Arg(400000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
