#include "core/preview/text_layout.h"

#include "core/unicode/unicode.h"

namespace quillora {

const char* direction_name(TextDirection direction) {
  switch (direction) {
    case TextDirection::Ltr: return "ltr";
    case TextDirection::Rtl: return "rtl";
    case TextDirection::Auto: break;
  }
  return "auto";
}

TextDirection text_direction(std::string_view text, TextDirection setting) {
  if (setting != TextDirection::Auto) return setting;
  for (size_t i = 0; i < text.size();) {
    const BidiClass c = bidi_class(uint32_t(unicode::next_utf8_char(text, i)));
    if (c == BidiClass::L) return TextDirection::Ltr;
    if (c == BidiClass::R || c == BidiClass::AL) return TextDirection::Rtl;
  }
  return TextDirection::Ltr;
}

namespace {

// Whether a cut may fall before the character: one that belongs to the
// cluster before it (a mark, a joiner, one after a zero-width joiner) may not.
bool starts_cluster(char32_t c, char32_t before) {
  constexpr char32_t kZwnj = 0x200C, kZwj = 0x200D;
  return before != kZwj && c != kZwj && c != kZwnj && !unicode::is_mark(c);
}

// The word cut into pieces no wider than `max_width`, each the longest run of
// whole clusters that fits, and at least one cluster. The clusters' own widths
// (letters recur, so the measure's memo serves most of them) guess where a
// piece ends; the piece shaped whole then moves the end back while it is too
// wide and on while one more cluster still fits, so that a long word costs a
// few shapings a piece rather than one per cluster.
std::vector<std::string_view> cut_word(std::string_view word, float max_width, const MeasureWord& measure) {
  std::vector<size_t> bounds{0};  // the byte offsets where a cut may fall, both ends included
  char32_t before = 0;
  for (size_t i = 0; i < word.size();) {
    const size_t at = i;
    const char32_t c = unicode::next_utf8_char(word, i);
    if (at > 0 && starts_cluster(c, before)) bounds.push_back(at);
    before = c;
  }
  bounds.push_back(word.size());
  const size_t last = bounds.size() - 1;
  std::vector<float> cluster(bounds.size(), 0);
  for (size_t k = 1; k <= last; ++k) cluster[k] = measure(word.substr(bounds[k - 1], bounds[k] - bounds[k - 1]));
  const auto piece_width = [&](size_t from, size_t to) {
    return measure(word.substr(bounds[from], bounds[to] - bounds[from]));
  };
  std::vector<std::string_view> pieces;
  for (size_t start = 0; start < last;) {
    size_t end = start + 1;
    for (float sum = cluster[end]; end < last && sum + cluster[end + 1] <= max_width;) sum += cluster[++end];
    while (end > start + 1 && piece_width(start, end) > max_width) --end;
    while (end < last && piece_width(start, end + 1) <= max_width) ++end;
    pieces.push_back(word.substr(bounds[start], bounds[end] - bounds[start]));
    start = end;
  }
  return pieces;
}

}  // namespace

std::vector<std::string> wrap_line(std::string_view line, float max_width, float space_width,
                                   const MeasureWord& measure, LongWords long_words) {
  std::vector<std::string> out;
  std::string current;
  float width = 0;
  size_t i = 0;
  while (i <= line.size()) {
    size_t j = line.find(' ', i);
    if (j == std::string_view::npos) j = line.size();
    const std::string_view word = line.substr(i, j - i);
    i = j + 1;
    if (word.empty()) continue;
    const float m = measure(word);
    if (!current.empty() && max_width >= width + space_width + m) {
      current += ' ';
      current += word;
      width += space_width + m;
      continue;
    }
    if (!current.empty()) out.push_back(std::move(current));
    current = word;
    width = m;
    if (long_words == LongWords::Cut && m > max_width) {
      const std::vector<std::string_view> pieces = cut_word(word, max_width, measure);
      for (size_t p = 0; p + 1 < pieces.size(); ++p) out.emplace_back(pieces[p]);
      current = pieces.back();
      width = measure(pieces.back());
    }
  }
  if (!current.empty() || out.empty()) out.push_back(std::move(current));
  return out;
}

std::vector<std::string_view> text_paragraphs(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t eol = text.find('\n', start);
    const bool last = eol == std::string_view::npos;
    std::string_view piece = text.substr(start, last ? std::string_view::npos : eol - start);
    if (!last && !piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    out.push_back(piece);
    if (last) break;
    start = eol + 1;
  }
  return out;
}

std::string_view first_text_line(std::string_view text) {
  const std::vector<std::string_view> pieces = text_paragraphs(text);
  return pieces.empty() ? std::string_view() : pieces.front();
}

std::vector<PreviewLine> layout_text_lines(std::string_view text, float max_width, float space_width,
                                           TextDirection setting, const MeasureWord& measure, LongWords long_words) {
  std::vector<PreviewLine> out;
  for (const std::string_view piece : text_paragraphs(text)) {
    const TextDirection direction = text_direction(piece, setting);
    for (std::string& line : wrap_line(piece, max_width, space_width, measure, long_words))
      out.push_back({std::move(line), direction});
  }
  if (out.empty())
    out.push_back({{}, setting == TextDirection::Rtl ? TextDirection::Rtl : TextDirection::Ltr});
  return out;
}

}  // namespace quillora
