#pragma once
// How heavy a master is (the median of its brushes' mean widths, else its
// measured stem), a check that a new weight master sits where it should on
// the weight axis, and a weight axis built from a master of brush drawings.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "core/interpolation/master_generators.h"
#include "core/model/font.h"

namespace quillora {

// (brush min + max) / 2 of every glyph layer of the master that carries an ink brush, in glyph order.
std::vector<double> inked_stroke_widths(const Font& font, std::string_view master_id);
std::optional<double> master_thickness(const Font& font, std::string_view master_id);

// A warning, in `lang`, when the new master is no
// bolder than its lighter neighbour on the weight axis, as bold as its heavier
// one, or far from the line between them; none otherwise.
std::optional<std::string> check_weight_master(const Font& font, std::string_view new_master_id, Lang lang);

// Brush widths scaled by the factor: min at least 1, max at least min + 1.
BrushChange scale_brush_by_factor(double factor);

// A "Light" master at wght 300 and a "Bold" one at wght 700 from a master of
// brush drawings, their brushes scaled by the factors. The new identifiers,
// light first; a message when the master has no inked layer or a location is
// taken, in which case the font is as it was.
Result<std::vector<std::string>> make_weight_axis(Font& font, std::string_view source_id, bool make_light,
                                                  double light_factor, bool make_bold, double bold_factor, Lang lang);

}  // namespace quillora
