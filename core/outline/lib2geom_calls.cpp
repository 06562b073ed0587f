/*
 * Fetches the module's function table through a static initialiser, which C++ runs once even with
 * several threads calling, so a null result is kept and not retried.
 */
#include "core/outline/lib2geom_calls.h"

#include <spdlog/spdlog.h>

#include "platform/module.h"

namespace quillora::geom {

const Lib2geomCalls* lib2geom_calls() {
  static const Lib2geomCalls* const calls = []() -> const Lib2geomCalls* {
    auto entry = program_module_symbol("quillora_lib2geom.so", "quillora_lib2geom_calls");
    if (!entry) {
      spdlog::error("{}", entry.error());
      return nullptr;
    }
    using Entry = const Lib2geomCalls* (*)();
    return reinterpret_cast<Entry>(*entry)();
  }();
  return calls;
}

}  // namespace quillora::geom
