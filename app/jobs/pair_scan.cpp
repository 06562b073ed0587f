/*
 * Scans a font's glyph pairs for collisions in a background task and brings the rows to the
 * interface while the scan still runs. start_pair_scan is the polling entry: it launches a scan
 * when the edits, the master or the tolerance changed, then drains the batches and lastly looks
 * for the outcome, without waiting for any of them. The worker side, run_pair_scan, works on its
 * own font object and answers through channels; the rest works on CollisionsState. Results may be
 * shared with panels, so they are changed through writable_results or replaced whole.
 */
#include "app/jobs/pair_scan.h"

#include <algorithm>
#include <mutex>

#include "app/collide/collision_table.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "core/model/font.h"

namespace quillora {
namespace {

// Least time between two sorts while batches come in, so that a growing table is not sorted again
// for each of them.
constexpr std::chrono::milliseconds kSortEvery{250};

// The results to append to: copied first when a panel still holds them.
ScanResults& writable_results(CollisionsState& c) {
  // A panel holding the old pointer keeps an unchanged table. After the copy this state is the
  // only holder, so further batches in the same drain append without copying again.
  if (!c.results || c.results.use_count() > 1)
    c.results = std::make_shared<ScanResults>(c.results ? *c.results : ScanResults{});
  // Raised even when nothing was copied, since the caller is about to change the rows in place.
  ++c.revision;
  return *c.results;
}

void sort_rows_of(CollisionsState& c) {
  // Tests the size before asking for writable results: with fewer than two rows there is no order
  // to change, so neither a copy nor a new revision is made.
  if (c.results && c.results->rows.size() >= 2) sort_collisions(writable_results(c).rows);
}

// Lets go of the outcome and the batches together but leaves `results`, so the rows gathered so
// far stay on show.
void drop_task(CollisionsState& c) {
  c.task.reset();
  c.batches.reset();
}

void launch_scan(AppState& s, uint64_t generation) {
  CollisionsState& c = s.collisions;
  if (c.task) {
    // The replaced scan finds its channels closed and stops at its next look
    // at the flag; it never reports.
    c.task->progress->cancel = true;
    // Kept aside so that start_pair_scan can tell when the old scan has ended. The place is free
    // here: no launch happens while both a task and a superseded one exist.
    c.superseded = std::move(c.task);
    drop_task(c);
  }
  // The task gets a Font object of its own, so replacing the document's font does not pull it away
  // from the scan. The caller has checked that the document has a font.
  auto font = std::make_shared<const Font>(*doc(s).font);
  std::string master = doc(s).current_master;
  const double tolerance = c.tolerance;
  auto channel = make_channel<ScanBatch>();
  c.task.emplace(spawn_task<ScanResults>(
      generation, s.active, pair_scan_label(s.lang),
      [font, master, tolerance, batches = std::move(channel.first)](TaskProgress& progress) mutable {
        return run_pair_scan(std::move(font), std::move(master), tolerance, progress, std::move(batches));
      }));
  c.batches.emplace(std::move(channel.second));
  // Starts from an empty table, so rows of the previous scan never mix with the new batches.
  c.results = std::make_shared<ScanResults>(ScanResults{.master = master, .tolerance = tolerance});
  ++c.revision;
  ++c.scans_started;
  // Moved only now, after the task and the results took their copies. These three fields record
  // what was scanned; start_pair_scan compares them to decide on a new scan.
  c.scan_master = std::move(master);
  c.scan_generation = generation;
  c.scan_tolerance = tolerance;
  // The first sort thus waits for more than 250 ms after the launch: batches taken at 40 and 180
  // ms are sorted together by a later call.
  c.last_sort = std::chrono::steady_clock::now();
  c.needs_sort = false;
}

void take_batches(CollisionsState& c) {
  if (!c.batches) return;
  for (;;) {
    auto got = c.batches->try_receive();
    // No value means empty or closed; either way there is nothing more to take in this call.
    if (!got.value) return;
    ScanResults& r = writable_results(c);
    r.rows.insert(r.rows.end(), got.value->rows.begin(), got.value->rows.end());
    r.cleared.insert(r.cleared.end(), got.value->cleared.begin(), got.value->cleared.end());
    r.scanned += got.value->scanned;
    r.colliding += got.value->colliding;
    r.cleared_count += got.value->cleared_count;
    c.needs_sort = true;
  }
}

void take_final(AppState& s) {
  CollisionsState& c = s.collisions;
  if (!c.task) return;
  auto outcome = take_task_outcome(*c.task);
  switch (outcome.kind) {
    case OutcomeKind::Pending: return;
    // Here and on failure the partial rows remain. As `results` is still set, the same scan is not
    // launched again until an edit, another master or another tolerance calls for it.
    case OutcomeKind::Cancelled: drop_task(c); return;
    case OutcomeKind::Failed:
      drop_task(c);
      s.status_text = std::string(pair_scan_label(s.lang)) + name_separator(s.lang) + " " + outcome.text;
      return;
    case OutcomeKind::Done:
      // Measured before drop_task, which takes the start time away with the task.
      c.last_scan_ms = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - c.task->started)
                                    .count());
      // The full result replaces the rows pieced together from the batches rather than adding to
      // them, so no pair is counted twice.
      c.results = std::make_shared<ScanResults>(std::move(*outcome.value));
      ++c.revision;
      drop_task(c);
      c.selected.reset();
      return;
  }
}

}  // namespace

