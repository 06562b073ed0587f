#pragma once
// A static instance: the whole font interpolated at one location into a font
// with a single master, ready for the static build.
#include <string_view>

#include "base/result.h"
#include "core/model/font.h"

namespace quillora {

// The identifier of the one master of an instance font.
inline constexpr std::string_view kInstanceMasterId = "m01";

// A copy of the font with one master "m01" named after the instance: vertical
// metrics and kerning interpolated (kerning and metrics but the italic angle
// rounded), every glyph given one interpolated layer (rounded), glyphs that
// cannot be interpolated taking the nearest master's drawing. The rules at
// the location are applied first and stay listed; axes, instances and scans
// go. Refused for a location value that is not a finite number and for two or
// more masters none of which lies at the default location.
Result<Font> interpolate_font_at(const Font& font, const Location& location, std::string_view name, Lang lang);

}  // namespace quillora
