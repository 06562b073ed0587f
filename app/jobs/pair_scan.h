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

#include "app/jobs/pair_scan_state.h"
#include "app/shell/settings.h"
#include "app/shell/tasks.h"
#include "platform/channel.h"
#include "core/spacing/collision_scan.h"

namespace quillora {

struct AppState;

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
