#pragma once
// What the Poster view remembers beside the document: the poster shown, how
// its page sits on the canvas, the tool, the selection, the drag under way,
// the export window and the work that waits for the compiled font. Kept with
// its document, shown or not, never saved.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/geometry.h"
#include "app/shell/undo.h"
#include "core/binary/byte_io.h"
#include "core/model/board.h"
#include "core/model/geometry.h"
#include "core/poster/poster_geometry.h"
#include "core/poster/text_frame_layout.h"

namespace quillora {

struct AppState;

// The rail's tools, in rail order (keys V, T, F, O, L, H, Z).
enum class PosterTool : uint8_t { Select, TextFrame, Rectangle, Ellipse, Rule, Hand, Zoom };
inline constexpr std::size_t kPosterToolCount = 7;

// What the primary button's press is doing.
enum class PosterDrag : uint8_t { None, Move, Resize, Create, Pan };

// A specimen page in the default format (0), a specimen page of the given
// size (1), or a two-page specimen card (2), A4 when `card_a4`.
struct SpecimenRequest {
  int kind = 0;
  double width = 0;
  double height = 0;
  bool card_a4 = false;
  bool operator==(const SpecimenRequest&) const = default;
};

// An export that waits for a build of the font as it stands.
struct PendingPosterExport {
  std::string format;  // "pdf", "svg", "png" or "pdf-all"
  std::filesystem::path path;
  bool echo = false;  // asked by a scenario line: the outcome goes to standard error too
};

// Builds the specimen posters from the compiled font: one poster for kinds 0
// and 1, front and back for kind 2. When none is set, specimen_posters (the
// program's own specimen page and type card) builds them.
using SpecimenBuilder =
    std::function<std::vector<Poster>(AppState& state, const SpecimenRequest& request, const ShapingFont& font)>;

// One text frame laid out, and what it was laid out from.
struct CachedFrameLayout {
  TextFrame frame;
  Poster page;  // the poster without its items: the baseline grid the layout follows
  uint64_t generation = 0;  // the build's shaping_serial; 0 for the caption faces
  TextLayout layout;
};

struct PosterViewState {
  std::size_t current_poster = 0;
  ui::Point2 pan;        // pixels from the canvas corner to the page's top-left corner
  float zoom = 0;        // pixels per millimetre, 0.2 … 40 once fitted
  bool fitted = false;   // false: fit the page at the next frame
  PosterTool tool = PosterTool::Select;
  std::optional<std::size_t> selection;
  // The press under way (page millimetres).
  std::optional<Point> press_pos;
  PosterDrag drag = PosterDrag::None;
  int drag_handle = 0;
  Point drag_start;
  Rect drag_rect;
  std::optional<Rect> rubber_band;
  bool undo_taken = false;
  bool dragged = false;
  // The undo step of the arrow keys' nudges (its time in the history) and
  // the item they move: a run of nudges of one item, held or pressed again,
  // is one step while nothing else was done in between.
  std::optional<std::chrono::steady_clock::time_point> nudge_step;
  std::size_t nudge_item = 0;
  // The export window and the export.
  bool export_open = false;
  bool export_all_pdf = false;
  PosterExportOptions export_options;
  double png_dpi = 300;
  std::optional<PendingPosterExport> pending_export;
  std::string export_message;
  // Housekeeping.
  std::optional<SpecimenRequest> pending_specimen;
  bool replace_placeholder = false;
  SpecimenBuilder specimen_builder;
  // A double-click on a text frame asks the dock's frame text field for the keyboard.
  bool focus_frame_text = false;
  // The undo step of a gesture on a drag field or colour picker, open from
  // its activation to its release.
  std::shared_ptr<PendingStep> gesture_step;
  // Text frames laid out with the compiled font. A layout belongs to what it
  // was made from (frame, page, build), not to an item's place: `layouts`
  // points by item index of the poster shown to the last layout used there,
  // `layout_pool` keeps the recent ones of every poster, so that a frame
  // moved to another index, another poster shown and back, or an undone move
  // finds its layout again. Laid out again only when the frame, the page or
  // the build changed.
  std::vector<std::shared_ptr<const CachedFrameLayout>> layouts;
  std::vector<std::shared_ptr<const CachedFrameLayout>> layout_pool;  // oldest first
  uint64_t relayouts = 0;            // frames laid out so far
  uint64_t relayouts_unchanged = 0;  // of which from the very same frame, page and build
  // What the frames were laid out from under the build `laid_out_generation`
  // (the last ones, at most a few hundred), so that a layout made again from
  // the same frame and page is counted in relayouts_unchanged.
  std::vector<CachedFrameLayout> laid_out_keys;  // their layouts are left empty
  uint64_t laid_out_generation = 0;
  // The edit generations before the first and after the last of the latest
  // run of edits that changed posters only.
  std::optional<std::pair<uint64_t, uint64_t>> poster_only_edits;
  // The shaping operations over the compiled font, for the build they came from.
  std::shared_ptr<const ShapingFont> shaping;
  std::shared_ptr<const Bytes> shaping_source;
  // Raised each time `shaping` is made for another build: what layouts in
  // the compiled font are keyed by (a build taken as current for poster-only
  // edits keeps its number).
  uint64_t shaping_serial = 0;
};

// The state a new document starts with: only the specimen builder carries over.
inline PosterViewState fresh_poster_state(const PosterViewState& previous) {
  PosterViewState fresh;
  fresh.specimen_builder = previous.specimen_builder;
  return fresh;
}

}  // namespace quillora
