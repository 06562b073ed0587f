#pragma once
// Spacing by side classes: each side of a listed letter or figure is a stem,
// a bowl, an arm or an oblique stroke; letters of one kind whose sides share a
// class get the median side bearing measured on that class, and accented
// letters built on them follow.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/font.h"

namespace quillora {

enum class SideClass : std::uint8_t { Stem = 0, Round = 1, Arm = 2, Oblique = 3 };

struct SideClassRow {
  std::uint32_t code_point;
  SideClass left;
  SideClass right;
};

// The built-in classes of the Latin letters and the figures.
extern const std::vector<SideClassRow> DEFAULT_SIDE_CLASSES;

// 0 to 3 for "stem" ("fût", "fut"), "round" ("rond"), "arm" ("bras") and
// "oblique", compared whole after lower-casing; 4 for anything else.
int parse_side_class(std::string_view text);

// The middle sample, or the mean of the two middle ones for an even count,
// the samples ordered by the IEEE total order. Called with at least one sample.
double median(std::vector<double> samples);

// One value per class: the median of its measured values rounded to whole
// units (halves away from zero), in the map's key order. Every list holds at
// least one value.
std::vector<std::pair<std::string, double>> side_class_medians(std::map<std::string, std::vector<double>> samples);

struct SideClassSpacing {
  std::map<std::string, double> values;  // "lower stem", "upper round", … in key order
  std::size_t spaced = 0;
};

// Measures, then respaces every listed letter of the master and every
// accented letter built on one. Overrides replace table rows by code point
// and measured values by key; unknown value keys are ignored.
SideClassSpacing space_by_side_classes(Font& font, std::string_view master_id,
                                       const std::map<std::uint32_t, std::pair<SideClass, SideClass>>& class_overrides,
                                       const std::map<std::string, double>& value_overrides);

}  // namespace quillora
