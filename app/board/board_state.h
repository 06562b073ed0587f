#pragma once
// The Board view's state: which board is shown and how, what is selected on
// it, the gesture in progress and the rail's tools. It belongs to a document
// and is kept with it while another document is shown.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/edit/editor_state.h"
#include "core/board/item_geometry.h"
#include "core/common/shared_bytes.h"
#include "core/model/geometry.h"
#include "core/outline/edit_point.h"
#include "base/lang_text.h"

namespace quillora {

// The board tools of the rail's upper rows.
enum class BoardTool : uint8_t { Objects, Text, Staff, Guide, Hand, Zoom };

// The gesture in progress on the board canvas.
struct BoardDrag {
  enum class Kind : uint8_t { None, Pan, Marquee, MoveItems, MoveNodes, ScaleItems, PlaceGuide };
  Kind kind = Kind::None;
  Point last;                  // MoveItems, MoveNodes: the last applied point
  double start_distance = 0;   // ScaleItems
  Point anchor;                // ScaleItems
  std::size_t guide = 0;       // PlaceGuide: the index of the guide placed
  bool converted = false;      // MoveNodes: the press turned a glyph copy into a drawing
  // When the press recorded its undo step: the step a gesture that changed
  // nothing takes back, wherever later steps of the same frame put it.
  std::optional<std::chrono::steady_clock::time_point> step_time;
  bool operator==(const BoardDrag&) const = default;
};

// A picture's texture, kept for the stored bytes it was made from (held, so
// that a picture still sharing them is known unchanged without reading them).
struct BoardPictureTexture {
  std::size_t length = 0;
  std::uint64_t hash = 0;
  std::uint64_t texture = 0;  // the toolkit's texture; 0 when it did not decode
  SharedBytes bytes;
};

// The Objects list's rows (each item's label and lock) as last made, with
// what they were made from: the board's stamp, the language and the masters'
// ids and names that staff labels show.
struct BoardObjectRows {
  struct Row {
    std::string label;
    bool locked = false;
  };
  std::optional<BoardStamp> stamp;
  Lang lang = Lang::Fr;
  std::vector<std::pair<std::string, std::string>> masters;
  std::vector<Row> rows;
  std::uint64_t builds = 0;  // times the rows were made
};

struct BoardViewState {
  std::size_t board_index = 0;
  std::set<std::size_t> board_selection;         // item indexes
  std::set<std::size_t> board_canvas_selection;  // contour indexes of the free drawing
  NodeSelection board_node_selection;            // nodes of the one selected drawing
  BoardDrag board_drag;
  std::string board_status;  // a message waiting for the status line
  bool board_fit_request = true;
  // An item just laid down, in board units: the next frame brings it whole
  // into the canvas (after a fit, when one is asked too).
  std::optional<Rect> board_reveal;
  std::map<std::size_t, BoardPictureTexture> board_picture_cache;  // by item index

  BoardTool board_tool = BoardTool::Objects;
  std::optional<Tool> board_draw_tool;  // set: drawing mode
  // The board whose drawing this frame's drawing mode staged as a canvas
  // glyph, and the master it is drawn in.
  struct StagedBoard {
    std::size_t index = 0;
    std::string master;
  };
  std::optional<StagedBoard> staged_board;
  // The glyph editor's state for the free drawing, kept while it is closed.
  EditorState board_drawing_editor = board_editor_state();
  float board_pan_x = 0, board_pan_y = 0;
  float board_zoom = 0.3f;
  std::optional<Point> board_press;
  bool board_moved = false;
  bool board_hovered = false;
  Point board_pointer;
  Point board_view_centre;
  std::string board_text_draft;
  // A text line just laid down or double-clicked: the Object tab's text
  // field takes the keys typed next.
  bool board_focus_text = false;
  double board_staff_width = 1000;
  // The ratio already applied during the current scale drag.
  std::optional<double> board_scale_prev;
  // The canvas rectangle of the last frame, in window points (x0, y0, x1, y1).
  std::optional<Rect> board_canvas_rect;

  // The board windows: send to glyph, place a glyph, rename (open while the
  // text is present), delete and export.
  bool board_send_open = false;
  bool board_send_replace = true;
  bool board_send_on_staff = true;
  std::string board_send_name;
  bool board_place_open = false;
  std::string board_place_name;
  std::optional<std::string> board_rename_text;
  bool board_delete_open = false;
  bool board_export_open = false;
  // The resolution of board PNG exports and copies, and the message of the
  // last export or copy.
  double board_png_dpi = 300;
  std::string board_export_message;
  // The dock row held since its first change, whose undo step stands for the
  // whole interaction.
  std::optional<std::uint32_t> board_row_gesture;
  // The grid step changed in the options bar and waits to be saved.
  bool board_grid_step_unsaved = false;
  // Text line and glyph copy extents for the selection frame, the Object tab and hits,
  // filled by queries that read the state.
  mutable TextExtentCache board_text_extents;
  // Drawing extents for the same, by item index.
  mutable DrawingExtentCache board_drawing_extents;
  BoardObjectRows board_object_rows;
};

}  // namespace quillora
