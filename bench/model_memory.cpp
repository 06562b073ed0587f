// The memory the model of a large font takes, and the time it takes to let it
// go, beside fontTools holding the same font with every glyph decompiled:
// - NotoSansCJK: Noto Sans CJK (fonts-noto-cjk, the first font of the
//   collection; skipped with a message where it is not installed);
// - Generated: a TrueType font of 65 535 glyphs, each of 4 to 8 rounded boxes
//   (four curves and four lines a box), built by the program's own export.
// Each font is opened in a process of its own (this program run again as
// `bench_model_memory --open <font>`), so that no memory an earlier run freed
// but kept lowers the figure. Each line reports:
// - added_mb: the resident memory the open added and still holds once the
//   font is open (the model, and what the reading left resident);
// - trimmed_mb: the same once the freed memory is given back to the system
//   (malloc_trim): the model's own share;
// - peak_mb: that process's peak resident memory, beside fonttools_peak_mb,
//   the peak of a python3 process that opens the font with fontTools and
//   decompiles every glyph (the interpreter and its modules included);
// - teardown_ms: the time the model takes to be destroyed;
// - node_bytes: sizeof(Node), and the nodes, contours and glyph layers held.
// Before nodes kept their rare stroke data in a record of their own and
// contours their rare brush, a node was 80 bytes and a contour 152: Noto Sans
// CJK's model added 696 MB (665 MB trimmed, peak 752 MB, teardown 95-117 ms
// on a loaded machine; fontTools' peak 340 MB), the generated font's 1 027 MB
// (1 017 MB trimmed, peak 1 072 MB, teardown 92-146 ms; fontTools' peak
// 1 698 MB). With 32-byte nodes and 40-byte contours: 330 MB (299 MB trimmed,
// peak 386 MB, teardown 116 ms) and 447 MB (437 MB trimmed, peak 493 MB,
// teardown 126 ms) in the same conditions. Reading the tables in place
// rather than copying them out, keeping each contour's nodes exactly (not the
// node a closing contour drops), drawing a single-master font glyph by glyph
// and holding a layer's metric keys, image and image transform behind a
// pointer each (a layer of 240 bytes, not 488) brought Noto Sans CJK to
// 290 MB added, 265 MB trimmed, peak 328 MB (fontTools' 340 MB).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "core/fontbuild/font_build.h"
#include "core/formats/load_font_file.h"
#include "core/model/glyph_set.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {
namespace fs = std::filesystem;
using namespace quillora;

const fs::path kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
fs::path g_self;

// The child's work: opens the font, prints its figures as "key value" lines,
// destroys the model and prints the time that took.
int open_and_report(const fs::path& path) {
  const double before = bench::status_mb("VmRSS");
  std::optional<Font> font;
  {
    auto loaded = load_font_file(path, Lang::Fr);
    if (!loaded) {
      std::fprintf(stderr, "%s\n", loaded.error().c_str());
      return 1;
    }
    font.emplace(std::move(*loaded));
  }
  const double added = bench::status_mb("VmRSS") - before;
  malloc_trim(0);
  const double trimmed = bench::status_mb("VmRSS") - before;
  std::size_t nodes = 0, contours = 0, layers = 0;
  for (const auto& handle : font->glyphs) {
    for (const auto& [key, layer] : handle->layers) {
      ++layers;
      contours += layer.contours.size();
      for (const Contour& c : layer.contours) nodes += c.nodes.size();
    }
  }
  const auto start = std::chrono::steady_clock::now();
  font.reset();
  const double teardown = bench::ms_since(start);
  std::printf("trimmed_mb %.1f\n", trimmed);
  std::printf("added_mb %.1f\npeak_mb %.1f\nteardown_ms %.1f\nnodes %zu\ncontours %zu\nlayers %zu\n", added,
              bench::status_mb("VmHWM"), teardown, nodes, contours, layers);
  return 0;
}

// Opens the font and decompiles every glyph, as a whole font's work in
// fontTools begins; its peak memory is the process's.
constexpr const char* kFontToolsScript = R"PY(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], fontNumber=0)
n = 0
if 'CFF ' in font:
    strings = font['CFF '].cff.topDictIndex[0].CharStrings
    for name in font.getGlyphOrder():
        strings[name].decompile()
        n += 1
else:
    glyf = font['glyf']
    for name in font.getGlyphOrder():
        glyf[name].expand(glyf)
        n += 1
print(n)
)PY";

