#pragma once
// What a Glyphs file holds beyond the model's fields, kept with the records it
// belongs to under the section "glyphs" and written back by the Glyphs writer:
// the raw keys of the font, its masters, instances, glyphs and layers that the
// model does not read (custom parameters, userData, properties, dates,
// annotations, hints …), the layers the model has no kind for (backups and
// the like), the instances the model does not list (inactive ones, variable
// settings), the extra keys of components, and the values the model reads in
// part (alignment zones, localised names, mark colours, feature flags) with
// what the model held when they were read, so that a value the designer
// changes in the program wins over the kept one.
//
// Format 3 files keep every key; format 2 files keep the keys both formats
// share (custom parameters, userData), since their other keys would not read
// back in the format-3 file the writer makes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/font.h"
#include "core/model/kept.h"

namespace quillora {
namespace glyphs {
struct PlistValue;
}

inline constexpr std::string_view kGlyphsSection = "glyphs";

KeptValue kept_from_glyphs(const glyphs::PlistValue& value, std::string key = {});
// The dictionary without the keys listed (and without any key at all for a
// value that is not a dictionary).
KeptValue kept_glyphs_dict(const glyphs::PlistValue& dict, const std::vector<std::string_view>& skip,
                           std::string key = {});
// The value in the Glyphs syntax, as one line per dictionary entry and array
// item the way the writer lays files out.
std::string glyphs_value_text(const KeptValue& value);
// "key = value;" for each entry of the dictionary.
std::string glyphs_entries_text(const KeptValue& dict);

// The font's rules, every condition of every set, as a Glyphs file's font
// user data keeps them for this program's reading (what the file can say as
// bracket layers it says as well, for other readers); the bracket layers
// made of them carry the marker key in their own user data.
inline constexpr std::string_view kRulesUserDataKey = "com.quillora.rules";
inline constexpr std::string_view kRuleLayerUserDataKey = "com.quillora.rule";
KeptValue kept_rules(const std::vector<Rule>& rules);
// Rules read back from that value; a rule without a name, subs or sets is
// read as far as it goes.
std::vector<Rule> rules_from_kept(const KeptValue& rules);

// The indices of the font's masters in the order the Glyphs file it was read
// from listed them, while the font still has exactly those masters; the
// model's order (default first) otherwise.
std::vector<std::size_t> glyphs_file_master_order(const Font& font);

// A kept value read as a number: a number, or a bare token or string that
// reads whole as a finite one (the Glyphs syntax writes numbers as tokens).
std::optional<double> glyphs_number(const KeptValue* value);

// The font's definitions of metrics of their own for zones off the metrics
// ({name = "zone 1";} …), and of its stems, horizontal ones first
// ({horizontal = 1; name = hStem0;} …), as Glyphs 3 makes them of a
// format-2 file.
KeptValue glyphs_zone_metrics(std::size_t count, std::string key = {});
KeptValue glyphs_stem_definitions(std::size_t horizontal, std::size_t vertical, std::string key = {});

// Windows code pages as Glyphs names them ("codePageRanges"), and their bits in OS/2.
inline constexpr std::pair<int, int> kGlyphsCodePageBits[] = {
    {1252, 0},  {1250, 1},  {1251, 2},  {1253, 3},  {1254, 4},  {1255, 5},  {1256, 6},  {1257, 7},
    {1258, 8},  {874, 16},  {932, 17},  {936, 18},  {949, 19},  {950, 20},  {1361, 21}, {869, 48},
    {866, 49},  {865, 50},  {864, 51},  {863, 52},  {862, 53},  {861, 54},  {860, 55},  {857, 56},
    {855, 57},  {852, 58},  {775, 59},  {737, 60},  {708, 61},  {850, 62},  {437, 63}};

// The colour mark of the model (eight labels) for a Glyphs colour (an index of
// its twelve colours, or an (r,g,b,a) list), and back.
std::optional<std::uint8_t> mark_from_glyphs_color(const KeptValue& color);
int glyphs_color_index(std::uint8_t mark);

// Guides of a master or layer, format 3 ("guides", pos and angle) or format 2
// ("guideLines", position "{x, y}").
std::vector<Guide> guides_from_glyphs(const glyphs::PlistValue& owner, int format);
std::string glyphs_guides_text(const std::vector<Guide>& guides);

}  // namespace quillora
