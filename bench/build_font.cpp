// Whole font builds from sources, each a process of its own beside fontmake's
// process on the same sources in the same run: the program runs itself again
// as `bench_build_font --build <source> <out>` (UFO, designspace or Glyphs
// opened into the model; ".ttf" builds the font as the export does, ".otf"
// the first master's OTF, ".woff2" the WOFF2 of the TrueType build). Each line
// carries the process's peak resident memory as `peak_mb`. The quadratic
// family is Lexend's masters made quadratic by fontTools (with fontmake).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "core/binary/woff2.h"
#include "core/fontbuild/font_build.h"
#include "core/fontbuild/otf_build.h"
#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kData = QUILLORA_BENCH_THIRD_PARTY_DATA;
const fs::path kLexend = kData / "glyphs" / "Lexend.glyphs";
const fs::path kMutator = kData / "mutatorsans" / "MutatorSans.designspace";
fs::path g_self;

// The build the benchmark times, run in the child process. Once the file is
// written the process ends without taking the model and the font apart piece
// by piece, which the system does at once.
int build(const fs::path& source, const fs::path& out) {
  const std::string ext = out.extension().string();
  // An OTF is built from the default master alone, so only its layers are read.
  auto font = load_font_file(source, Lang::Fr, {.default_master_only = ext == ".otf"});
  if (!font) {
    std::fprintf(stderr, "%s\n", font.error().c_str());
    return 1;
  }
  const BuildContext context{.project_folder = source.parent_path()};
  BuildResult built = ext == ".otf" ? compile_master_otf(*font, font->masters.front().id, context)
                                          : compile_ttf(*font, context);
  if (!built) {
    std::fprintf(stderr, "%s\n", built.error().message.c_str());
    return 1;
  }
  Bytes bytes = std::move(built->bytes);
  if (ext == ".woff2") {
    auto packed = write_woff2(bytes, Lang::Fr);
    if (!packed) return 1;
    bytes = std::move(*packed);
  }
  if (!write_file_safely(out, {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) return 1;
  std::exit(0);
}

// Sources made for fontmake and every built font go into one private folder,
// on a memory-backed file system where the machine has one, so that the time
// a safe write waits for a shared disk stays out of both figures.
const fs::path& run_folder() { return bench::memory_run_folder(); }

// The first master of a source as the UFO package fontmake reads.
fs::path first_master_ufo(const fs::path& source) {
  auto font = load_font_file(source, Lang::Fr);
  if (!font) return {};
  const fs::path folder = run_folder() / (source.stem().string() + "-master");
  auto written = write_ufo_sources(font_for_master(*font, font->masters.front().id), folder);
  return written ? *written : fs::path{};
}

// Peak memory through GNU time, which forks: a child started by vfork
// counts the parent's memory in its own peak until it executes.
void run_timed(benchmark::State& state, const std::string& program, const std::vector<std::string>& args) {
  const auto time_program = find_program("time");
  const fs::path report = run_folder() / "peak.txt";
  double peak = 0;
  for (auto _ : state) {
    std::vector<std::string> all = args;
    std::string runner = program;
    if (time_program) {
      all = {"-f", "%M", "-o", report.string(), program};
      all.insert(all.end(), args.begin(), args.end());
      runner = time_program->string();
    }
    auto r = run_process({.program = runner, .args = all, .time_limit = std::chrono::minutes(10)});
    if (!r || !r->succeeded()) {
      state.SkipWithError((r ? r->err : r.error().description).c_str());
      return;
    }
    double mb = r->peak_mb;
    if (time_program)
      if (auto text = read_file(report)) mb = std::atof(text->c_str()) / 1024.0;
    peak = std::max(peak, mb);
  }
  state.counters["peak_mb"] = peak;
  state.counters["load"] = bench::load_average();
}

void ours(benchmark::State& state, fs::path source, std::string out_name) {
  run_timed(state, g_self.string(), {"--build", source.string(), (run_folder() / out_name).string()});
}

void fontmake(benchmark::State& state, std::vector<std::string> args) {
  auto program = find_program("fontmake");
  if (!program) {
    state.SkipWithError("fontmake is not installed");
    return;
  }
  run_timed(state, program->string(), args);
}

// Lexend's masters as a quadratic family: written as UFO packages, then
// turned quadratic all at once (compatibly) by fontTools' cu2qu. The designspace, or an empty path (and why) when the
// packages cannot be made.
Result<fs::path> quadratic_lexend() {
  static const Result<fs::path> made = []() -> Result<fs::path> {
    auto font = load_font_file(kLexend, Lang::Fr);
    if (!font) return fail(font.error());
    const fs::path folder = run_folder() / "Lexend-quadratic";
    auto written = write_ufo_sources(*font, folder);
    if (!written) return fail(written.error());
    const auto python = bench::python_with_module("ufoLib2, fontTools.cu2qu.ufo");
    if (!python) return fail(std::string("no Python with fontTools and ufoLib2"));
    const fs::path script = run_folder() / "to_quadratic.py";
    if (!write_file_safely(script, "import glob, sys\n"
                                   "import ufoLib2\n"
                                   "from fontTools.cu2qu.ufo import fonts_to_quadratic\n"
                                   "paths = sorted(glob.glob(sys.argv[1] + '/*.ufo'))\n"
                                   "fonts = [ufoLib2.Font.open(p) for p in paths]\n"
                                   "fonts_to_quadratic(fonts, reverse_direction=True)\n"
                                   "for f, p in zip(fonts, paths): f.save(p, overwrite=True)\n"))
      return fail(std::string("the conversion script cannot be written"));
    auto r = run_process({.program = *python, .args = {script.string(), folder.string()},
                          .time_limit = std::chrono::minutes(5)});
    if (!r || !r->succeeded()) return fail("cu2qu failed: " + (r ? r->err.substr(0, 300) : r.error().description));
    return *written;
  }();
  return made;
}

void register_all() {
  const fs::path out = run_folder();
  // A quadratic family's variable build through the model, as the program's
  // export runs it: reading the quadratic sources is most of it.
  benchmark::RegisterBenchmark("quillora/Lexend-quadratic-variable", [](benchmark::State& s) {
    auto source = quadratic_lexend();
    if (!source) return s.SkipWithError(source.error().c_str());
    ours(s, *source, "Lexend-quadratic-VF.ttf");
  })->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("fontmake/Lexend-quadratic-variable", [](benchmark::State& s) {
    auto source = quadratic_lexend();
    if (!source) return s.SkipWithError(source.error().c_str());
    fontmake(s, {"-m", source->string(), "-o", "variable", "--output-path",
                 (run_folder() / "fm-Lexend-quadratic-VF.ttf").string()});
  })->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("quillora/Lexend-variable", ours, kLexend, std::string("Lexend-VF.ttf"))
      ->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("fontmake/Lexend-variable", fontmake,
                               std::vector<std::string>{"-g", kLexend.string(), "-o", "variable", "--master-dir",
                                                        (out / "master_ufo").string(), "--output-path",
                                                        (out / "fm-Lexend-VF.ttf").string()})
      ->Unit(benchmark::kMillisecond)->Iterations(1);
  for (const auto& [set, source] : {std::pair{"Lexend-otf", kLexend}, std::pair{"MutatorSans-otf", kMutator}}) {
    benchmark::RegisterBenchmark((std::string("quillora/") + set).c_str(), ours, source, std::string(set) + ".otf")
        ->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark((std::string("fontmake/") + set).c_str(), [source = source, set = std::string(set)](benchmark::State& s) {
      static std::map<std::string, fs::path> ufos;
      if (!ufos.count(set)) ufos[set] = first_master_ufo(source);
      fontmake(s, {"-u", ufos[set].string(), "-o", "otf", "--keep-overlaps", "--optimize-cff", "0", "--output-path",
                   (run_folder() / ("fm-" + set + ".otf")).string()});
    })->Unit(benchmark::kMillisecond)->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--build") == 0) return build(argv[2], argv[3]);
  g_self = running_program_path().value_or(argv[0]);
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
