#pragma once
// Closed contours as chains of cubic segments, measured by arc length, cut at
// fractions of their length and aligned two by two so that both chains end
// with the same number of segments whose boundaries correspond: the ground on
// which the contour matching of a crossing is built.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/geometry.h"
#include "core/outline/edit_point.h"

namespace quillora {

// One segment from an on-curve node to the next, always held as a cubic;
// `line` records that it was a straight line in the outline it comes from
// (pieces cut from it keep the flag).
struct MorphSegment {
  Point p0;
  Point p1;
  Point p2;
  Point p3;
  std::uint8_t line = 0;
  bool operator==(const MorphSegment&) const = default;
};

// Each segment ends where the next starts; a whole contour's chain is closed.
using SegmentChain = std::vector<MorphSegment>;

// One segment per index i in [start, end), from point i to point (i + 1) mod n.
// A missing outgoing handle collapses onto its node; a segment without any
// handle becomes a cubic with controls at one and two thirds.
SegmentChain segments_from_points(const std::vector<EditPoint>& points, std::size_t n,
                                  std::size_t start, std::size_t end);

// Arc length of one segment, to 0.05 units.
double morph_segment_length(const MorphSegment& segment);

// The n − 1 points where one segment ends and the next begins, as ascending
// fractions of the chain's arc length.
std::vector<double> segment_joints(const SegmentChain& chain);

// The chain cut at the given fractions of its arc length (fractions at 0 or
// above 1 are dropped); cuts inside one segment stay in 0.04 … 0.98 of its
// parameter and at least 0.02 apart.
SegmentChain split_chain_at(const SegmentChain& chain, const std::vector<double>& fractions);

// One cell of the alignment tables of chains and of node lists: the match
// (infinite when there is none), then skipping an item of A, then one of B,
// each replacing the one before only when strictly cheaper.
enum class AlignMove : std::uint8_t { None = 0, Match = 1, SkipA = 2, SkipB = 3 };
struct AlignCell {
  double cost = 0;
  AlignMove move = AlignMove::None;
};
AlignCell cheapest_move(double match, double skip_a, std::optional<double> skip_b);

// The matched cells (row, column) on the way back from (row, column) to
// (0, 0) through a table of moves `columns` wide, in ascending order.
std::vector<std::pair<std::size_t, std::size_t>> matched_cells(const std::vector<AlignMove>& moves,
                                                               std::size_t columns, std::size_t row,
                                                               std::size_t column);

// Two chains cut into the same number of segments whose boundaries correspond:
// joints are matched by a dynamic programme (gap cost `gap` per skipped joint),
// and each run between matched joints is equalised.
std::pair<SegmentChain, SegmentChain> align_segment_chains(const SegmentChain& a,
                                                           const SegmentChain& b, double gap);

// 72 points equally spaced by arc length from the chain's start, normalised
// into the rectangle (sides under one unit count as one).
std::vector<Point> resample_contour(const SegmentChain& chain, const Rect& rect);

// The two closed contours compared as shapes: B restarts at the point that
// corresponds best to A's first point, then both chains are aligned.
std::pair<SegmentChain, SegmentChain> match_by_arc_length(const std::vector<EditPoint>& a,
                                                          std::size_t count_a,
                                                          const std::vector<EditPoint>& b,
                                                          std::size_t count_b, const Rect& rect_a,
                                                          const Rect& rect_b);

}  // namespace quillora
