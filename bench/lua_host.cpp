// A script run beside Debian's lua5.4 running the same chunk, in the same
// program: an empty script on a 6,000-glyph font against a `lua5.4 -e ""`
// process (start-up against start-up: the interpreter, the sandbox, the API
// and the two font copies on our side), a loop of about 10^8 virtual-machine
// instructions and an allocation-heavy loop (the watchdog's thread included on
// our side; it sets no hook while the run is within its limits). The peer's figure is its wall time, process start
// included; each iteration runs one and then the other. Counters: ours_ms,
// peer_ms and ratio (ours / peer; the targets are ≤ 1, ≤ 1.03 and ≤ 1.10).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/lua/script_run.h"
#include "core/model/font.h"
#include "platform/process.h"

using namespace quillora;

namespace {

Font font_of(std::size_t glyphs) {
  Font font;
  for (std::size_t i = 0; i < glyphs; ++i) {
    Glyph g;
    g.name = "g" + std::to_string(i);
    Contour c;
    c.closed = true;
    for (int k = 0; k < 4; ++k) c.nodes.push_back(Node{double(k * 10), double((k % 2) * 10)});
    g.layers["m01"].contours.push_back(c);
    font.glyphs.push_back(GlyphHandle(std::move(g)));
  }
  return font;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void compare(benchmark::State& state, const Font& font, const std::string& chunk) {
  if (!find_program("lua5.4")) {
    state.SkipWithError("lua5.4 is not installed: no comparison");
    return;
  }
  double ours = 0, peer = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto outcome = lua::run_lua_script(font, chunk, "en", {120, 0}, {});
    const double our_time = seconds_since(start);
    if (!outcome.ok()) {
      state.SkipWithError(outcome.message.c_str());
      return;
    }
    start = std::chrono::steady_clock::now();
    auto r = run_process({.program = "lua5.4", .args = {"-e", chunk}, .time_limit = std::chrono::seconds(120)});
    const double peer_time = seconds_since(start);
    if (!r || !r->succeeded()) {
      state.SkipWithError("lua5.4 failed");
      return;
    }
    ours += our_time;
    peer += peer_time;
    state.SetIterationTime(our_time);
  }
  state.counters["ours_ms"] = 1e3 * ours / state.iterations();
  state.counters["peer_ms"] = 1e3 * peer / state.iterations();
  state.counters["ratio"] = ours / peer;
}

void BM_EmptyScriptOn6000Glyphs(benchmark::State& state) {
  static const Font font = font_of(6000);
  compare(state, font, "");
}

void BM_InstructionLoop(benchmark::State& state) {
  compare(state, Font{}, "local x = 0 for i = 1, 50000000 do x = x + i end");
}

void BM_AllocationLoop(benchmark::State& state) {
  compare(state, Font{}, "local t for i = 1, 2000000 do t = {i, tostring(i), {x = i}} end");
}

}  // namespace

BENCHMARK(BM_EmptyScriptOn6000Glyphs)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstructionLoop)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllocationLoop)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
