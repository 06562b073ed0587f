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

#include "binary/byte_io.h"
#include "binary/import/import_axes.h"
#include "binary/import/import_report.h"
#include "model/font.h"

namespace quillora {

// The layout tables of the font; an absent table is empty.
struct LayoutTableBytes {
  ByteView gdef, gpos, kern, gsub;
};

// The glyphs of the font are in glyph id order and its masters those of the
// list, in its order.
void import_gpos_features(const LayoutTableBytes& tables, Font& font, const std::vector<ImportedMaster>& masters,
                          size_t default_index, ImportReport& report);

// An anchor's position at each master of the import.
using MasterPositions = std::vector<std::pair<double, double>>;

// A named class of marks met so far, with the bases seen for it.
struct AnchorClassRecord {
  std::string name;
  std::map<uint32_t, MasterPositions> marks;
  std::map<uint32_t, MasterPositions> bases;
};

struct AnchorPlacement {
  std::string name;
  uint32_t glyph = 0;
  MasterPositions positions;
};

// Names the mark classes of one subtable (index = class): a class with the
// same marks as a named one and bases that agree with it takes its name,
// any other is "top" (its bases above 0.4 × the x-height on average, at the
// default master) or "bottom", numbered from 2 when the name is taken; the
// placements of its bases, then of its marks ("_" + name), are appended.
void name_anchor_classes(std::vector<AnchorClassRecord>& registry, size_t default_index, double x_height,
                         const std::vector<std::vector<std::pair<uint32_t, MasterPositions>>>& bases,
                         const std::vector<std::map<uint32_t, MasterPositions>>& marks,
                         std::vector<AnchorPlacement>& placements);

}  // namespace quillora
