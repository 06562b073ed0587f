/*
 * Finds the first error in a list of diagnostics and turns byte offsets into lines a person can
 * read. locate computes the place from the parsed texts, and located_text words the result; a line
 * of 0 passes between them to mean that no place is known.
 */
#include "compiler/fea/diagnostics.h"

#include <algorithm>

#include "compiler/wording.h"

namespace quillora::compiler::fea {

// The pointer refers into the given list, so it lasts only while that list is alive and unchanged.
const Diagnostic* first_error(const Diagnostics& diagnostics) {
  for (const auto& d : diagnostics) {
    if (d.severity == Severity::error) return &d;
  }
  return nullptr;
}

namespace {

std::string_view without_blanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

LocatedDiagnostic locate(const Diagnostic& diagnostic, const std::vector<std::string>& texts) {
  LocatedDiagnostic out;
  out.message = diagnostic.message;
  if (diagnostic.range.file != 0) out.file = diagnostic.file;
  // Returning here leaves line at 0, so located_text gives the message alone.
  if (diagnostic.range.file >= texts.size()) return out;
  const std::string_view text = texts[diagnostic.range.file];
  const std::size_t offset = std::min<std::size_t>(diagnostic.range.begin, text.size());
  // Searching from offset - 1 keeps an offset that sits on a newline within the line it ends.
  const std::size_t start = offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1;  // npos + 1 is 0
  const std::size_t end = std::min(text.find('\n', offset), text.size());
  out.line = static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n') + 1);
  out.column = static_cast<std::uint32_t>(offset - start + 1);
  out.line_text = std::string(without_blanks(text.substr(start, end - start)));
  return out;
}

std::string located_text(const LocatedDiagnostic& d, Lang lang) {
  if (d.line == 0) return d.message;
  std::string place = d.file.empty() ? said(lang, {"ligne {}", "line {}"}, d.line)
                                     : said(lang, {"{}, ligne {}", "{}, line {}"}, d.file, d.line);
  if (d.line_text.empty()) return said(lang, {"{} : {}", "{}: {}"}, place, d.message);
  return said(lang, {"{} : {} — « {} »", "{}: {} — “{}”"}, place, d.message, d.line_text);
}

}  // namespace quillora::compiler::fea
