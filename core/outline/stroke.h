#pragma once
// Stroking: the region a round or square-cornered pen of a given width covers
// when it is drawn along a path, with mitre, round or bevel joins between
// segments and butt, square or round caps at the ends of open subpaths.
// Curves of the path are followed by straight pieces within the tolerance;
// round joins and caps are circular arcs drawn as cubics.
#include <cstdint>
#include <optional>

#include "core/outline/path.h"

namespace quillora::geom {

enum class StrokeJoin : std::uint8_t { Miter, Round, Bevel };
enum class StrokeCap : std::uint8_t { Butt, Square, Round };

struct StrokeStyle {
  double width = 1;
  StrokeJoin join = StrokeJoin::Miter;
  StrokeCap cap = StrokeCap::Butt;
  double miter_limit = 4;  // longest mitre, in half widths, before it is bevelled
  double tolerance = 0.1;  // distance in font units the band may stray from the true one
};

// The stroke as closed convex pieces, each counter-clockwise, whose union
// (under the non-zero rule) is the stroked region. Closed subpaths get joins
// all round; open ones get caps at both ends; a subpath that never leaves its
// start point gets a dot when its caps are round or square. Empty for a width
// that is not positive or a path with a non-finite coordinate.
Path stroke_pieces(const Path& path, const StrokeStyle& style);

// The stroked region as one outline: the pieces united by the guarded boolean
// operation. Absent when that fails; an empty path when nothing is stroked.
std::optional<Path> stroke_path(const Path& path, const StrokeStyle& style);

}  // namespace quillora::geom
