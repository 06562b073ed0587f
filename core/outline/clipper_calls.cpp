/*
 * Opens the clipping module and fetches its table inside the initialiser of a static, so
 * concurrent first callers wait for one attempt, and a null from a failure is kept rather than
 * retried.
 */
#include "core/outline/clipper_calls.h"

#include <spdlog/spdlog.h>

#include "platform/module.h"

namespace quillora::geom {

const ClipperCalls* clipper_calls() {
  static const ClipperCalls* const calls = []() -> const ClipperCalls* {
    auto entry = program_module_symbol("quillora_clipper.so", "quillora_clipper_calls");
    if (!entry) {
      spdlog::error("{}", entry.error());
      return nullptr;
    }
    using Entry = const ClipperCalls* (*)();
    return reinterpret_cast<Entry>(*entry)();
  }();
  return calls;
}

}  // namespace quillora::geom
