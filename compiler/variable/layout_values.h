#pragma once
// Positioning values of a variable font that change across its design space
// (kerning, anchors, variable scalars of the feature code): each becomes its
// value at the default location and a row of deltas in one item variation
// store, which GDEF carries and value records and anchors point to.
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "compiler/layout/layout_build.h"
#include "compiler/variable/designspace_space.h"
#include "compiler/variable/var_tables.h"

namespace quillora::compiler::var {

class LayoutValueStore : public layout::VariableValues {
 public:
  // Its failures are worded in `lang`.
  LayoutValueStore(std::vector<AxisSpace> axes, Lang lang);
  Result<layout::VariableValue> resolve(const fea::VariableScalar& scalar) override;
  std::optional<std::vector<uint8_t>> store() const override;
  Result<std::pair<uint16_t, double>> axis_position(const std::string& tag, double user) const override;

  // The user location of a design location (one value per axis), as the
  // scalars of the font's own kerning and anchors give it.
  std::vector<std::pair<std::string, double>> user_tags(const std::vector<double>& design) const;

 private:
  std::vector<AxisSpace> axes_;
  Lang lang_;
  VarStoreBuilder builder_;
  // One model per set of locations: thousands of kerning pairs share a few.
  std::map<std::vector<Location>, std::unique_ptr<VariationModel>> models_;
  // Equal rows are stored once.
  std::map<std::pair<const std::vector<Region>*, std::vector<long>>, uint32_t> rows_;
  std::map<std::vector<Location>, std::vector<Region>> regions_;
  // The values already resolved, by a hash of their scalar: a font's kerning
  // and anchors repeat the same few scalars thousands of times, and each gives
  // the same value again.
  std::unordered_map<size_t, std::vector<std::pair<fea::VariableScalar, layout::VariableValue>>> resolved_;
  Result<layout::VariableValue> resolve_anew(const fea::VariableScalar& scalar);
};

}  // namespace quillora::compiler::var
