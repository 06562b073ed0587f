// The script API's cost per call beside plain Lua doing the same table work in
// a Debian lua5.4 process of the same run, both timed by os.clock inside the
// chunk: 100,000 glyph() calls on a 6,000-glyph font against a name lookup in
// a table of records and the building of the record table, and 10,000
// set_contours with a two-contour table against a deep copy of that table.
// Counters: ours_us and peer_us per call, ratio (target ≤ 3).
//
// components() over every glyph at 600 and at 6,000 glyphs: the time per call
// must stay flat (the font is realigned once, not at every call). Counters:
// us_per_call at each size and ratio (6,000 / 600; target ≤ 1.5).
//
// layer() over every glyph at 600 and at 6,000 glyphs, the same way: the time
// per call must stay flat. Counters as above.
//
// save() from a script against save_project called directly on the same font
// (its aligned components already in place), at 600 and at 6,000 glyphs, in a
// folder in memory where the system offers one: the fastest of 20 saves on
// each side, in process time.
// Counters: script_ms and direct_ms at each size and
// ratio_600, ratio_6000 (target ≤ 1.2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "core/lua/script_run.h"
#include "core/model/font.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "platform/process.h"
#include "core/project/project_file.h"

using namespace quillora;

namespace {

// A font of glyphs g0 … g{n-1}, each with a square; every tenth a composite
// of the previous glyph and an aligned mark resting on its top anchor.
Font font_of(std::size_t glyphs) {
  Font font;
  Glyph mark = new_glyph("mark");
  mark.layers["m01"].anchors.push_back(Anchor{"_top", 0, 0});
  font.glyphs.push_back(GlyphHandle(std::move(mark)));
  for (std::size_t i = 0; i < glyphs; ++i) {
    Glyph g = new_glyph("g" + std::to_string(i), static_cast<std::uint32_t>(0xE000 + i));
    Layer& layer = g.layers["m01"];
    layer.width = 500;
    Contour c;
    c.closed = true;
    for (int k = 0; k < 4; ++k) c.nodes.push_back(Node{double((k == 1 || k == 2) * 400), double((k >= 2) * 700)});
    layer.contours.push_back(c);
    layer.anchors.push_back(Anchor{"top", 200, 700});
    if (i % 10 == 9) {
      layer.contours.clear();
      layer.components = {new_component_at("g" + std::to_string(i - 1), 0, 0), new_component_at("mark", 0, 0)};
      layer.components[1].aligned = true;
    }
    font.glyphs.push_back(GlyphHandle(std::move(g)));
  }
  reindex_glyphs(font);
  return font;
}

// Runs the chunk in our host; its last printed line is the seconds it measured.
double our_seconds(const Font& font, const std::string& chunk, benchmark::State& state,
                   lua::ScriptContext context = {}) {
  auto outcome = lua::run_lua_script(font, chunk, "en", {120, 0}, std::move(context));
  if (!outcome.ok()) {
    state.SkipWithError(outcome.message.c_str());
    return 0;
  }
  return std::stod(outcome.output);
}

double peer_seconds(const std::string& chunk, benchmark::State& state) {
  auto r = run_process({.program = "lua5.4", .args = {"-e", chunk}, .time_limit = std::chrono::seconds(120)});
  if (!r || !r->succeeded()) {
    state.SkipWithError("lua5.4 failed");
    return 0;
  }
  return std::stod(r->out);
}

const char* kNames = "local names = {} for i = 0, 5999 do names[#names + 1] = 'g' .. i end\n";

const char* kContours =
    "local c = {{closed = true, nodes = {{x = 0, y = 0, kind = 'line'}, {x = 400, y = 0, kind = 'line'}, "
    "{x = 400, y = 700, kind = 'line'}, {x = 0, y = 700, kind = 'line'}}}, "
    "{closed = true, nodes = {{x = 100, y = 100, kind = 'curve'}, {x = 100, y = 150, kind = 'off'}, "
    "{x = 150, y = 200, kind = 'off'}, {x = 200, y = 200, kind = 'curve'}, {x = 300, y = 100, kind = 'line'}}}}\n";

void compare(benchmark::State& state, const std::string& ours_chunk, const std::string& peer_chunk, double calls) {
  if (!find_program("lua5.4")) {
    state.SkipWithError("lua5.4 is not installed: no comparison");
    return;
  }
  static const Font font = font_of(6000);
  double ours = 0, peer = 0;
  for (auto _ : state) {
    const double o = our_seconds(font, ours_chunk, state);
    const double p = peer_seconds(peer_chunk, state);
    ours += o;
    peer += p;
    state.SetIterationTime(o);
  }
  const double n = static_cast<double>(state.iterations()) * calls;
  state.counters["ours_us"] = 1e6 * ours / n;
  state.counters["peer_us"] = 1e6 * peer / n;
  state.counters["ratio"] = ours / peer;
}

void BM_GlyphRecords(benchmark::State& state) {
  const std::string ours = std::string(kNames) +
                           "local t0 = os.clock() for i = 1, 100000 do local g = glyph(names[i % 6000 + 1]) end\n"
                           "print(os.clock() - t0)";
  const std::string peer =
      std::string(kNames) +
      "local db = {} for i, n in ipairs(names) do db[n] = {name = n, unicodes = {0xE000 + i}, note = '', "
      "export = true, layers = {'m01'}} end\n"
      "local t0 = os.clock() for i = 1, 100000 do local r = db[names[i % 6000 + 1]]\n"
      "  local layers = {} for k, key in ipairs(r.layers) do layers[k] = key end\n"
      "  local g = {name = r.name, unicode = r.unicodes[1], note = r.note, export = r.export, layers = layers, "
      "color = false} end\n"
      "print(os.clock() - t0)";
  compare(state, ours, peer, 100000);
}

void BM_SetContours(benchmark::State& state) {
  const std::string ours = std::string(kNames) + kContours +
                           "local t0 = os.clock() for i = 1, 10000 do set_contours(names[i % 6000 + 1], 'm01', c) end\n"
                           "print(os.clock() - t0)";
  const std::string peer =
      std::string(kNames) + kContours +
      "local store = {} local function copy(v) if type(v) ~= 'table' then return v end\n"
      "  local t = {} for k, x in pairs(v) do t[k] = copy(x) end return t end\n"
      "local t0 = os.clock() for i = 1, 10000 do store[names[i % 6000 + 1]] = copy(c) end\n"
      "print(os.clock() - t0)";
  compare(state, ours, peer, 10000);
}

// The time per call of a reader over every glyph, at 600 and at 6,000 glyphs.
void reader_stays_flat(benchmark::State& state, const char* reader) {
  static const Font small = font_of(600);
  static const Font large = font_of(6000);
  const std::string chunk = std::string("local t0 = os.clock() for _, n in ipairs(font.glyphs) do ") + reader +
                            "(n, 'm01') end print(os.clock() - t0)";
  double per_small = 0, per_large = 0;
  for (auto _ : state) {
    const double s = our_seconds(small, chunk, state) / 601;
    const double l = our_seconds(large, chunk, state) / 6001;
    per_small += s;
    per_large += l;
    state.SetIterationTime(l * 6001);
  }
  state.counters["us_per_call_600"] = 1e6 * per_small / state.iterations();
  state.counters["us_per_call_6000"] = 1e6 * per_large / state.iterations();
  state.counters["ratio"] = per_large / per_small;
}

void BM_ComponentsStayFlat(benchmark::State& state) { reader_stays_flat(state, "components"); }
void BM_LayerStaysFlat(benchmark::State& state) { reader_stays_flat(state, "layer"); }

void BM_SaveFromAScript(benchmark::State& state) {
  // In memory where the system offers it, so that the disk's flushes do not
  // drown the work of the two saves.
  std::error_code ec;
  auto folder = std::filesystem::is_directory("/dev/shm", ec) ? make_private_temp_dir_in("/dev/shm", "quillora-bench-")
                                                               : make_private_temp_dir("quillora-bench-");
  if (!folder) return state.SkipWithError("no temporary folder");
  const std::filesystem::path path = *folder / "f.quillora";
  lua::ScriptContext context;
  context.write_folders = {*folder};
  for (const std::size_t glyphs : {std::size_t(600), std::size_t(6000)}) {
    Font font = font_of(glyphs);
    realign_components(font);
    // The fastest of 20 saves on each side, in process time (the saves are
    // the only work of the process then); the others are noisy.
    double direct = 1e9;
    for (int i = 0; i < 20; ++i) {
      const std::clock_t t0 = std::clock();
      if (!save_project(font, path, Lang::Fr)) return state.SkipWithError("save_project failed");
      direct = std::min(direct, double(std::clock() - t0) / CLOCKS_PER_SEC);
    }
    const double script = our_seconds(font,
                                      "local best = 1e9 for i = 1, 20 do local t0 = os.clock() save('" + path.string() +
                                          "') best = math.min(best, os.clock() - t0) end print(best)",
                                      state, context);
    const std::string size = std::to_string(glyphs);
    // What the script's save does beyond save_project: the realignment pass
    // over a copy, which finds nothing to move here.
    double realign = 1e9;
    for (int i = 0; i < 20; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(font_with_aligned_components(font));
      realign = std::min(realign, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["realign_ms_" + size] = 1e3 * realign;
    state.counters["script_ms_" + size] = 1e3 * script;
    state.counters["direct_ms_" + size] = 1e3 * direct;
    state.counters["ratio_" + size] = script / direct;
  }
  for (auto _ : state) state.SetIterationTime(1);
  std::filesystem::remove_all(*folder, ec);
}

}  // namespace

BENCHMARK(BM_GlyphRecords)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetContours)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComponentsStayFlat)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerStaysFlat)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFromAScript)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
