// Variable TrueType builds of the test family beside fontmake on the same
// sources, both as whole processes, so reading the sources and writing the
// font count as they do for fontmake. Our process for a designspace is the
// compile driver (quillora_compile, one static program); a Glyphs file is read
// by the core, which this program links, so for it our process is this
// program run again as `bench_compile_variable --compile <source> <out.ttf>`
// (which takes designspaces and UFOs too). The two run in turns (see
// run_pair); each line gives both times, their ratio, both processes' peak
// resident memory and its ratio, beside the targets. The Glyphs families are
// Lexend and every family of the test data whose masters make a variable font.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <fmt/format.h>

#include "bench_support.h"
#include "compiler/compiler.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/load_font_file.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/thread_pool.h"

#ifdef QUILLORA_PROGRAM_BUILDS_FMT_SPDLOG
#include "app/shell/fmt_spdlog_compiled.h"
#endif

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kFamily = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA) / "mutatorsans";
const fs::path kGlyphsData = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA) / "glyphs";
const fs::path kOwnGlyphsData = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA).parent_path() / "glyphs";
const fs::path kDriver = QUILLORA_COMPILE_DRIVER;

// Both compilers write into it, on a memory-backed file system where the
// machine has one.
const fs::path& run_folder() { return bench::memory_run_folder(); }
std::string self_path;

// The process ends once the file is written, without taking the sources and
// the font apart piece by piece, which the system does at once. A designspace
// or a UFO goes through the compile driver's own road; a .glyphs source goes
// through the program's build from the command line (`--inspect <source>
// <font>` without its report): the file read as the program reads it, then
// the font handed over to the build.
int compile_once(const fs::path& source, const fs::path& out) {
  prepare_memory_for_build();
  Bytes bytes;
  if (source.extension() == ".glyphs") {
    auto font = load_font_file(source, Lang::Fr, {.package_files = false});
    if (!font) {
      std::cerr << font.error() << "\n";
      return 1;
    }
    BuildContext context;
    context.project_folder = fs::absolute(source).parent_path();
    auto built = compile_handed_over_ttf(std::move(*font), context);
    if (!built) {
      std::cerr << built.error().message << "\n";
      return 1;
    }
    for (const auto& note : build_notes(*built, Lang::Fr)) std::cerr << note << "\n";
    bytes = std::move(built->bytes);
  } else {
    auto input = compiler::open_compiler_input(source, Lang::Fr);
    if (!input) {
      std::cerr << input.error().display(Lang::Fr) << "\n";
      return 1;
    }
    auto font = compiler::compile_font(std::move(*input), {});
    if (!font) {
      std::cerr << font.error().display(Lang::Fr) << "\n";
      return 1;
    }
    for (const auto& w : font->warnings) std::cerr << w << "\n";
    bytes = std::move(font->bytes);
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (auto written = write_file_safely(out, text); !written) {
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

// One whole process: its wall time in milliseconds and its peak memory in
// megabytes, or why it failed.
struct ProcessFigures {
  double ms = 0, peak_mb = 0;
};
Result<ProcessFigures> run_once(const std::string& program, const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  auto r = run_process({.program = program, .args = args, .time_limit = std::chrono::minutes(5)});
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!r) return fail(program + " did not start: " + r.error().description);
  if (!r->succeeded()) return fail(program + " failed: " + r->err.substr(0, 500));
  return ProcessFigures{ms, r->peak_mb};
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Both compilers on the same source in turns, so that both meet the same load
// of a shared machine: each round runs fontmake once and ours three times.
// The figures are medians (wall time) and maxima (peak memory) over the rounds;
// `ratio` is fontmake's time over ours, `memory_ratio` our peak over fontmake's.
void run_pair(benchmark::State& state, const fs::path& source, const std::vector<std::string>& fontmake_args) {
  auto fontmake = find_program("fontmake");
  if (!fontmake) return state.SkipWithError("fontmake is not installed");
  const std::string ours_out = (run_folder() / "ours.ttf").string();
  std::string ours_program = self_path;
  std::vector<std::string> ours_args = {"--compile", source.string(), ours_out};
  if (source.extension() != ".glyphs") {
    if (!fs::exists(kDriver)) return state.SkipWithError("the compile driver quillora_compile is not built");
    ours_program = kDriver.string();
    ours_args = {source.string(), ours_out};
  }
  std::vector<std::string> args = fontmake_args;
  if (args.empty()) args = {"-m", source.string()};
  for (const char* a : {"-o", "variable", "--output-path"}) args.push_back(a);
  args.push_back((run_folder() / "fontmake.ttf").string());
  const int rounds = static_cast<int>(state.range(0));
  const double load_before = bench::load_average();
  for (auto _ : state) {
    std::vector<double> ours_ms, fontmake_ms;
    double ours_peak = 0, fontmake_peak = 0;
    for (int round = 0; round < rounds; ++round) {
      auto peer = run_once(fontmake->string(), args);
      if (!peer) return state.SkipWithError(peer.error().c_str());
      fontmake_ms.push_back(peer->ms);
      fontmake_peak = std::max(fontmake_peak, peer->peak_mb);
      for (int k = 0; k < 3; ++k) {
        auto ours = run_once(ours_program, ours_args);
        if (!ours) return state.SkipWithError(ours.error().c_str());
        ours_ms.push_back(ours->ms);
        ours_peak = std::max(ours_peak, ours->peak_mb);
      }
    }
    const double ours = median_of(ours_ms), peer = median_of(fontmake_ms);
    state.SetIterationTime(ours / 1e3);
    state.counters["ours_ms"] = ours;
    state.counters["fontmake_ms"] = peer;
    state.counters["ratio"] = peer / ours;
    state.counters["target_ratio"] = 80;
    state.counters["peak_mb"] = ours_peak;
    state.counters["fontmake_peak_mb"] = fontmake_peak;
    state.counters["memory_ratio"] = ours_peak / fontmake_peak;
    state.counters["target_memory_ratio"] = 0.25;
  }
  state.SetLabel(fmt::format("load {:.2f} to {:.2f}", load_before, bench::load_average()));
}

void register_set(const std::string& name, const fs::path& source, std::vector<std::string> fontmake_args = {},
                  int rounds = 5) {
  benchmark::RegisterBenchmark(name.c_str(), [source, fontmake_args](benchmark::State& s) {
    run_pair(s, source, fontmake_args);
  })->Arg(rounds)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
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
  register_set("Lexend", lexend, {"-g", lexend.string(), "--master-dir", (run_folder() / "master_ufo").string()}, 3);
  // The test data's Glyphs families that make a variable font with both
  // compilers: GlyphsFileFormatv3's masters do not interpolate, MarkAnchorBase
  // has one master, and the installed fontmake stops on GlyphsUnitTestSans's
  // axes (glyphsLib finds no mapping for them).
  for (const fs::path& family : {kGlyphsData / "GlyphsUnitTestSans3.glyphs", kOwnGlyphsData / "CornerMasters.glyphs",
                                 kOwnGlyphsData / "NoAxisLocation.glyphs", kOwnGlyphsData / "StackedMarks.glyphs"})
    register_set(family.stem().string(), family,
                 {"-g", family.string(), "--master-dir", (run_folder() / "master_ufo").string()});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
