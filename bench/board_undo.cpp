// A whole-font undo step of a font that keeps boards with pictures, beside
// the same step of the same font without them, in the same run:
//
//   ./build/bench/bench_board_undo
//
// BM_UndoStepWithBoards: record_font_undo_bilingual on a 1 000-glyph,
// 3-master font holding 5 boards of 4 pictures of 2400 × 1600 each (every
// picture's PNG bytes a buffer of its own, as when read from files).
// BM_UndoStepWithoutBoards: the same step on the same font without boards.
// Counters: step_us (per step), picture_MiB (the PNG bytes the boards hold).
// The run ends with the ratio of the two steps (target at most 1.5: boards
// and picture bytes are shared with the step until edited, as glyphs are).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/board/board_items.h"
#include "app/shell/app_state.h"
#include "app/shell/undo.h"
#include "bench_support.h"
#include "core/scan/scan_image.h"

#include "sample_fonts.h"
#include "bench_ratios.h"

namespace quillora {
namespace {

constexpr std::size_t kUndoGlyphs = 1000;
constexpr int kUndoMasters = 3, kUndoBoards = 5, kPicturesPerBoard = 4;

std::vector<std::uint8_t> undo_bench_png(int seed) {
  auto png = encode_grey_png(bench::patterned_grey_picture(seed));
  return png ? std::move(*png) : std::vector<std::uint8_t>{};
}

Font undo_bench_font(bool boards) {
  Font font = bench_support::sample_font(kUndoGlyphs, kUndoMasters);
  if (!boards) return font;
  std::vector<std::vector<std::uint8_t>> pngs;
  for (int i = 0; i < kPicturesPerBoard; ++i) pngs.push_back(undo_bench_png(i));
  for (int b = 0; b < kUndoBoards; ++b) {
    Board board;
    board.name = "Planche " + std::to_string(b + 1);
    for (int i = 0; i < kPicturesPerBoard; ++i) {
      Picture p;
      p.image.w = 2400;
      p.image.h = 1600;
      p.image.x = i * 2500.0;
      p.image.png = std::vector<std::uint8_t>(pngs[std::size_t(i)]);  // a buffer of its own
      board.items.push_back(std::move(p));
    }
    font.boards.edit().push_back(std::move(board));
  }
  return font;
}

double picture_mib(const Font& font) {
  double bytes = 0;
  for (const Board& b : font.boards)
    for (const BoardItem& item : b.items)
      if (const auto* p = std::get_if<Picture>(&item)) bytes += double(p->image.png.size());
  return bytes / (1 << 20);
}

void run_undo_steps(benchmark::State& state, bool boards) {
  AppState s;
  make_active_document(s, std::make_shared<Font>(undo_bench_font(boards)), std::nullopt);
  using Clock = std::chrono::steady_clock;
  double seconds = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    record_font_undo_bilingual(s, {"Étape", "Step"});
    seconds += std::chrono::duration<double>(Clock::now() - t).count();
    benchmark::DoNotOptimize(doc(s).undo.back());
  }
  state.counters["step_us"] = seconds / double(state.iterations()) * 1e6;
  state.counters["picture_MiB"] = picture_mib(*doc(s).font);
}

void BM_UndoStepWithBoards(benchmark::State& state) { run_undo_steps(state, true); }
void BM_UndoStepWithoutBoards(benchmark::State& state) { run_undo_steps(state, false); }

BENCHMARK(BM_UndoStepWithBoards)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_UndoStepWithoutBoards)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  return quillora::bench::run_with_ratios(argc, argv, [](const quillora::bench::CounterKeeper& k) {
    k.print_ratio("BM_UndoStepWithBoards", "cpu_time", "BM_UndoStepWithoutBoards", "cpu_time", "at most 1.50");
  });
}
