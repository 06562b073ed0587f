// The headless commands timed as whole processes beside their peers on the
// same files in the same run (fontmake for the variable build, a fontTools
// process that loads every table for --inspect), the cost of a batch line's
// snapshot and upkeep beside the bare operation, and --selftest alone.
// Each pair prints our time, the peer's and the ratio peer / ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/batch/batch.h"
#include "core/model/glyph_set.h"
#include "core/outline/round_corners.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using quillora::ProcessOutcome;

const fs::path kMutator = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSans.designspace";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The program under test: $QUILLORA_BINARY, else the build's own beside this
// benchmark (build/bench/… → build/app/quillora).
std::string quillora_binary() {
  if (const char* set = std::getenv("QUILLORA_BINARY")) return set;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "app" / "quillora").string();
}

struct Timed {
  double seconds = 0;
  ProcessOutcome outcome;
};

// The best of `runs` whole-process runs; stops at the first failing run.
Timed best_run(const quillora::ProcessRequest& request, int runs) {
  Timed best{1e30, {}};
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto r = quillora::run_process(request);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r) return {t, {.exit_code = -1, .err = r.error().description}};
    if (!r->succeeded()) return {t, std::move(r).value()};
    if (t < best.seconds) best = {t, std::move(r).value()};
  }
  return best;
}

