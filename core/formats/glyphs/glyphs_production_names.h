#pragma once
// The production names Glyphs gives glyphs in the fonts it builds: the glyph
// data's name of the character ("Euro" for euro, "uni1EAE" for Abreveacute),
// with the glyph's suffix, and ligatures named after their parts.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillora {

// The production name of a character: its own name, else "uniXXXX" / "uXXXXX".
std::string production_name_for_char(uint32_t cp);

// The production name of a glyph of that name and those code points;
// `char_of` gives the character a name (or the part of a name before its
// suffix, or a ligature's part) stands for, if any.
std::string glyphs_production_name(std::string_view name, std::span<const uint32_t> unicodes,
                                   const std::function<std::optional<uint32_t>(std::string_view)>& char_of);

}  // namespace quillora
