/*
 * Builds the line and sign structure of a reading from flat marks and named groups. Groups become
 * signs first, the marks they leave over become single signs, and each line is then sorted by left
 * edge before its names are numbered. Signs hold indices into the reading's own copy of the marks,
 * so that copy must keep its order.
 */
#include "core/cardreader/reading.h"

#include <algorithm>
#include <stdexcept>

#include "core/glyphdata/glyph_names.h"
#include "core/unicode/unicode.h"

namespace quillora {

std::string_view specimen_line_kind_text(SpecimenLineKind kind, Lang lang) {
  switch (kind) {
    case SpecimenLineKind::Transcribed: return tr(lang, "transcrit", "transcribed");
    case SpecimenLineKind::Capitals: return tr(lang, "capitales", "capitals");
    case SpecimenLineKind::Lowercase: return tr(lang, "minuscules", "lower case");
    case SpecimenLineKind::FiguresAndSigns: return tr(lang, "chiffres et signes", "figures and signs");
    case SpecimenLineKind::Other: break;
  }
  return tr(lang, "autre", "other");
}

SignName sign_name_for_text(const std::string& text, std::uint64_t sign) {
  SignName n;
  n.text = text;
  n.sign = sign;
  const std::u32string chars = unicode::utf8_to_utf32(text);
  // Counted in code points, not bytes: "é" as one code point is single although it takes two
  // bytes, while "fi" is not single and leaves ch at 0. Empty text gives an empty glyph name.
  n.single = chars.size() == 1;
  if (n.single) n.ch = chars[0];
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (i) n.glyph += '_';
    n.glyph += glyph_name_for_char(std::uint32_t(chars[i]));
  }
  return n;
}

SpecimenSign sign_of_marks(std::span<const InkMark> marks, const std::vector<std::uint64_t>& indices) {
  SpecimenSign s;
  s.marks = indices;
  bool first = true;
  for (std::uint64_t i : indices) {
    if (i >= marks.size()) throw std::out_of_range("mark index outside the mark list");
    const InkMark& m = marks[i];
    // The first mark sets the box outright, since a minimum taken against an initial zero would
    // pin it to the origin.
    if (first) s.x0 = m.x0, s.y0 = m.y0, s.x1 = m.x1, s.y1 = m.y1, first = false;
    else
      s.x0 = std::min(s.x0, m.x0), s.y0 = std::min(s.y0, m.y0), s.x1 = std::max(s.x1, m.x1),
      s.y1 = std::max(s.y1, m.y1);
  }
  return s;
}

SpecimenReading specimen_lines_from_marks(std::span<const InkMark> marks, const std::vector<NamedMarkGroup>& groups) {
  std::size_t line_count = 0;
  for (const InkMark& m : marks) line_count = std::max<std::size_t>(line_count, std::size_t(m.line) + 1);
  std::vector<std::vector<std::pair<SpecimenSign, std::optional<std::string>>>> per_line(line_count);
  std::vector<bool> used(marks.size(), false);
  for (const NamedMarkGroup& g : groups) {
    if (g.marks.empty()) continue;
    // This call checks the group's indices and throws on a bad one, so it must come before they
    // are used unchecked on used and marks.
    SpecimenSign s = sign_of_marks(marks, g.marks);
    for (std::uint64_t i : g.marks) used[i] = true;
    per_line[marks[g.marks.front()].line].emplace_back(std::move(s), g.name);
  }
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (!used[i]) per_line[marks[i].line].emplace_back(sign_of_marks(marks, {i}), std::nullopt);
  SpecimenReading r;
  r.marks.assign(marks.begin(), marks.end());
  r.has_text = true;
  for (auto& entries : per_line) {
    // Line numbers without signs are skipped, so a position in r.lines can be lower than the
    // marks' line value.
    if (entries.empty()) continue;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first.x0 < b.first.x0; });
    SpecimenLine line;
    for (std::size_t p = 0; p < entries.size(); ++p) {
      line.signs.push_back(entries[p].first);
      // A name's sign is its position after the sort, counting unnamed signs too: if only the
      // third sign is named, it gets 2.
      if (entries[p].second) line.named.push_back(sign_name_for_text(*entries[p].second, p));
    }
    r.lines.push_back(std::move(line));
  }
  return r;
}

}  // namespace quillora
