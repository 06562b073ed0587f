#pragma once
// A poster as plain coloured paths in page millimetres (y down): the common
// input of the SVG, PDF and PNG writers. Pictures are not part of it; each
// writer draws them itself, beneath the list.
#include <optional>
#include <vector>

#include "core/model/board.h"
#include "core/model/path.h"
#include "core/poster/text_frame_layout.h"

namespace quillora {

struct PaintPath {
  Path path;
  std::optional<Rgb> fill;    // non-zero winding
  std::optional<Rgb> stroke;  // round caps
  double stroke_width = 0;    // at least 0.05 when stroked
  bool operator==(const PaintPath&) const = default;
};

// The colour of the proof guides, #4ac8de.
inline constexpr Rgb kProofGuideColor{74, 200, 222};

// An ellipse takes at most this many arcs, whatever its radius.
inline constexpr int kMaxEllipseArcs = 64;

// The geometry of a shape: the rectangle, the ellipse inscribed in it, the
// segment along its diagonal, or the contours of a path shape.
Path shape_item_path(const ShapeItem& item);

// At most one entry per item, in item order. An entry whose path has a
// coordinate that is not finite or beyond kMaxWritableMm is left out.
std::vector<PaintPath> poster_paint_list(const Poster& poster, const ShapingFont& font);

// The proof guides: the margin rectangle, the column rectangles and the
// baselines, to be stroked. Pieces that could not be written are left out.
Path poster_guide_lines(const Poster& poster);

}  // namespace quillora
