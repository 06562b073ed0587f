#pragma once
// Diagnostics of the feature-file front end: what went wrong, how badly, and
// the bytes of the source it is about.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"

namespace quillora::compiler::fea {

// A half-open byte range [begin, end) in one source file. `file` indexes the
// list of file names of the parse (0 is the main file).
struct SourceRange {
  std::uint32_t file = 0;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

enum class Severity { error, warning };

struct Diagnostic {
  Severity severity = Severity::error;
  std::string message;
  std::string file;  // name of the source file the range points into
  SourceRange range;
};

using Diagnostics = std::vector<Diagnostic>;

// The first diagnostic of error severity, or null.
const Diagnostic* first_error(const Diagnostics& diagnostics);

// A diagnostic as a person reads it: the file it is about, its line and
// column counted from 1, what went wrong and the text of that line.
struct LocatedDiagnostic {
  std::string file;          // empty for the main file
  std::uint32_t line = 0;    // 0: the diagnostic stands at no place of a text
  std::uint32_t column = 0;  // in bytes from the start of the line
  std::string message;       // worded by the parser, in the language of the parse
  std::string line_text;     // the line, without its surrounding blanks
};

// Where `diagnostic` stands in the texts of its parse (ParseResult::texts,
// by file index).
LocatedDiagnostic locate(const Diagnostic& diagnostic, const std::vector<std::string>& texts);
// The diagnostic as one line in `lang`: "line 2: message — “text”", led by
// the file's name when it is an included file ("a.fea, line 2: …"), the
// message alone when it has no place.
std::string located_text(const LocatedDiagnostic& diagnostic, Lang lang);

}  // namespace quillora::compiler::fea
