#pragma once
// Centre lines of an ink mask for the inflating effect's round ends: thinning
// to a one-pixel skeleton, clearing the corner pixels thinning leaves, and
// reading the skeleton as chains between end pixels and junctions. Callers
// keep every set pixel at least one pixel away from the grid border.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/inflate/raster_fields.h"

namespace quillora {

// Zhang–Suen thinning of the interior pixels, in place, until a round clears nothing.
void thin_to_skeleton(std::size_t width, std::size_t height, PixelMask& mask);

// One pass in index order clearing (at once) every set pixel whose set
// 4-neighbours are exactly two adjacent ones with the opposite diagonal empty.
void clear_skeleton_corners(std::size_t width, std::size_t height, PixelMask& mask);

struct SkeletonGraph {
  // Set 8-neighbours of each set pixel (0 on empty pixels). Degree 2 is a
  // chain pixel; 0 an isolated pixel, 1 an end pixel, 3 or more a junction.
  PixelMask degree;
  std::vector<std::vector<std::int64_t>> chains;             // pixel indices in walking order
  std::vector<std::pair<std::int64_t, std::int64_t>> ends;   // first and last node, −1 for none
};

SkeletonGraph skeleton_graph(std::size_t width, std::size_t height, const PixelMask& skeleton);

}  // namespace quillora
