#pragma once
// French/English text pairs and counted words, worded in the caller's Lang.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "base/lang_text.h"

namespace quillora {

// How a count is written beside its word. The default: thousands grouped,
// the French singular for 0 and 1, the English one for exactly 1.
struct CountRule {
  bool grouped = true;              // "41 969", else written plainly ("41969")
  bool only_one_singular = false;  // the singular for exactly 1 in French too
};
// Plain numbers: the counts of the canvas, the specimen and the side panel.
inline constexpr CountRule kCountPlain{.grouped = false};
// Plain numbers, the singular for exactly 1 in both languages ("0 jonctions"):
// the status lines of the commands and the font view's suggestions.
inline constexpr CountRule kCountExactlyOne{.grouped = false, .only_one_singular = true};

// Whether a count takes the singular word.
inline bool count_is_singular(uint64_t n, Lang lang, CountRule rule = {}) {
  return (lang == Lang::En || rule.only_one_singular) ? n == 1 : n <= 1;
}

// The singular or the plural word of the language for a count.
inline std::string_view counted_word(uint64_t n, TextPair singular, TextPair plural, Lang lang, CountRule rule = {}) {
  return (count_is_singular(n, lang, rule) ? singular : plural).in(lang);
}

// The count with its thousands grouped: "41,969" in English, "41 969" with a
// no-break space in French; below 10 000 alike ("1,234", "1 234").
std::string grouped_count(uint64_t n, Lang lang);

// The count + U+00A0 + the singular or plural word of the language, e.g.
// "3 glyphes", "41 969 glyphes"; `rule` says how the number and the word are chosen.
std::string counted(uint64_t n, TextPair singular, TextPair plural, Lang lang, CountRule rule = {});

namespace text_detail {
// Rewrites `pattern` for fmt with positional placeholders: each "{}" or "{:fmt}"
// becomes "{i:fmt}", except a whole number without a format, written grouped in
// place; each "{singular|plural}" becomes the word the last whole number put in
// before it takes. `counts[i]` is argument i's value when it is a whole number >= 0.
// `group`: whole numbers grouped by thousands, else written plainly.
std::string counted_pattern(std::string_view pattern, Lang lang, const int64_t* counts, std::size_t n,
                            bool group = true);

template <class T>
int64_t count_of(const T& value) {
  using V = std::decay_t<T>;
  if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool> && !std::is_same_v<V, char>) {
    return value < 0 ? -1 : static_cast<int64_t>(value);
  } else {
    return -1;
  }
}
}  // namespace text_detail

// `pattern` with its values put in as fmt::format does ("{}", "{:.1f}"), whole
// numbers shown without a format grouped by thousands, and each
// "{singular|plural}" replaced by the word of the count before it (the last
// whole number put in before it; French singular for 0 and 1):
// "{} {calque|calques} {ajusté|ajustés}" → "1 calque ajusté", "1 234 calques ajustés".
template <class... Args>
std::string counted_format(std::string_view pattern, Lang lang, const Args&... args) {
  const int64_t counts[] = {text_detail::count_of(args)..., -1};
  return fmt::format(fmt::runtime(text_detail::counted_pattern(pattern, lang, counts, sizeof...(Args))), args...);
}

// As counted_format, whole numbers written plainly ("6253"): for the reports
// that tools read as well as people.
template <class... Args>
std::string counted_format_plain(std::string_view pattern, Lang lang, const Args&... args) {
  const int64_t counts[] = {text_detail::count_of(args)..., -1};
  return fmt::format(fmt::runtime(text_detail::counted_pattern(pattern, lang, counts, sizeof...(Args), false)),
                     args...);
}

// The text with each two-character "\\n" of a typed command turned into a line break.
std::string with_line_breaks(std::string_view text);

// The no-break space that joins a number and its word, and stands before a
// French colon.
inline constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

}  // namespace quillora
