#pragma once
// Diagnostics of the feature-file front end: what went wrong, how badly, and
// the bytes of the source it is about.
#include <cstdint>
#include <string>
#include <vector>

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

bool has_errors(const Diagnostics& diagnostics);
// The first diagnostic of error severity, or null.
const Diagnostic* first_error(const Diagnostics& diagnostics);

}  // namespace quillora::compiler::fea
