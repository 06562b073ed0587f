#pragma once
// Raster tools of the inflating effect on a W × H grid stored row by row
// (index y·W + x): the exact Euclidean distance field with the nearest set
// pixel, the labels of the connected empty regions, and the window average
// of values carried by grid points.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/inflate/grid_buffer.h"

namespace quillora {

// Mask bytes: any non-zero byte is set.
using PixelMask = GridVector<std::uint8_t>;
using GridDoubles = GridVector<double>;
using GridIndices = GridVector<std::int32_t>;

struct DistanceField {
  // Distance from each pixel's centre to the centre of the nearest set pixel
  // (0 on set pixels; +∞ everywhere when nothing is set).
  GridDoubles dist;
  // Index of that nearest set pixel (0 when nothing is set). Ties go to the
  // nearer column first (the left one), then to the upper row.
  GridIndices nearest;
};

// Exact in integers (lower envelope of parabolas, column pass then row pass).
// Without `with_nearest` the nearest indices are left empty. The distances
// are written into `storage` when it is given (a buffer no longer needed),
// which saves touching fresh memory.
DistanceField distance_field(std::size_t width, std::size_t height, const PixelMask& mask,
                             bool with_nearest = true, GridDoubles storage = {});

// The distance of every pixel to the nearest empty pixel (0 on empty ones).
GridDoubles distance_to_empty(std::size_t width, std::size_t height, const PixelMask& mask,
                                      GridDoubles storage = {});

// The same distances as distance_field, but ties go to the earlier pixel in
// index order (the upper row first, then the left column).
DistanceField distance_field_by_index(std::size_t width, std::size_t height, const PixelMask& mask,
                                      GridDoubles storage = {});

struct BackgroundLabels {
  GridVector<std::uint32_t> labels;  // 0 on set pixels, 1 to count on empty ones
  std::uint32_t count = 0;
};

// The empty pixels grouped into 4-connected regions, numbered in the order of
// their first pixel.
BackgroundLabels label_background(std::size_t width, std::size_t height, const PixelMask& mask);

struct GridPoint {
  std::uint32_t x = 0, y = 0;
};

// For each point, the mean of the values of all points inside the square of
// radius r about it (clipped to the grid). `values` holds at least one value
// per point; points outside the grid take part in no window.
std::vector<double> smooth_point_values(std::size_t width, std::size_t height, const std::vector<GridPoint>& points,
                                        const std::vector<double>& values, std::size_t radius);

}  // namespace quillora
