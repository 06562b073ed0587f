// Automatic kerning and the collision scan on Noto Sans Regular (every
// family, accented letters on): pairs measured per second, profiles
// included, and how the time per pair grows from a quarter of the glyph set
// to the whole of it. The same runs on a synthetic 3 000-glyph font with
// groups and 2 000 pairs, and on the MutatorSans masters (counter
// `synthetic` = 1), need no installed font.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>

#include <time.h>

#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/unicode/unicode.h"
#include "core/spacing/autokern.h"
#include "core/spacing/collision_scan.h"

namespace {

using namespace quillora;
namespace fs = std::filesystem;

const std::filesystem::path kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";

const std::optional<Font>& noto() {
  static const std::optional<Font> font = [] () -> std::optional<Font> {
    if (!std::filesystem::exists(kNoto)) return std::nullopt;
    auto loaded = load_font_file(kNoto, Lang::Fr);
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
  }();
  return font;
}

// The first share of the glyphs. Automatic kerning clears the kerning, so
// every run measures alike; the collision scan keeps it, since it reads it
// (pairs naming glyphs left out are never looked up).
Font part_of(const Font& whole, std::size_t keep, bool keep_kerning = false) {
  Font font = whole;
  font.glyphs.resize(std::min(keep, font.glyphs.size()));
  if (!keep_kerning)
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

// A font of 3 000 letters (capitals and lowercase of the alphabetic scripts
// in code-point order), each drawn as a stem and a bowl of its own size, in
// groups of five per side, with 2 000 pairs.
const Font& synthetic_font() {
  static const Font font = [] {
    Font f = new_font();
    const std::string m = f.masters[0].id;
    for (char32_t c = 0x41; f.glyphs.size() < 3000 && c < 0x10000; ++c) {
      if (!(unicode::is_uppercase(c) || unicode::is_lowercase(c))) continue;
      const size_t i = f.glyphs.size();
      Glyph g = new_glyph("g" + std::to_string(i), uint32_t(c));
      Layer& layer = g.layers[m];
      const double stem = 60 + double(i % 7) * 10, height = unicode::is_uppercase(c) ? 700 : 500;
      const double bowl = 200 + double(i % 11) * 25, lean = double(i % 5) * 30;
      layer.width = stem + bowl + lean + 80;  // ink never passes the advance: few pairs collide
      auto box = [&](double x0, double y0, double x1, double y1, double slant) {
        Contour k;
        k.closed = true;
        for (Point p : {Point{x0, y0}, Point{x1, y0}, Point{x1 + slant, y1}, Point{x0 + slant, y1}})
          k.nodes.push_back({p.x, p.y, NodeKind::Line});
        layer.contours.push_back(std::move(k));
      };
      box(40, 0, 40 + stem, height, 0);
      box(40 + stem, height * 0.3, 40 + stem + bowl, height * 0.7 + double(i % 3) * 40, lean);
      f.glyphs.emplace_back(std::move(g));
    }
    reindex_glyphs(f);
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
      const std::string& name = f.glyphs[i]->name;
      set_kern_group(f, name, kKern1Prefix, "L" + std::to_string(i / 5));
      set_kern_group(f, name, kKern2Prefix, "R" + std::to_string(i / 5));
    }
    for (size_t k = 0; k < 2000; ++k) {
      const size_t a = (k * 37) % f.glyphs.size(), b = (k * 101 + 13) % f.glyphs.size();
      set_kerning_pair(f, m, k % 2 ? f.glyphs[a]->name : std::string(kKern1Prefix) + "L" + std::to_string(a / 5),
                       std::string(kKern2Prefix) + "R" + std::to_string(b / 5), -double(k % 60) - 10);
    }
    return f;
  }();
  return font;
}

const fs::path kMutator = fs::path(QUILLORA_BENCH_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSans.designspace";

const std::optional<Font>& mutator() {
  static const std::optional<Font> font = [] () -> std::optional<Font> {
    auto loaded = read_ufo_or_designspace(kMutator, Lang::Fr);
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
  }();
  return font;
}

// The font each benchmark argument names: 0 Noto Sans, 1 the synthetic
// font, 2 MutatorSans (each of its masters in turn).
const Font* bench_font(benchmark::State& state) {
  switch (state.range(0)) {
    case 0:
      if (noto()) return &*noto();
      state.SkipWithError("Noto Sans Regular (fonts-noto-core) is not installed");
      return nullptr;
    case 1:
      return &synthetic_font();
    default:
      if (mutator()) return &*mutator();
      state.SkipWithError("MutatorSans is missing from tests/data/third_party");
      return nullptr;
  }
}

// The font with the given master first (the benchmarks measure the first).
Font with_master_first(const Font& font, size_t master) {
  Font f = font;
  std::rotate(f.masters.begin(), f.masters.begin() + std::ptrdiff_t(master), f.masters.end());
  return f;
}

void Autokern(benchmark::State& state) {
  const Font* source = bench_font(state);
  if (!source) return;
  AutokernParams params;
  params.accented = true;
  const Font whole = part_of(*source, source->glyphs.size());
  const Font quarter = part_of(*source, source->glyphs.size() / 4);
  double per_pair = 0, per_pair_quarter = 0;
  std::size_t pairs = 0;
  // One untimed run first: the pairs written are freed with its font, so the
  // timed runs of the whole set and of the quarter both find the allocator
  // holding kerning entries already, as in an editing session. Otherwise the
  // first timed run alone pays for growing the process heap and the growth
  // counter measures that.
  timed(whole, params);
  for (auto _ : state) {
    std::tie(per_pair, pairs) = timed(whole, params);
    per_pair_quarter = timed(quarter, params).first;
  }
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["pairs_per_s"] = per_pair > 0 ? 1 / per_pair : 0;
  state.counters["growth"] = per_pair_quarter > 0 ? per_pair / per_pair_quarter : 0;
  state.counters["target_pairs_per_s"] = 1e6;
  state.counters["synthetic"] = state.range(0) == 0 ? 0 : 1;
}
BENCHMARK(Autokern)->ArgName("font")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct ScanTiming {
  double seconds = 0;
  double cpu_seconds = 0;  // of the calling thread, which is the only worker when there is one
  double first_chunk_seconds = 0;
  std::size_t pairs = 0;
  std::size_t collisions = 0, kerned = 0;
};

ScanTiming timed_scan(const Font& font, std::size_t workers) {
  TaskProgress progress;
  const double cpu_start = thread_cpu_seconds();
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
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          thread_cpu_seconds() - cpu_start, first_chunk.load(),
          scan.pairs, scan.collisions.size(), scan.kerned.size()};
}

// The collision scan of Noto Sans Regular at tolerance 0: pairs per second
// on one worker (profiles included), the growth of the time per pair from a
// quarter of the glyphs to all of them, what eight workers gain over one and
// when the first chunk reaches the interface.
void CollisionScan(benchmark::State& state) {
  const Font* source = bench_font(state);
  if (!source) return;
  const Font& whole = *source;
  const Font quarter = part_of(whole, whole.glyphs.size() / 4, true);
  ScanTiming one, quarter_one, many;
  for (auto _ : state) {
    one = timed_scan(whole, 1);
    quarter_one = timed_scan(quarter, 1);
    many = timed_scan(whole, 8);
  }
  const double per_pair = one.pairs ? one.seconds / one.pairs : 0;
  const double per_pair_quarter = quarter_one.pairs ? quarter_one.seconds / quarter_one.pairs : 0;
  state.counters["pairs"] = static_cast<double>(one.pairs);
  state.counters["collisions"] = static_cast<double>(one.collisions);
  state.counters["kerned"] = static_cast<double>(one.kerned);
  state.counters["quarter_collisions"] = static_cast<double>(quarter_one.collisions);
  state.counters["quarter_ms"] = quarter_one.seconds * 1000;
  state.counters["one_ms"] = one.seconds * 1000;
  state.counters["pairs_per_s"] = per_pair > 0 ? 1 / per_pair : 0;
  // The same by the worker's own processor time, which a busy machine does not inflate.
  state.counters["pairs_per_cpu_s"] = one.cpu_seconds > 0 ? double(one.pairs) / one.cpu_seconds : 0;
  state.counters["growth"] = per_pair_quarter > 0 ? per_pair / per_pair_quarter : 0;
  state.counters["scaling"] = many.seconds > 0 ? one.seconds / many.seconds : 0;
  state.counters["first_chunk_ms"] = many.first_chunk_seconds * 1000;
  state.counters["target_pairs_per_s"] = 5e6;
  state.counters["synthetic"] = state.range(0) == 0 ? 0 : 1;
}
BENCHMARK(CollisionScan)->ArgName("font")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each MutatorSans master kerned in turn: the pairs a second over the masters.
void AutokernMutatorMasters(benchmark::State& state) {
  if (!mutator()) {
    state.SkipWithError("MutatorSans is missing from tests/data/third_party");
    return;
  }
  AutokernParams params;
  params.accented = true;
  double seconds = 0;
  std::size_t pairs = 0;
  for (auto _ : state)
    for (size_t m = 0; m < mutator()->masters.size(); ++m) {
      const auto [per_pair, measured] = timed(part_of(with_master_first(*mutator(), m), mutator()->glyphs.size()), params);
      seconds += per_pair * double(measured);
      pairs += measured;
    }
  state.counters["masters"] = double(mutator()->masters.size());
  state.counters["pairs"] = double(pairs);
  state.counters["pairs_per_s"] = seconds > 0 ? double(pairs) / seconds : 0;
  state.counters["target_pairs_per_s"] = 1e6;
  state.counters["synthetic"] = 1;
}
BENCHMARK(AutokernMutatorMasters)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
