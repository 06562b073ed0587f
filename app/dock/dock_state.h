#pragma once
// What the dock beside the central area keeps for the run of the program:
// the selected tab of its two panels per dock slot (never saved), the open
// flag of the Font info tab's Colours section, and the cache of the counts
// its Categories and Masters tabs show. Nothing here draws.
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/dock/filter_rows.h"

namespace quillora {

enum class View : uint8_t;

// Font 0, Edit 1, Preview 2, Cross 3, Collisions 4, Lab 5, Poster 6, Board 8;
// slot 7 belongs to no view.
inline constexpr std::size_t kDockSlots = 9;
using DockTabIndices = std::array<uint32_t, kDockSlots>;

std::size_t dock_slot(View view);

// The vertical split of the dock column `height` points high: the lower
// panel's default height and its range. The Preview and Cross views keep a
// taller upper panel.
struct DockSplit {
  float default_height = 90;
  float min_height = 90;
  float max_height = 90;
};
DockSplit dock_split(float height, View view);

// The lower panel's height for a stored one (none yet: negative), held in range.
float dock_bottom_height(const DockSplit& split, float stored);

}  // namespace quillora
