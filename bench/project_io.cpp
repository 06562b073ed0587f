// Opening and saving a project file of a synthetic 20 000-glyph, 3-master font
// (three layers of contours, anchors and components per glyph, kerning on every
// master), in MB/s of project text. Open reads the file and runs every repair
// and rebuild of the opening; save builds the text, checks it and writes it
// through the safe write (flushed to disk). VersusPython times Python's
// json.loads and json.dumps on the same text in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "core/project/project_file.h"
#include "python_json_timing.h"

namespace quillora::bench_project {
namespace {

using bench_support::best_rate;

// The generator has a fixed seed, so each run builds the same font and its rates can be compared
// with those of earlier runs.
Font synthetic_font(size_t glyph_count) {
  std::mt19937_64 rng(42);
  // Gives quarter units from -200 to 1199.75. The cast to a signed type comes before the
  // subtraction; without it, a remainder below 200 would wrap round to a huge unsigned value.
  auto coord = [&] { return double(int64_t(rng() % 1400) - 200) + double(rng() % 4) * 0.25; };
  Font font;
  font.masters.clear();
  for (const char* id : {"m01", "m02", "m03"}) {
    Master master = default_master();
    master.id = id;
    // The size is read before this master is pushed, so the three masters land at 100, 500 and
    // 900.
    master.location["wght"] = 100 + 400 * double(font.masters.size());
    // For 20 000 glyphs this gives 1 000 pairs a master, each under a first key of its own, with
    // values from -100 to 99.
    for (size_t k = 0; k < glyph_count / 20; ++k)
      master.kerning["public.kern1.g" + std::to_string(k)]["public.kern2.h" + std::to_string(rng() % 500)] =
          double(int64_t(rng() % 200) - 100);
    font.masters.push_back(std::move(master));
  }
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  for (size_t i = 0; i < glyph_count; ++i) {
    Glyph glyph = new_glyph("g" + std::to_string(i), std::uint32_t(0x4E00 + i));
    // The masters must be complete by now: their ids are the keys under which the layers are
    // stored.
    for (const Master& master : font.masters) {
      Layer layer;
      layer.width = 500 + double(rng() % 400);
      for (int c = 0; c < 2; ++c) {
        Contour contour;
        contour.closed = true;
        // Two off-curve nodes precede each curve node, so 12 nodes make four cubic segments. The
        // last flag is set at k = 2 and 8, every second curve node.
        for (int k = 0; k < 12; ++k)
          contour.nodes.push_back({coord(), coord(), k % 3 == 2 ? NodeKind::Curve : NodeKind::Off, k % 6 == 2});
        layer.contours.push_back(std::move(contour));
      }
      layer.anchors.push_back({"top", coord(), 700});
      // Glyph g9 refers to g8, g19 to g18. The target's number ends in 8, so it has no component
      // itself and references never chain or loop.
      if (i % 10 == 9) layer.components.push_back(new_component_at("g" + std::to_string(i - 1), 10, 0));
      glyph.layers[master.id] = std::move(layer);
    }
    font.glyphs.emplace_back(std::move(glyph));
  }
  reindex_glyphs(font);
  return font;
}

// Members initialise in declaration order: path needs dir, and text needs font. The constructor
// body then writes the file, so Open can run without Save before it.
struct Fixture {
  Font font = synthetic_font(20000);
  std::filesystem::path dir = *make_private_temp_dir("bench-project-");
  std::filesystem::path path = dir / "Synthetic.quillora";
  std::string text = *project_to_json(font);
  Fixture() { (void)save_project(font, path, Lang::Fr); }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// Built on the first call and shared by the benchmarks, which call this before their loops so that
// the set-up stays untimed. The folder is removed when the static is destroyed at normal exit.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void Open(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto font = open_project(f.path, Lang::Fr);
    if (!font) state.SkipWithError(font.error().c_str());
    benchmark::DoNotOptimize(font);
  }
  // The rate counts the JSON text held in memory, not the file's size on disk.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
  state.counters["text_MB"] = double(f.text.size()) / 1e6;
}

void Save(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto saved = save_project(f.font, f.path, Lang::Fr);
    if (!saved) state.SkipWithError(saved.error().c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

// The text alone, without the file: what Python's figures compare with.
void ParseAndRepair(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(parse_project(f.text, Lang::Fr));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

void ProjectText(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(project_to_json(f.font));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}

// The figures are the counters: best_rate does its own timing, and the benchmark's own time covers
// the whole pass, Python included.
void VersusPython(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    double open_rate = best_rate(f.text.size(), [&] { benchmark::DoNotOptimize(open_project(f.path, Lang::Fr)); });
    double save_rate = best_rate(f.text.size(), [&] { benchmark::DoNotOptimize(save_project(f.font, f.path, Lang::Fr)); });
    auto python = bench_support::python_json_rates(f.text);
    if (!python) {
      state.SkipWithError("python3 is missing or failed");
      return;
    }
    state.counters["open_MBps"] = open_rate;
    state.counters["py_loads_MBps"] = python->first;
    // Above 1, ours is faster: 300 MB/s against 100 gives 3. Our side includes the file work,
    // Python's only the text.
    state.counters["open_x"] = open_rate / python->first;
    state.counters["save_MBps"] = save_rate;
    state.counters["py_dumps_MBps"] = python->second;
    state.counters["save_x"] = save_rate / python->second;
    state.counters["text_MB"] = double(f.text.size()) / 1e6;
  }
}

BENCHMARK(Open)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndRepair)->Unit(benchmark::kMillisecond);
BENCHMARK(ProjectText)->Unit(benchmark::kMillisecond);
// One iteration is enough, since best_rate already repeats each operation at least three times and
// for a second.
BENCHMARK(VersusPython)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillora::bench_project
