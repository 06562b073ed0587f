// Overlap removal of a glyph layer (the guarded non-zero union of its
// contours, the result cleaned to whole units and its directions corrected)
// over every glyph of DejaVu Sans and Noto Sans, as drawn and united with a
// shifted copy of itself, beside Python's booleanOperations on the same
// outlines in the same run. The bare guarded union is timed too. Reports median and p99 time per glyph and the failure rate. Times
// are processor time of the process (both sides), so that other work on a
// shared machine does not blur the comparison.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/outline/ft_outlines.h"
#include "core/model/outline.h"
#include "core/outline/boolean.h"
#include "core/outline/overlap.h"
#include "platform/process.h"

namespace quillora::geom {
namespace {

using namespace testing_outlines;

struct FontSet {
  const char* name;
  const char* file;
};
constexpr FontSet kFonts[] = {
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"NotoSans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"},
};

// Reads the glyphs from stdin (one line a glyph, contours split by ';',
// points by ',', each "x y t" with t l(ine), c(urve) or o(ff-curve)), times
// booleanOperations' union of each glyph and prints the times (seconds) on
// one line and the number of failures on the next.
const char* const kPeerScript = R"PY(
import sys, time
from booleanOperations.booleanOperationManager import BooleanOperationManager
class Contour:
    def __init__(self, points): self.points = points
    def __len__(self): return len(self.points)
    def drawPoints(self, pen):
        pen.beginPath()
        for x, y, t in self.points: pen.addPoint((x, y), segmentType=t)
        pen.endPath()
class Sink:
    def __init__(self): self.contours = []
    def beginPath(self, identifier=None, **kw): self.contours.append([])
    def addPoint(self, pt, segmentType=None, smooth=False, name=None, identifier=None, **kw):
        self.contours[-1].append((pt, segmentType))
    def endPath(self): pass
    def addComponent(self, *a, **kw): pass
kinds = {'l': 'line', 'c': 'curve', 'o': None}
glyphs = []
for line in sys.stdin:
    line = line.strip()
    contours = []
    if line:
        for c in line.split(';'):
            points = []
            for p in c.split(','):
                x, y, t = p.split(' ')
                points.append((float(x), float(y), kinds[t]))
            contours.append(Contour(points))
    glyphs.append(contours)
times = []
failures = 0
for contours in glyphs:
    sink = Sink()
    start = time.process_time()
    try:
        BooleanOperationManager.union(contours, sink)
    except Exception:
        failures += 1
    times.append(time.process_time() - start)
print(' '.join(repr(t) for t in times))
print(failures)
)PY";

// The path's contours as point-pen lines for the peer script.
std::string peer_line(const Path& path) {
  std::string out;
  std::vector<std::string> contours;
  std::vector<std::pair<Point, char>> points;
  std::optional<Point> start;
  auto finish = [&]() {
    if (!start) return;
    // The start point takes the kind of the closing segment: a drawn segment
    // that ends on it, or an implied line.
    if (points.size() > 1 && points.back().first == *start && points.back().second != 'o') {
      points.front().second = points.back().second;
      points.pop_back();
    }
    std::string c;
    for (const auto& [p, t] : points) {
      if (!c.empty()) c += ',';
      c += fmt::format("{} {} {}", p.x, p.y, t);
    }
    contours.push_back(std::move(c));
    points.clear();
    start.reset();
  };
  for (const PathElement& e : path.elements) {
    switch (e.verb) {
      case PathVerb::Move:
        finish();
        start = e.pt(0);
        points.push_back({e.pt(0), 'l'});
        break;
      case PathVerb::Line:
        points.push_back({e.pt(0), 'l'});
        break;
      case PathVerb::Quad:  // the fonts' quadratics arrive here raised to cubics
      case PathVerb::Cubic:
        points.push_back({e.pt(0), 'o'});
        points.push_back({e.pt(1), 'o'});
        points.push_back({e.pt(2), 'c'});
        break;
      case PathVerb::Close:
        finish();
        break;
    }
  }
  finish();
  for (std::size_t i = 0; i < contours.size(); ++i) {
    if (i) out += ';';
    out += contours[i];
  }
  return out;
}

struct Timings {
  std::vector<double> seconds;  // one a glyph
  std::size_t failures = 0;
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5));
  return v[i];
}

std::optional<std::string> peer_python() {
  for (const char* candidate : {"python3", "/usr/bin/python3"}) {
    auto r = run_process({candidate, {"-c", "import booleanOperations"}, "",
                          std::chrono::milliseconds(30000), std::nullopt});
    if (r && r->succeeded()) return std::string(candidate);
  }
  return std::nullopt;
}

