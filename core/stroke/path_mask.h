#pragma once
// A path rasterised into an inside/outside mask under the non-zero rule.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/path.h"

namespace quillora {

// One byte per pixel, row by row: 1 when the centre (x0 + (k + 0.5) / s,
// row_y[j]) lies inside the path (every subpath closed), else 0. The path is
// flattened within 0.2 / s.
std::vector<std::uint8_t> rasterise_path_mask(const Path& path, double x0, double s,
                                              std::size_t columns, const std::vector<double>& row_y);

}  // namespace quillora
