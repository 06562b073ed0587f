#pragma once
// The font information a UFO or an imported compiled font states (kept with
// its masters under "ufo.fontinfo") as the Glyphs parameters that read back to
// the same values: vertical metrics, underline, style linking, weight and
// width classes, OS/2 ranges, panose, the typo-metrics flag and the
// alignment zones that sit on a metric.
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "core/model/font.h"
#include "core/model/kept.h"

namespace quillora {

struct StatedParameters {
  std::vector<std::string> texts;  // each a whole "{ name = …; value = …; }" entry
  std::set<std::string> names;
};

// The master's stated values as master parameters, but those named in
// `already` (the parameters the file kept for the master or the font).
StatedParameters master_parameters_from_fontinfo(const Font& font, const Master& master,
                                                 const std::set<std::string>& already);
// The font-wide ones (typo-metrics flag, panose, code pages, Unicode ranges,
// fixed pitch) as the first master states them, but those named in `already`.
StatedParameters font_parameters_from_fontinfo(const Font& font, const std::set<std::string>& already);
// The stated blue values as Glyphs zones: those that start or end at one of
// the master's metrics as the overshoot of that metric by type ("x-height" →
// 12), the others as (position, overshoot) pairs of metrics of their own,
// in the order stated. None when the master states no blue values.
struct StatedZones {
  KeptValue on_metrics = KeptValue::dict("zones");
  std::vector<std::pair<double, double>> own;
};
std::optional<StatedZones> zones_from_fontinfo(const Font& font, const Master& master);
// The stated stem snap widths by direction, as the master's Glyphs stems.
struct StatedStems {
  std::vector<double> horizontal, vertical;
};
StatedStems stems_from_fontinfo(const Font& font, const Master& master);

// Feature code with its `table GDEF { … } GDEF;` block taken out, the glyph
// classes that block's GlyphClassDef gave (1 base, 2 ligature, 3 mark,
// 4 component) and the caret positions of its LigatureCaretByPos rules. A
// Glyphs file leaves the GDEF table to its glyphs' categories and "caret_"
// anchors: readers of the format build it from them and refuse a block of
// the features' own.
struct GdefSplit {
  std::string code;
  std::map<std::string, int> classes;
  std::map<std::string, std::vector<double>> carets;
};
// The layer with an anchor "caret_1", "caret_2" … on the baseline at each
// caret position, unless it has caret anchors of its own.
Layer layer_with_carets(const Layer& layer, const std::vector<double>& carets);
GdefSplit split_gdef_block(const std::string& features);
// The Glyphs category keys (one "key = value;" line each) that give the glyph
// that GDEF class.
std::string glyphs_category_for_class(const Glyph& glyph, int gdef_class);

// Font-information keys and the Glyphs master parameters that state them.
struct FontinfoParameter {
  std::string_view ufo_key, glyphs_name;
};
std::span<const FontinfoParameter> fontinfo_master_parameters();

// The names of the custom parameters in a kept "customParameters" list.
std::set<std::string> parameter_names(const KeptValue* list);

}  // namespace quillora
