#pragma once
// The named character sets offered when adding glyphs ("latin1", "greek", …).
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillora {

// The code points of a named set, in the order their glyphs are added. The
// names are compared exactly; any other name ("latin" among them) gives the
// default Latin set.
std::vector<uint32_t> charset_chars(std::string_view name);

}  // namespace quillora
