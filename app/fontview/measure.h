#pragma once
// The numbers the Font view shows for a glyph, and the sidebearings: measured
// on the decomposed (and inked) outline, cached per glyph across frames, within
// a time budget per frame on the interface thread, or in chunks on scoped
// worker threads by a background task.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/font.h"
#include "platform/thread.h"

namespace quillora {

using MeasureClock = std::chrono::steady_clock;

// Shared between the interface and the workers.
struct MeasureProgress {
  std::atomic<uint64_t> done{0};
  std::atomic<bool> cancel{false};
  std::atomic<uint64_t> total{0};
};

using Sidebearings = std::pair<double, double>;  // (left, right)

struct SidebearingRecord {
  size_t glyph = 0;
  std::optional<Sidebearings> sidebearings;
  // The measured glyph as it was (present when it had a layer for the
  // master): what later edits are compared against.
  std::optional<GlyphHandle> source;
};

// Left = the outline's left edge, right = advance − its right edge; the
// outline decomposed and, for a stroke drawing, inked. None when nothing is drawn.
std::optional<Sidebearings> glyph_sidebearings(const Font& font, const Layer& layer, std::string_view master);

// The processor count at most 8, 4 when the system cannot tell (0).
size_t measure_worker_count(unsigned hardware_threads);
// ceil(n / workers), at least 1.
size_t measure_chunk_size(size_t n, size_t workers);

// One worker's chunk, in order; stops before a glyph once cancel is raised.
std::vector<SidebearingRecord> measure_glyph_chunk(std::span<const size_t> glyphs, const Font& font,
                                                   std::string_view master, MeasureProgress& progress);

struct ChunkedMeasure {
  std::vector<SidebearingRecord> records;  // in input order
  size_t threads = 0;                      // started, one per chunk
  size_t failed_chunks = 0;                // ended by an internal error
};
// Cuts the list into chunks of `chunk_size`, measures each on a scoped thread
// and joins them in chunk order. A thread that cannot start throws (the task
// then fails with an internal error).
ChunkedMeasure measure_glyphs_in_chunks(std::span<const size_t> glyphs, size_t chunk_size, const Font& font,
                                        std::string_view master, MeasureProgress& progress);

// The per-glyph cache of measured sidebearings.
enum class MeasureState : uint8_t { NotMeasured, NothingToMeasure, Measured };
struct SidebearingEntry {
  MeasureState state = MeasureState::NotMeasured;
  Sidebearings value{0, 0};
};
struct SidebearingCache {
  std::optional<std::string> master;
  std::vector<SidebearingEntry> results;       // one per glyph index
  std::vector<std::optional<GlyphHandle>> snapshots;
  uint64_t validated_generation = 0;
  uint64_t document = 0;
  uint64_t stored = 0;  // measurements stored so far (a sort by them is redone)
};

// Keeps the cache for the master, document and glyph count (else rebuilds it
// empty); after an edit, entries whose layer changed or has components go back
// to not measured. Returns the generation.
uint64_t refresh_sidebearing_cache(SidebearingCache& cache, const Font& font, std::string_view master,
                                   uint64_t generation, uint64_t document);
// Stores one measurement (a record of the task or of the frame).
void store_sidebearing_record(SidebearingCache& cache, SidebearingRecord record);

// The per-frame allowance of sidebearing measurements on the interface thread.
struct MeasureBudget {
  std::optional<MeasureClock::time_point> until;
  bool left_for_later = false;  // asks for another frame
};
inline constexpr std::chrono::milliseconds kMeasureFrameBudget{60};

struct GlyphMeasures {
  std::optional<double> lsb;
  std::optional<double> rsb;
  double width = 0;
  size_t nodes = 0;
  size_t contours = 0;
  size_t components = 0;
};

// What glyph_measures reads and may update.
struct MeasureContext {
  const Font& font;
  std::string_view master;
  uint64_t generation = 0;
  uint64_t document = 0;
  SidebearingCache& cache;
  MeasureBudget& budget;
  MeasureClock::time_point (*now)() = &MeasureClock::now;
};

GlyphMeasures glyph_measures(MeasureContext& ctx, size_t glyph_index);

// The background measurement of the Font view.
struct MeasureSlot {
  std::mutex mutex;
  bool finished = false;
  std::optional<std::vector<SidebearingRecord>> records;  // absent: failed
};

struct MeasuringTask {
  std::shared_ptr<MeasureProgress> progress;
  std::shared_ptr<MeasureSlot> slot;
  uint64_t generation = 0;
  uint64_t document = 0;
  std::string master;
  std::optional<Thread> thread;  // joined when the task is dropped

  MeasuringTask() = default;
  MeasuringTask(MeasuringTask&&) noexcept = default;
  MeasuringTask& operator=(MeasuringTask&&) noexcept = default;
  // A dropped task is cancelled first, so its chunks stop within one glyph.
  ~MeasuringTask();
};

// Measures the glyphs of the font copy in the master on a task thread with
// measure_worker_count workers.
std::unique_ptr<MeasuringTask> start_sidebearing_measure(std::shared_ptr<const Font> font, std::string master,
                                                         std::vector<size_t> glyphs, uint64_t generation,
                                                         uint64_t document);

enum class MeasurePoll { Pending, Done, Failed };
// One look at the task without waiting; Done moves the records out.
MeasurePoll poll_measuring_task(MeasuringTask& task, std::vector<SidebearingRecord>& records);

}  // namespace quillora
