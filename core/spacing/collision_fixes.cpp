#include "spacing/collision_fixes.h"

namespace quillora {

std::string remove_marked_block(std::string_view text, std::string_view begin, std::string_view end) {
  const std::size_t b = text.find(begin);
  const std::size_t e = text.find(end);
  if (b == std::string_view::npos || e == std::string_view::npos || e < b) return std::string(text);
  std::size_t after = e + end.size();
  if (after < text.size() && text[after] == '\n') ++after;
  std::string out(text.substr(0, b));
  out.append(text.substr(after));
  return out;
}

std::string strip_collision_block(const Font& font) {
  if (font.features.find(kOlderCollisionsBegin) != std::string::npos)
    return remove_marked_block(font.features, kOlderCollisionsBegin, kOlderCollisionsEnd);
  return remove_marked_block(font.features, kCollisionsBegin, kCollisionsEnd);
}

}  // namespace quillora
