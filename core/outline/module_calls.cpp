// The tables of the outline geometry's modules (lib2geom_calls.h,
// clipper_calls.h), each opened on its first call.
#include <spdlog/spdlog.h>

#include "core/outline/clipper_calls.h"
#include "core/outline/lib2geom_calls.h"
#include "platform/module.h"

namespace quillora::geom {
namespace {

// The table the module's entry gives, or null when the module cannot be
// opened (the reason is logged).
template <class Table>
const Table* open_module_table(const char* file_name, const char* entry_symbol) {
  auto entry = program_module_symbol(file_name, entry_symbol);
  if (!entry) {
    spdlog::error("{}", entry.error());
    return nullptr;
  }
  using Entry = const Table* (*)();
  return reinterpret_cast<Entry>(*entry)();
}

}  // namespace

const Lib2geomCalls* lib2geom_calls() {
  static const Lib2geomCalls* const calls =
      open_module_table<Lib2geomCalls>("quillora_lib2geom.so", "quillora_lib2geom_calls");
  return calls;
}

const ClipperCalls* clipper_calls() {
  static const ClipperCalls* const calls = open_module_table<ClipperCalls>("quillora_clipper.so", "quillora_clipper_calls");
  return calls;
}

}  // namespace quillora::geom
