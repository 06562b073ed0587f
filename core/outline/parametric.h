#pragma once
// Closed glyph contours built from a few numbers: ovals, rings and ring arcs,
// the common tangent of two ovals, straight bands and strokes of constant
// weight along a skeleton of lines and elliptical arcs. Angles are in
// degrees, measured as the parametric angle of the point
// (cx + rx·cos θ, cy + ry·sin θ). Failures are one message in the language
// the builder is given; coordinates come out rounded to hundredths.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "core/model/font.h"
#include "core/model/geometry.h"

namespace quillora {

// An oval with the handle factor of its quarters (0.5523 is close to a circle).
struct OvalSpec {
  double cx = 0;
  double cy = 0;
  double rx = 0;
  double ry = 0;
  double k = 0.5523;
};

// A piece of an outline under construction: a line from p0 to p3, or the
// cubic p0, p1, p2, p3. Every piece starts at p0 and ends at p3.
enum class ShapePieceKind : unsigned char { Line, Cubic };
struct ShapePiece {
  ShapePieceKind kind = ShapePieceKind::Line;
  Point p0;
  Point p1;
  Point p2;
  Point p3;
};

struct TangentOvals {
  Point p1;  // on the first oval
  Point p2;  // on the second oval
  double a1 = 0;  // parametric angles of p1 and p2, degrees
  double a2 = 0;
};

// One item of a stroke's skeleton: a line (x0, y0)–(x1, y1), or the part of
// the oval (cx, cy, rx, ry) from angle a0 to a1 (counter-clockwise when
// a1 > a0).
enum class SkeletonPieceKind : unsigned char { Line, Arc };
struct SkeletonPiece {
  SkeletonPieceKind kind = SkeletonPieceKind::Line;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double a0 = 0, a1 = 0, cx = 0, cy = 0, rx = 0, ry = 0;
};

// The widest turn one skeleton arc may make, in degrees: the offset makes one
// cubic per quarter turn, so work and memory follow the span.
inline constexpr double kMaxSkeletonArcSpan = 3600;

// A cut at the end of a stroke: the line through the end point with direction
// (sin g, cos g), g in degrees (0 vertical, 90 horizontal).
using StrokeCut = std::optional<double>;

Result<Contour> build_oval_shape(const OvalSpec& oval, Lang lang);
// The outer (counter-clockwise) and the inner (clockwise) contour of a ring
// whose thickness is `flank` at the sides and `head` at top and bottom.
Result<std::vector<Contour>> build_ring_shape(const OvalSpec& oval, double flank, double head, Lang lang);
// One closed contour: the outer arc a0→a1, then the inner arc b1→b0.
Result<Contour> build_ring_arc_shape(const OvalSpec& oval, double flank, double head, double a0,
                                     double a1, double b0, double b1, Lang lang);
// The common tangent of two ovals on the sides s1, s2 (±1); none when there is none.
std::optional<TangentOvals> build_tangent_ovals(double cx1, double cy1, double rx1, double ry1,
                                                double s1, double cx2, double cy2, double rx2,
                                                double ry2, double s2);

// A straight band from a to b, wa wide at a and wb wide at b, its ends
// optionally cut at an angle.
Result<Contour> build_band_shape(Point a, Point b, double wa, double wb, StrokeCut cut_a,
                                 StrokeCut cut_b, Lang lang);
// A stroke of constant weight along a tangent-continuous skeleton: `width`
// across lines and horizontal radii, `head` across vertical radii.
Result<Contour> build_stroke_shape(const std::vector<SkeletonPiece>& pieces, double width,
                                   double head, double k, StrokeCut cut_start, StrokeCut cut_end, Lang lang);

// The routines the shapes share.
Status check_oval(const OvalSpec& oval, Lang lang);
std::vector<ShapePiece> oval_arc_cubics(const OvalSpec& oval, double a, double b);
Point oval_point_at_angle(const OvalSpec& oval, double theta);
Result<OvalSpec> ring_inner_oval(const OvalSpec& oval, double flank, double head, Lang lang);
ShapePiece reverse_piece(const ShapePiece& piece);
// Appends src, after a joining line when the gap exceeds 0.005.
void append_pieces_joined(std::vector<ShapePiece>& dst, const std::vector<ShapePiece>& src);
// Appends a closing line when the outline ends more than 0.005 from its start.
void close_pieces(std::vector<ShapePiece>& pieces);
Contour pieces_to_contour(const std::vector<ShapePiece>& pieces);

// The point where the edge line through p with direction e meets the cut
// line through s at angle g.
Result<Point> cut_line_end(Point p, Point e, Point s, double g, Lang lang);
// The angle on the oval where the cut through s at angle g meets it, searched
// within 60 degrees of theta.
Result<double> cut_arc_end(const OvalSpec& oval, double theta, Point s, double g, Lang lang);
// Unit tangents at the start and at the end of a skeleton piece.
std::array<Point, 2> skeleton_piece_tangents(const SkeletonPiece& piece, double k);
// One side of the stroke (+1 left of the travel, −1 right) as outline pieces.
Result<std::vector<ShapePiece>> offset_skeleton_side(const std::vector<SkeletonPiece>& pieces,
                                                     double side, double width, double head,
                                                     double k, StrokeCut cut_start,
                                                     StrokeCut cut_end, Lang lang);

}  // namespace quillora
