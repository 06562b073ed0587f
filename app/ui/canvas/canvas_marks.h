#pragma once
// The editable points of the edited layer drawn over the outline: handle
// lines, each contour's start arrow, node markers shaped by their kind, the
// dashed box of a multiple selection with its scaling handles, anchors with
// their names and notes with their text. They read the frame and change nothing.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "app/edit/canvas_frame.h"
#include "app/theme/palette.h"
#include "app/ui/canvas/canvas_painter.h"

namespace quillora {

class MarkCache;

struct MarkContext {
  const Layer& layer;
  const EditorState& editor;
  const ui::Palette& palette;
  const CanvasView& view;
  Hover hover;
  Tool effective = Tool::Select;
  // Where a painter that draws without recording keeps the contour marks'
  // vertices between frames; none: every mark is drawn anew.
  MarkCache* cache = nullptr;
};

// What a window's canvas draws of each contour, kept as the vertices it drew,
// one entry a contour: the contour marks (handle lines, start arrow, node
// markers) and the outline's stroke.
//
// A contour whose nodes, spiro drawing, selected nodes and hovered node are
// those of its marks' entry draws the entry's vertices again; any other is
// drawn anew into its entry. Likewise a contour equal to the one its stroke's
// entry was drawn from. The colours (and the stroke), the zoom, the glyph's
// place in the line, the fraction of a point of the view's origin and the
// draw list's set-up (its flags and the atlas's texture coordinates) are kept
// beside the entries, which are all dropped when one of them changes; a pan by
// whole points moves the kept vertices by as much, so that the markers'
// squares stay on whole pixels.
class MarkCache {
 public:
  MarkCache();
  ~MarkCache();
  MarkCache(const MarkCache&) = delete;
  MarkCache& operator=(const MarkCache&) = delete;

  // The contour marks of ctx's layer into the list, as paint_contour_marks
  // draws them.
  void paint(const MarkContext& ctx, ImDrawList& list);
  // The stroke of the layer's contours (its ink aside) into the list, as
  // CanvasPainter::stroke_path draws layer_outline_path of an uninked layer
  // placed at `origin` (the glyph's origin on screen).
  void stroke_contours(const Layer& layer, const CanvasView& view, ui::Point2 origin, ui::Stroke stroke,
                       ImDrawList& list);
  // layer_outline_path(layer), kept contour by contour: a drag makes the
  // paths of the contours it moves (an inked layer's outline is made anew
  // each time: it comes from the ink).
  const Path& outline(const Layer& layer);

  // How many contours the last paint (stroke_contours) drew anew.
  std::size_t contours_drawn() const { return drawn_; }
  std::size_t strokes_drawn() const { return strokes_drawn_; }

 private:
  struct Kept;
  struct Entry;
  struct StrokeEntry;
  struct Setup;
  std::vector<Entry> entries_;
  std::vector<StrokeEntry> strokes_;
  std::unique_ptr<Setup> setup_, stroke_setup_;
  std::unique_ptr<ImDrawList> scratch_;
  // The outline contour by contour (an uninked layer's is theirs one after
  // the other), and whether `outline_` puts them together.
  struct OutlinePiece {
    Contour contour;
    Path path;
  };
  std::vector<std::optional<OutlinePiece>> pieces_;
  bool outline_kept_ = false;
  Path outline_;
  std::size_t drawn_ = 0, strokes_drawn_ = 0;
};

// The contours drawn as spiro contours: for every spiro seam in list order,
// the first contour holding a node bound to it.
std::vector<std::size_t> spiro_contours(const Layer& layer);

void paint_contour_marks(const MarkContext& ctx, ui::CanvasPainter& painter);
void paint_selection_box(const MarkContext& ctx, ui::CanvasPainter& painter);
void paint_anchor_marks(const MarkContext& ctx, ui::CanvasPainter& painter);
void paint_note_marks(const MarkContext& ctx, ui::CanvasPainter& painter);
// What the drag in progress snapped to: a node as a dashed line from it and
// a ring around it, a guide or metric as a line across the area (along the
// slant or the guide when slanted), the grid as a dot.
void paint_snap_targets(const MarkContext& ctx, const SnapResult& snapped, ui::Rect area, ui::CanvasPainter& painter);
// The snap description beside the pointer.
void paint_snap_label(const ui::Palette& palette, const SnapResult& snapped, Lang lang, ui::Point2 pointer,
                      ui::CanvasPainter& painter);
// The four in their painting order.
void paint_point_marks(const MarkContext& ctx, ui::CanvasPainter& painter);

}  // namespace quillora
