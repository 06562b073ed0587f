/*
 * Measures glyph sidebearings along two paths and caches them. On the interface thread,
 * glyph_measures brings the cache up to date, then answers from it or measures the glyph while the
 * frame's time budget lasts. In the background, start_sidebearing_measure runs a task thread that
 * splits the glyph list among workers and leaves the records in a mutex-guarded slot for
 * poll_measuring_task to take. Both paths produce the same kind of record, which
 * store_sidebearing_record files under its glyph index.
 */
#include "app/fontview/measure.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "app/fontview/visible.h"
#include "core/outline/metric_keys.h"
#include "platform/thread_pool.h"

namespace quillora {
namespace {

// Whether the glyph's layer under the key is what was measured: the same
// shared glyph, or an equal layer.
bool same_layer(const GlyphHandle& now, const GlyphHandle& then, std::string_view key) {
  // Sharing settles it without comparing layers. Below, a layer missing on either side counts as
  // changed.
  if (now.shares_with(then)) return true;
  const Layer* a = glyph_master_layer(*now, key);
  const Layer* b = glyph_master_layer(*then, key);
  return a && b && *a == *b;
}

}  // namespace

std::optional<Sidebearings> glyph_sidebearings(const Font& font, const Layer& layer, std::string_view master) {
  return sidebearings(font, layer, master);
}

size_t measure_worker_count(unsigned hardware_threads) {
  if (hardware_threads == 0) return 4;
  return std::min<size_t>(hardware_threads, 8);
}

// With 10 glyphs and 4 workers, (10 + 3) / 4 gives 3, so the chunks hold 3, 3, 3 and 1.
size_t measure_chunk_size(size_t n, size_t workers) {
  workers = std::max<size_t>(workers, 1);
  return std::max<size_t>(1, (n + workers - 1) / workers);
}

std::vector<SidebearingRecord> measure_glyph_chunk(std::span<const size_t> glyphs, const Font& font,
                                                   std::string_view master, MeasureProgress& progress) {
  std::vector<SidebearingRecord> out;
  out.reserve(glyphs.size());
  for (size_t g : glyphs) {
    if (progress.cancel.load()) break;
    SidebearingRecord record;
    record.glyph = g;
    if (g < font.glyphs.size()) {
      const GlyphHandle& handle = font.glyphs[g];
      if (const Layer* layer = glyph_master_layer(*handle, master)) {
        record.sidebearings = glyph_sidebearings(font, *layer, master);
        // Kept even when nothing could be measured, so that refresh_sidebearing_cache can see the
        // layer is unchanged and keep that answer.
        record.source = handle;
      }
    }
    out.push_back(std::move(record));
    progress.done.fetch_add(1);
  }
  return out;
}

ChunkedMeasure measure_glyphs_in_chunks(std::span<const size_t> glyphs, size_t chunk_size, const Font& font,
                                        std::string_view master, MeasureProgress& progress) {
  ChunkedMeasure result;
  chunk_size = std::max<size_t>(chunk_size, 1);
  const size_t chunks = (glyphs.size() + chunk_size - 1) / chunk_size;
  // Sized before any thread starts and not resized after, since each worker writes to its own
  // element by reference.
  std::vector<std::vector<SidebearingRecord>> lists(chunks);
  std::vector<Thread> threads;
  threads.reserve(chunks);
  const std::string master_key(master);
  for (size_t c = 0; c < chunks; ++c) {
    const auto part = glyphs.subspan(c * chunk_size, std::min(chunk_size, glyphs.size() - c * chunk_size));
    auto started = Thread::spawn("mesure-approches", 0, [part, &font, &master_key, &progress, &list = lists[c]] {
      list = measure_glyph_chunk(part, font, master_key, progress);
    });
    if (!started) {
      // The threads already started are joined by their destructors first.
      progress.cancel.store(true);
      // Cleared by hand because master_key is declared after threads: unwinding would destroy it
      // first, while workers may still read it.
      threads.clear();
      throw std::runtime_error("erreur interne : " + started.error().description);
    }
    threads.push_back(std::move(*started));
  }
  result.threads = threads.size();
  for (size_t c = 0; c < chunks; ++c) {
    // A chunk whose join reports an error is counted and its list dropped; the other chunks keep
    // their input order.
    if (threads[c].join()) {
      ++result.failed_chunks;
      continue;
    }
    for (auto& r : lists[c]) result.records.push_back(std::move(r));
  }
  return result;
}

uint64_t refresh_sidebearing_cache(SidebearingCache& cache, const Font& font, std::string_view master,
                                   uint64_t generation, uint64_t document) {
  const size_t n = font.glyphs.size();
  if (cache.master && *cache.master == master && cache.results.size() == n && cache.document == document) {
    if (cache.validated_generation != generation) {
      for (size_t g = 0; g < n; ++g) {
        auto& snapshot = cache.snapshots[g];
        const Layer* layer = glyph_master_layer(*font.glyphs[g], master);
        bool stale;
        if (!layer) stale = snapshot.has_value();
        else stale = !snapshot || !layer->components.empty() || !same_layer(font.glyphs[g], *snapshot, master);
        if (stale) {
          cache.results[g] = SidebearingEntry{};
          snapshot.reset();
        }
      }
      cache.validated_generation = generation;
    }
    return generation;
  }
  cache.master = std::string(master);
  cache.results.assign(n, SidebearingEntry{});
  cache.snapshots.assign(n, std::nullopt);
  cache.validated_generation = generation;
  cache.document = document;
  return generation;
}

// The record carries no master, document or generation and only its index is checked here, so the
// caller must make sure it belongs to what the cache holds.
void store_sidebearing_record(SidebearingCache& cache, SidebearingRecord record) {
  if (record.glyph >= cache.results.size()) return;
  ++cache.stored;
  SidebearingEntry& e = cache.results[record.glyph];
  if (record.sidebearings) {
    e.state = MeasureState::Measured;
    e.value = *record.sidebearings;
  } else {
    // A failed or empty measurement is a result too, so it is not retried
    // every frame.
    e.state = MeasureState::NothingToMeasure;
  }
  cache.snapshots[record.glyph] = std::move(record.source);
}

GlyphMeasures glyph_measures(MeasureContext& ctx, size_t glyph_index) {
  GlyphMeasures m;
  if (glyph_index >= ctx.font.glyphs.size()) return m;
  const Layer* layer = glyph_master_layer(*ctx.font.glyphs[glyph_index], ctx.master);
  if (!layer) return m;
  m.width = layer->width;
  m.contours = layer->contours.size();
  m.components = layer->components.size();
  for (const Contour& c : layer->contours) m.nodes += c.nodes.size();
  if (layer->contours.empty() && layer->components.empty()) return m;
  // Must come before the lookup: it sizes results to the font's glyph count and clears entries an
  // edit made stale.
  refresh_sidebearing_cache(ctx.cache, ctx.font, ctx.master, ctx.generation, ctx.document);
  const SidebearingEntry& e = ctx.cache.results[glyph_index];
  if (e.state == MeasureState::Measured) {
    m.lsb = e.value.first;
    m.rsb = e.value.second;
    return m;
  }
  if (e.state == MeasureState::NothingToMeasure) return m;
  const auto now = ctx.now();
  // The first glyph that needs measuring starts the clock, so it is measured whatever it costs.
  // With the clock started at 0 ms, a glyph reached at 59 ms is still measured in full and one
  // reached at 61 ms waits for a later frame.
  if (!ctx.budget.until) ctx.budget.until = now + kMeasureFrameBudget;
  if (now > *ctx.budget.until) {
    ctx.budget.left_for_later = true;
    return m;
  }
  SidebearingRecord record;
  record.glyph = glyph_index;
  record.sidebearings = glyph_sidebearings(ctx.font, *layer, ctx.master);
  record.source = ctx.font.glyphs[glyph_index];
  if (record.sidebearings) {
    m.lsb = record.sidebearings->first;
    m.rsb = record.sidebearings->second;
  }
  store_sidebearing_record(ctx.cache, std::move(record));
  return m;
}

// Members are destroyed in reverse order after this body, so thread, declared last, is joined
// first, with cancel already raised. The pointer is null in a moved-from task.
MeasuringTask::~MeasuringTask() {
  if (progress) progress->cancel.store(true);
}

std::unique_ptr<MeasuringTask> start_sidebearing_measure(std::shared_ptr<const Font> font, std::string master,
                                                         std::vector<size_t> glyphs, uint64_t generation,
                                                         uint64_t document) {
  auto task = std::make_unique<MeasuringTask>();
  task->progress = std::make_shared<MeasureProgress>();
  task->slot = std::make_shared<MeasureSlot>();
  task->generation = generation;
  task->document = document;
  task->master = master;
  // Read before glyphs is moved into the lambda below.
  task->progress->total.store(glyphs.size());
  auto body = [font, master, glyphs = std::move(glyphs), progress = task->progress, slot = task->slot] {
    std::optional<std::vector<SidebearingRecord>> records;
    try {
      const size_t workers = measure_worker_count(usable_core_count());
      const size_t chunk = measure_chunk_size(glyphs.size(), workers);
      records = measure_glyphs_in_chunks(glyphs, chunk, *font, master, *progress).records;
    } catch (const std::exception&) {
      records.reset();
    }
    // Locked only once the measuring is over, so a poll does not wait for it. The records and
    // finished change under one lock, so a poll sees both or neither.
    std::lock_guard lock(slot->mutex);
    slot->records = std::move(records);
    slot->finished = true;
  };
  auto started = Thread::spawn("tache-approches", 0, std::move(body));
  if (started) {
    task->thread.emplace(std::move(*started));
  } else {
    // Finished without records makes the poll report Failed rather than stay Pending.
    std::lock_guard lock(task->slot->mutex);
    task->slot->finished = true;
  }
  return task;
}

// Done is returned once: the records are then reset, so a further call returns Failed. A cancelled
// task can also end as Done, with only the records measured before it stopped.
MeasurePoll poll_measuring_task(MeasuringTask& task, std::vector<SidebearingRecord>& records) {
  std::lock_guard lock(task.slot->mutex);
  if (!task.slot->finished) return MeasurePoll::Pending;
  if (!task.slot->records) return MeasurePoll::Failed;
  records = std::move(*task.slot->records);
  task.slot->records.reset();
  return MeasurePoll::Done;
}

}  // namespace quillora
