/*
 * Prepares card text for matching against signs: text becomes lines, a line becomes units, and
 * boxes become words by the blanks between them. The functions share no state.
 */
#include "core/cardreader/card_text.h"

#include "core/unicode/unicode.h"

namespace quillora {

std::vector<std::string> card_text_lines(std::string_view text) {
  std::vector<std::string> lines;
  auto take = [&](std::string_view piece) {
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    bool blank = true;
    for (char32_t c : unicode::utf8_to_utf32(piece))
      if (!unicode::is_white_space(c)) {
        blank = false;
        break;
      }
    // The blank test comes first because an empty piece has no front character. Only a "#" in the
    // very first column skips the line; one after a space is kept.
    if (blank || piece.front() == '#') return;
    lines.emplace_back(piece);
  };
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      take(text.substr(start));
      break;
    }
    take(text.substr(start, feed - start));
    start = feed + 1;
  }
  return lines;
}

std::vector<std::string> card_line_units(std::string_view line) {
  const std::u32string chars = unicode::utf8_to_utf32(line);
  std::vector<std::string> units;
  std::size_t i = 0;
  while (i < chars.size()) {
    const char32_t c = chars[i];
    if (unicode::is_white_space(c)) {
      ++i;
      continue;
    }
    if (c == U'[' && i + 1 < chars.size()) {
      const std::size_t close = chars.find(U']', i + 1);
      if (close != std::u32string::npos) {
        std::u32string content;
        bool clean = true;
        for (std::size_t k = i + 1; k < close; ++k) {
          if (unicode::is_white_space(chars[k]) || chars[k] == U'[') clean = false;
          if (chars[k] != U'+') content += chars[k];
        }
        // The length is checked after "+" is dropped: "[c+h]" gives "ch", but "[+a]" leaves one
        // character and is no group.
        if (clean && content.size() >= 2) {
          units.push_back(unicode::utf32_to_utf8(content));
          i = close + 1;
          continue;
        }
      }
    }
    // A bracket that opens no valid group lands here as a unit of its own, and reading resumes
    // right after it, so "[a]" gives three units.
    units.push_back(unicode::utf32_to_utf8(std::u32string_view(&chars[i], 1)));
    ++i;
  }
  return units;
}

std::vector<std::pair<std::size_t, std::size_t>> word_ranges(const std::vector<std::pair<double, double>>& x_extents,
                                                             double limit) {
  std::vector<std::pair<std::size_t, std::size_t>> words;
  if (x_extents.empty()) return words;
  std::size_t first = 0;
  // With extents (0,10), (12,20), (40,50) and limit 15, the blanks are 2 and 20, giving the ranges
  // [0,2) and [2,3).
  for (std::size_t i = 1; i < x_extents.size(); ++i)
    if (x_extents[i].first - x_extents[i - 1].second > limit) {
      words.emplace_back(first, i);
      first = i;
    }
  // The last word has no blank after it to close it, so it is added here.
  words.emplace_back(first, x_extents.size());
  return words;
}

}  // namespace quillora
