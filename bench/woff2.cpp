// WOFF2 writing and reading of large Noto fonts beside Debian's woff2_compress
// and woff2_decompress, run in the same program on the same files. Each of our
// rows carries its time and size relative to the tool's row before it
// (time_vs_tool, size_vs_tool). The tools' times include starting the process
// and their file reads and writes; ours are in memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "binary/byte_io.h"
#include "binary/woff2.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

struct ToolRow {
  double seconds = 0;
  double size = 0;
};
std::map<std::string, ToolRow> tool_rows;  // by benchmark name without its prefix

Bytes read_bytes(const fs::path& p) {
  auto r = read_file(p);
  return r ? Bytes(r->begin(), r->end()) : Bytes{};
}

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

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs a tool on a copy of `source` in a folder of its own; returns the output file.
fs::path run_tool(benchmark::State& state, const std::string& tool, const fs::path& source, const std::string& out_ext,
                  ToolRow& row) {
  const fs::path dir = work_dir() / (tool + "-" + source.stem().string());
  fs::create_directories(dir);
  const fs::path input = dir / source.filename();
  const fs::path output = fs::path(input).replace_extension(out_ext);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(output);
    fs::copy_file(source, input, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    auto r = run_process({.program = tool, .args = {input.string()}});
    total += seconds_since(start);
    if (!r || !r->succeeded()) {
      state.SkipWithError((tool + " failed").c_str());
      return {};
    }
  }
  row.seconds = total / static_cast<double>(state.iterations());
  row.size = static_cast<double>(fs::file_size(output));
  state.counters["size"] = row.size;
  return output;
}

// Times one of our routines on `input` and sets its counters beside the tool's row.
void run_ours(benchmark::State& state, const Bytes& input, Result<Bytes> (*operation)(ByteView), const ToolRow& tool) {
  if (input.empty()) {
    state.SkipWithError("input missing");
    return;
  }
  size_t size = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto out = operation(input);
    total += seconds_since(start);
    if (!out) {
      state.SkipWithError(out.error().c_str());
      return;
    }
    size = out->size();
  }
  state.counters["size"] = static_cast<double>(size);
  if (tool.size > 0) {
    state.counters["size_vs_tool"] = static_cast<double>(size) / tool.size;
    state.counters["time_vs_tool"] = total / static_cast<double>(state.iterations()) / tool.seconds;
  }
}

fs::path tool_woff2_of(const fs::path& font) {
  return work_dir() / ("woff2_compress-" + font.stem().string()) / (font.stem().string() + ".woff2");
}

void register_font(const fs::path& font) {
  const std::string name = font.stem().string();

  benchmark::RegisterBenchmark(("write/woff2_compress/" + name).c_str(), [font, name](benchmark::State& state) {
    run_tool(state, "woff2_compress", font, ".woff2", tool_rows["write/" + name]);
  })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

  benchmark::RegisterBenchmark(("write/ours/" + name).c_str(), [font, name](benchmark::State& state) {
    run_ours(state, read_bytes(font), [](ByteView b) { return write_woff2(b); }, tool_rows["write/" + name]);
  })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

  // glyf and loca stored as they are: what the transform saves.
  benchmark::RegisterBenchmark(("write/ours-untransformed/" + name).c_str(), [font, name](benchmark::State& state) {
    run_ours(state, read_bytes(font), [](ByteView b) { return write_woff2(b, Woff2Glyf::AsStored); },
             tool_rows["write/" + name]);
  })->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

  benchmark::RegisterBenchmark(("read/woff2_decompress/" + name).c_str(), [font, name](benchmark::State& state) {
    const fs::path woff2 = tool_woff2_of(font);
    if (!fs::exists(woff2)) {
      state.SkipWithError("woff2_compress output missing");
      return;
    }
    run_tool(state, "woff2_decompress", woff2, ".ttf", tool_rows["read/" + name]);
  })->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

  // Reads the file woff2_compress wrote: the same input as woff2_decompress,
  // with glyf and loca transformed.
  benchmark::RegisterBenchmark(("read/ours/" + name).c_str(), [font, name](benchmark::State& state) {
    run_ours(state, read_bytes(tool_woff2_of(font)), read_woff2, tool_rows["read/" + name]);
  })->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
}

const bool registered = [] {
  if (!find_program("woff2_compress") || !find_program("woff2_decompress")) return false;
  for (const auto& font : large_noto_fonts()) register_font(font);
  return true;
}();

}  // namespace
