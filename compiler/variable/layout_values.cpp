/*
 * Resolves variable scalars, values given at several places of the design space, into a default
 * value and a row of the item variation store. A scalar seen before is answered from a cache;
 * otherwise its locations are normalised and checked, a variation model turns its values into
 * deltas, and equal rows are shared. Models and region lists are kept per ordered list of
 * locations. The store is built from the rows gathered so far, so it should be asked for after the
 * last value is resolved.
 */
#include "compiler/variable/layout_values.h"
#include "compiler/wording.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

namespace quillora::compiler::var {

// axes_ is declared before builder_ and so is initialised first; the axis count must come from it,
// as the parameter has been moved from by then.
LayoutValueStore::LayoutValueStore(std::vector<AxisSpace> axes, Lang lang)
    : axes_(std::move(axes)), lang_(lang), builder_(axes_.size(), lang) {}

std::vector<std::pair<std::string, double>> LayoutValueStore::user_tags(const std::vector<double>& design) const {
  std::vector<std::pair<std::string, double>> out;
  for (size_t a = 0; a < axes_.size() && a < design.size(); ++a) out.emplace_back(axes_[a].tag, axes_[a].to_user(design[a]));
  return out;
}

namespace {

// Only picks the bucket; same_scalar settles collisions. The order of the masters counts in both,
// so the same masters in another order are resolved again.
size_t scalar_hash(const fea::VariableScalar& scalar) {
  size_t h = scalar.masters.size();
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  for (const auto& master : scalar.masters) {
    mix(std::hash<int>{}(master.value));
    mix(master.location.size());
    for (const auto& [tag, user] : master.location) {
      mix(std::hash<std::string>{}(tag));
      mix(std::hash<double>{}(user));
    }
  }
  return h;
}

bool same_scalar(const fea::VariableScalar& a, const fea::VariableScalar& b) {
  if (a.masters.size() != b.masters.size()) return false;
  for (size_t m = 0; m < a.masters.size(); ++m)
    if (a.masters[m].value != b.masters[m].value || a.masters[m].location != b.masters[m].location) return false;
  return true;
}

}  // namespace

Result<layout::VariableValue> LayoutValueStore::resolve(const fea::VariableScalar& scalar) {
  // The reference stays good across resolve_anew, which does not touch resolved_. Failures are not
  // kept, so a bad scalar is checked again each time.
  auto& bucket = resolved_[scalar_hash(scalar)];
  for (const auto& [seen, value] : bucket)
    if (same_scalar(seen, scalar)) return value;
  auto value = resolve_anew(scalar);
  if (value) bucket.emplace_back(scalar, *value);
  return value;
}

Result<layout::VariableValue> LayoutValueStore::resolve_anew(const fea::VariableScalar& scalar) {
  std::vector<Location> locations;
  std::vector<double> values;
  std::optional<int> at_default;
  for (const auto& master : scalar.masters) {
    // An axis the master does not name stays at 0, its default.
    Location loc(axes_.size(), 0.0);
    for (const auto& entry : master.location) {
      // Named copies: clang 14 cannot capture a structured binding.
      const std::string& tag = entry.first;
      const double user = entry.second;
      const auto axis = std::find_if(axes_.begin(), axes_.end(), [&](const AxisSpace& a) { return a.tag == tag; });
      if (axis == axes_.end()) return fail(said(lang_, {"valeur variable : l'axe {} n'existe pas dans la fonte",
                                                 "variable value: axis {} does not exist in the font"}, tag));
      // The margin admits a value that rounding in the map between design and user units has
      // pushed just past an end.
      if (!std::isfinite(user) || user < axis->user_min - 1e-9 || user > axis->user_max + 1e-9)
        return fail(said(lang_, {"valeur variable : {}={} est hors de l'axe ({} à {})",
                          "variable value: {}={} lies outside the axis ({} to {})"}, tag, user, axis->user_min,
                                axis->user_max));
      loc[static_cast<size_t>(axis - axes_.begin())] = axis->normalize(axis->to_design(user));
    }
    // Compared after normalising, so different spellings of one place collide: on an axis whose
    // default is 400, naming 400 and naming nothing are the same location.
    if (std::find(locations.begin(), locations.end(), loc) != locations.end())
      return fail(said(lang_, {"valeur variable : deux valeurs au même emplacement", "variable value: two values at the same location"}));
    if (std::all_of(loc.begin(), loc.end(), [](double v) { return v == 0; })) at_default = master.value;
    locations.push_back(std::move(loc));
    values.push_back(master.value);
  }
  if (!at_default) return fail(said(lang_, {"valeur variable : aucune valeur à l'emplacement par défaut des axes",
                                     "variable value: no value at the axes' default location"}));
  layout::VariableValue out{*at_default, layout::no_variation};
  // A value equal at every master needs neither a model nor a row.
  if (std::all_of(values.begin(), values.end(), [&](double v) { return v == *at_default; })) return out;

  auto& model = models_[locations];
  if (!model) {
    model = std::make_unique<VariationModel>(locations, lang_);
    auto& regions = regions_[locations];
    // Term 0 is the default, already carried by the value itself, so the regions start at 1. They
    // must line up with the deltas by index.
    for (size_t t = 1; t < model->size(); ++t) regions.push_back(model->region(t));
  }
  const std::vector<double> row = model->scalar_deltas(values);
  // Deltas that all round to zero would add a row without effect.
  if (std::all_of(row.begin(), row.end(), [](double d) { return std::lround(d) == 0; })) return out;

  // Equal deltas over the same set of locations share a row.
  const std::vector<Region>& regions = regions_[locations];
  // The address stands for the whole list of locations. It holds as a key because std::map never
  // moves its elements and nothing is erased from regions_.
  std::pair<const std::vector<Region>*, std::vector<long>> key{&regions, {}};
  for (double d : row) key.second.push_back(std::lround(d));
  auto [it, fresh] = rows_.try_emplace(key, 0);
  if (fresh) {
    if (builder_.rows() >= 0xFFFF) return fail(said(lang_, {"valeur variable : plus de 65 535 lignes de variations",
                                                     "variable value: more than 65,535 rows of variations"}));
    it->second = builder_.add(regions, row, tr(lang_, "variation d'une valeur de mise en page", "variation of a layout value"));
  }
  out.row = it->second;
  return out;
}

Result<std::pair<uint16_t, double>> LayoutValueStore::axis_position(const std::string& tag, double user) const {
  const auto axis = std::find_if(axes_.begin(), axes_.end(), [&](const AxisSpace& a) { return a.tag == tag; });
  if (axis == axes_.end()) return fail(said(lang_, {"jeu de conditions : l'axe {} n'existe pas dans la fonte",
                                             "condition set: axis {} does not exist in the font"}, tag));
  // Unlike resolve, a position beyond the axis is held at its end instead of refused: 1000 on an
  // axis ending at 900 becomes 900. Clamping needs a finite number, so anything else takes the
  // default.
  const double held = std::isfinite(user) ? std::clamp(user, axis->user_min, axis->user_max) : axis->user_default;
  return std::pair{static_cast<uint16_t>(axis - axes_.begin()), axis->normalize(axis->to_design(held))};
}

std::optional<std::vector<uint8_t>> LayoutValueStore::store() const {
  // Without rows there is no store at all, rather than an empty one.
  if (builder_.rows() == 0) return std::nullopt;
  return builder_.build();
}

}  // namespace quillora::compiler::var
