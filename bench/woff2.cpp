// WOFF2 writing and reading of large Noto fonts beside Debian's woff2_compress
// and woff2_decompress, run in the same program on the same files. Every
// iteration runs the tool and our routine back to back, the one first and then
// the other, so that both meet the same load on a shared machine. Each row
// reports both CPU times (the tool's is its process's user and system time,
// start-up and file reads and writes included; ours is in memory), both wall
// times, the ratios ours / tool (cpu_vs_tool, wall_vs_tool), both output
// sizes with size_vs_tool, and the 1-minute load average when the row began
// (load). The main time column is our CPU time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/binary/woff2.h"
#include "bench_support.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace quillora;
namespace fs = std::filesystem;
using bench::load_average;
using bench::read_bytes;

namespace {

constexpr int kWriteIterations = 3;

// A private folder for the tools' files, removed when the program ends.
struct WorkDir {
  fs::path path;
  WorkDir() {
    auto d = make_private_temp_dir("quillora-bench-");
    if (d) path = *d;
  }
  ~WorkDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

const fs::path& work_dir() {
  static const WorkDir dir;
  return dir.path;
}

std::vector<fs::path> large_noto_fonts() {
  std::vector<fs::path> out;
  for (const char* name : {"NotoSansSignWriting-Regular.ttf", "NotoSerifTangut-Regular.ttf",
                           "NotoSansCuneiform-Regular.ttf", "NotoSans-Regular.ttf"}) {
    fs::path p = fs::path("/usr/share/fonts/truetype/noto") / name;
    if (fs::exists(p)) out.push_back(p);
  }
  return out;
}

// Time and output size of one side, summed over the iterations.
struct Side {
  double cpu = 0, wall = 0, size = 0;
};

// The tool's figures per iteration of each paired row, for the rows of ours
// that have no tool run of their own.
std::map<std::string, Side> tool_rows;

struct Clock {
  std::clock_t cpu = std::clock();
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  void add_to(Side& side) const {
    side.cpu += static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    side.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  }
};

using Operation = Result<Bytes> (*)(ByteView);

// Runs the tool on a copy of `source` in a folder of its own; false on failure.
bool run_tool(const std::string& tool, const fs::path& source, const std::string& out_ext, Side& side) {
  const fs::path dir = work_dir() / (tool + "-" + source.stem().string());
  fs::create_directories(dir);
  const fs::path input = dir / source.filename();
  const fs::path output = fs::path(input).replace_extension(out_ext);
  fs::remove(output);
  fs::copy_file(source, input, fs::copy_options::overwrite_existing);
  const auto start = std::chrono::steady_clock::now();
  auto r = run_process({.program = tool, .args = {input.string()}});
  side.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!r || !r->succeeded()) return false;
  side.cpu += r->cpu_seconds;
  side.size = static_cast<double>(fs::file_size(output));
  return true;
}

bool run_ours(const Bytes& input, Operation operation, Side& side, std::string& error) {
  const Clock clock;
  auto out = operation(input);
  clock.add_to(side);
  if (!out) {
    error = out.error();
    return false;
  }
  side.size = static_cast<double>(out->size());
  return true;
}

void report(benchmark::State& state, const Side& ours, const Side& tool) {
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ours_s"] = ours.cpu / n;
  state.counters["size"] = ours.size;
  if (tool.cpu <= 0) return;
  state.counters["cpu_tool_s"] = tool.cpu / n;
  state.counters["cpu_vs_tool"] = ours.cpu / tool.cpu;
  state.counters["wall_vs_tool"] = ours.wall / tool.wall;
  state.counters["size_tool"] = tool.size;
  state.counters["size_vs_tool"] = ours.size / tool.size;
}

// One row: the tool and our routine in turn each iteration.
void paired(benchmark::State& state, const std::string& row, const std::string& tool, const fs::path& tool_input,
            const std::string& out_ext, const Bytes& input, Operation operation) {
  if (input.empty()) {
    state.SkipWithError("input missing");
    return;
  }
  state.counters["load"] = load_average();
  Side ours, theirs;
  std::string error;
  bool tool_first = true;
  for (auto _ : state) {
    const double cpu_before = ours.cpu;
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == tool_first) {
        if (!run_tool(tool, tool_input, out_ext, theirs)) {
          state.SkipWithError((tool + " failed").c_str());
          return;
        }
      } else if (!run_ours(input, operation, ours, error)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    state.SetIterationTime(ours.cpu - cpu_before);
    tool_first = !tool_first;
  }
  const double n = static_cast<double>(state.iterations());
  tool_rows[row] = {theirs.cpu / n, theirs.wall / n, theirs.size};
  report(state, ours, theirs);
}

// A row of ours alone, set beside the tool's figures of another row.
void alone(benchmark::State& state, const std::string& tool_row, const Bytes& input, Operation operation) {
  state.counters["load"] = load_average();
  Side ours;
  std::string error;
  for (auto _ : state) {
    const double cpu_before = ours.cpu;
    if (!run_ours(input, operation, ours, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(ours.cpu - cpu_before);
  }
  const Side per_run = tool_rows[tool_row];
  const double n = static_cast<double>(state.iterations());
  report(state, ours, {per_run.cpu * n, per_run.wall * n, per_run.size});
}

fs::path tool_woff2_of(const fs::path& font) {
  return work_dir() / ("woff2_compress-" + font.stem().string()) / (font.stem().string() + ".woff2");
}

void register_font(const fs::path& font) {
  const std::string name = font.stem().string();

  benchmark::RegisterBenchmark(("write/" + name).c_str(), [font, name](benchmark::State& state) {
    paired(state, "write/" + name, "woff2_compress", font, ".woff2", read_bytes(font),
           [](ByteView b) { return write_woff2(b, Lang::Fr); });
  })->Iterations(kWriteIterations)->Unit(benchmark::kMillisecond)->UseManualTime();

  // glyf and loca stored as they are: what the transform saves.
  benchmark::RegisterBenchmark(("write-untransformed/" + name).c_str(), [font, name](benchmark::State& state) {
    alone(state, "write/" + name, read_bytes(font), [](ByteView b) { return write_woff2(b, Lang::Fr, Woff2Glyf::AsStored); });
  })->Iterations(kWriteIterations)->Unit(benchmark::kMillisecond)->UseManualTime();

  // Reads the file woff2_compress wrote: the same input as woff2_decompress,
  // with glyf and loca transformed.
  benchmark::RegisterBenchmark(("read/" + name).c_str(), [font, name](benchmark::State& state) {
    const fs::path woff2 = tool_woff2_of(font);
    if (!fs::exists(woff2)) {
      state.SkipWithError("woff2_compress output missing");
      return;
    }
    paired(state, "read/" + name, "woff2_decompress", woff2, ".ttf", read_bytes(woff2),
           [](ByteView b) { return read_woff2(b, Lang::Fr); });
  })->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
}

const bool registered = [] {
  if (!find_program("woff2_compress") || !find_program("woff2_decompress")) return false;
  for (const auto& font : large_noto_fonts()) register_font(font);
  return true;
}();

}  // namespace
