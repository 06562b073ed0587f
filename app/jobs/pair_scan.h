#pragma once
// The collision scan of the current master as a background task: a copy of
// the font scanned on a task thread, the rows streamed back in batches while
// the scan runs and the whole result sent once at the end. Every panel that
// shows collision data calls start_pair_scan each frame; it starts a scan when
// the font, the master or the tolerance changed, and takes what has arrived.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/settings.h"
#include "app/shell/tasks.h"
#include "platform/channel.h"
#include "spacing/collision_scan.h"

namespace quillora {

struct AppState;

// One scan's outcome, shared by the panels and copied when a batch is added
// while a panel still holds it.
struct ScanResults {
  std::string master;
  std::vector<Collision> rows;     // colliding pairs
  std::vector<Collision> cleared;  // clear only thanks to their kerning
  double tolerance = 0;
  uint64_t scanned = 0;  // pairs measured
};

// A part of the result sent while the scan runs.
struct ScanBatch {
  std::vector<Collision> rows;
  std::vector<Collision> cleared;
  uint64_t scanned = 0;
};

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
};

// "Balayage des paires" / "Scanning pairs".
const char* pair_scan_label(Lang lang);

// The body of the scan task: the scan with each finished chunk sent on
// `batches` as it comes (from any of the scan's threads), then the batch
// channel closed and the font copy let go before the result is returned.
ScanResults run_pair_scan(std::shared_ptr<const Font> font, std::string master, double tolerance,
                          TaskProgress& progress, Sender<ScanBatch> batches);

// Starts a scan when the edit generation, the master or the tolerance differs
// from those of the results (a running scan is cancelled, unheard, and the
// table empties; while the scan replaced before it still runs, the running
// one is left to go on and the start waits for a later frame), then takes the
// batches and the final message that arrived.
void start_pair_scan(AppState& state);
// Stops the running scan; the rows found so far stay, sorted, and no new scan
// starts until the font, the master or the tolerance changes.
void cancel_pair_scan(AppState& state);

struct CollisionSummary {
  uint64_t scanned = 0, colliding = 0, settled = 0;
  bool operator==(const CollisionSummary&) const = default;
};
// Pairs scanned, rows, and rows with a fix in the font; zeros without results.
CollisionSummary collision_scan_summary(const AppState& state);
// The row of the selected pair, when the results hold it.
std::optional<Collision> selected_collision(const AppState& state);

}  // namespace quillora
