/*
 * Writes counts in words and numbers for French and English. counted_pattern is a first pass over
 * a pattern: it settles grouped numbers and word choices itself and leaves the other placeholders,
 * now numbered, for fmt to fill in.
 */
#include "core/common/text.h"

#include <string>

#include <fmt/format.h>

namespace quillora {

std::string grouped_count(uint64_t n, Lang lang) {
  const std::string digits = std::to_string(n);
  const std::string_view mark = (lang == Lang::En) ? std::string_view(",") : kNoBreakSpace;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A mark goes in wherever a multiple of three digits remains: in "41969" that is at i = 2,
    // giving "41,969".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += mark;
    out += digits[i];
  }
  return out;
}

std::string counted(uint64_t n, TextPair singular, TextPair plural, Lang lang, CountRule rule) {
  return fmt::format("{}{}{}", rule.grouped ? grouped_count(n, lang) : std::to_string(n), kNoBreakSpace,
                     counted_word(n, singular, plural, lang, rule));
}

std::string with_line_breaks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the end, or before another character, is copied as it stands.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace quillora

namespace quillora::text_detail {

std::string counted_pattern(std::string_view pattern, Lang lang, const int64_t* counts, std::size_t n,
                            bool group) {
  std::string out;
  std::size_t next = 0;  // the argument of the next automatic placeholder
  // -1 means no count has been seen; a word pair met in that state takes its plural.
  int64_t last_count = -1;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // Escaped braces stay doubled because fmt parses the result and undoes the doubling itself.
    if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
      out += c;
      out += c;
      ++i;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    const std::size_t close = pattern.find('}', i);
    if (close == std::string_view::npos) {
      out += pattern.substr(i);  // left for fmt to report
      break;
    }
    const std::string_view inside = pattern.substr(i + 1, close - i - 1);
    i = close;
    if (const std::size_t bar = inside.find('|'); bar != std::string_view::npos) {
      const bool one = last_count >= 0 && count_is_singular(static_cast<uint64_t>(last_count), lang);
      out += one ? inside.substr(0, bar) : inside.substr(bar + 1);
      continue;
    }
    if (!inside.empty() && inside[0] != ':') {  // an explicit argument: kept as written
      out += '{';
      out += inside;
      out += '}';
      continue;
    }
    // Numbering is explicit because a count written in place leaves the pattern: for 1234 and a
    // string, "{} {}" becomes "1,234 {1}" in English, and automatic numbering would then pick
    // argument 0 again.
    const std::size_t index = next++;
    const int64_t count = index < n ? counts[index] : -1;
    if (count >= 0) last_count = count;
    if (group && inside.empty() && count >= 0) {
      out += grouped_count(static_cast<uint64_t>(count), lang);
    } else {
      out += fmt::format("{{{}{}}}", index, inside);
    }
  }
  return out;
}

}  // namespace quillora::text_detail
