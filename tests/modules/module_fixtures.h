#pragma once
// Grids for the module tests.
#include "core/model/records.h"

namespace quillora::module_test {

// A grid of that cell size whose style is uniform.
inline ModuleGrid grid_of(double cell, double shape, double size = 1) {
  ModuleGrid g;
  g.cell = cell;
  g.style.shape = {shape, shape, shape, shape};
  g.style.size = {size, size, size, size};
  return g;
}

}  // namespace quillora::module_test
