// The script memory limit seen from outside: `quillora --lua` runs a script
// that grows without end on an empty project, as a process of its own, and
// the process's peak resident memory is read once the limit has stopped it.
// Three scripts: Lua tables only, glyphs with a 1 MiB note each made through
// the API, and glyphs with outlines of 20 000 nodes made through the API (the
// Lua values of the last two are freed as soon as each call returns: only the
// program's own objects grow). Each loop stops by itself at about twice the
// limit, so a limit that no longer holds shows as a figure, not a machine out
// of memory. Counters:
// - added_mb: the peak beside the peak of an empty script on the same project;
// - limit_mb: the limit (1 GiB), and within (1 when added_mb stays below
//   limit_mb plus a quarter, what the last call's values and the copies of the
//   end may add);
// - refused: 1 when the run ended on the memory limit's message.
// The figures are memory, not time: each script runs once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/project/project_file.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

std::string quillora_binary() {
  if (const char* set = std::getenv("QUILLORA_BINARY")) return set;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "app" / "quillora").string();
}

constexpr double kLimitMb = 1024;

// The peak of `quillora --lua` running the script on an empty project.
quillora::ProcessOutcome run_script(const fs::path& dir, const std::string& script) {
  (void)quillora::write_file_safely(dir / "grow.lua", script);
  auto r = quillora::run_process({.program = quillora_binary(),
                                  .args = {"--lua", (dir / "grow.lua").string(), (dir / "empty.quillora").string(),
                                           (dir / "out.quillora").string()},
                                  .time_limit = std::chrono::minutes(5)});
  if (!r) return {.exit_code = -1, .err = r.error().description};
  return std::move(r).value();
}

void measure(benchmark::State& state, const std::string& script) {
  auto dir = quillora::make_private_temp_dir("quillora-bench-lua-memory-");
  if (!dir) {
    state.SkipWithError("no temporary folder");
    return;
  }
  if (!quillora::save_project(quillora::Font{}, *dir / "empty.quillora", quillora::Lang::En)) {
    state.SkipWithError("cannot save the empty project");
    return;
  }
  double added = 0;
  bool refused = false;
  for (auto _ : state) {
    const auto empty = run_script(*dir, "");
    const auto grown = run_script(*dir, script);
    added = grown.peak_mb - empty.peak_mb;
    refused = grown.err.find("more than 1 GB of memory") != std::string::npos ||
              grown.err.find("plus de 1 Go de mémoire") != std::string::npos;
    if (!refused) state.SetLabel("not refused: " + grown.err.substr(0, 200));
  }
  std::error_code ec;
  fs::remove_all(*dir, ec);
  state.counters["added_mb"] = added;
  state.counters["limit_mb"] = kLimitMb;
  state.counters["within"] = added <= kLimitMb * 1.25 ? 1 : 0;
  state.counters["refused"] = refused ? 1 : 0;
}

void BM_LuaTables(benchmark::State& state) {
  measure(state, "local t = {} for i = 1, 4e7 do t[i] = {i} end");
}

void BM_GlyphNotesThroughTheApi(benchmark::State& state) {
  measure(state, "local s = ('x'):rep(1 << 20) for i = 1, 2048 do add_glyph('g' .. i) set_note('g' .. i, s) end");
}

void BM_GlyphOutlinesThroughTheApi(benchmark::State& state) {
  measure(state,
          "local function outline(n) local c = {closed = true, nodes = {}} "
          "  for k = 1, n do c.nodes[k] = {x = k, y = k % 7, kind = 'line'} end return {c} end "
          "for i = 1, 3400 do add_glyph('g' .. i) set_contours('g' .. i, 'm01', outline(20000)) end");
}

}  // namespace

BENCHMARK(BM_LuaTables)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphNotesThroughTheApi)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlyphOutlinesThroughTheApi)->Iterations(1)->Unit(benchmark::kMillisecond);
