#pragma once
// OTF fonts (CFF outlines): the TrueType build, reopened, every glyph given a
// cubic outline (the model's drawing where the glyph is the model's), and the
// glyf/loca pair replaced by a CFF table with hint values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/fontbuild/font_build.h"
#include "core/model/outline.h"
#include "core/model/path.h"

namespace quillora {

// A static font (one master, or reduced by font_for_master): outlines from its first master.
BuildResult compile_otf(const Font& font, const BuildContext& context = {});
BuildResult compile_master_otf(const Font& font, std::string_view master_id, const BuildContext& context = {});
BuildResult compile_instance_otf(const Font& font, const Location& location, std::string_view name,
                                       const BuildContext& context = {});
// The instance under the family it names (instance_font), then compile_otf.
BuildResult compile_instance_otf(const Font& font, const Instance& instance, const BuildContext& context = {});

// The PostScript and full names of the CFF table: the compiled font's name
// records 6 and 4, else the family and master names ("Sanstitre-Regular",
// "Sans titre Regular").
std::pair<std::string, std::string> cff_font_names(ByteView ttf, std::string_view family,
                                                   std::string_view master_name);

// The cubic outline for CFF of the glyph's layer under master_id (empty when
// it has none): inked first as every export inks it when it has a brush,
// closed contours with at least two on-curve nodes and loops of off-curve
// nodes alone (quadratic, raised to cubics), components flattened down
// to 16 levels, within the component budget (marked exhausted when cut). The
// glyphs whose inking fell back are added to `ink_fallbacks` when given.
Path cff_glyph_path(const Font& font, const Glyph& glyph, std::string_view master_id, int depth = 0,
                    ComponentBudget* budget = nullptr, std::vector<std::string>* ink_fallbacks = nullptr);

}  // namespace quillora
