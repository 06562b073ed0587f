#pragma once
// The positioning of a compiled font turned into the model: the pair
// adjustments of its kern feature into kerning groups and pairs (else the
// pairs of a legacy kern table), its mark-to-base and mark-to-mark
// attachments into named anchors; every other positioning lookup a feature
// uses is counted in a note. Ends with the import of GSUB as feature code.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/formats/import/import_axes.h"
#include "core/formats/import/import_report.h"
#include "core/model/font.h"

namespace quillora {

// The layout tables of the font; an absent table is empty.
struct LayoutTableBytes {
  ByteView gdef, gpos, kern, gsub;
};

// The glyphs of the font are in glyph id order and its masters those of the
// list, in its order. `glyph_names`, when the earlier steps hand them over,
// are the names of the glyphs by id, taken without a copy; any other count
// than the font's glyphs' (none given) has the names read from the glyphs.
void import_gpos_features(const LayoutTableBytes& tables, Font& font, const std::vector<ImportedMaster>& masters,
                          size_t default_index, ImportReport& report, std::vector<std::string> glyph_names = {});

// Anchor positions side by side, one (x, y) per master of the import for
// each anchor; an anchor is known by its slot.
struct AnchorPositions {
  size_t masters = 0;
  std::vector<std::pair<double, double>> values;

  const std::pair<double, double>* operator[](uint32_t slot) const { return values.data() + size_t{slot} * masters; }
  uint32_t count() const { return masters ? static_cast<uint32_t>(values.size() / masters) : 0; }
};

// Glyphs with the slots of their anchors.
using AnchoredGlyphs = std::vector<std::pair<uint32_t, uint32_t>>;

// A named class of marks met so far, with the bases seen for it.
struct AnchorClassRecord {
  std::string name;
  std::string mark_name;                        // "_" + name
  AnchoredGlyphs marks;  // ascending glyph ids
  AnchoredGlyphs bases;  // ascending glyph ids, one slot each
};

// The bases (in the order read, repeats kept) and the marks (ascending
// glyph ids, the last record of a glyph kept) of one mark class of a
// subtable.
struct AnchorClassGlyphs {
  AnchoredGlyphs bases;
  AnchoredGlyphs marks;
};

// An anchor to add: the class record that names it, on a base or a mark.
struct AnchorPlacement {
  uint32_t record = 0;
  bool mark = false;
  uint32_t glyph = 0;
  uint32_t slot = 0;
};

// Names the mark classes of one subtable (index = class): a class with the
// same marks as a named one and bases that agree with it takes its name,
// any other is "top" (its bases above 0.4 × the x-height on average, at the
// default master) or "bottom", numbered from 2 when the name is taken; the
// placements of its bases, then of its marks ("_" + name), are appended.
void name_anchor_classes(std::vector<AnchorClassRecord>& registry, const AnchorPositions& positions,
                         size_t default_index, double x_height, const std::vector<AnchorClassGlyphs>& classes,
                         std::vector<AnchorPlacement>& placements);

}  // namespace quillora
