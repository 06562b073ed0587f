// Designspace axes, locations and instances ↔ model records, the component
// records other editors read, and the kerning-group member lists.
#include <algorithm>
#include <cmath>

#include "core/formats/ufo/ufo_convert.h"
#include "core/model/kerning.h"
#include "core/model/location.h"

namespace quillora {

Axis designspace_axis_to_model(const ufo::DsAxis& axis) {
  Axis out;
  out.tag = axis.tag;
  out.name = axis.name;
  out.default_ = axis.default_value;
  // A missing bound falls back to the default, so an axis that states neither has no extent: min,
  // default and max are equal.
  out.min = axis.minimum.value_or(axis.default_value);
  out.max = axis.maximum.value_or(axis.default_value);
  for (const auto& m : axis.map) out.map.emplace_back(m.input, m.output);
  return out;
}

std::vector<Axis> axes_from_designspace(const std::vector<ufo::DsAxis>& axes) {
  std::vector<Axis> out;
  out.reserve(axes.size());
  for (const auto& a : axes) out.push_back(designspace_axis_to_model(a));
  return out;
}

ufo::DsAxis model_axis_to_designspace(const Axis& axis) {
  ufo::DsAxis out;
  out.name = axis.name;
  out.tag = axis.tag;
  out.minimum = float(axis.min);
  out.maximum = float(axis.max);
  out.default_value = float(axis.default_);
  if (axis.map.size() >= 2)
    for (const auto& [user, design] : axis.map) out.map.push_back({float(user), float(design)});
  return out;
}

// Inverts the axis map by linear interpolation between its pairs, holding the end values outside
// them. A single pair is a plain shift instead: with 400 mapped to 80, design 100 gives 100 + (400
// - 80) = 420.
double design_to_user(const std::vector<ufo::DsAxisMap>& map, double design_value) {
  // One pair moves every value by its difference, as fontTools reads it (an
  // axis along which the masters do not vary, at a user value of its own).
  if (map.size() == 1 && !std::isnan(map[0].output) && !std::isnan(map[0].input))
    return design_value + (double(map[0].input) - double(map[0].output));
  // Reached with one pair only when that pair holds a NaN; it then counts for as little as an
  // empty map.
  if (map.size() < 2) return design_value;
  // (design, user) pairs by design value; a stable sort keeps equal ones in
  // document order. NaN entries would leave no order: they are passed over.
  std::vector<std::pair<float, float>> pairs;
  for (const auto& m : map)
    if (!std::isnan(m.output) && !std::isnan(m.input)) pairs.emplace_back(m.output, m.input);
  if (pairs.empty()) return design_value;
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  float v = float(design_value);
  // The negated test also catches a NaN design value, which gets the first user value like
  // anything at or below the first pair.
  if (!(v > pairs.front().first)) return pairs.front().second;
  for (size_t k = 1; k < pairs.size(); ++k) {
    if (v <= pairs[k].first) {
      auto [d0, u0] = pairs[k - 1];
      auto [d1, u1] = pairs[k];
      // Every earlier pair was below v, so v lies between d0 and d1. With pairs (80, 400) and
      // (120, 700), v = 100 gives t = 0.5 and user value 550. Where several pairs share a design
      // value, the first answers for exactly that value and the last starts the stretch above it.
      float t = d1 > d0 ? (v - d0) / (d1 - d0) : 0.0f;
      return u0 + (u1 - u0) * t;
    }
  }
  return pairs.back().second;
}

Location location_from_designspace(const std::vector<ufo::DsAxis>& axes, const ufo::DsLocation& location) {
  Location out;
  for (const auto& axis : axes) {
    // Dimensions are matched by axis name, but the result is keyed by tag. The first dimension of
    // that name counts. An axis without one is left out of the result rather than set to its
    // default, and so is an axis whose dimension has neither value.
    auto dim = std::find_if(location.begin(), location.end(),
                            [&](const ufo::DsDimension& d) { return d.name == axis.name; });
    if (dim == location.end()) continue;
    if (dim->uservalue) out[axis.tag] = *dim->uservalue;
    else if (dim->xvalue) out[axis.tag] = design_to_user(axis.map, *dim->xvalue);
  }
  return out;
}

Instance designspace_instance_to_model(const ufo::DsInstance& instance, const std::vector<ufo::DsAxis>& axes) {
  Instance out;
  if (instance.stylename) out.name = *instance.stylename;
  else if (instance.name) out.name = *instance.name;
  out.location = location_from_designspace(axes, instance.location);
  return out;
}

ufo::DsLocation designspace_location(const std::vector<Axis>& axes, const Location& location) {
  ufo::DsLocation out;
  for (const auto& axis : axes) {
    auto it = location.find(axis.tag);
    double user = it != location.end() ? it->second : axis.default_;
    out.push_back({.name = axis.name, .xvalue = float(axis_user_to_design(axis, user))});
  }
  return out;
}

// Writes one record per component, in component order, so that the index in a record is the
// position in the glyph's component list. Alignment is 0 for a component that is aligned and -1
// for one that is not.
ufo::PlistArray component_info_records(const std::vector<Component>& components,
                                       const std::vector<std::string>& anchors) {
  ufo::PlistArray out;
  for (size_t i = 0; i < components.size(); ++i) {
    ufo::PlistDict d;
    d.set("alignment", ufo::PlistValue(int64_t(components[i].aligned ? 0 : -1)));
    // The anchor list may be shorter than the component list, and is empty by default; the key is
    // then left out rather than written as an empty text.
    if (i < anchors.size() && !anchors[i].empty()) d.set("anchor", ufo::PlistValue(anchors[i]));
    d.set("index", ufo::PlistValue(int64_t(i)));
    d.set("name", ufo::PlistValue(components[i].base));
    out.emplace_back(std::move(d));
  }
  return out;
}

namespace {
GroupMembers side_group_members(const OrderedMap<std::vector<std::string>>& groups, std::string_view prefix) {
  GroupMembers out;
  for (const auto& [name, members] : groups) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that does not scan the rest of the name.
    if (name.rfind(prefix, 0) != 0) continue;
    // With the first-side prefix, a group "public.kern1.A" holding A and Aacute gives (A, "A") and
    // (Aacute, "A"). A glyph listed in two groups appears twice, and a group without members
    // leaves no trace.
    for (const auto& m : members) out.emplace_back(m, name.substr(prefix.size()));
  }
  return out;
}
}  // namespace

GroupMembers first_side_group_members(const OrderedMap<std::vector<std::string>>& groups) {
  return side_group_members(groups, kKern1Prefix);
}
GroupMembers second_side_group_members(const OrderedMap<std::vector<std::string>>& groups) {
  return side_group_members(groups, kKern2Prefix);
}

}  // namespace quillora
