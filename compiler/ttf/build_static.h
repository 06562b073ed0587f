#pragma once
// A static TrueType font from its glyphs and font-wide values.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "compiler/ttf/static_font.h"

namespace quillora::compiler {

// What a build reports beside its bytes: the glyph order (source names) and the
// name each glyph carries in the font.
struct BuildReport {
  std::vector<std::string> glyph_order;
  std::vector<std::string> font_names;
  // A variable build that failed on a source other than the default: that
  // failure is the build's, before any of its layout tables.
  bool source_failed = false;
  // The glyph names did not fit a format 2 post table: it was written as format 3.
  bool post_without_names = false;
};

Result<std::vector<uint8_t>> build_static_ttf(const StaticFontInput& input, const BuildOptions& options,
                                              BuildReport* report = nullptr);

}  // namespace quillora::compiler
