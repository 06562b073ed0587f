// The window's File › Save of a font of 3 359 glyphs (the size of the font
// whose UFO save held the window 5.3 s in one frame), as a UFO package and as
// a project file: `blocking_ms`, the frame a save made on the interface thread
// takes (save_to, as the window saved before), beside the save written on a
// thread with the frames going on, `longest_frame_ms` being the most the
// interface thread spent in one frame's look at it (starting it included),
// `save_ms` the time until it was written. The target: no frame longer than
// a normal one (16 ms), whatever the size of the font.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/saving.h"
#include "bench_support.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "app/shell/entry.h"

namespace {

using namespace quillora;

constexpr int kGlyphs = 3359;

Font large_font() {
  Font font = new_font();
  font.info.family = "Bench";
  const std::string m = font.masters[0].id;
  for (int i = 0; i < kGlyphs; ++i) {
    Glyph g = new_glyph("g" + std::to_string(i), char32_t(0xE000 + i));
    Layer& layer = g.layers[m];
    layer.width = 500 + i % 100;
    for (int c = 0; c < 2; ++c) {
      Contour k;
      k.closed = true;
      const double o = c * 40 + 0.5 * i;
      const double pts[][2] = {{o, 0}, {o + 100, 0}, {o + 200, 100}, {o + 200, 200}, {o + 200, 300}, {o + 100, 400},
                               {o, 400}, {o - 100, 400}, {o - 200, 300}, {o - 200, 200}, {o - 200, 100}, {o - 100, 0}};
      for (int p = 0; p < 12; ++p) {
        Node n;
        n.x = pts[p][0];
        n.y = pts[p][1];
        n.kind = p % 3 == 0 ? NodeKind::Curve : NodeKind::Off;
        k.nodes.push_back(n);
      }
      layer.contours.push_back(std::move(k));
    }
    font.glyphs.emplace_back(std::move(g));
  }
  reindex_glyphs(font);
  return font;
}

void BM_WindowSave(benchmark::State& state, const char* extension) {
  AppState s;
  s.scripted = true;  // a failure goes to the error output, not to a dialog
  install_document(s, std::make_shared<Font>(large_font()), std::nullopt);
  const auto target = bench::memory_run_folder() / (std::string("copie") + extension);
  double blocking = 0, longest = 0, total = 0;
  int frames = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    save_to(s, target);
    blocking = bench::ms_since(start);
    doc(s).modified = true;
    longest = 0;
    frames = 0;
    start = std::chrono::steady_clock::now();
    auto frame = std::chrono::steady_clock::now();
    save_in_background(s, target);
    longest = bench::ms_since(frame);
    while (s.saving) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      frame = std::chrono::steady_clock::now();
      poll_background_save(s);
      longest = std::max(longest, bench::ms_since(frame));
      ++frames;
    }
    total = bench::ms_since(start);
  }
  state.counters["glyphs"] = kGlyphs;
  state.counters["blocking_ms"] = blocking;
  state.counters["longest_frame_ms"] = longest;
  state.counters["save_ms"] = total;
  state.counters["frames"] = frames;
  state.counters["frame_target_ms"] = 16;
}

BENCHMARK_CAPTURE(BM_WindowSave, ufo, ".ufo")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowSave, project, ".quillora")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
