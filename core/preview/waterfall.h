#pragma once
// The waterfall and text-mode inputs that need no window: the seven steps of
// the first axis, and the keys that say when a layout must be made again.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bidi/bidi.h"
#include "core/binary/compiled_glyph.h"
#include "core/binary/shaping.h"

namespace quillora {

inline constexpr int kWaterfallSteps = 7;

// A copy of the location with the first entry of the tag set to the value;
// a location without that tag is copied unchanged.
std::vector<AxisSetting> location_with_axis(const std::vector<AxisSetting>& location, std::string_view tag, float value);
// minimum + n × (maximum − minimum) / 6.
float waterfall_value(int step, float minimum, float maximum);
std::array<std::vector<AxisSetting>, kWaterfallSteps> waterfall_locations(const std::vector<AxisSetting>& location,
                                                                          std::string_view tag, float minimum,
                                                                          float maximum);
// The value rounded, no decimals: "233".
std::string waterfall_label(float value);

// The wrap width of the text mode (available less 80, at least 80) and of
// the waterfall (available less 110, at least 80).
float text_mode_wrap_width(float available);
float waterfall_wrap_width(float available);

// Where a line of `width` starts: at the left margin, or for a right-to-left
// line so that it ends `right_margin` before the visible width's right edge,
// never left of the left margin.
float preview_line_start(float left, float visible_width, float left_margin, float right_margin, float width, bool rtl);
// The text mode's content: the widest line plus 80 (80 without lines), and
// the lines at 1.3 × size each plus 80.
std::pair<float, float> text_mode_content_size(float widest_line, size_t lines, float size);

// "wght=400,wdth=100"; "+liga,-kern".
std::string printed_location(const std::vector<AxisSetting>& location);
std::string printed_features(const std::vector<FeatureSetting>& features);

// Every input of a text layout, joined by "|": equal inputs give equal keys,
// any change another key.
std::string preview_layout_key(uint64_t generation, float width, float size, float tracking,
                               const std::vector<FeatureSetting>& features, const std::vector<AxisSetting>& location,
                               TextDirection direction, std::string_view text);

}  // namespace quillora
