#pragma once
// A static TrueType font from its glyphs and font-wide values.
#include <cstdint>
#include <vector>

#include "common/result.h"
#include "compiler/ttf/static_font.h"

namespace quillora::compiler {

Result<std::vector<uint8_t>> build_static_ttf(const StaticFontInput& input, const BuildOptions& options);

}  // namespace quillora::compiler
