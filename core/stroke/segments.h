#pragma once
// Views of a stroke contour shared by the inking paths: its segments as
// cubics, their lengths and tangents, the corners where the stroke turns by
// more than 25 degrees, the pieces between chosen nodes, and the soft
// pressure profile (a monotone cubic of the node pressures along the arc
// length, restarted at corners).
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/model/layer.h"
#include "core/model/outline.h"
#include "core/outline/path.h"

namespace quillora {

// A segment of contour_segments as the geometry's segment record.
geom::PathSegment to_path_segment(const Segment& segment);

// The cubic form: a line P0→P1 with controls at its thirds, a quadratic raised.
std::array<Point, 4> segment_cubic(const Segment& segment);

// Arc length: a line's chord, a quadratic's length to 1e-6, a cubic's to the
// given accuracy.
double segment_arc_length(const Segment& segment, double cubic_accuracy);

// The derivative of the cubic form at t; the chord when it is shorter than 1e-6.
Point segment_tangent(const Segment& segment, double t);

// The pressure of a node: its `w`, 1 when absent.
double node_pressure(const Node& node);

// The pressures and end slopes (per unit of arc fraction) of one segment.
struct PressureSpan {
  double p0 = 1, p1 = 1, m0 = 0, m1 = 0;
  // The cubic Hermite value at arc fraction s, unclamped.
  double hermite(double s) const;
  // The derivative of the Hermite form with respect to s.
  double hermite_slope(double s) const;
  // hermite(s) clamped between p0 and p1, as every user reads it.
  double at(double s) const;
  bool operator==(const PressureSpan&) const = default;
};

// Indices, ascending, of the corner nodes of a stroke: where the tangents of
// two consecutive segments differ by more than 25 degrees.
std::vector<std::size_t> stroke_corners(const Contour& stroke);

// The pieces of the stroke between the listed node indices (those that end a
// segment other than the last; increasing). Each piece is an open contour
// with the stroke's brush, its first node a Line node, cut caps kept only at
// the stroke's true ends. No usable index: one copy of the stroke.
std::vector<Contour> split_stroke(const Contour& stroke, const std::vector<std::size_t>& indices);
std::vector<Contour> split_stroke_at_corners(const Contour& stroke);

// One span per segment (none for a contour without segments).
std::vector<PressureSpan> soft_pressure_profile(const Contour& stroke);

// Small operations on the segments and nodes of a stroke.
bool is_on_curve(const std::vector<Node>& nodes, std::size_t index);
// The indices in [begin, end) whose node is on the curve, ascending.
std::vector<std::size_t> on_curve_indices(const std::vector<Node>& nodes, std::size_t begin,
                                          std::size_t end);
// One pressure per segment start, then the final pressure when given.
std::vector<double> segment_start_pressures(const std::vector<Segment>& segments,
                                            const std::vector<Node>& nodes,
                                            std::optional<double> final_pressure);
// One length per segment, each at least 1e-6 (cubics to an accuracy of 0.1).
std::vector<double> segment_lengths(const std::vector<Segment>& segments);
// (p[i+1] − p[i]) / len[i] for i in [begin, end).
std::vector<double> segment_pressure_slopes(const std::vector<double>& pressures,
                                            const std::vector<double>& lengths, std::size_t begin,
                                            std::size_t end);
// Whether the node where segment k − 1 ends is listed (k ≥ 1).
bool ends_at_listed_node(const std::vector<Segment>& segments, const std::vector<std::size_t>& nodes,
                         std::size_t k);
// The positions k in [begin, end), ascending, for which ends_at_listed_node holds.
std::vector<std::size_t> segments_ending_at(const std::vector<Segment>& segments,
                                            const std::vector<std::size_t>& nodes,
                                            std::size_t begin, std::size_t end);
// The closed contours of the list, order kept.
std::vector<Contour> retain_closed_contours(const std::vector<Contour>& contours);

}  // namespace quillora
