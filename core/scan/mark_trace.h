#pragma once
// Preparing an ink mark as a bitmap (closing, thickening or thinning, specks
// and pinholes) and tracing its pixel boundary into closed polygons whose
// vertices are pixel corners.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/model/geometry.h"
#include "core/scan/ink_mark.h"

namespace quillora {

enum class VectorizeEngine : std::uint8_t { Precise = 0, Classic = 1 };

// The settings of one vectorisation; lengths in pixels.
struct VecParams {
  VectorizeEngine engine = VectorizeEngine::Precise;
  double close = 0;       // closing radius; 0 or less: none
  double ink = 0;         // > 0 thickens by that radius, < 0 thins
  double speckle = 0;     // fraction of the mark's height; 0 or less: no speck removal
  double smooth = 0;      // smoothing strength
  double corner = 0;      // corner setting
  double straighten = 0;  // degrees; 0 or less: no straightening
  bool operator==(const VecParams&) const = default;
};

// The mark copied into a bitmap with `pad` empty pixels on every side, then cleaned.
struct PreparedMark {
  std::vector<std::uint8_t> bytes;  // 1 ink, 0 not
  std::uint32_t width = 0, height = 0;
  std::uint64_t ink_count = 0;
  std::uint32_t line = 0;
  std::uint32_t pad = 0;
};

PreparedMark prepare_mark_bitmap(const InkMark& mark, const VecParams& params);

// Every pixel reached from an ink pixel by an offset of length at most r.
std::vector<std::uint8_t> dilate_bitmap(const std::vector<std::uint8_t>& bytes, std::uint32_t width,
                                        std::uint32_t height, double radius);
// The complement of the dilation of the complement (outside pixels never count).
std::vector<std::uint8_t> erode_bitmap(const std::vector<std::uint8_t>& bytes, std::uint32_t width,
                                       std::uint32_t height, double radius);

// One closed boundary, in pixel-corner coordinates (corner (x, y) is the top
// left of pixel (x, y), y down); the first point is not repeated.
using TracedPolygon = std::vector<Point>;

// The boundaries of the ink with the ink on the right of travel: outer
// boundaries clockwise on the page, holes anticlockwise; at a corner shared by
// two boundaries the right turn is taken, so pixels touching at a corner give
// separate loops.
std::vector<TracedPolygon> trace_outlines(const PreparedMark& mark);

// Where a point given relative to the mark's box (pixels, y down) lies in font units.
using MarkPlacement = std::function<Point(Point)>;

// Each traced polygon reduced by Douglas–Peucker with max(smooth, 0.2) pixels,
// placed through `place` at (x − pad, y − pad); polygons of two points or
// fewer are dropped.
std::vector<std::vector<Point>> simplify_and_place_polygons(const std::vector<TracedPolygon>& polygons,
                                                            const VecParams& params,
                                                            const MarkPlacement& place, std::uint32_t pad);

}  // namespace quillora
