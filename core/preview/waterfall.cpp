/*
 * Derives the axis settings, labels, line positions and comparison keys that a text preview needs,
 * keeping no state between calls. waterfall_locations combines waterfall_value and
 * location_with_axis into one location per step, and preview_layout_key joins the printed features
 * and location with the other inputs into one string.
 */
#include "core/preview/waterfall.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/preview/text_layout.h"

namespace quillora {

std::vector<AxisSetting> location_with_axis(const std::vector<AxisSetting>& location, std::string_view tag,
                                            float value) {
  std::vector<AxisSetting> out = location;
  for (AxisSetting& a : out)
    if (a.tag == tag) {
      a.value = value;
      break;
    }
  return out;
}

float waterfall_value(int step, float minimum, float maximum) {
  // Dividing by the steps less one puts both ends in the series: from 100 to 700, step 0 gives
  // 100, step 2 gives 300 and step 6 gives 700.
  return minimum + float(step) * (maximum - minimum) / float(kWaterfallSteps - 1);
}

std::array<std::vector<AxisSetting>, kWaterfallSteps> waterfall_locations(const std::vector<AxisSetting>& location,
                                                                          std::string_view tag, float minimum,
                                                                          float maximum) {
  std::array<std::vector<AxisSetting>, kWaterfallSteps> out;
  // Each step starts from the caller's location, so the other axes keep their values.
  for (int n = 0; n < kWaterfallSteps; ++n) out[size_t(n)] = location_with_axis(location, tag, waterfall_value(n, minimum, maximum));
  return out;
}

std::string waterfall_label(float value) {
  const float rounded = std::round(value);
  // A value such as -0.4 rounds to negative zero, which equals 0 but would print as "-0".
  return fmt::format("{:.0f}", rounded == 0 ? 0.0f : rounded);
}

float text_mode_wrap_width(float available) { return std::max(available - 80, 80.0f); }
float waterfall_wrap_width(float available) { return std::max(available - 110, 80.0f); }

float preview_line_start(float left, float visible_width, float left_margin, float right_margin, float width, bool rtl) {
  if (!rtl) return left + left_margin;
  // With left 0, width 500 visible and margins of 40, a line of 300 starts at 160; one of 600
  // would start at -140 and is held at 40.
  return std::max(left + left_margin, left + visible_width - right_margin - width);
}

std::pair<float, float> text_mode_content_size(float widest_line, size_t lines, float size) {
  return {widest_line + 80, float(lines) * 1.3f * size + 80};
}

std::string printed_location(const std::vector<AxisSetting>& location) {
  std::string out;
  for (const AxisSetting& a : location) out += fmt::format("{}{}={}", out.empty() ? "" : ",", a.tag, a.value);
  return out;
}

std::string printed_features(const std::vector<FeatureSetting>& features) {
  std::string out;
  for (const FeatureSetting& f : features)
    out += fmt::format("{}{}{}", out.empty() ? "" : ",", f.enabled ? '+' : '-', f.tag);
  return out;
}

std::string preview_layout_key(uint64_t generation, float width, float size, float tracking,
                               const std::vector<FeatureSetting>& features, const std::vector<AxisSetting>& location,
                               TextDirection direction, std::string_view text) {
  // The text goes last, so a "|" inside it cannot shift the fields before it.
  return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}", generation, width, size, tracking, printed_features(features),
                     printed_location(location), direction_name(direction), text);
}

}  // namespace quillora
