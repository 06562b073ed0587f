#include "compiler/fea/diagnostics.h"

namespace quillora::compiler::fea {

const Diagnostic* first_error(const Diagnostics& diagnostics) {
  for (const auto& d : diagnostics) {
    if (d.severity == Severity::error) return &d;
  }
  return nullptr;
}

bool has_errors(const Diagnostics& diagnostics) { return first_error(diagnostics) != nullptr; }

}  // namespace quillora::compiler::fea
