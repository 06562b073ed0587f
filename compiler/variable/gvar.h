#pragma once
// The glyph variations table.
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/variable/iup.h"
#include "compiler/variable/variation_model.h"

namespace quillora::compiler::var {

struct GlyphTuple {
  Region region;
  std::vector<Delta> deltas;  // one per point, phantom points included
};

struct GlyphVariations {
  std::string name;           // for the error of a delta beyond 16 bits
  std::vector<Delta> coords;  // the default's points, phantom points included
  std::vector<size_t> ends;   // contour ends (a composite: one per component)
  bool composite = false;
  std::vector<GlyphTuple> tuples;
};

// gvar with shared peak tuples, shared and private point numbers, and deltas
// left to interpolation where they land within half a unit.
std::vector<uint8_t> build_gvar(size_t axis_count, const std::vector<GlyphVariations>& glyphs, Lang lang);

}  // namespace quillora::compiler::var
