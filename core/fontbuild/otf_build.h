#pragma once
// OTF fonts (CFF outlines): the build asks the compiler for CFF outlines,
// drawn from the same sources as the TrueType ones, before their conversion
// to quadratics.
#include <string_view>

#include "compiler/tables/cff.h"
#include "core/fontbuild/font_build.h"
#include "core/model/font.h"

namespace quillora {

// How the compiler merges a glyph's overlaps before it measures the stems of
// its CFF outline: through the boolean operations of the calling thread, the
// outline's contours closed. None where a glyph has one contour or the union
// fails (the stems are then measured on the outline as drawn).
compiler::OverlapMerger stem_overlap_merger();

// A static font (one master, or reduced by font_for_master): outlines from its first master.
BuildResult compile_otf(const Font& font, const BuildContext& context = {});
BuildResult compile_master_otf(const Font& font, std::string_view master_id, const BuildContext& context = {});
BuildResult compile_instance_otf(const Font& font, const Location& location, std::string_view name,
                                       const BuildContext& context = {});
// The instance under the family it names (instance_font), then compile_otf.
BuildResult compile_instance_otf(const Font& font, const Instance& instance, const BuildContext& context = {});

}  // namespace quillora
