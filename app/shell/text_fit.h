#pragma once
// Texts fitted to a number of characters (UTF-8 code points, not bytes): the
// status line, the welcome screen, the tables and the recovery dialog cut
// long names in the middle.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillora::ui {

// The number of characters of the text.
std::size_t character_count(std::string_view text);

// The text cut in the middle to at most `max_chars` characters, with "…".
std::string shorten_middle(std::string_view text, std::size_t max_chars);

}  // namespace quillora::ui