std::optional<Timings> run_peer(const std::vector<Path>& glyphs) {
  static const std::optional<std::string> python = peer_python();
  if (!python) return std::nullopt;
  std::string input;
  for (const Path& g : glyphs) {
    input += peer_line(g);
    input += '\n';
  }
  auto r = run_process({*python, {"-c", kPeerScript}, input, std::chrono::minutes(30),
                        std::nullopt});
  if (!r || !r->succeeded()) {
    std::fprintf(stderr, "booleanOperations run failed: %s\n", r ? r->err.c_str() : "not started");
    return std::nullopt;
  }
  Timings t;
  std::istringstream lines(r->out);
  std::string times_line;
  std::getline(lines, times_line);
  std::istringstream times(times_line);
  for (double s; times >> s;) t.seconds.push_back(s);
  lines >> t.failures;
  return t;
}

// Glyph sets, loaded once: as drawn, and each united with a shifted copy.
const std::vector<Path>& glyph_set(const FontSet& font, bool shifted) {
  static std::map<std::pair<std::string, bool>, std::vector<Path>> cache;
  auto key = std::make_pair(std::string(font.name), shifted);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::vector<Path> set;
  if (std::filesystem::exists(font.file)) {
    FreeTypeLibrary lib;
    for (GlyphOutline& g : load_font_outlines(lib, font.file)) {
      if (shifted) {
        const auto box = path_bounds(g.path);
        if (!box) continue;
        const double dx = (box->x_max - box->x_min) * 0.21 + 5;
        const double dy = (box->y_max - box->y_min) * 0.13 + 3;
        append_path(g.path, transformed_path(g.path, {1, 0, 0, 1, dx, dy}));
      }
      set.push_back(std::move(g.path));
    }
  }
  return cache.emplace(key, std::move(set)).first->second;
}

void BM_RemoveOverlap(benchmark::State& state, FontSet font, bool shifted) {
  const std::vector<Path>& glyphs = glyph_set(font, shifted);
  if (glyphs.empty()) {
    state.SkipWithError(fmt::format("{} is not installed", font.file).c_str());
    return;
  }
  std::vector<Layer> layers;
  layers.reserve(glyphs.size());
  for (const Path& g : glyphs) {
    Layer l;
    l.contours = contours_from_path(g);
    layers.push_back(std::move(l));
  }
  Timings ours;
  std::vector<double> union_seconds;
  for (auto _ : state) {
    ours = {};
    union_seconds.clear();
    std::vector<Layer> work = layers;  // copied before timing: each run starts from the drawing
    double total = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      std::clock_t start = std::clock();
      const bool merged = remove_overlap(work[i]);
      const double s = double(std::clock() - start) / CLOCKS_PER_SEC;
      benchmark::DoNotOptimize(work[i]);
      ours.seconds.push_back(s);
      ours.failures += merged ? 0 : 1;
      total += s;

      start = std::clock();
      auto result = boolean_with_retry(glyphs[i], Path{}, kFillNonZero, kBooleanUnion);
      union_seconds.push_back(double(std::clock() - start) / CLOCKS_PER_SEC);
      benchmark::DoNotOptimize(result);
    }
    state.SetIterationTime(total);
  }
  const double n = double(glyphs.size());
  state.counters["glyphs"] = n;
  state.counters["median_us"] = percentile(ours.seconds, 0.5) * 1e6;
  state.counters["p99_us"] = percentile(ours.seconds, 0.99) * 1e6;
  state.counters["failure_pct"] = 100.0 * double(ours.failures) / n;
  state.counters["union_median_us"] = percentile(union_seconds, 0.5) * 1e6;
  state.counters["union_p99_us"] = percentile(union_seconds, 0.99) * 1e6;

  const std::optional<Timings> peer = run_peer(glyphs);
  if (!peer || peer->seconds.size() != glyphs.size()) {
    state.SetLabel("booleanOperations not available: no comparison");
    return;
  }
  const double peer_median = percentile(peer->seconds, 0.5);
  const double peer_p99 = percentile(peer->seconds, 0.99);
  double peer_total = 0, our_total = 0;
  for (double s : peer->seconds) peer_total += s;
  for (double s : ours.seconds) our_total += s;
  state.counters["peer_median_us"] = peer_median * 1e6;
  state.counters["peer_p99_us"] = peer_p99 * 1e6;
  state.counters["peer_failure_pct"] = 100.0 * double(peer->failures) / n;
  state.counters["x_median"] = peer_median / percentile(ours.seconds, 0.5);
  state.counters["x_p99"] = peer_p99 / percentile(ours.seconds, 0.99);
  state.counters["x_total"] = peer_total / our_total;
}

BENCHMARK_CAPTURE(BM_RemoveOverlap, DejaVuSans_as_drawn, kFonts[0], false)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RemoveOverlap, DejaVuSans_shifted_copy, kFonts[0], true)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RemoveOverlap, NotoSans_as_drawn, kFonts[1], false)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RemoveOverlap, NotoSans_shifted_copy, kFonts[1], true)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora::geom
