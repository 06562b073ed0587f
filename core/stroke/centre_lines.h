#pragma once
// Centre lines of a drawing made of filled outlines: the outline is filled
// into a pixel mask, thinned and traced, mapped back to font units, then
// every line is recentred against the exact outline and its widths smoothed.
#include <optional>
#include <vector>

#include "core/model/layer.h"
#include "core/model/path.h"
#include "core/stroke/skeleton_graph.h"

namespace quillora {

// One centre line in font units.
struct CentreLine {
  std::vector<Point> points;
  std::vector<double> widths;  // full stroke width per point
  double pixel = 1;            // size of one pixel of the tracing grid
  bool closed = false;
  bool blob = false;  // a dot or short isolated piece: never recentred nor smoothed
};

// The layer's centre lines at `scale` pixels per font unit; empty for an
// inked layer, a layer without contours, a scale not above 0, an outline
// under 1 unit wide or high, or a grid over 6,000,000 pixels.
std::vector<CentreLine> extract_centre_lines(const Layer& layer, double scale, const SkeletonParams& params);
// One tracing of the outline at scale s; none when the grid is too large or nothing is inked.
std::optional<std::vector<CentreLine>> centre_lines_at_scale(const Rect& bounds, const Path& outline,
                                                             const SkeletonParams& params, double s);
// Pixel lines (y down) to font units: (x0 + (px + 0.5) / s, top − (py + 0.5) / s), width 2r / s.
std::vector<CentreLine> pixel_lines_to_font_units(const std::vector<PixelLine>& lines, double x0, double top,
                                                  double s);

// Moves the points onto the middle of the outline's strokes where both sides
// are found consistently, fills the gaps between accepted points and
// straightens free ends. The point count never changes.
void recentre_line(CentreLine& line, const Path& outline);
// A running median, then a running mean, over 2h + 1 widths.
void smooth_widths(CentreLine& line, std::size_t half_window);
// The element at count / 2 of the sorted values; none for no values.
std::optional<double> median_of(std::vector<double> values);

// A recentred sample of one point: present, the midpoint of the two sides and the width there.
struct CentreSample {
  bool present = false;
  Point position;
  double width = 0;
};
// The widths of the present samples at i + from … i + to (wrapped on a
// closed line, clipped on an open one), in index order.
std::vector<double> neighbour_widths(std::size_t i, long from, long to, bool closed,
                                     const std::vector<CentreSample>& samples);

}  // namespace quillora
