#pragma once
// Two glyph layers made point-compatible for a crossing: closed outlines only,
// overlaps removed, italics straightened while matching; contours paired by
// place, size and orientation and matched node for node; every contour left
// without a partner gets a counterpart collapsed onto one point of the other
// glyph, so that in the blend it grows out of that point.
#include <optional>
#include <vector>

#include "core/model/layer.h"
#include "core/model/path.h"

namespace quillora {

// What preparing a layer had to leave out or could not do.
struct PrepareNotes {
  bool dropped_contours = false;  // open contours or contours of one node
  bool overlap_failed = false;    // directions corrected instead
};

// A working copy: closed contours of two on-curve nodes or more, no components
// or anchors, overlaps removed, the slant taken out, tangent nodes added at 0,
// 45, 90 and 135 degrees.
Layer prepare_morph_layer(const Layer& layer, double slant, PrepareNotes* notes = nullptr);

// The tight box of the layer's outline, (0, 0, 1, 1) for an empty outline.
Rect morph_layer_rect(const Layer& layer);

struct CompatiblePair {
  Layer a;
  Layer b;
  PrepareNotes notes_a;
  PrepareNotes notes_b;
};

// Both outputs carry only their input's advance width and contours; the
// contour lists have the same length and contour k of one is node-compatible
// with contour k of the other. On-curve nodes are whole units.
CompatiblePair make_compatible_pair(const Layer& a, const Layer& b, double slant_a,
                                    double slant_b);

// The point of Y onto which the unmatched contour C of X collapses, placed
// relative to the matched pair whose X contour holds (or is nearest to) C's
// centre; none without a usable matched pair.
std::optional<Point> collapse_point(const Contour& c, const std::vector<Contour>& matched_x,
                                    const std::vector<Contour>& matched_y);

// A copy of C with every node on one point: C's centre mapped from rectangle
// X into rectangle Y, moved into Y's ink when it falls outside.
Contour collapsed_counterpart(const Contour& c, const Rect& rect_x, const Rect& rect_y,
                              const Path& outline_y);

}  // namespace quillora
