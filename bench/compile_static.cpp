// Static TrueType builds of the test family's masters and of a 3 000-glyph
// synthetic UFO, without and with layout tables (kerning and marks), beside
// fontmake on the same sources in the same run (the whole fontmake process,
// as our figure is the whole build from the UFO path). read_only and
// compile_only show where the time goes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "bench_support.h"
#include "compiler/compiler.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ufo/ufo.h"

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kFamily = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA) / "mutatorsans";

const fs::path& run_folder() {
  static bench::RunFolder folder;
  return folder.path;
}

// 3 000 glyphs of three cubic rings each. With `layout`, as a font with
// kerning and marks has them: the last 200 glyphs are marks ("_top" and
// "top"), the others bases with "top"; groups of 20 glyphs on both sides,
// every first group kerned with ten second groups, and 2 000 glyph exceptions.
fs::path synthetic_ufo(bool layout) {
  ufo::UfoFont font;
  font.info.familyName = "Bench";
  font.info.unitsPerEm = 1000;
  ufo::UfoLayer layer;
  layer.name = "public.default";
  constexpr int kGlyphs = 3000, kMarks = 200, kGroup = 20;
  for (int i = 0; i < kGlyphs; ++i) {
    ufo::Glif g;
    g.name = "g" + std::to_string(i);
    g.width = 600;
    g.unicodes = {static_cast<uint32_t>(0x4E00 + i)};
    for (int c = 0; c < 3; ++c) {
      ufo::GlifContour contour;
      const double r = 80 + 40 * c, k = 0.5523 * r, cx = 300, cy = 350;
      contour.points = {{cx + r, cy, ufo::PointType::Curve},  {cx + r, cy + k}, {cx + k, cy + r},
                        {cx, cy + r, ufo::PointType::Curve},  {cx - k, cy + r}, {cx - r, cy + k},
                        {cx - r, cy, ufo::PointType::Curve},  {cx - r, cy - k}, {cx - k, cy - r},
                        {cx, cy - r, ufo::PointType::Curve},  {cx + k, cy - r}, {cx + r, cy - k}};
      g.contours.push_back(contour);
    }
    if (layout) {
      const bool mark = i >= kGlyphs - kMarks;
      if (mark) g.anchors.push_back({"_top", 0, 500 + static_cast<double>(i % 7), std::nullopt, std::nullopt});
      g.anchors.push_back({"top", 300 + static_cast<double>(i % 11), 700 + static_cast<double>(i % 13), std::nullopt,
                           std::nullopt});
    }
    layer.glyphs.emplace(g.name, g);
  }
  if (layout) {
    const int bases = kGlyphs - kMarks, groups = bases / kGroup;
    for (int k = 0; k < groups; ++k)
      for (int side = 1; side <= 2; ++side) {
        auto& members = font.groups["public.kern" + std::to_string(side) + ".G" + std::to_string(k)];
        for (int j = 0; j < kGroup; ++j) members.push_back("g" + std::to_string(k * kGroup + j));
      }
    for (int k = 0; k < groups; ++k)
      for (int j = 0; j < 10; ++j)
        font.kerning["public.kern1.G" + std::to_string(k)]["public.kern2.G" + std::to_string((k * 7 + j * 13) % groups)] =
            -(k % 50) - j - 1;
    for (int e = 0; e < 2000; ++e)
      font.kerning["g" + std::to_string((e * 37) % bases)]["g" + std::to_string((e * 101) % bases)] = e % 40 - 20;
  }
  font.layers.push_back(std::move(layer));
  fs::path p = run_folder() / (layout ? "synthetic-3000-layout.ufo" : "synthetic-3000.ufo");
  fs::remove_all(p);
  (void)ufo::write_ufo(p, font, Lang::Fr, {.durable = false});
  return p;
}

fs::path synthetic_ufo() {
  static fs::path path = synthetic_ufo(false);
  return path;
}

fs::path synthetic_layout_ufo() {
  static fs::path path = synthetic_ufo(true);
  return path;
}

void compile_ours(benchmark::State& state, fs::path ufo) {
  for (auto _ : state) {
    auto input = compiler::open_compiler_input(ufo, Lang::Fr);
    if (!input) {
      state.SkipWithError(input.error().display(Lang::Fr).c_str());
      return;
    }
    auto font = compiler::compile_font(*input, compiler::CompileOptions::from_word(132));
    if (!font) {
      state.SkipWithError(font.error().display(Lang::Fr).c_str());
      return;
    }
    benchmark::DoNotOptimize(font->bytes.data());
  }
}

void compile_fontmake(benchmark::State& state, fs::path ufo) {
  auto fontmake = find_program("fontmake");
  if (!fontmake) {
    state.SkipWithError("fontmake is not installed");
    return;
  }
  const fs::path out = run_folder() / "fontmake.ttf";
  for (auto _ : state) {
    auto r = run_process({.program = fontmake->string(),
                          .args = {"-u", ufo.string(), "-o", "ttf", "--keep-overlaps", "--output-path", out.string()},
                          .time_limit = std::chrono::minutes(10)});
    if (!r || !r->succeeded()) state.SkipWithError("fontmake failed");
  }
}

void register_all() {
  for (const char* m : {"MutatorSansLightCondensed", "MutatorSansBoldWide"}) {
    const fs::path ufo = kFamily / (std::string(m) + ".ufo");
    benchmark::RegisterBenchmark((std::string("quillora/") + m).c_str(), compile_ours, ufo)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("fontmake/") + m).c_str(), compile_fontmake, ufo)
        ->Unit(benchmark::kMillisecond)->Iterations(3);
  }
  benchmark::RegisterBenchmark("quillora/synthetic-3000", [](benchmark::State& s) { compile_ours(s, synthetic_ufo()); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("fontmake/synthetic-3000", [](benchmark::State& s) { compile_fontmake(s, synthetic_ufo()); })
      ->Unit(benchmark::kMillisecond)->Iterations(1);
  // The same with layout tables: kern from groups and exceptions, mark and mkmk from anchors.
  benchmark::RegisterBenchmark("quillora/synthetic-3000-layout",
                               [](benchmark::State& s) { compile_ours(s, synthetic_layout_ufo()); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("fontmake/synthetic-3000-layout",
                               [](benchmark::State& s) { compile_fontmake(s, synthetic_layout_ufo()); })
      ->Unit(benchmark::kMillisecond)->Iterations(1);
}

const int registered = (register_all(), 0);

}  // namespace

namespace {
// The reading of the sources alone, to show where the build's time goes.
void read_only(benchmark::State& state) {
  for (auto _ : state) {
    auto input = quillora::compiler::open_compiler_input(synthetic_ufo(), Lang::Fr);
    benchmark::DoNotOptimize(&input);
  }
}
BENCHMARK(read_only)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
// The compile alone, the sources read once, for the same reason.
void compile_only(benchmark::State& state, fs::path ufo) {
  auto input = quillora::compiler::open_compiler_input(ufo, Lang::Fr);
  if (!input) {
    state.SkipWithError(input.error().display(Lang::Fr).c_str());
    return;
  }
  for (auto _ : state) {
    auto font = quillora::compiler::compile_font(*input, quillora::compiler::CompileOptions::from_word(132));
    if (!font) {
      state.SkipWithError(font.error().display(Lang::Fr).c_str());
      return;
    }
    benchmark::DoNotOptimize(font->bytes.data());
  }
}
BENCHMARK_CAPTURE(compile_only, plain, synthetic_ufo())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(compile_only, layout, synthetic_layout_ufo())->Unit(benchmark::kMillisecond);
}  // namespace
