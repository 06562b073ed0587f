#pragma once
// Shared modules of the program's own (the window layer, the lib2geom and
// Clipper calls), opened when first needed so that a start which never uses
// them maps none of the libraries behind them.
#include <string>

#include "base/result.h"

namespace quillora {

// Opens the module `file_name` (a bare file name such as "quillora_window.so")
// from the running program's folder, else from the folder the build wrote its
// modules to, and gives the address of its `symbol`. A module stays open for
// the life of the process; opening it again gives the same handle. The error
// names every place tried and the loader's reason.
Result<void*, std::string> program_module_symbol(const std::string& file_name, const char* symbol);

}  // namespace quillora
