#pragma once
// Sources handed to the compiler in memory: the records a UFO package reads
// into, with no file written or read for them.
#include <filesystem>
#include <vector>

#include "compiler/compiler.h"
#include "ufo/ufo.h"

namespace quillora::compiler {

// One master's records, compiled as a static font. Feature code includes are
// named relative to `include_root` and must lie below one of `include_fences`
// (none: below `include_root`); an empty root makes every include fail with a message.
// `family`: the settings of the family the master belongs to (a designspace's lib).
Result<CompilerInput, CompileError> open_compiler_input(ufo::UfoFont master,
                                                        const std::filesystem::path& include_root,
                                                        std::vector<std::filesystem::path> include_fences = {},
                                                        FamilySettings family = {});

}  // namespace quillora::compiler
