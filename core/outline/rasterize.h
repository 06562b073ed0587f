#pragma once
// A small anti-aliased scanline filler: a Bézier path becomes a coverage mask
// under the non-zero winding rule, exact across each pixel row and sampled at
// four heights within it.
#include <cstddef>
#include <vector>

#include "core/model/path.h"

namespace quillora {

// A straight piece of the flattened path that is not horizontal, in pixels
// (y downwards), from its upper end down.
struct RasterEdge {
  double y_top = 0;
  double y_bottom = 0;
  double x_top = 0;
  double dx_dy = 0;
  int winding = 1;  // +1 when drawn towards larger y, else -1
};

// What the flattening feeds: the edges so far, the vertical extent of every
// piece (horizontal ones included), the current point and the start of the
// current subpath, all already multiplied by the scale.
struct RasterSink {
  double scale = 1;
  std::vector<RasterEdge> edges;
  bool any_segment = false;
  double y_min = 0;
  double y_max = 0;
  Point current;
  Point start;
  bool open = false;  // the current subpath has drawn a piece since its move
};

// Takes one move, line or close element of a flattened path. A move first
// closes the subpath before it, since a fill closes every subpath; segments
// with an end that is not a finite number are left out.
void push_flattened_element(const PathElement& element, RasterSink& sink);

// width × height values, row by row from the top, each the covered fraction
// of its pixel (0 to 1); pixel (c, r) covers [c, c + 1) × [r, r + 1) after
// every point is multiplied by `scale`. Parts outside the mask are clipped;
// a scale that is not a positive finite number gives an empty mask.
std::vector<float> rasterize_path(const Path& path, double scale, std::size_t width, std::size_t height);

}  // namespace quillora
