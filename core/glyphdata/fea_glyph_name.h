#pragma once
// Glyph names as feature-file text.
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// The form of a glyph name inside feature code: the name itself, a keyword
// behind a backslash ("\sub"), or nothing when the syntax cannot carry the
// name (empty, longer than 63 bytes, a character outside ASCII letters, digits
// and . _ - * + ^ ~ |, or a leading hyphen).
std::optional<std::string> fea_glyph_name(std::string_view name);

// Whether fea_glyph_name gives a form for the name.
bool is_fea_glyph_name(std::string_view name);

}  // namespace quillora
