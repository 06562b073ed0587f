/*
 * Carries designspace axes and locations between user, design and normalized units. axis_spaces
 * builds the axes first, and refuses a map that could not be read in both directions. The location
 * functions then give one value per axis, in the order of that axis list, so a vector is only
 * meaningful beside the list it came from. Normalizing starts from design values, not user values.
 */
#include "compiler/variable/designspace_space.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "compiler/ttf/byte_writer.h"
#include "compiler/wording.h"

namespace quillora::compiler::var {
namespace {

// With forward false the pairs are read from second to first, so one map serves both directions.
// Beyond either end the value moves one for one: with (400, 80) and (700, 140), 550 gives 110 and
// 300 gives -20.
double piecewise(const std::vector<std::pair<double, double>>& m, double v, bool forward) {
  auto in = [&](size_t i) { return forward ? m[i].first : m[i].second; };
  auto out = [&](size_t i) { return forward ? m[i].second : m[i].first; };
  if (m.empty()) return v;
  if (v <= in(0)) return out(0) + (v - in(0));
  if (v >= in(m.size() - 1)) return out(m.size() - 1) + (v - in(m.size() - 1));
  for (size_t i = 1; i < m.size(); ++i)
    if (v <= in(i)) {
      // The divisor is not zero for a map from axis_spaces, where neighbours differ on both sides.
      const double t = (v - in(i - 1)) / (in(i) - in(i - 1));
      return out(i - 1) + t * (out(i) - out(i - 1));
    }
  // A NaN fails each comparison above and comes back unchanged.
  return v;
}

}  // namespace

// Designspace numbers are read as single precision: each is taken as the
// shortest decimal that reads back to it, as it stands in the file.
double decimal(float v) { return std::strtod(fmt::format("{}", v).c_str(), nullptr); }

double AxisSpace::to_design(double user) const { return piecewise(map, user, true); }
double AxisSpace::to_user(double design) const { return piecewise(map, design, false); }

double AxisSpace::normalize(double d) const {
  d = std::clamp(d, design_min, design_max);
  double v = 0;
  // After the clamp, a value below the default means design_min is below it too, so an axis with
  // no room on one side never divides by zero. With 80, 100 and 200, 90 gives -0.5 and 150 gives
  // 0.5.
  if (d < design_default) v = (d - design_default) / (design_default - design_min);
  else if (d > design_default) v = (d - design_default) / (design_max - design_default);
  // Snaps to multiples of 1/16384, the step of the font's F2Dot14 coordinates.
  return static_cast<double>(ot_round(v * 16384.0)) / 16384.0;
}

Result<std::vector<AxisSpace>> axis_spaces(const ufo::Designspace& doc, Lang lang) {
  std::vector<AxisSpace> out;
  for (const auto& a : doc.axes) {
    if (!a.values.empty())
      return fail(said(lang, {"l'axe discret {} n'est pas pris en charge dans une fonte variable",
                        "discrete axis {} is not supported in a variable font"}, a.name));
    AxisSpace s;
    s.name = a.name;
    s.tag = a.tag;
    s.hidden = a.hidden;
    s.user_default = decimal(a.default_value);
    // A missing bound falls back to the default, leaving that side of the axis empty.
    s.user_min = decimal(a.minimum.value_or(a.default_value));
    s.user_max = decimal(a.maximum.value_or(a.default_value));
    if (s.tag.empty() || s.tag.size() > 4) return fail(said(lang, {"l'axe {} n'a pas d'étiquette de quatre lettres",
                                                             "axis {} has no four-letter tag"}, a.name));
    // Written as a negation so that a NaN is refused as well.
    if (!(s.user_min <= s.user_default && s.user_default <= s.user_max))
      return fail(said(lang, {"l'axe {} a son défaut hors de l'intervalle {} à {}",
                        "axis {} has its default outside the range {} to {}"}, a.name, s.user_min, s.user_max));
    for (const auto& p : a.map) s.map.emplace_back(decimal(p.input), decimal(p.output));
    // The check below compares neighbours only, so the pairs must be in order first.
    std::stable_sort(s.map.begin(), s.map.end());
    for (size_t i = 1; i < s.map.size(); ++i)
      if (!(s.map[i].first > s.map[i - 1].first && s.map[i].second > s.map[i - 1].second))
        return fail(said(lang, {"la correspondance de l'axe {} n'est pas croissante ({} → {} puis {} → {})",
                          "the mapping of axis {} does not increase ({} → {} then {} → {})"}, a.name,
                                s.map[i - 1].first, s.map[i - 1].second, s.map[i].first, s.map[i].second));
    // These need the finished map. Because it increases, the design bounds keep the order of the
    // user bounds, which the clamp in normalize relies on.
    s.design_min = s.to_design(s.user_min);
    s.design_default = s.to_design(s.user_default);
    s.design_max = s.to_design(s.user_max);
    out.push_back(std::move(s));
  }
  return out;
}

namespace {

// A location's values in design or user units, one per axis.
std::vector<double> location_values(const std::vector<AxisSpace>& axes, const ufo::DsLocation& location, bool user) {
  std::vector<double> out;
  for (const auto& a : axes) {
    // An axis the location does not name keeps its default. Names that match no axis are ignored,
    // and a later entry for the same axis wins.
    double v = user ? a.user_default : a.design_default;
    for (const auto& d : location) {
      if (d.name != a.name) continue;
      // When an entry has both values, the one already in the wanted unit is taken and the map is
      // not used.
      if (user) {
        if (d.uservalue) v = decimal(*d.uservalue);
        else if (d.xvalue) v = a.to_user(decimal(*d.xvalue));
      } else {
        if (d.xvalue) v = decimal(*d.xvalue);
        else if (d.uservalue) v = a.to_design(decimal(*d.uservalue));
      }
    }
    out.push_back(v);
  }
  return out;
}

}  // namespace

std::vector<double> design_location(const std::vector<AxisSpace>& axes, const ufo::DsLocation& location) {
  return location_values(axes, location, false);
}

std::vector<double> user_location(const std::vector<AxisSpace>& axes, const ufo::DsLocation& location) {
  return location_values(axes, location, true);
}

Location normalized(const std::vector<AxisSpace>& axes, const std::vector<double>& design) {
  Location out;
  // `design` must hold at least one value per axis; values outside an axis range end at its
  // nearest bound.
  for (size_t i = 0; i < axes.size(); ++i) out.push_back(axes[i].normalize(design[i]));
  return out;
}

std::string location_text(const std::vector<AxisSpace>& axes, const std::vector<double>& values) {
  std::string out;
  for (size_t i = 0; i < axes.size(); ++i) {
    if (i) out += ", ";
    out += fmt::format("{} {}", axes[i].name, values[i]);
  }
  return out;
}

}  // namespace quillora::compiler::var
