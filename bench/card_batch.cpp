// A folder of eight specimen cards (A5 at 300 dpi, drawn by FreeType in
// DejaVu Sans, each with its card text) read into fonts: the card batch on
// four workers (BM_CardBatch/4) beside the same cards read one after the
// other on the calling thread (BM_CardsInOrder), in the same run. Counters:
// batch_ms, in_order_ms and speedup (the in-order time over the batch time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../tests/cardreader/card_page.h"
#include "app/specimen/card_batch.h"
#include "bench_support.h"
#include "core/common/task_progress.h"
#include "platform/files.h"

namespace quillora {
namespace {

using namespace testing_pages;
namespace fs = std::filesystem;

// The eight cards written once into the run folder.
const std::vector<CardEntry>& eight_cards() {
  static const std::vector<CardEntry> cards = [] {
    const fs::path folder = bench::run_folder() / "card-batch";
    fs::create_directories(folder / "fontes");
    const DrawnCard card = draw_card({});
    const auto png = card_png(card.page.scan);
    for (int i = 0; i < 8; ++i) {
      const std::string stem = "fiche-" + std::to_string(i);
      (void)write_file_safely(folder / (stem + ".png"),
                              std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
      (void)write_file_safely(folder / (stem + ".txt"), card.text);
    }
    return card_entries(list_card_images(folder));
  }();
  return cards;
}

const fs::path& out_folder() {
  static const fs::path out = bench::run_folder() / "card-batch" / "fontes";
  return out;
}

double in_order_ms = 0;

void BM_CardsInOrder(benchmark::State& state) {
  if (!font_present(kDejaVuSans)) {
    state.SkipWithError("DejaVu Sans (fonts-dejavu-core) is not installed");
    return;
  }
  const auto& cards = eight_cards();
  double best = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(read_cards_in_order(cards, out_folder(), VecParams{}, Lang::Fr));
    best = std::min(best, bench::ms_since(start));
  }
  in_order_ms = best;
  state.counters["in_order_ms"] = best;
}
BENCHMARK(BM_CardsInOrder)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CardBatch(benchmark::State& state) {
  if (!font_present(kDejaVuSans)) {
    state.SkipWithError("DejaVu Sans (fonts-dejavu-core) is not installed");
    return;
  }
  const auto& cards = eight_cards();
  const auto workers = unsigned(state.range(0));
  double best = 1e30;
  for (auto _ : state) {
    TaskProgress progress;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(run_card_batch(cards, out_folder(), VecParams{}, Lang::Fr, workers, progress));
    best = std::min(best, bench::ms_since(start));
  }
  state.counters["batch_ms"] = best;
  if (in_order_ms > 0) {
    state.counters["in_order_ms"] = in_order_ms;
    state.counters["speedup"] = in_order_ms / best;
  }
  state.SetLabel(std::to_string(std::thread::hardware_concurrency()) + " processors; load " +
                 std::to_string(bench::load_average()));
}
BENCHMARK(BM_CardBatch)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace quillora
