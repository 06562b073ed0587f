#pragma once
// Names inside a UFO package: which user names the format accepts, and the
// rule that turns a user name (glyph or layer name) into a portable file name.
#include <set>
#include <string>
#include <string_view>

namespace quillora::ufo {

// A glyph, layer or group name the format accepts: at least one character,
// valid UTF-8, no control characters (U+0000 to U+001F, U+007F to U+009F).
bool is_valid_ufo_name(std::string_view name);

// A colour as the format writes it: "r,g,b,a", each a number from 0 to 1.
bool is_valid_ufo_color(std::string_view text);

// The file name of `user_name` in a folder whose names so far are `used` (held
// lower-cased, so that names differing only in case never share a file on a
// case-insensitive file system); the result is added to `used`. Illegal
// characters become "_", an upper-case letter is followed by "_", a leading "."
// becomes "_" when there is no prefix, parts that are reserved device names
// get a leading "_", the whole stays within 255 characters (and 255 bytes), and
// a clash appends a 15-digit counter. The result never holds "/" or "\" and is
// never "." or "..", so it cannot leave the folder.
std::string user_name_to_file_name(std::string_view user_name, std::set<std::string>& used,
                                   std::string_view prefix = "", std::string_view suffix = "");

// The lower-cased form kept in the `used` set.
std::string file_name_clash_key(std::string_view file_name);

}  // namespace quillora::ufo
