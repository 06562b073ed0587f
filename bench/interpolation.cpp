// Static instances: every instance of the test family interpolated, given its
// UFO sources in memory and compiled, beside fontmake building the same
// instances from the same copy of the sources in the same run (the whole
// fontmake process); vs_fontmake is fontmake's time over ours. Also five
// instances of a synthetic 3 000-glyph font with three masters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench_support.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/interpolation/auto_spacing.h"
#include "core/outline/metric_keys.h"
#include "core/model/glyph_set.h"
#include "platform/process.h"

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kFamily = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA) / "mutatorsans";

// The copy of the sources that fontmake takes (see the script).
const fs::path kCopyScript = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA) / ".." / "interpolation" / "fontmake_copy.py";

std::optional<fs::path> family_copy() {
  static std::optional<fs::path> path = []() -> std::optional<fs::path> {
    auto python = bench::python_with_module("re");
    if (!python) return std::nullopt;
    auto r = run_process({.program = *python, .args = {kCopyScript.string(), kFamily.string(), bench::run_folder().string()}});
    if (!r || !r->succeeded()) return std::nullopt;
    return bench::run_folder() / "copy.designspace";
  }();
  return path;
}

double fontmake_seconds(const fs::path& designspace) {
  auto fontmake = find_program("fontmake");
  if (!fontmake) return -1;
  const auto start = std::chrono::steady_clock::now();
  auto r = run_process({.program = fontmake->string(),
                        .args = {"-m", designspace.string(), "-i", "-o", "ttf", "--keep-overlaps", "--output-dir",
                                 (bench::run_folder() / "fontmake").string()},
                        .time_limit = std::chrono::minutes(10)});
  if (!r || !r->succeeded()) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void build_instances(benchmark::State& state, const Font& font) {
  for (const Instance& instance : font.instances) {
    auto built = compile_instance_ttf(font, instance.location, instance.name);
    if (!built) {
      state.SkipWithError(built.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(built->bytes.data());
  }
}

void StaticInstances(benchmark::State& state) {
  const auto copy = family_copy();
  if (!copy) {
    state.SkipWithError("the copy of the sources could not be made");
    return;
  }
  double ours = 0;
  std::size_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto font = read_ufo_or_designspace(*copy, Lang::Fr);
    if (!font) {
      state.SkipWithError(font.error().c_str());
      return;
    }
    build_instances(state, *font);
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  const double peer = fontmake_seconds(*copy);
  state.counters["fontmake_s"] = peer;
  state.counters["vs_fontmake"] = peer > 0 && runs ? peer / (ours / runs) : 0;
  state.counters["load"] = bench::load_average();
}
BENCHMARK(StaticInstances)->Unit(benchmark::kMillisecond)->Iterations(5);

// 3 000 glyphs of two closed contours each in three masters on one weight
// axis, with kerning, and five instances between them.
Font synthetic_font() {
  Font f;
  f.info.family = "Bench";
  f.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  f.masters.resize(3);
  const double weights[] = {400, 100, 900};
  const char* names[] = {"Regular", "Thin", "Black"};
  for (int m = 0; m < 3; ++m) {
    f.masters[m].id = "m0" + std::to_string(m + 1);
    f.masters[m].name = names[m];
    if (weights[m] != 400) f.masters[m].location["wght"] = weights[m];
  }
  for (int i = 0; i < 3000; ++i) {
    Glyph g = new_glyph("g" + std::to_string(i), 0x4E00 + i);
    for (int m = 0; m < 3; ++m) {
      const double s = 20 + 30 * m;
      Layer l;
      l.width = 600 + 20 * m;
      for (int c = 0; c < 2; ++c) {
        Contour contour;
        contour.closed = true;
        const double o = c * (s + 40);
        contour.nodes = {{50 + o, 0}, {50 + o + s, 0}, {50 + o + s, 700}, {50 + o, 700}};
        l.contours.push_back(contour);
      }
      g.layers[f.masters[m].id] = l;
    }
    f.glyphs.push_back(g);
  }
  for (int i = 0; i < 500; ++i)
    for (int m = 0; m < 3; ++m) f.masters[m].kerning["g" + std::to_string(i)]["g" + std::to_string(i + 1)] = -10 - m * 5;
  for (double w : {150.0, 300.0, 500.0, 650.0, 800.0}) f.instances.push_back({std::to_string(int(w)), {{"wght", w}}});
  reindex_glyphs(f);
  return f;
}

void SyntheticInstances(benchmark::State& state) {
  static const Font font = synthetic_font();
  for (auto _ : state) build_instances(state, font);
  state.counters["load"] = bench::load_average();
}
BENCHMARK(SyntheticInstances)->Unit(benchmark::kMillisecond)->Iterations(3);

// 500 lowercase glyphs, each a bowl of eight cubics round a counter, every
// side keyed "=auto".
Font auto_keyed_font() {
  Font f;
  f.masters.resize(1);
  const auto bowl = [](double cx, double cy, double rx, double ry, bool clockwise) {
    constexpr double k = 0.5523;
    Contour c;
    c.closed = true;
    const double d = clockwise ? -1 : 1;
    c.nodes = {{cx + rx, cy},
               {cx + rx, cy + d * k * ry, NodeKind::Off},
               {cx + k * rx, cy + d * ry, NodeKind::Off},
               {cx, cy + d * ry, NodeKind::Curve},
               {cx - k * rx, cy + d * ry, NodeKind::Off},
               {cx - rx, cy + d * k * ry, NodeKind::Off},
               {cx - rx, cy, NodeKind::Curve},
               {cx - rx, cy - d * k * ry, NodeKind::Off},
               {cx - k * rx, cy - d * ry, NodeKind::Off},
               {cx, cy - d * ry, NodeKind::Curve},
               {cx + k * rx, cy - d * ry, NodeKind::Off},
               {cx + rx, cy - d * k * ry, NodeKind::Off}};
    c.nodes[0].kind = NodeKind::Curve;
    return c;
  };
  for (int i = 0; i < 500; ++i) {
    Glyph g = new_glyph("a" + std::to_string(i), 0x0561 + i % 38);  // Armenian lowercase letters
    Layer l;
    l.width = 600;
    l.contours = {bowl(300, 250, 220 + i % 30, 260, false), bowl(300, 250, 140, 180 - i % 20, true)};
    l.lsb_key = "=auto";
    l.rsb_key = "=auto";
    g.layers["m01"] = l;
    f.glyphs.push_back(g);
  }
  reindex_glyphs(f);
  return f;
}

// One glyph edited, then every key of the master brought up to date.
void auto_key_update(benchmark::State& state) {
  install_auto_spacing_measure();
  Font font = auto_keyed_font();
  update_metrics_from_keys(font, "m01");
  int round = 0;
  for (auto _ : state) {
    ++round;
    Layer& edited = font.glyphs[round % 500].edit().layers.find("m01")->second;
    edited.contours[0].nodes[0].x += (round % 2) ? 3 : -3;
    benchmark::DoNotOptimize(update_metrics_from_keys(font, "m01"));
  }
  state.counters["load"] = bench::load_average();
}

// One pass of measuring all 500 glyphs after an edit to one of them, with the
// cache, or without (the parameters change by a hair each pass, so no entry matches).
double measuring_seconds(bool cached) {
  Font font = auto_keyed_font();
  const auto pass = [&](int round) {
    const SpacingParams params{cached ? 60 : 60 + round * 1e-9, 15};
    for (const GlyphHandle& g : font.glyphs) benchmark::DoNotOptimize(measure_side_bearings(font, *g, "m01", params));
  };
  pass(0);
  const auto start = std::chrono::steady_clock::now();
  for (int round = 1; round <= 20; ++round) {
    font.glyphs[round % 500].edit().layers.find("m01")->second.contours[0].nodes[0].x += (round % 2) ? 3 : -3;
    pass(round);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 20;
}

// The time is the whole update of every key after one edit; cache_gain is
// how much faster measuring all the glyphs is with the cache than without.
void AutoKeys(benchmark::State& state) {
  auto_key_update(state);
  const double uncached = measuring_seconds(false);
  const double cached = measuring_seconds(true);
  state.counters["uncached_measure_ms"] = uncached * 1000;
  state.counters["cached_measure_ms"] = cached * 1000;
  state.counters["cache_gain"] = cached > 0 ? uncached / cached : 0;
}
BENCHMARK(AutoKeys)->Unit(benchmark::kMillisecond);

}  // namespace
