// Variable TrueType builds of the test family beside fontmake on the same
// sources, both as whole processes: our figure is this program run again as
// `bench_compile_variable --compile <source> <out.ttf>`, so reading the
// sources and writing the font count as they do for fontmake. Each line also
// shows the process's peak resident memory (peak_mb).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "bench_support.h"
#include "compiler/compiler.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kFamily = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA) / "mutatorsans";
std::string self_path;

int compile_once(const fs::path& source, const fs::path& out) {
  auto input = compiler::open_compiler_input(source);
  if (!input) {
    std::cerr << input.error().display() << "\n";
    return 1;
  }
  auto font = compiler::compile_font(*input, {});
  if (!font) {
    std::cerr << font.error().display() << "\n";
    return 1;
  }
  for (const auto& w : font->warnings) std::cerr << w << "\n";
  std::ofstream f(out, std::ios::binary);
  f.write(reinterpret_cast<const char*>(font->bytes.data()), static_cast<std::streamsize>(font->bytes.size()));
  return f ? 0 : 1;
}

// The MutatorSans designspace without its <variable-fonts> list, which the
// installed fontmake refuses.
fs::path mutatorsans_without_list() {
  const fs::path out = kFamily / "MutatorSans.designspace";
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto a = text.find("<variable-fonts>");
  auto b = text.find("</variable-fonts>");
  if (a != std::string::npos && b != std::string::npos) text.erase(a, b + std::strlen("</variable-fonts>") - a);
  // The masters named by absolute paths, as the copy lies elsewhere.
  const std::string key = "filename=\"";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
    if (text.compare(at + key.size(), 10, "instances/") != 0) text.insert(at + key.size(), kFamily.string() + "/");
  fs::path copy = bench::run_folder() / "MutatorSans.designspace";
  std::ofstream(copy) << text;
  return copy;
}

void run(benchmark::State& state, const std::string& program, std::vector<std::string> args) {
  double peak = 0;
  for (auto _ : state) {
    auto r = run_process({.program = program, .args = args, .time_limit = std::chrono::minutes(5)});
    if (!r || !r->succeeded()) {
      state.SkipWithError((program + " failed: " + (r ? r->err : std::string("not started"))).c_str());
      break;
    }
    peak = std::max(peak, r->peak_mb);
  }
  state.counters["peak_mb"] = peak;
}

void register_set(const std::string& name, const fs::path& source) {
  benchmark::RegisterBenchmark(("quillora/" + name).c_str(), [source](benchmark::State& s) {
    run(s, self_path, {"--compile", source.string(), (bench::run_folder() / "ours.ttf").string()});
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark(("fontmake/" + name).c_str(), [source](benchmark::State& s) {
    auto fontmake = find_program("fontmake");
    if (!fontmake) {
      s.SkipWithError("fontmake is not installed");
      return;
    }
    run(s, fontmake->string(), {"-m", source.string(), "-o", "variable", "--output-path", (bench::run_folder() / "fontmake.ttf").string()});
  })->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--compile") == 0) return compile_once(argv[2], argv[3]);
  self_path = fs::absolute(argv[0]).string();
  register_set("MutatorSans-weight", kFamily / "MutatorSans-weight-only.designspace");
  const fs::path copy = mutatorsans_without_list();
  register_set("MutatorSans", copy);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
