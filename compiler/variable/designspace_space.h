#pragma once
// The axes of a designspace as a variable font sees them: user and design
// ranges, the map between them, and locations normalised for the variation
// model, with the checks that keep a font from interpolating the wrong way.
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "compiler/variable/variation_model.h"
#include "ufo/designspace.h"

namespace quillora::compiler::var {

struct AxisSpace {
  std::string name;
  std::string tag;
  bool hidden = false;
  double user_min = 0, user_default = 0, user_max = 0;
  double design_min = 0, design_default = 0, design_max = 0;
  std::vector<std::pair<double, double>> map;  // (user, design), rising in both

  double to_design(double user) const;
  double to_user(double design) const;
  // A design value on [-1, 1], at the precision fonts store (1/16384).
  double normalize(double design) const;
};

double decimal(float v);

// The axes; refuses discrete axes, maps that do not rise, defaults outside
// the range.
Result<std::vector<AxisSpace>> axis_spaces(const ufo::Designspace& doc, Lang lang);

// A location's design values, one per axis (the default where it says nothing).
std::vector<double> design_location(const std::vector<AxisSpace>& axes, const ufo::DsLocation& location);
// Its user values.
std::vector<double> user_location(const std::vector<AxisSpace>& axes, const ufo::DsLocation& location);
Location normalized(const std::vector<AxisSpace>& axes, const std::vector<double>& design);
std::string location_text(const std::vector<AxisSpace>& axes, const std::vector<double>& values);

}  // namespace quillora::compiler::var
