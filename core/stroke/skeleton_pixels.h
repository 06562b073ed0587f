#pragma once
// Pixel tools of the centre-line search: an ink window padded into a grid,
// morphological closing, Zhang–Suen thinning to a one-pixel skeleton (with
// its redundant-pixel pass kept apart), the local stroke radius at a pixel
// and a text picture of a skeleton.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillora {

// The settings shared by the whole centre-line and skeleton pipeline.
struct SkeletonParams {
  std::uint64_t close_radius = 1;  // pixels; the mask is also padded by this + 2
  double spur_factor = 1.3;
  std::uint64_t smooth_window = 2;  // half window of the traced point smoothing
  double carried_a = 3.0;           // filled by callers, read by nothing here
  double width_tolerance = 0.08;    // fraction of the brush width range
  std::uint64_t max_inserted_nodes = 24;
  double carried_b = 0.6;           // filled by callers, read by nothing here
  double fit_factor = 1.2;          // curve-fit tolerance in grid pixels
  std::uint64_t optimise_passes = 0;
  // Stages a caller may leave out (the reader runs them all): the cut caps of
  // the stroke ends, the centring of traced lines and the smoothing of their
  // widths. The finer second pass over strokes under 4 pixels is asked for.
  bool cap_ends = true;
  bool recentre = true;
  bool smooth_widths = true;
  bool finer_pass = false;
};

// A window of an ink buffer: rows of x1 − x0 bytes, y1 − y0 rows; 1 is ink.
struct MaskWindow {
  std::vector<std::uint8_t> bytes;
  std::size_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::size_t columns() const { return x1 - x0; }
  std::size_t rows() const { return y1 - y0; }
};

// A row-major grid, row 0 at the top; 1 is ink, 0 empty.
struct PixelGrid {
  std::size_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  PixelGrid() = default;
  PixelGrid(std::size_t w, std::size_t h) : width(w), height(h), pixels(w * h, 0) {}
  bool ink(long x, long y) const {
    return x >= 0 && y >= 0 && std::size_t(x) < width && std::size_t(y) < height &&
           pixels[std::size_t(y) * width + std::size_t(x)] == 1;
  }
};

// The eight neighbours N, NE, E, SE, S, SW, W, NW of (x, y), 1 for ink; a
// neighbour outside the grid is empty.
std::array<std::uint8_t, 8> neighbourhood_bytes(const PixelGrid& grid, long x, long y);

// A grid of the window grown by `margin` empty pixels on every side.
PixelGrid pad_mask(const MaskWindow& window, std::size_t margin);

// Dilation then erosion with the (2r + 1)² square; pixels outside the grid
// count as empty for both, so ink at the border is eroded.
void close_mask(PixelGrid& grid, std::size_t radius);

// Zhang–Suen thinning of the interior pixels, alone.
void zhang_suen_thin(PixelGrid& grid);
// Clears, scan after scan, every ink pixel with more than two ink neighbours
// that all form one 8-connected group.
void remove_redundant_pixels(PixelGrid& grid);
// The one-pixel skeleton: Zhang–Suen, then the redundant-pixel pass. Grids
// narrower or lower than 3 pixels are left as they are.
void thin_mask(PixelGrid& grid);

// The distance from (x, y) to the nearest empty pixel (outside counts as
// empty), less half a pixel (the edge of the ink lies between pixels) and at
// least 0.5; `limit` when nothing
// empty lies within `limit` rings (or when limit is not above 0).
double local_radius(const PixelGrid& grid, long x, long y, double limit);
// Squared distance from every pixel to the nearest empty one (outside the
// grid counts as empty), for answering local_radius without a ring search.
struct EmptyDistanceField {
  std::size_t width = 0, height = 0;
  std::vector<double> squared;
};
EmptyDistanceField empty_distance_field(const PixelGrid& grid);
// local_radius through the field; the same value wherever the nearest empty
// pixel lies within `limit` rings (the ring search answers the rest).
double local_radius(const PixelGrid& grid, const EmptyDistanceField& field, long x, long y, double limit);

// A float position rounded half away from zero, negatives becoming 0.
long grid_coordinate(double v);

// The skeleton of the window as text: "o" line ends, "#" line pixels, "+"
// junctions and lone pixels, "." closed ink off the skeleton, blank outside.
std::string skeleton_ascii(const MaskWindow& window, const SkeletonParams& params);

}  // namespace quillora
