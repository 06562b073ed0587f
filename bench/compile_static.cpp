// Static TrueType builds of the test family's masters and of a 3 000-glyph
// synthetic UFO, beside fontmake on the same sources in the same run (the
// whole fontmake process, as our figure is the whole build).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "compiler/compiler.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ufo/ufo.h"

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kFamily = fs::path(QUILLORA_BENCH_SHARED_TESTDATA) / "mutatorsans";

fs::path synthetic_ufo() {
  static fs::path path = [] {
    ufo::UfoFont font;
    font.info.familyName = "Bench";
    font.info.unitsPerEm = 1000;
    ufo::UfoLayer layer;
    layer.name = "public.default";
    for (int i = 0; i < 3000; ++i) {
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
      layer.glyphs.emplace(g.name, g);
    }
    font.layers.push_back(std::move(layer));
    fs::path p = fs::temp_directory_path() / "quillora-bench-3000.ufo";
    fs::remove_all(p);
    (void)ufo::write_ufo(p, font, {.durable = false});
    return p;
  }();
  return path;
}

void compile_ours(benchmark::State& state, fs::path ufo) {
  for (auto _ : state) {
    auto input = compiler::open_compiler_input(ufo);
    auto font = compiler::compile_font(*input, compiler::CompileOptions::from_word(132));
    benchmark::DoNotOptimize(font->bytes.data());
  }
}

void compile_fontmake(benchmark::State& state, fs::path ufo) {
  auto fontmake = find_program("fontmake");
  if (!fontmake) {
    state.SkipWithError("fontmake is not installed");
    return;
  }
  const fs::path out = fs::temp_directory_path() / "quillora-bench-fontmake.ttf";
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
}

const int registered = (register_all(), 0);

}  // namespace

namespace {
// The reading of the sources alone, to show where the build's time goes.
void read_only(benchmark::State& state) {
  for (auto _ : state) {
    auto input = quillora::compiler::open_compiler_input(synthetic_ufo());
    benchmark::DoNotOptimize(&input);
  }
}
BENCHMARK(read_only)->Unit(benchmark::kMillisecond);
}  // namespace
