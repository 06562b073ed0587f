#pragma once
// Small per-element computations that the loops of other subsystems run:
// polygon normals, node signatures for morphing, sliding medians and whether
// a contour meets an inked silhouette.
#include <cstddef>
#include <vector>

#include "core/model/font.h"
#include "core/outline/edit_point.h"

namespace quillora {

// The left unit normal at each index in [first, last) of a closed polygon,
// from the chord between its two neighbours (zero when they coincide).
std::vector<Point> polygon_normals(const std::vector<Point>& polygon, std::size_t first,
                                   std::size_t last);

// What morphing compares of a node: its position within the contour's box
// (0 … 1), the unit directions in and out (scaled per axis first) and whether
// they turn by more than a slight bend.
struct NodeSignature {
  Point position;
  Point incoming;
  Point outgoing;
  bool corner = false;
  bool operator==(const NodeSignature&) const = default;
};

// One signature per point of a closed contour's working form.
std::vector<NodeSignature> node_signature(const std::vector<EditPoint>& points, const Rect& box,
                                          double scale_x, double scale_y);

// The median of values[i − half … i + half] for each i in [first, last); the
// window wraps around when `closed`, and repeats the end values otherwise.
std::vector<double> sliding_median(const std::vector<double>& values, std::size_t half, bool closed,
                                   std::size_t first, std::size_t last);

// Whether the contour meets the silhouette: their intersection under the
// guarded boolean has at least one contour (a failed boolean says no).
bool contour_touches_ink(const Contour& contour, const std::vector<Contour>& silhouette);

}  // namespace quillora
