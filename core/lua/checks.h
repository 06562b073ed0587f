#pragma once
// The argument checks and lookups every script function shares: glyph and
// layer-key lookups, name and code-point checks, number checks. Each gives
// its value or the text of its refusal in the language (a host error's text).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/lang_text.h"
#include "base/result.h"
#include "core/model/font.h"

namespace quillora::lua {

// The coordinate limit of scripts, in font units.
inline constexpr double kCoordinateLimit = 32767;

Result<std::size_t> lua_glyph_index(const Font& font, std::string_view name, Lang lang);
// A master id, or a location key in braces; refuses anything else.
Status lua_master_index(const Font& font, std::string_view key, Lang lang);
Status check_glyph_name(std::string_view name, Lang lang);
Result<std::optional<char32_t>> check_code_point(std::optional<std::int64_t> value, Lang lang);
Status check_unicode_free(const Font& font, std::optional<std::uint32_t> code_point, std::string_view name, Lang lang);
Result<double> check_finite(double x, std::string_view name, Lang lang);
Result<double> check_coordinate(double x, std::string_view name, Lang lang);
Result<double> check_number_range(double x, std::string_view name, double min, double max, Lang lang);

}  // namespace quillora::lua
