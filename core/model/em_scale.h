#pragma once
// Lengths whose defaults are given for an em of 1000 units, brought to the
// em of the font at hand.
#include "core/model/font.h"

namespace quillora {

// Units per em / 1000; 1 when the font declares 0 units per em.
double em_scale(const Font& font);

// The automatic-spacing parameters the font starts from when it stores none:
// the target white of a 1000-unit em scaled to the font's em, whole units.
SpacingParams default_spacing_params(const Font& font);
// The font's stored spacing parameters, else the defaults above.
SpacingParams spacing_params(const Font& font);

// The liquid matter of a font that stores none: the default style with its
// distances (melt, step, radius), given for a 1000-unit em, scaled to the font's.
LiquidStyle default_liquid_style(const Font& font);

// A setting kept across fonts whose start value is given for a 1000-unit em:
// while it still holds `shown`, the value it was last given this way, it
// becomes start × em on the step of its control (at least one step), and
// `shown` with it. A value the user set is left alone.
void follow_em(double& value, double& shown, double start, double em, double step);

}  // namespace quillora
