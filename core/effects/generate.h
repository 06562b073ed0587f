#pragma once
// The one entry point that turns filled contours into the contours of an effect.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/effects/effect_geometry.h"
#include "core/effects/effect_params.h"
#include "core/model/layer.h"

namespace quillora {

// Whether a construction ran. Every kind but Inflate always runs (a step that
// gives up only makes its contribution empty); Inflate can decline a glyph,
// and a declined glyph must not be written as applied.
enum class EffectStatus : std::uint8_t {
  Applied = 0,
  NoClosedContour = 1,  // nothing closed to inflate
  NothingDrawn = 2,     // the raster of the glyph holds no ink
  GridTooLarge = 3,     // the working raster would exceed its pixel cap
  Unavailable = 4,      // the construction is not part of this build
};

struct EffectResult {
  std::vector<Contour> contours;
  EffectStatus status = EffectStatus::Applied;
};

// Contours of absolute area 4 or less (or not a number) dropped, directions
// corrected by nesting, every node rounded to whole units.
void clean_effect_result(std::vector<Contour>& contours);

// The input united with itself and framed as every kind sees it; absent when
// nothing is left to draw.
std::optional<EffectFrame> prepared_effect_frame(const std::vector<Contour>& contours, const EffectParams& params);

// The input united with itself, handed to the kind's construction, and the
// result cleaned: contours of absolute area 4 or less (or not a number)
// dropped, directions corrected by nesting, nodes rounded to whole units.
// Pure: it depends only on its arguments.
EffectResult generate_effect(const std::vector<Contour>& contours, const EffectParams& params);

}  // namespace quillora