const char* pair_scan_label(Lang lang) { return tr(lang, "Balayage des paires", "Scanning pairs"); }

ScanResults run_pair_scan(std::shared_ptr<const Font> font, std::string master, double tolerance,
                          TaskProgress& progress, Sender<ScanBatch> batches) {
  std::mutex lock;
  std::optional<Sender<ScanBatch>> sender(std::move(batches));
  // Called from the scan's own threads: one send at a time. A batch the
  // interface no longer listens for is dropped.
  const ChunkCallback report = [&lock, &sender](const ChunkReport& chunk) {
    // Built before the lock is taken, so the scan's threads copy their rows side by side and wait
    // only for the send.
    ScanBatch batch{chunk.collisions, chunk.kerned, uint64_t(chunk.pairs), uint64_t(chunk.colliding),
                    uint64_t(chunk.cleared_by_kerning)};
    std::lock_guard guard(lock);
    if (sender) sender->send(std::move(batch));
  };
  CollisionScan scan = scan_collisions(*font, master, tolerance, progress, report);
  sender.reset();  // the batch channel closes: the scan is over
  font.reset();
  return ScanResults{.master = std::move(scan.master_id),
                     .rows = std::move(scan.collisions),
                     .cleared = std::move(scan.kerned),
                     .tolerance = scan.tolerance,
                     .scanned = uint64_t(scan.pairs),
                     .colliding = uint64_t(scan.colliding),
                     .cleared_count = uint64_t(scan.cleared_by_kerning)};
}

void start_pair_scan(AppState& s) {
  CollisionsState& c = s.collisions;
  const uint64_t generation = s.edit_generation;
  // A replaced scan has ended once its channel answers or closes.
  if (c.superseded && c.superseded->receiver.try_receive().status != ReceiveStatus::Empty) c.superseded.reset();
  // The last case covers a state with neither a scan nor a result. A cancelled scan keeps its
  // results and so does not restart by itself.
  const bool needed = generation != c.scan_generation || doc(s).current_master != c.scan_master ||
                      c.tolerance != c.scan_tolerance || (!c.task && !c.results);
  // At most one running and one superseded scan. A change that comes meanwhile is not lost: the
  // recorded values still differ, so a later call launches it.
  const bool would_pile_up = c.task && c.superseded;
  if (needed && doc(s).font && !would_pile_up) launch_scan(s, generation);
  if (!c.results) {
    c.results = std::make_shared<ScanResults>();
    ++c.revision;
  }
  // Before take_final: a cancelled or failed outcome drops the batch channel, and the rows waiting
  // in it would go too.
  take_batches(c);
  const auto now = std::chrono::steady_clock::now();
  if (c.needs_sort && now - c.last_sort > kSortEvery) {
    sort_rows_of(c);
    c.needs_sort = false;
    c.last_sort = now;
  }
  take_final(s);
}

void cancel_pair_scan(AppState& s) {
  CollisionsState& c = s.collisions;
  if (!c.task) return;
  c.task->progress->cancel = true;
  // Sorted at once, since no later batch will bring about the timed sort of these rows.
  sort_rows_of(c);
  s.status_text = tr(s.lang, "Balayage des paires annulé : le tableau ne montre que les paires déjà balayées.",
                     "Pair scan cancelled: the table only shows the pairs scanned so far.");
  drop_task(c);
}

CollisionSummary collision_scan_summary(const AppState& s) {
  const CollisionsState& c = s.collisions;
  if (!c.results) return {};
  static const std::vector<Fix> kNoFixes;
  const CollisionTableCache& table = settled_rows(c, doc(s).font ? doc(s).font->fixes : kNoFixes);
  // Where the scan found more pairs than its list keeps, the count is the scan's.
  const uint64_t colliding = std::max<uint64_t>(c.results->rows.size(), c.results->colliding);
  return CollisionSummary{c.results->scanned, colliding, table.settled_count};
}

// The selection is held as a pair of glyphs and looked up on each call, so sorting the rows does
// not move it to another pair. It gives a copy of the row, or nothing when the pair is no longer
// in the results.
std::optional<Collision> selected_collision(const AppState& s) {
  const CollisionsState& c = s.collisions;
  if (!c.selected || !c.results) return std::nullopt;
  const auto row = find_collision_row(c, c.selected->first, c.selected->second);
  if (!row) return std::nullopt;
  return c.results->rows[*row];
}

}  // namespace quillora
