// The STAT table of a variable font, written as a "table STAT" block among the
// class lines: the axes, and a named value for every notable position.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/features/generator.h"

namespace quillora::features {
namespace {

struct NamedValue {
  double value;
  std::string_view name;
};

// An axis without a table gets an empty list, which sends value_name on to its other sources.
std::vector<NamedValue> standard_values(std::string_view tag) {
  if (tag == "wght")
    return {{100, "Thin"},   {200, "ExtraLight"}, {300, "Light"},     {400, "Regular"}, {500, "Medium"},
            {600, "SemiBold"}, {700, "Bold"},     {800, "ExtraBold"}, {900, "Black"}};
  if (tag == "wdth")
    return {{50, "UltraCondensed"}, {62.5, "ExtraCondensed"}, {75, "Condensed"},     {87.5, "SemiCondensed"},
            {100, "Normal"},        {112.5, "SemiExpanded"},  {125, "Expanded"},      {150, "ExtraExpanded"},
            {200, "UltraExpanded"}};
  if (tag == "ital") return {{0, "Roman"}, {1, "Italic"}};
  if (tag == "slnt") return {{0, "Upright"}};
  return {};
}

bool within(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// A double quote inside a name would end the quoted string of the feature code early, so it
// becomes a single quote.
std::string quoted_safe(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '"', '\'');
  return out;
}

// The nearest whole number, halves away from zero, saturated to 64 bits.
long long whole(double v) {
  const double r = std::round(v);
  // Both limits are tested before the cast, since converting a double outside the range is
  // undefined. Written as a negation, this test also catches NaN, which fails every comparison.
  if (!(r > -9.2233720368547758e18)) return std::numeric_limits<long long>::min();
  if (r >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
  return static_cast<long long>(r);
}

std::string location_text(double v) {
  // Nearly whole values lose their noise: 400.0000001 gives 400, while 62.5 goes on and is written
  // with its decimals.
  if (within(v, std::round(v), 0.000001)) return std::to_string(whole(v));
  char buffer[400];
  // to_chars ignores the locale, so the decimal separator is a point on every system. Very large
  // doubles are whole and have returned above, which keeps the text far shorter than the buffer.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed).ptr;
  return std::string(buffer, end);
}

// A location that doesn't mention the axis sits at the axis default.
double position_on(const Location& location, const Axis& axis) {
  const auto it = location.find(axis.tag);
  return it == location.end() ? axis.default_ : it->second;
}

// Tries the most specific name first: the standard table, then an instance, then a size in points
// for opsz, then the axis name with the number. A wght of 400.3 is Regular; 450 on an axis named
// Weight becomes "Weight 450" when no instance supplies a name.
std::string value_name(const Generation& g, const Axis& axis, double v) {
  for (const NamedValue& row : standard_values(axis.tag))
    if (within(v, row.value, 0.5)) return std::string(row.name);
  // Only with a single axis does an instance name describe one position; with more it names a
  // combination of them.
  if (g.font.axes.size() == 1)
    for (const Instance& instance : g.font.instances)
      if (within(position_on(instance.location, axis), v, 0.5)) return quoted_safe(instance.name);
  if (axis.tag == "opsz") return std::to_string(whole(v)) + "pt";
  return quoted_safe(axis.name) + " " + std::to_string(whole(v));
}

bool elidable(const Axis& axis, double v) {
  static constexpr std::string_view kRegistered[] = {"wght", "wdth", "ital", "slnt", "opsz"};
  return std::find(std::begin(kRegistered), std::end(kRegistered), axis.tag) != std::end(kRegistered) &&
         within(v, axis.default_, 0.5);
}

}  // namespace

void stat_table_block(Generation& g) {
  // A STAT table in the existing code takes precedence, and a static font needs none.
  if (g.font.axes.empty() || g.existing.find("table STAT") != std::string_view::npos) return;
  auto& out = g.class_lines;
  out.push_back("table STAT {");
  out.push_back("    ElidedFallbackName { name \"Regular\"; };");
  for (std::size_t i = 0; i < g.font.axes.size(); ++i) {
    const Axis& axis = g.font.axes[i];
    out.push_back("    DesignAxis " + axis.tag + " " + std::to_string(i) + " { name \"" + quoted_safe(axis.name) +
                  "\"; };");
  }
  for (const Axis& axis : g.font.axes) {
    std::vector<double> values;
    for (const Instance& instance : g.font.instances)
      if (auto it = instance.location.find(axis.tag); it != instance.location.end()) values.push_back(it->second);
    for (const Master& master : g.font.masters)
      if (auto it = master.location.find(axis.tag); it != master.location.end()) values.push_back(it->second);
    // The default guarantees at least one value per axis, even when no instance or master mentions
    // it.
    values.push_back(axis.default_);
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    // Each value is compared with the last one kept, not the last one seen: 400, 400.4 and 400.8
    // leave 400 and 400.8. This relies on the sort above.
    for (double v : values)
      if (kept.empty() || !within(v, kept.back(), 0.5)) kept.push_back(v);
    for (double v : kept)
      out.push_back("    AxisValue { location " + axis.tag + " " + location_text(v) + "; name \"" +
                    value_name(g, axis, v) + "\";" + (elidable(axis, v) ? " flag ElidableAxisValueName;" : "") +
                    " };");
  }
  out.push_back("} STAT;");
}

}  // namespace quillora::features
