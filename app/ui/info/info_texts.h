#pragma once
// The texts and small rules of the Font info window that need no interface:
// axis maps and tags, key forms of the kerning tab, the font card's facts, the
// vertical-metrics report texts, the instance buttons and the feature
// examples. The window's files draw with them; tests call them headless.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/settings.h"
#include "core/fontbuild/vertical_metrics.h"
#include "core/model/font.h"
#include "core/outline/kerning_cleanup.h"
#include "core/spacing/kern_groups.h"

namespace quillora {

// One pair of a map as the map field writes it: "100:120", "350.5:400"; a
// value within 1e-6 of a whole number is written as that number.
std::string format_axis_number(double value);
std::vector<std::string> format_axis_map(const std::vector<AxisMapPair>& map);
std::string axis_map_text(const std::vector<AxisMapPair>& map);
// The pairs of a typed map text; pieces that are not two numbers joined by
// ":" are skipped.
std::vector<AxisMapPair> parse_axis_map(std::string_view text);
// What leaving the map field does with its text.
struct MapJudgement {
  enum Kind { Keep, Replace, Refuse } kind = Keep;
  std::vector<AxisMapPair> map;  // Replace: the new map, sorted by user value
};
// One pair or an unreadable text keeps the stored map; blanks clear it; a
// repeated user value, a falling design value or a value that is not finite
// refuses the text.
MapJudgement judge_axis_map(std::string_view text);
std::string map_refused_text(Lang lang);

// A typed axis tag: printable ASCII, one to four characters, taken by no other
// axis. None when acceptable, else the refusal text.
std::optional<std::string> axis_tag_refusal(const Font& font, std::size_t axis_index, std::string_view tag, Lang lang);
// Renames the axis's tag everywhere it is named: master and instance
// locations, intermediate-layer keys and rules.
void rename_axis_tag(Font& font, std::size_t axis_index, const std::string& tag);
// Removes the axis and its entry from every master and instance location;
// layer keys and rules that name it stay. Returns (layers, rules) still
// naming the tag.
std::pair<std::size_t, std::size_t> delete_axis(Font& font, std::size_t axis_index);
std::string axis_still_named_text(Lang lang, std::size_t layers, std::size_t rules, std::string_view tag);
// Keeps min ≤ default ≤ max, the default never moved.
void clamp_axis_bounds(Axis& axis);

// The registered axes the preset buttons offer.
struct AxisPreset {
  const char* tag;
  const char* name;
  double min, default_, max;
};
const std::vector<AxisPreset>& axis_presets();
// Appends the preset's axis; every master gets its default under the tag.
void add_preset_axis(Font& font, const AxisPreset& preset);

// Key forms of the kerning tab: "@O" for "public.kern1.O"; the typed "@O"
// becomes the group of the side.
std::string kerning_key_display(std::string_view key);
std::string typed_kerning_key(std::string_view text, bool first_side);
// Whether the pair passes the filter (trimmed, compared in lower case).
bool pair_passes_filter(std::string_view filter, std::string_view first, std::string_view second);
std::string normalized_filter(std::string_view filter);
std::string clean_up_message(Lang lang, const KernCleanCounts& counts);

// The group proposal's texts.
std::vector<std::string> proposal_member_labels(const KernGroupProposal& group);
std::string proposal_line(Lang lang, const KernGroupProposal& group);

// The font card.
std::string card_version_text(uint16_t major, uint16_t minor);
std::string card_axes_text(const std::vector<Axis>& axes);
std::string card_glyphs_text(Lang lang, const Font& font);

// The vertical metrics report.
std::string metrics_number(double value);  // shortest form, U+2212 for a minus
std::string format_em_value(double line_height, uint16_t upm, Lang lang);
std::string glyph_display_label(const Font& font, std::string_view label);
std::string master_metrics_line(const Font& font, const MasterVerticalMetrics& m, uint16_t upm, Lang lang);
std::string vertical_metrics_check(const Font& font, const VerticalMetricsAnalysis& report, Lang lang);

// The instances tab.
Location axis_default_location(const std::vector<Axis>& axes);
void add_default_instance(Font& font);
// Appends one instance per master whose name no instance has yet.
void add_instance_per_master(Font& font);
// The names of the masters whose file name an instance of the font's own
// family would take.
std::vector<std::string> masters_named_like_instances(const Font& font);
std::string same_name_warning(Lang lang, const std::vector<std::string>& masters);

// The features tab.
// The user's part and the generated block shown above it (empty when the
// stored code does not end with the user's part).
std::pair<std::string, std::string> split_feature_code(const Font& font);
std::string generated_block_title(Lang lang, const std::string& block);
// The example of the tag ("liga", "ss01", "smcp") appended to the code.
void append_feature_example(std::string& code, std::string_view tag);
// The first lines of a build error that are not blank, at most four.
std::string first_error_lines(std::string_view text);
// The preview line under the notes: the last preview build's error, else "the
// code builds" once a preview font is there and no build runs, else nothing.
struct FeaturePreviewLine {
  enum Kind { None, Error, Builds } kind = None;
  std::string text;
};
FeaturePreviewLine feature_preview_line(Lang lang, const std::optional<std::string>& build_error,
                                        bool has_preview_font, bool building);

}  // namespace quillora
