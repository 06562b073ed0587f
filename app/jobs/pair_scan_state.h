#pragma once
// The collision scan of the current master and its results as the application
// state holds them: the task, the batches, the table's cache and the filter.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/tasks.h"
#include "platform/channel.h"
#include "core/spacing/collision_scan.h"

namespace quillora {

// One scan's outcome, shared by the panels and copied when a batch is added
// while a panel still holds it.
struct ScanResults {
  std::string master;
  std::vector<Collision> rows;     // colliding pairs, those that overlap most when there are many
  std::vector<Collision> cleared;  // clear only thanks to their kerning, as many at most
  double tolerance = 0;
  uint64_t scanned = 0;  // pairs measured
  uint64_t colliding = 0, cleared_count = 0;  // pairs of each kind, listed or not
};

// A part of the result sent while the scan runs.
struct ScanBatch {
  std::vector<Collision> rows;
  std::vector<Collision> cleared;
  uint64_t scanned = 0;
  uint64_t colliding = 0, cleared_count = 0;
};

// The glyph fills of the rows, made on a worker (app/ui/glyph_mesh.h).
struct GlyphFillBatch;

enum class CollisionFilter : uint8_t { All, ToDo, Settled };

// What the table keeps of the rows for one state of the results, the font's
// answers and the filter, so that a frame costs the rows on screen rather
// than every row (app/collide/collision_table.h fills it).
struct CollisionTableCache {
  uint64_t revision = ~uint64_t(0);  // of the results it was made from
  uint64_t fixes_hash = 0;
  CollisionFilter filter = CollisionFilter::All;
  bool filtered = false;           // `kept` belongs to `filter`
  std::vector<uint8_t> settled;    // one per row: the pair has an answer
  std::size_t settled_count = 0;
  std::vector<std::size_t> kept;   // rows the filter keeps, in row order
  // The last pair looked up and where the rows hold it.
  uint64_t found_revision = ~uint64_t(0);
  std::pair<std::string, std::string> found_pair;
  std::optional<std::size_t> found_row;
  // The second glyphs of the rows whose first glyph is `seconds_first` (the
  // first few named, then "…") and how many rows that is, for the Pair tab.
  uint64_t seconds_revision = ~uint64_t(0);
  std::string seconds_first;
  std::string seconds_listed;
  std::size_t seconds_served = 0;
};

struct CollisionsState {
  std::optional<std::pair<std::string, std::string>> selected;
  uint64_t last_scan_ms = 0;
  std::optional<Task<ScanResults>> task;
  std::optional<Receiver<ScanBatch>> batches;  // kept beside the task
  // The last scan replaced while it ran, cancelled and unheard, kept only to
  // see it end: no further scan is replaced before it has, so quick edits
  // never pile up scans that still run.
  std::optional<Task<ScanResults>> superseded;
  std::chrono::steady_clock::time_point last_sort;
  bool needs_sort = false;
  // What the current results belong to.
  std::string scan_master;
  uint64_t scan_generation = 0;
  double scan_tolerance = 0;
  std::shared_ptr<ScanResults> results;
  // Raised whenever `results` is replaced or written, so that what is
  // derived from the rows knows when to be made again.
  uint64_t revision = 0;
  uint64_t scans_started = 0;
  double tolerance = 0;  // chosen in the dock panel
  CollisionFilter filter = CollisionFilter::All;
  mutable CollisionTableCache table;
  // The fills of the rows' glyphs, made on a worker once a scan's results are
  // complete, so that the rows a scroll brings into view find them built; and
  // the revision of the results they were last asked for.
  std::optional<Task<std::shared_ptr<GlyphFillBatch>>> fills;
  uint64_t fills_revision = ~uint64_t(0);
};

}  // namespace quillora
