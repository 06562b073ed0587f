// Variable TrueType builds of the test family beside fontmake on the same
// sources, both as whole processes, so reading the sources and writing the
// font count as they do for fontmake. Our process for a designspace is the
// compile driver (quillora_compile, one static program); a Glyphs file is read
// by the core, which this program links, so for it our process is this
// program run again as `bench_compile_variable --compile <source> <out.ttf>`
// (which takes designspaces and UFOs too). Each line also shows the process's
// peak resident memory (peak_mb).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "bench_support.h"
#include "compiler/compiler.h"
#include "formats/glyphs/glyphs_file.h"
#include "formats/ufo/ufo_sources.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kFamily = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA) / "mutatorsans";
const fs::path kDriver = QUILLORA_COMPILE_DRIVER;

// Both compilers write into it, on a memory-backed file system where the
// machine has one.
const fs::path& run_folder() { return bench::memory_run_folder(); }
std::string self_path;

// A .glyphs source goes through our reader and reaches the compiler in memory.
Result<compiler::CompilerInput, compiler::CompileError> open_source(const fs::path& source) {
  if (source.extension() != ".glyphs") return compiler::open_compiler_input(source);
  auto font = read_glyphs_file(source);
  if (!font) return fail_with(compiler::CompileError{compiler::CompileError::Kind::Source, font.error()});
  auto records = build_ufo_sources(*font, true);
  if (!records) return fail_with(compiler::CompileError{compiler::CompileError::Kind::Source, records.error()});
  if (!records->designspace) return compiler::open_compiler_input(source);
  std::map<std::string, ufo::UfoFont> fonts;
  for (size_t i = 0; i < records->fonts.size(); ++i) fonts.emplace(records->file_names[i], std::move(records->fonts[i]));
  return compiler::open_compiler_input(std::move(*records->designspace), std::move(fonts), {});
}

// The process ends once the file is written, without taking the sources and
// the font apart piece by piece, which the system does at once.
int compile_once(const fs::path& source, const fs::path& out) {
  prepare_memory_for_short_run();
  auto input = open_source(source);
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
  const std::string_view bytes(reinterpret_cast<const char*>(font->bytes.data()), font->bytes.size());
  if (auto written = write_file_safely(out, bytes); !written) {
    std::cerr << written.error().description << "\n";
    return 1;
  }
  std::exit(0);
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
  fs::path copy = run_folder() / "MutatorSans.designspace";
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

void register_set(const std::string& name, const fs::path& source, std::vector<std::string> fontmake_args = {}) {
  benchmark::RegisterBenchmark(("quillora/" + name).c_str(), [source](benchmark::State& s) {
    const std::string out = (run_folder() / "ours.ttf").string();
    if (source.extension() == ".glyphs") return run(s, self_path, {"--compile", source.string(), out});
    if (!fs::exists(kDriver)) return s.SkipWithError("the compile driver quillora_compile is not built");
    run(s, kDriver.string(), {source.string(), out});
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark(("fontmake/" + name).c_str(), [source, fontmake_args](benchmark::State& s) {
    auto fontmake = find_program("fontmake");
    if (!fontmake) {
      s.SkipWithError("fontmake is not installed");
      return;
    }
    std::vector<std::string> args = fontmake_args;
    if (args.empty()) args = {"-m", source.string()};
    for (const char* a : {"-o", "variable", "--output-path"}) args.push_back(a);
    args.push_back((run_folder() / "fontmake.ttf").string());
    run(s, fontmake->string(), args);
  })->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--compile") == 0) return compile_once(argv[2], argv[3]);
  self_path = fs::absolute(argv[0]).string();
  register_set("MutatorSans-weight", kFamily / "MutatorSans-weight-only.designspace");
  const fs::path copy = mutatorsans_without_list();
  register_set("MutatorSans", copy);
  const fs::path lexend = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA) / "glyphs" / "Lexend.glyphs";
  // fontmake writes the masters it makes from a Glyphs file into the run's folder, not the current one.
  register_set("Lexend", lexend, {"-g", lexend.string(), "--master-dir", (run_folder() / "master_ufo").string()});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