// The last line of a program's error output: where loggers print the reason.
std::string last_line(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

// Reports one pair: our time as the iteration time, both times and the ratio
// as counters; a side that fails is named in the label.
void report_pair(benchmark::State& state, const Timed& ours, const Timed& peer, const char* peer_name) {
  std::string label;
  if (!ours.outcome.succeeded()) label += "quillora: " + last_line(ours.outcome.err) + "; ";
  if (!peer.outcome.succeeded()) label += std::string(peer_name) + ": " + last_line(peer.outcome.err) + "; ";
  if (ours.outcome.succeeded()) state.counters["ours_ms"] = ours.seconds * 1e3;
  if (peer.outcome.succeeded()) state.counters["peer_ms"] = peer.seconds * 1e3;
  if (ours.outcome.succeeded() && peer.outcome.succeeded()) state.counters["peer_over_ours"] = peer.seconds / ours.seconds;
  state.SetLabel(label);
}

quillora::ProcessRequest request(std::string program, std::vector<std::string> args, const fs::path& dir) {
  return {.program = std::move(program), .args = std::move(args), .time_limit = std::chrono::minutes(10),
          .working_dir = dir};
}

// The MutatorSans designspace in the folder, its sources named by absolute
// path and without its list of variable fonts, which Debian's fontmake
// cannot build ("multiple variable fonts using the old ufo2ft API").
std::optional<fs::path> single_variable_designspace(const fs::path& folder) {
  auto text = quillora::read_file(kMutator);
  if (!text) return std::nullopt;
  std::string s = std::move(text).value();
  const auto from = s.find("<variable-fonts>");
  const auto to = s.find("</variable-fonts>");
  if (from != std::string::npos && to != std::string::npos) s.erase(from, to + 17 - from);
  const std::string source_dir = kMutator.parent_path().string() + "/";
  for (std::size_t at = 0; (at = s.find("filename=\"", at)) != std::string::npos; at += 10 + source_dir.size()) {
    s.insert(at + 10, source_dir);
  }
  const fs::path copy = folder / "MutatorSans.designspace";
  if (!quillora::write_file_safely(copy, s)) return std::nullopt;
  return copy;
}

// `--batch` with `export variable`, then `--inspect X.designspace out.ttf`,
// beside fontmake building the variable font of the same sources.
void variable_build_beside_fontmake(benchmark::State& state) {
  auto dir = quillora::make_private_temp_dir("quillora-bench-");
  if (!dir) return state.SkipWithError("no temporary folder");
  const auto designspace = single_variable_designspace(*dir);
  if (!designspace) return state.SkipWithError("cannot copy the MutatorSans designspace");
  if (!quillora::write_file_safely(*dir / "commands.txt", "export variable\n")) return state.SkipWithError("write");
  const std::string ds = designspace->string();
  for (auto _ : state) {
    Timed batch = best_run(request(quillora_binary(), {"--batch", ds, "commands.txt", "."}, *dir), 3);
    Timed inspect = best_run(request(quillora_binary(), {"--inspect", ds, "out.ttf"}, *dir), 3);
    Timed ours{batch.seconds + inspect.seconds, batch.outcome.succeeded() ? inspect.outcome : batch.outcome};
    Timed peer = best_run(request("fontmake", {"-m", ds, "-o", "variable", "--output-dir", "."}, *dir), 1);
    state.SetIterationTime(ours.seconds);
    report_pair(state, ours, peer, "fontmake");
  }
  fs::remove_all(*dir);
}
BENCHMARK(variable_build_beside_fontmake)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// `--inspect` of DejaVu Sans beside a fontTools process that loads every table.
void inspect_beside_fonttools(benchmark::State& state) {
  if (!fs::exists(kDejaVu)) return state.SkipWithError("fonts-dejavu-core is not installed");
  const char* script =
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\nfor tag in f.keys():\n    f[tag]\nprint(len(f.getGlyphOrder()))\n";
  const fs::path here = fs::temp_directory_path();
  for (auto _ : state) {
    Timed ours = best_run(request(quillora_binary(), {"--inspect", kDejaVu.string()}, here), 5);
    Timed peer = best_run(request("/usr/bin/python3", {"-c", script, kDejaVu.string()}, here), 5);
    state.SetIterationTime(ours.seconds);
    report_pair(state, ours, peer, "fontTools");
  }
}
BENCHMARK(inspect_beside_fonttools)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// 2,000 glyphs in 3 masters, each layer two polygons with sharp corners.
const quillora::Font& large_font() {
  static const quillora::Font font = [] {
    quillora::Font f;
    f.masters = {quillora::Master{}, quillora::Master{}, quillora::Master{}};
    f.masters[1].id = "m02";
    f.masters[2].id = "m03";
    for (int g = 0; g < 2000; ++g) {
      quillora::Glyph glyph = quillora::new_glyph("g" + std::to_string(g));
      for (const auto& m : f.masters) {
        quillora::Layer layer;
        layer.width = 600;
        for (int k = 0; k < 2; ++k) {
          quillora::Contour c;
          c.closed = true;
          const double x = 50 + k * 250, w = 150 + g % 7, h = 700 - k * 200;
          for (auto [px, py] : {std::pair{x, 0.0}, {x + w, 0.0}, {x + w, h}, {x + w / 2, h + 40}, {x, h}}) {
            c.nodes.push_back({px, py, quillora::NodeKind::Line});
          }
          layer.contours.push_back(std::move(c));
        }
        glyph.layers[m.id] = std::move(layer);
      }
      f.glyphs.push_back(std::move(glyph));
    }
    quillora::reindex_glyphs(f);
    return f;
  }();
  return font;
}

// The best of five runs of `work` on a fresh copy of the large font, in seconds.
template <class F>
double best_on_copy(F&& work) {
  double best = 1e30;
  for (int i = 0; i < 5; ++i) {
    quillora::Font font = large_font();
    const auto start = std::chrono::steady_clock::now();
    work(font);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(font);
  }
  return best;
}

// One `round 12` line (snapshot, guard, the rounding of the current master,
// upkeep) beside the same rounding of the same layers without the line.
void round_line_beside_bare_operation(benchmark::State& state) {
  for (auto _ : state) {
    std::string failure;
    const double line = best_on_copy([&](quillora::Font& font) {
      quillora::BatchState batch;
      auto r = quillora::execute_batch_line(font, batch, "round 12", quillora::Lang::Fr);
      if (!r) failure = r.error();
    });
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    const double bare = best_on_copy([](quillora::Font& font) {
      for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        quillora::round_corners(quillora::edit_glyph(font, i).layers.find("m01")->second, {}, 12);
      }
    });
    state.SetIterationTime(line);
    state.counters["line_ms"] = line * 1e3;
    state.counters["bare_ms"] = bare * 1e3;
    state.counters["line_over_bare"] = line / bare;
  }
}
BENCHMARK(round_line_beside_bare_operation)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// `--selftest` alone: it has no peer.
void selftest_alone(benchmark::State& state) {
  auto dir = quillora::make_private_temp_dir("quillora-bench-");
  if (!dir) return state.SkipWithError("no temporary folder");
  for (auto _ : state) {
    Timed run = best_run(request(quillora_binary(), {"--selftest", (*dir / "self").string()}, *dir), 3);
    state.SetIterationTime(run.seconds);
    state.SetLabel(run.outcome.succeeded() ? "" : "stopped at: " + last_line(run.outcome.err));
  }
  fs::remove_all(*dir);
}
BENCHMARK(selftest_alone)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
