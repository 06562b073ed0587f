// Compiled-font import of a large font beside its floor and a peer, run in the
// same program on the same file:
// - quillora/<font>: import_binary_font of the whole file (the first font of a
//   collection), every glyph drawn and converted, on all cores;
// - freetype/<font>: FreeType loading and decomposing every glyph of that font
//   on one thread, in-process: the floor of any import drawn through it;
// - fonttools/<font>: a Python process that opens the font with fontTools and
//   draws every glyph through a pen (start-up and file reading included).
// The large font is Noto Sans CJK (fonts-noto-cjk) when installed, else the
// largest Noto font installed. Inter's variable font is imported with every
// master beside fontTools drawing every glyph at each of those masters.
// Each row reports wall and CPU seconds per run; the quillora rows also the
// ratios to the floor and to fontTools (wall_vs_*), and the load average.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/binary/freetype_face.h"
#include "core/formats/import/import_binary_font.h"
#include "bench_support.h"
#include "platform/files.h"
#include "platform/process.h"

using namespace quillora;
namespace fs = std::filesystem;
using bench::load_average;
using bench::read_bytes;

namespace {

struct Side {
  double cpu = 0, wall = 0;
};

// The peers' figures per run, by font, for the quillora rows' ratios.
std::map<std::string, Side> floor_rows, fonttools_rows;

struct Clock {
  std::clock_t cpu = std::clock();
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  Side elapsed() const {
    return {static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count()};
  }
};

std::optional<fs::path> large_font() {
  for (const char* p : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                        "/usr/share/fonts/opentype/noto-cjk/NotoSansCJK-Regular.ttc"}) {
    if (fs::exists(p)) return fs::path(p);
  }
  std::optional<fs::path> largest;
  std::error_code ec;
  for (const char* dir : {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto"}) {
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (entry.path().extension() != ".ttf" && entry.path().extension() != ".otf") continue;
      if (!largest || fs::file_size(entry.path()) > fs::file_size(*largest)) largest = entry.path();
    }
  }
  return largest;
}

const fs::path kInter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

// Arguments: the font, then locations as "tag=value,tag=value" ("" for the
// default). Draws every glyph at each location through a pen that counts.
constexpr const char* kFontToolsScript = R"PY(
import sys
from fontTools.ttLib import TTFont
class Pen:
    def __init__(self): self.n = 0
    def moveTo(self, p): self.n += 1
    def lineTo(self, p): self.n += 1
    def curveTo(self, *p): self.n += 1
    def qCurveTo(self, *p): self.n += 1
    def closePath(self): pass
    def endPath(self): pass
    def addComponent(self, name, transform): self.n += 1
font = TTFont(sys.argv[1], fontNumber=0, lazy=True)
pen = Pen()
for setting in sys.argv[2:] or ['']:
    location = {k: float(v) for k, v in (kv.split('=') for kv in setting.split(',') if kv)}
    glyphs = font.getGlyphSet(location=location) if location else font.getGlyphSet()
    for name in font.getGlyphOrder():
        glyphs[name].draw(pen)
print(pen.n)
)PY";

std::optional<std::string> fonttools_python() {
  for (const char* p : {"/usr/bin/python3", "python3"}) {
    if (!find_program(p)) continue;
    auto r = run_process({.program = p, .args = {"-c", "import fontTools"}});
    if (r && r->succeeded()) return std::string(p);
  }
  return std::nullopt;
}

std::vector<std::string> master_locations(const Font& font) {
  std::vector<std::string> out;
  for (const Master& m : font.masters) {
    std::string setting;
    for (const auto& [tag, value] : m.location) setting += (setting.empty() ? "" : ",") + tag + "=" + std::to_string(value);
    out.push_back(setting);
  }
  return out;
}

