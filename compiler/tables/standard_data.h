#pragma once
// Fixed data of the OpenType and TrueType specifications that table writers use.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillora::compiler {

extern const std::array<std::string_view, 258> kStandardMacGlyphNames;

struct UnicodeRangeBit {
  int bit;
  uint32_t first, last;
};
extern const std::vector<UnicodeRangeBit> kUnicodeRangeBits;

}  // namespace quillora::compiler
