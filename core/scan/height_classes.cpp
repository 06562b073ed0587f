/*
 * Sorts sign names into height classes and flags those that hold a letter or digit, both by
 * looking characters up after decoding UTF-8. Each result has one entry per name in the same
 * order, so callers can match them by index.
 */
#include "core/scan/height_classes.h"

#include <algorithm>
#include <string_view>

#include "core/unicode/unicode.h"

namespace quillora {

namespace {

bool in(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

constexpr std::u32string_view kAscendersOfNames = U"bdfhklt";
constexpr std::u32string_view kDescenders = U"gjpqy";
constexpr std::u32string_view kXHeightTops = U"acemnorsuvwxz";
// Not the sharp s: italics often give it a descender, as they do the f.
constexpr std::u32string_view kBaselineBottoms = U"abcdehiklmnorstuvwxz\u00e4\u00f6\u00fc";

// Several characters together: one ascender or descender decides, so "qu" gives (0, 1) and "th"
// gives (1, 2); a missing descender leaves the bottom undetermined, not on the baseline. A single
// character has to be in a list to get a class: "b" gives (1, 0), "p" gives (2, 1), "t" gives (2,
// 0) and "j" stays (2, 2).
HeightClass classes_of(const std::u32string& name) {
  if (name.empty()) return {2, 2};
  if (name.size() > 1) {
    const bool ascends = std::any_of(name.begin(), name.end(), [](char32_t c) { return in(kAscendersOfNames, c); });
    const bool descends = std::any_of(name.begin(), name.end(), [](char32_t c) { return in(kDescenders, c); });
    return {std::uint8_t(ascends ? 1 : 0), std::uint8_t(descends ? 1 : 2)};
  }
  const char32_t c = name[0];
  std::uint8_t top = 2, bottom = 2;
  if (in(kXHeightTops, c)) top = 0;
  else if (in(U"bdhkl\u00df", c)) top = 1;
  if (in(kBaselineBottoms, c)) bottom = 0;
  else if (in(U"gpqy", c)) bottom = 1;
  return {top, bottom};
}

}  // namespace

std::vector<HeightClass> letter_height_classes(const std::vector<std::string>& names) {
  std::vector<HeightClass> out;
  out.reserve(names.size());
  for (const std::string& name : names) out.push_back(classes_of(unicode::utf8_to_utf32(name)));
  return out;
}

std::vector<bool> has_letter_or_digit(const std::vector<std::string>& names) {
  std::vector<bool> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    const std::u32string text = unicode::utf8_to_utf32(name);
    // An empty name gives false, since any_of over nothing is false.
    out.push_back(std::any_of(text.begin(), text.end(),
                              [](char32_t c) { return unicode::is_alphabetic(c) || unicode::is_numeric(c); }));
  }
  return out;
}

}  // namespace quillora
