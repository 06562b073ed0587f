#pragma once
// The twelve settings of the inflating effect and its six named models.
#include <array>
#include <optional>
#include <string_view>

#include "core/common/text.h"

namespace quillora {

// Lengths in font units; the pipeline reads every field as max(0, value) and
// limits round_ends and calm to 1.
struct InflateSettings {
  double amount = 50;
  double tip = 1;
  double lip = 8;
  double fusion = 0;
  double pressure = 1.2;
  double tension = 20;
  double flare = 18;
  double elasticity = 1.2;
  double softness = 26;
  double round_ends = 0;
  double entry = 0;
  double calm = 0;
  bool operator==(const InflateSettings&) const = default;
};

// One setting as the Lab shows it and the scenario mode names it.
struct InflateSettingInfo {
  std::string_view key;   // the field name
  TextPair label;
  std::string_view unit;  // " u" for lengths, empty otherwise
  double lo = 0, hi = 0;  // slider range
  double InflateSettings::*field = nullptr;
};
inline constexpr std::size_t kInflateSettingCount = 12;
// The twelve settings in the order of the Lab's sliders.
const std::array<InflateSettingInfo, kInflateSettingCount>& inflate_setting_rows();
// The setting of that field name (compared exactly); none for another name.
const InflateSettingInfo* inflate_setting_by_key(std::string_view key);

enum class InflateModel : unsigned char { Net = 0, InkTrap = 1, Bubble = 2, Flop = 3, Rubber = 4, RubberFlop = 5 };
inline constexpr std::size_t kInflateModelCount = 6;

InflateSettings inflate_preset(InflateModel model);
// Label of the model, French and English.
TextPair inflate_model_label(InflateModel model);
std::string_view inflate_model_name(InflateModel model);
// The model whose preset equals the settings within 1e-6 in every field.
std::optional<InflateModel> current_inflate_model(const InflateSettings& settings);
// The model of that variant name, ASCII letter case ignored.
std::optional<InflateModel> inflate_model_by_name(std::string_view name);

}  // namespace quillora
