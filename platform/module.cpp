#include "platform/module.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "platform/process.h"

namespace quillora {

Result<void*, std::string> program_module_symbol(const std::string& file_name, const char* symbol) {
  std::vector<std::filesystem::path> places;
  if (auto program = running_program_path()) places.push_back(program->parent_path() / file_name);
#ifdef QUILLORA_MODULE_DIR
  // Test and benchmark programs run from their own folders of the build tree.
  const std::filesystem::path built = std::filesystem::path(QUILLORA_MODULE_DIR) / file_name;
  if (places.empty() || places.front() != built) places.push_back(built);
#endif
  std::string reasons;
  for (const auto& place : places) {
    std::error_code ec;
    if (!std::filesystem::exists(place, ec)) {
      reasons += "\n  " + place.string() + ": not found";
      continue;
    }
    // RTLD_LOCAL: what the module links stays out of the names other modules see.
    void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      reasons += "\n  " + place.string() + ": " + (why ? why : "cannot be loaded");
      continue;
    }
    if (void* address = ::dlsym(handle, symbol)) return address;
    reasons += "\n  " + place.string() + ": no " + symbol;
  }
  return fail_with("module " + file_name + " unavailable:" + reasons);
}

}  // namespace quillora
