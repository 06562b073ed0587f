#pragma once
// A variable TrueType font from the sources of a designspace.
#include <string>
#include <vector>

#include "base/result.h"
#include "compiler/layout/layout_build.h"
#include "compiler/ttf/build_static.h"
#include "compiler/variable/designspace_space.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"

namespace quillora::compiler::var {

struct VariableSource {
  const ufo::UfoFont* font = nullptr;
  const ufo::UfoLayer* layer = nullptr;  // the glyphs it gives
  bool full = true;                      // a whole font, not a layer of one
  std::string label;                     // for messages
  std::vector<double> design;            // design location, one value per axis
};

struct VariableSpace {
  const ufo::Designspace* doc = nullptr;
  std::vector<AxisSpace> axes;
  std::vector<VariableSource> sources;
  size_t default_source = 0;
};

// The sources checked against the axes: each inside its axis ranges, no two
// at one location, one full source at the default. `doc` and `fonts` must
// outlive the result. `label` names a font for messages.
Result<VariableSpace> variable_space(const ufo::Designspace& doc, const std::vector<const ufo::UfoFont*>& fonts,
                                     const std::vector<std::string>& labels, Lang lang);

// The instances that lie inside the axes, and a warning for each other one.
std::vector<std::string> instance_warnings(const VariableSpace& space, Lang lang);

// The designspace rules as GSUB feature variations ("rvrn", or "rclt" when
// the rules are processed last), nothing when there are none: where regions
// overlap, a record with every rule that holds there comes first.
std::optional<layout::FeatureVariations> rule_variations(const VariableSpace& space);

Result<std::vector<uint8_t>> build_variable_ttf(const VariableSpace& space, BuildOptions options,
                                                BuildReport* report, std::vector<std::string>* warnings);

}  // namespace quillora::compiler::var
