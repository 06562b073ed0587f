#pragma once
// Sources handed to the compiler in memory: the records a UFO package reads
// into, with no file written or read for them.
#include <filesystem>

#include "compiler/compiler.h"
#include "ufo/ufo.h"

namespace quillora::compiler {

// One master's records, compiled as a static font. Feature code includes
// resolve below `include_root` (relative names only, no ".."); an empty root
// makes every include fail with a message.
Result<CompilerInput, CompileError> open_compiler_input(ufo::UfoFont master,
                                                        const std::filesystem::path& include_root);

}  // namespace quillora::compiler
