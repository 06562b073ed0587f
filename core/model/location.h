#pragma once
// Location keys of intermediate layers, axis mapping and normalisation,
// nearest masters and substitution rules.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/font.h"

namespace quillora {

// "{" tag=number,... "}" with the tags in byte order, e.g. "{wdth=75,wght=650.5}".
std::string format_location_key(const Location& location);
// None for a malformed key; "{}" is the empty location.
std::optional<Location> parse_location_key(std::string_view key);
// Whole numbers without a point, others in the shortest round-trip form,
// never with an exponent; "NaN", "inf", "-inf".
std::string format_location_number(double value);
// Whether the layer key has the form of a location key (starts with "{", ends with "}").
bool is_location_key(std::string_view key);

double axis_user_to_design(const Axis& axis, double user_value);
// The inverse: the user value of a design value through the axis map.
double axis_design_to_user(const Axis& axis, double design_value);
// A user value normalised to [-1, 1] through the axis map. An axis whose
// bounds are not numbers or are out of order normalises everything to 0.
double normalize_axis_value(const Axis& axis, double user_value);
double location_distance(const std::vector<Axis>& axes, const Master& master,
                         const Location& location);
// The master nearest to the location; the first of equally near ones.
const Master& nearest_master(const Font& font, const Location& location);
// A rule's condition sets in order, the first led by the rule's `axis`,
// `min` and `max` (none where `axis` is empty); empty sets are left out.
std::vector<std::vector<RuleCondition>> rule_condition_sets(const Rule& rule);
// Gives the rule these sets: the first condition of the first set goes into
// `axis`, `min` and `max`. Empty sets are left out.
void set_rule_condition_sets(Rule& rule, std::vector<std::vector<RuleCondition>> sets);
// Whether one of the rule's sets holds at the location (user coordinates, a
// missing tag standing for its axis's default). A set with a condition on an
// axis the font lacks never holds.
bool rule_holds(const Rule& rule, const std::vector<Axis>& axes, const Location& location);
// Applies, in order, the rules that hold at the location, then empties `rules`.
void apply_rules_at_location(Font& font, const Location& location);

}  // namespace quillora
