#pragma once
// What the Font view's options bar decides without drawing: the cell-size
// presets and which one the current size shows, and the selection caption.
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/common/text.h"

namespace quillora {

struct CellPreset {
  const char* label;
  float cell;
};
inline constexpr std::array<CellPreset, 3> kCellPresets = {{{"S", 64}, {"M", 92}, {"L", 128}}};
inline constexpr float kCellSliderMin = 48, kCellSliderMax = 200;

// A preset is shown chosen while the cell size is less than one point from it.
inline bool cell_preset_chosen(float cell, const CellPreset& preset) { return std::fabs(cell - preset.cell) < 1; }

// "1 sélectionné", "2 sélectionnés", "2 selected": the count joined to its word by a no-break space.
inline std::string selection_caption(std::size_t count, Lang lang) {
  return counted(count, {"sélectionné", "selected"}, {"sélectionnés", "selected"}, lang);
}

}  // namespace quillora
