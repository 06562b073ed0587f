#pragma once
// A static font's outlines as CFF: the cubic outlines of the input glyphs,
// their components flattened, written in the final glyph order beside the
// metrics the TrueType preparation measured.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "compiler/tables/cff.h"
#include "compiler/ttf/static_font.h"
#include "compiler/ttf/tt_glyph.h"

namespace quillora::compiler {

// Components resolve at most this many levels below the glyph drawn, and at
// most this many component instances are drawn into one glyph.
inline constexpr int kCffComponentDepth = 16;
inline constexpr std::size_t kCffComponentBudget = 10000;

// The outline of every glyph of the order, by source name: the input glyph's
// contours and its components' (closed contours of at least two on-curve
// points, and loops of off-curve points alone, as quadratic loops); a glyph the
// compiler made itself keeps its TrueType outline. Fails naming the first glyph
// whose components pass the budget. Stems are measured on helper threads.
Result<std::vector<CffGlyph>> cff_glyphs(const StaticFontInput& input, const std::vector<TtGlyph>& order,
                                         const std::vector<std::string>& font_names, const OverlapMerger& merge,
                                         const std::atomic<bool>* cancel, Lang lang);

// The flattened outline of the input glyph named `name` (empty when none).
CffPath cff_glyph_path(const StaticFontInput& input, const std::string& name);

// The CFF table of the font: names from the name table's full and PostScript
// names, widths from the prepared glyphs, hint values from the input's metrics
// and stated values, the slant and underline of the post table written.
struct CffFontNames {
  std::string postscript_name, family, full_name;
};
Result<CffBytes> build_cff(const StaticFontInput& input, const std::vector<TtGlyph>& order,
                           const std::vector<CffGlyph>& glyphs, const CffFontNames& names, const CffBytes& post,
                           const OverlapMerger& merge, Lang lang);

}  // namespace quillora::compiler
