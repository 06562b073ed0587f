// Automatic kerning on Noto Sans Regular (every family, accented letters on):
// key pairs measured per second, profiles included, and how the time per pair
// grows from a quarter of the glyph set to the whole of it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>

#include "formats/load_font_file.h"
#include "model/glyph_set.h"
#include "spacing/autokern.h"
#include "spacing/collision_scan.h"

namespace {

using namespace quillora;

const std::filesystem::path kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

const std::optional<Font>& noto() {
  static const std::optional<Font> font = [] () -> std::optional<Font> {
    if (!std::filesystem::exists(kNoto)) return std::nullopt;
    auto loaded = load_font_file(kNoto);
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
  }();
  return font;
}

// The first share of the glyphs, kerning cleared, so every run measures alike.
Font part_of(const Font& whole, std::size_t keep) {
  Font font = whole;
  font.glyphs.resize(std::min(keep, font.glyphs.size()));
  for (Master& m : font.masters) m.kerning.clear();
  reindex_glyphs(font);
  return font;
}

// Seconds per measured pair and the pairs measured.
std::pair<double, std::size_t> timed(const Font& source, const AutokernParams& params) {
  Font font = source;
  const auto start = std::chrono::steady_clock::now();
  auto counts = autokern_master(font, font.masters[0].id, params);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t pairs = counts ? counts->measured : 0;
  return {pairs ? seconds / pairs : 0, pairs};
}

void AutokernNoto(benchmark::State& state) {
  if (!noto()) {
    state.SkipWithError("Noto Sans Regular (fonts-noto-core) is not installed");
    return;
  }
  AutokernParams params;
  params.accented = true;
  const Font whole = part_of(*noto(), noto()->glyphs.size());
  const Font quarter = part_of(*noto(), noto()->glyphs.size() / 4);
  double per_pair = 0, per_pair_quarter = 0;
  std::size_t pairs = 0;
  for (auto _ : state) {
    std::tie(per_pair, pairs) = timed(whole, params);
    per_pair_quarter = timed(quarter, params).first;
  }
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["pairs_per_s"] = per_pair > 0 ? 1 / per_pair : 0;
  state.counters["growth"] = per_pair_quarter > 0 ? per_pair / per_pair_quarter : 0;
  state.counters["target_pairs_per_s"] = 1e6;
}
BENCHMARK(AutokernNoto)->Unit(benchmark::kMillisecond)->Iterations(1);

struct ScanTiming {
  double seconds = 0;
  double first_chunk_seconds = 0;
  std::size_t pairs = 0;
};

ScanTiming timed_scan(const Font& font, std::size_t workers) {
  TaskProgress progress;
  const auto start = std::chrono::steady_clock::now();
  std::atomic<bool> first{true};
  std::atomic<double> first_chunk{0};
  const CollisionScan scan = scan_collisions(
      font, font.masters[0].id, 0, progress,
      [&](const ChunkReport&) {
        if (first.exchange(false))
          first_chunk = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      },
      workers);
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), first_chunk.load(),
          scan.pairs};
}

// The collision scan of Noto Sans Regular at tolerance 0: pairs per second
// on one worker (profiles included), the growth of the time per pair from a
// quarter of the glyphs to all of them, what eight workers gain over one and
// when the first chunk reaches the interface.
void CollisionScanNoto(benchmark::State& state) {
  if (!noto()) {
    state.SkipWithError("Noto Sans Regular (fonts-noto-core) is not installed");
    return;
  }
  const Font& whole = *noto();
  const Font quarter = part_of(whole, whole.glyphs.size() / 4);
  ScanTiming one, quarter_one, many;
  for (auto _ : state) {
    one = timed_scan(whole, 1);
    quarter_one = timed_scan(quarter, 1);
    many = timed_scan(whole, 8);
  }
  const double per_pair = one.pairs ? one.seconds / one.pairs : 0;
  const double per_pair_quarter = quarter_one.pairs ? quarter_one.seconds / quarter_one.pairs : 0;
  state.counters["pairs"] = static_cast<double>(one.pairs);
  state.counters["pairs_per_s"] = per_pair > 0 ? 1 / per_pair : 0;
  state.counters["growth"] = per_pair_quarter > 0 ? per_pair / per_pair_quarter : 0;
  state.counters["scaling"] = many.seconds > 0 ? one.seconds / many.seconds : 0;
  state.counters["first_chunk_ms"] = many.first_chunk_seconds * 1000;
  state.counters["target_pairs_per_s"] = 5e6;
}
BENCHMARK(CollisionScanNoto)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