void quillora_row(benchmark::State& state, const std::string& key, const fs::path& path) {
  const Bytes bytes = read_bytes(path);
  state.counters["load"] = load_average();
  Side total;
  size_t glyphs = 0;
  for (auto _ : state) {
    const Clock clock;
    auto font = import_binary_font(bytes, Lang::Fr);
    const Side run = clock.elapsed();
    if (!font) {
      state.SkipWithError(font.error().c_str());
      return;
    }
    glyphs = font->glyphs.size() * font->masters.size();
    total.cpu += run.cpu;
    total.wall += run.wall;
    state.SetIterationTime(run.wall);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["glyph_layers"] = static_cast<double>(glyphs);
  state.counters["wall_s"] = total.wall / n;
  state.counters["cpu_s"] = total.cpu / n;
  state.counters["threads"] = import_thread_count();
  if (auto it = floor_rows.find(key); it != floor_rows.end()) {
    state.counters["wall_vs_freetype"] = total.wall / n / it->second.wall;
  }
  if (auto it = fonttools_rows.find(key); it != fonttools_rows.end()) {
    state.counters["fonttools_wall_s"] = it->second.wall;
    state.counters["wall_vs_fonttools"] = total.wall / n / it->second.wall;
  }
}

void freetype_row(benchmark::State& state, const std::string& key, const fs::path& path) {
  const Bytes bytes = read_bytes(path);
  Side total;
  for (auto _ : state) {
    const Clock clock;
    auto face = FreeTypeFace::open(bytes, Lang::Fr);
    if (!face || !set_font_unit_scale(face->face())) {
      state.SkipWithError("FreeType cannot open the font");
      return;
    }
    size_t elements = 0;
    for (FT_Long g = 0; g < face->face()->num_glyphs; ++g) {
      if (FT_Load_Glyph(face->face(), static_cast<FT_UInt>(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
      elements += freetype_outline_path(face->face()->glyph->outline).elements.size();
    }
    benchmark::DoNotOptimize(elements);
    const Side run = clock.elapsed();
    total.cpu += run.cpu;
    total.wall += run.wall;
    state.SetIterationTime(run.wall);
  }
  const double n = static_cast<double>(state.iterations());
  floor_rows[key] = {total.cpu / n, total.wall / n};
  state.counters["wall_s"] = total.wall / n;
}

void fonttools_row(benchmark::State& state, const std::string& key, const fs::path& path, bool every_master) {
  auto python = fonttools_python();
  if (!python) {
    state.SkipWithError("fontTools is not installed");
    return;
  }
  std::vector<std::string> args = {"-c", kFontToolsScript, path.string()};
  if (every_master) {
    auto font = import_binary_font(read_bytes(path), Lang::Fr);
    if (font) {
      for (std::string& setting : master_locations(*font)) args.push_back(std::move(setting));
    }
  }
  Side total;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto r = run_process({.program = *python, .args = args, .time_limit = std::chrono::minutes(20)});
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r || !r->succeeded()) {
      state.SkipWithError("the fontTools process failed");
      return;
    }
    total.cpu += r->cpu_seconds;
    total.wall += wall;
    state.SetIterationTime(wall);
  }
  const double n = static_cast<double>(state.iterations());
  fonttools_rows[key] = {total.cpu / n, total.wall / n};
  state.counters["wall_s"] = total.wall / n;
  state.counters["cpu_s"] = total.cpu / n;
}

// The peers run first so that the quillora rows can show the ratios.
const bool registered = [] {
  if (auto font = large_font()) {
    const std::string key = font->stem().string();
    const fs::path path = *font;
    benchmark::RegisterBenchmark(("freetype/" + key).c_str(), [=](benchmark::State& s) { freetype_row(s, key, path); })
        ->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark(("fonttools/" + key).c_str(),
                                 [=](benchmark::State& s) { fonttools_row(s, key, path, false); })
        ->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark(("quillora/" + key).c_str(), [=](benchmark::State& s) { quillora_row(s, key, path); })
        ->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
  }
  if (fs::exists(kInter)) {
    benchmark::RegisterBenchmark("fonttools/Inter", [](benchmark::State& s) { fonttools_row(s, "Inter", kInter, true); })
        ->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("quillora/Inter", [](benchmark::State& s) { quillora_row(s, "Inter", kInter); })
        ->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
  }
  return true;
}();

}  // namespace
