/*
 * Finds where a text wraps and keeps those places valid while the text is edited. The wrap is a
 * list of byte offsets; since a space and a line feed are one byte each, the same offsets serve
 * the text and its shown form. Edits move the offsets instead of measuring the text again.
 */
#include "app/ui/preview/sample_editor.h"

#include <algorithm>

namespace quillora {

std::vector<std::size_t> sample_editor_layouter(std::string_view text, float width,
                                                const std::function<float(std::string_view)>& measure) {
  std::vector<std::size_t> soft;
  const float space = measure(" ");
  std::size_t line_start = 0;
  while (line_start <= text.size()) {
    std::size_t line_end = text.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = text.size();
    float line_width = 0;
    bool has_word = false;
    std::size_t i = line_start;
    while (i < line_end) {
      const std::size_t spaces_from = i;
      while (i < line_end && text[i] == ' ') ++i;
      const std::size_t word_from = i;
      while (i < line_end && text[i] != ' ') ++i;
      if (word_from == i) break;  // trailing spaces
      const float spaces = float(word_from - spaces_from) * space;
      const float word = measure(text.substr(word_from, i - word_from));
      if (has_word && word_from > spaces_from && line_width + spaces + word > width) {
        // Of several spaces only the last becomes the break. With "aa bb" and room for "aa" alone,
        // word_from is 3 and offset 2 is recorded.
        soft.push_back(word_from - 1);
        line_width = word;
      } else {
        line_width += spaces + word;
      }
      has_word = true;
    }
    line_start = line_end + 1;
  }
  return soft;
}

std::string with_soft_breaks(std::string text, const std::vector<std::size_t>& soft) {
  for (std::size_t at : soft)
    if (at < text.size() && text[at] == ' ') text[at] = '\n';
  return text;
}

std::string without_soft_breaks(std::string shown, const std::vector<std::size_t>& soft) {
  for (std::size_t at : soft)
    if (at < shown.size() && shown[at] == '\n') shown[at] = ' ';
  return shown;
}

std::string shown_piece_as_text(std::string piece, std::size_t from, const std::vector<std::size_t>& soft) {
  for (std::size_t at : soft)
    if (at >= from && at - from < piece.size() && piece[at - from] == '\n') piece[at - from] = ' ';
  return piece;
}

std::vector<std::size_t> soft_breaks_after_edit(std::string_view before, std::string_view after,
                                                const std::vector<std::size_t>& soft) {
  std::size_t prefix = 0;
  const std::size_t shorter = std::min(before.size(), after.size());
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  // Limiting the suffix to what the prefix left stops the two from overlapping when letters
  // repeat.
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
  std::vector<std::size_t> out;
  // From "a b c" to "a xb c" the prefix is 2 and the suffix 3: offset 1 stays, offset 3 becomes 4.
  for (std::size_t at : soft) {
    if (at < prefix) out.push_back(at);
    else if (at >= before.size() - suffix && at < before.size()) out.push_back(at - before.size() + after.size());
  }
  return out;
}

}  // namespace quillora
