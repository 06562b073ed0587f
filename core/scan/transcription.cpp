/*
 * Matches a typed transcription to the ink marks of a page, and derives glyph names from the typed
 * characters. The text is cut into lines and each line into tokens that say how many marks they
 * take; tokens then consume marks strictly in order. Alignment returns the named groups together
 * with, for each segment, the marks asked for and the marks present, so a mismatch shows up as two
 * different counts. Marks are referred to by their index in the caller's span.
 */
#include "core/scan/transcription.h"

#include <algorithm>

#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

std::string utf8_of(char32_t c) {
  std::string s;
  unicode::append_utf8(s, c);
  return s;
}

}  // namespace

std::vector<TranscriptionToken> transcription_tokens(std::string_view line) {
  const std::u32string text = unicode::utf8_to_utf32(line);
  std::vector<TranscriptionToken> tokens;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (unicode::is_white_space(c)) continue;
    if (c == U'[') {
      // The scan stops at white space or a second '[', so in "[a[bc]" the first '[' and the 'a'
      // stay ordinary characters and only "bc" forms a group.
      std::size_t close = i + 1;
      while (close < text.size() && text[close] != U']' && text[close] != U'[' &&
             !unicode::is_white_space(text[close]))
        ++close;
      if (close < text.size() && text[close] == U']') {
        std::vector<std::u32string> parts(1);
        for (std::size_t k = i + 1; k < close; ++k) {
          if (text[k] == U'+')
            parts.emplace_back();
          else
            parts.back() += text[k];
        }
        std::u32string joined;
        bool all_filled = true;
        for (const std::u32string& p : parts) {
          joined += p;
          all_filled = all_filled && !p.empty();
        }
        // "[fi]" is one token on one mark and "[a+b]" is "ab" on two marks. A group with under two
        // characters or an empty part, such as "[a+]", falls through and its brackets and plus
        // signs each become a token.
        if (joined.size() >= 2 && (parts.size() == 1 || all_filled)) {
          tokens.push_back({unicode::utf32_to_utf8(joined), std::uint32_t(parts.size())});
          i = close;
          continue;
        }
      }
    }
    tokens.push_back({utf8_of(c), 1});
  }
  return tokens;
}

void assign_tokens(const std::vector<TranscriptionToken>& tokens, std::span<const std::uint32_t> marks,
                   std::vector<NamedMarks>& names) {
  std::size_t e = 0;
  for (const TranscriptionToken& t : tokens) {
    // e never exceeds marks.size(), so the subtraction cannot wrap. The first token that does not
    // fit ends the naming: with 3 marks and tokens asking 2, 2 and 1, only the first is named.
    if (t.marks > marks.size() - e) return;
    names.push_back({t.text, std::vector<std::uint32_t>(marks.begin() + std::ptrdiff_t(e),
                                                        marks.begin() + std::ptrdiff_t(e + t.marks))});
    e += t.marks;
  }
}

namespace {

std::uint32_t marks_asked(const std::vector<TranscriptionToken>& tokens) {
  std::uint64_t n = 0;
  for (const TranscriptionToken& t : tokens) n += t.marks;
  return std::uint32_t(std::min<std::uint64_t>(n, UINT32_MAX));
}

// A final newline opens no extra line, so "a\n" is one line, while "a\n\nb" is three with an empty
// middle one.
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t feed = text.find('\n', start);
    std::string_view line = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return lines;
}

}  // namespace

TranscriptionAlignment align_transcription(std::string_view text, std::span<const InkMark> marks) {
  std::size_t depth = 0;
  for (const InkMark& m : marks) depth = std::max<std::size_t>(depth, std::size_t(m.line) + 1);
  std::vector<std::vector<std::uint32_t>> buckets(depth);
  // Marks keep their span order within a line, and that order decides which token each one gets.
  for (std::size_t i = 0; i < marks.size(); ++i) buckets[marks[i].line].push_back(std::uint32_t(i));

  std::vector<std::vector<TranscriptionToken>> lines;
  for (std::string_view line : text_lines(text)) lines.push_back(transcription_tokens(line));
  TranscriptionAlignment out;
  out.by_lines = lines.size() > 1;
  // A single line of text runs on across all the mark lines, in line order, and yields one
  // segment.
  if (!out.by_lines) {
    std::vector<std::uint32_t> all;
    all.reserve(marks.size());
    for (const auto& bucket : buckets) all.insert(all.end(), bucket.begin(), bucket.end());
    const std::vector<TranscriptionToken> none;
    const std::vector<TranscriptionToken>& tokens = lines.empty() ? none : lines[0];
    assign_tokens(tokens, all, out.names);
    out.segments.push_back({0, marks_asked(tokens), std::uint32_t(marks.size())});
    return out;
  }
  static const std::vector<TranscriptionToken> kNoTokens;
  static const std::vector<std::uint32_t> kNoMarks;
  // Each line starts afresh, so a shortage in one does not shift the next. Surplus lines on either
  // side still get a segment, with a count of 0 for the other.
  for (std::size_t i = 0; i < std::max(lines.size(), depth); ++i) {
    const auto& tokens = i < lines.size() ? lines[i] : kNoTokens;
    const auto& bucket = i < depth ? buckets[i] : kNoMarks;
    assign_tokens(tokens, bucket, out.names);
    out.segments.push_back({std::uint32_t(i), marks_asked(tokens), std::uint32_t(bucket.size())});
  }
  return out;
}

std::string sign_glyph_name(const Font& font, std::string_view name) {
  const std::u32string chars = unicode::utf8_to_utf32(name);
  if (chars.size() == 1) {
    // A glyph the font already has for this character lends its own name; longer strings are named
    // without consulting the font.
    if (auto index = glyph_index_by_unicode(font, std::uint32_t(chars[0]))) return font.glyphs[*index]->name;
    return glyph_name_for_char(std::uint32_t(chars[0]));
  }
  std::string out;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (i) out += '_';
    out += glyph_name_for_char(std::uint32_t(chars[i]));
  }
  return out;
}

}  // namespace quillora
