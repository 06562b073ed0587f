#pragma once
// What the Liquid view keeps between frames: the glyph it shows, the node
// selection, its tool, the gesture in progress and the cache of melted
// previews. Lives in the application state, never saved.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/model/path.h"

namespace quillora {

enum class LiquidTool : uint8_t { Draw = 0, Move = 1 };

// (stroke index, node index) into the liquid glyph's strokes.
using LiquidRef = std::pair<std::size_t, std::size_t>;

// The melted outline of a glyph as the shown master would get it.
struct LiquidPreview {
  Path path;
  double width = 0;
  std::size_t contours = 0;
  std::size_t nodes = 0;  // on-curve nodes over all contours
};

struct LiquidPreviewEntry {
  LiquidPreview preview;
  uint64_t hash = 0;
};

// What the view's canvas keeps from frame to frame (app/ui/liquid/liquid_view.cpp).
struct LiquidCanvasCache;

// The glyphs a budget rebuilt in the frame it names.
struct LiquidBudgetFrame {
  int frame = 0;
  std::set<std::size_t> built;
};

// The end of the time a frame gives to rebuilding the previews of glyphs
// other than the open one, set by the frame's first ask.
struct LiquidRebuildBudget {
  int frame = -1;
  std::chrono::steady_clock::time_point deadline;
};

struct LiquidViewState {
  std::optional<std::size_t> glyph;         // the liquid glyph
  std::optional<std::size_t> synced_glyph;  // `glyph` at the last sync with the editor's tabs
  std::optional<LiquidRef> primary;
  std::set<LiquidRef> selection;
  LiquidTool tool = LiquidTool::Draw;
  std::optional<std::size_t> drawing_stroke;
  std::optional<LiquidRef> node_drag;
  Point drag_last;
  std::optional<std::pair<Point, Point>> marquee;  // start, end (font units)
  std::optional<float> pen_pressure;
  bool wheel_undo = false;
  std::map<std::size_t, LiquidPreviewEntry> previews;
  LiquidBudgetFrame budget_frame;
  LiquidRebuildBudget rebuild_budget;
  // The inputs (by hash) a budget last found the builder gives nothing for,
  // by glyph: not tried again by a budget until they change.
  std::map<std::size_t, uint64_t> budget_failures;
  // The number under which the preview workers know this state (0: none yet).
  uint64_t worker_number = 0;
  // The text of the Glyphs tab's field that adds glyphs.
  std::string add_text;
  // A drag of a matter slider or of the Radius field has recorded its step.
  bool widget_undo = false;
  // The canvas's gesture and fills, made by the first frame that draws it.
  mutable std::shared_ptr<LiquidCanvasCache> canvas;
};

}  // namespace quillora