// A rounded box from (x0, y0) to (x1, y1), corners of radius r as curves.
Contour rounded_box(double x0, double y0, double x1, double y1, double r) {
  Contour c;
  c.closed = true;
  auto on = [&](double x, double y, NodeKind kind) { c.nodes.push_back(Node{x, y, kind}); };
  auto off = [&](double x, double y) { c.nodes.push_back(Node{x, y, NodeKind::Off}); };
  const double k = r * 0.55;
  on(x0 + r, y0, NodeKind::Line);
  on(x1 - r, y0, NodeKind::Line);
  off(x1 - r + k, y0), off(x1, y0 + r - k), on(x1, y0 + r, NodeKind::Curve);
  on(x1, y1 - r, NodeKind::Line);
  off(x1, y1 - r + k), off(x1 - r + k, y1), on(x1 - r, y1, NodeKind::Curve);
  on(x0 + r, y1, NodeKind::Line);
  off(x0 + r - k, y1), off(x0, y1 - r + k), on(x0, y1 - r, NodeKind::Curve);
  on(x0, y0 + r, NodeKind::Line);
  off(x0, y0 + r - k), off(x0 + r - k, y0), on(x0 + r, y0, NodeKind::Curve);
  c.nodes.erase(c.nodes.begin());  // the last curve ends where the first line began
  return c;
}

// The generated font, built once per run in the run folder.
Result<fs::path> generated_font() {
  static std::optional<Result<fs::path>> made;
  if (made) return *made;
  Font f = new_font();
  const std::string m = f.masters[0].id;
  f.glyphs.emplace_back(new_glyph(".notdef", std::nullopt));
  for (std::size_t i = 1; i < 65535; ++i) {
    Glyph g = new_glyph("g" + std::to_string(i), std::nullopt);
    Layer& layer = g.layers[m];
    layer.width = 1000;
    const std::size_t boxes = 4 + i % 5;
    for (std::size_t b = 0; b < boxes; ++b) {
      const double x = 40 + double(b % 4) * 230 + double(i % 7), y = 40 + double(b / 4) * 420;
      layer.contours.push_back(rounded_box(x, y, x + 180 + double(i % 11), y + 360, 30));
    }
    f.glyphs.emplace_back(std::move(g));
  }
  reindex_glyphs(f);
  auto built = compile_ttf(f);
  if (!built) return *(made = fail("the generated font did not build: " + built.error().message));
  const fs::path out = bench::run_folder() / "generated-65535.ttf";
  const auto& bytes = built->bytes;
  if (!write_file_safely(out, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
    return *(made = fail("the generated font could not be written"));
  return *(made = out);
}

// The "key value" lines of a child's output.
std::map<std::string, double> figures(const std::string& out) {
  std::map<std::string, double> values;
  std::istringstream in(out);
  std::string key;
  double value = 0;
  while (in >> key >> value) values[key] = value;
  return values;
}

void model_memory(benchmark::State& state, const fs::path& path, const char* label) {
  std::map<std::string, double> ours;
  double peer_peak = 0;
  for (auto _ : state) {
    auto r = run_process({.program = g_self.string(), .args = {"--open", path.string()},
                          .time_limit = std::chrono::minutes(10)});
    if (!r || !r->succeeded()) {
      state.SkipWithError(("the open failed: " + (r ? r->err.substr(0, 300) : r.error().description)).c_str());
      return;
    }
    ours = figures(r->out);
    if (auto python = bench::python_with_module("fontTools")) {
      auto peer = run_process({.program = *python, .args = {"-c", kFontToolsScript, path.string()},
                               .time_limit = std::chrono::minutes(20)});
      if (peer && peer->succeeded()) peer_peak = peer->peak_mb;
    }
  }
  for (const auto& [key, value] : ours) state.counters[key] = value;
  state.counters["node_bytes"] = double(sizeof(Node));
  state.counters["fonttools_peak_mb"] = peer_peak;
  state.counters["load"] = bench::load_average();
  std::printf("%s: model %.0f MB added (peak %.0f MB; fontTools peak %.0f MB), teardown %.0f ms, "
              "%.0f nodes of %zu bytes in %.0f contours of %.0f layers\n",
              label, ours["added_mb"], ours["peak_mb"], peer_peak, ours["teardown_ms"], ours["nodes"], sizeof(Node),
              ours["contours"], ours["layers"]);
}

void BM_ModelMemoryNotoCjk(benchmark::State& state) {
  if (!fs::exists(kNotoCjk)) {
    state.SkipWithError((kNotoCjk.string() + " is not installed (Debian package fonts-noto-cjk)").c_str());
    return;
  }
  model_memory(state, kNotoCjk, "Noto Sans CJK");
}
BENCHMARK(BM_ModelMemoryNotoCjk)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ModelMemoryGenerated(benchmark::State& state) {
  auto path = generated_font();
  if (!path) {
    state.SkipWithError(path.error().c_str());
    return;
  }
  model_memory(state, *path, "generated 65 535 glyphs");
}
BENCHMARK(BM_ModelMemoryGenerated)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--open") == 0) return open_and_report(argv[2]);
  g_self = running_program_path().value_or(argv[0]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
