#pragma once
// Everything one crossed glyph needs: its layer in each source brought to a
// common size, the two made point-compatible, the layers of the swap mode,
// and two measures of how well the morph behaves.
#include <optional>
#include <string_view>
#include <vector>

#include "core/interpolation/compatible_pair.h"
#include "core/interpolation/crossing_context.h"

namespace quillora {

// Which layer of a record is which.
enum MorphLayer : std::size_t {
  kCompatibleA = 0,
  kCompatibleB = 1,
  kDrawnA = 2,
  kAInBProportions = 3,
  kBInAProportions = 4,
  kDrawnB = 5,  // at the crossing's scale
};

struct MorphRecord {
  std::vector<Layer> layers = std::vector<Layer>(6);
  double strain = 0;   // how much shorter the halfway outline is than the two ends
  double tension = 0;  // how much the intermediate outlines overlap themselves
  unsigned nodes_added = 0;
  bool missing_outline = false;  // one side has no contour after decomposition
  PrepareNotes notes_a;          // what preparing each side left out
  PrepareNotes notes_b;
};

// Whether callers should swap rather than morph the glyph.
bool morph_is_strained(const MorphRecord& record, double strain_threshold);

// None when the glyph has no counterpart in B or either glyph is missing.
std::optional<MorphRecord> morph_glyph_assembly(const CrossContext& context,
                                                std::string_view glyph_in_a);

// A copy of the glyph's layer under the master (an empty layer without one),
// its strokes inked and its components decomposed.
Layer morph_source_layer(const Font& font, const Glyph& glyph, std::string_view master_id);

// A copy without anchors or components, mapped through the affine, every node
// rounded, its advance width scaled by xx and rounded.
Layer transformed_copy(const Layer& layer, const Affine& affine);

double morph_strain(const Layer& a, const Layer& b);
double morph_tension(const Layer& a, const Layer& b);

}  // namespace quillora
