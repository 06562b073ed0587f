#pragma once
// The pair adjustments of a compiled font's kern feature turned into kerning
// groups, group pairs and glyph exceptions, evaluated as a shaping engine
// applies them: in a lookup the first subtable that handles a pair decides,
// the lookups add up. Groups are rebuilt from the class definitions: two
// glyphs share a group exactly when every lookup treats them alike.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/formats/import/import_report.h"
#include "core/formats/import/layout_read.h"
#include "core/model/font.h"

namespace quillora {

// One item of a glyph's signature: lookup position, subtable position, class.
using SignatureItem = uint64_t;
inline SignatureItem signature_item(uint16_t lookup, uint16_t subtable, uint16_t cls) {
  return (uint64_t{lookup} << 32) | (uint64_t{subtable} << 16) | cls;
}

struct KernSideGroup {
  std::vector<SignatureItem> signature;
  std::vector<uint32_t> members;  // ascending glyph ids
};

// A glyph and one item of its signature.
using GlyphSignatureItem = std::pair<uint32_t, SignatureItem>;

// Glyphs with identical signatures (the set of their items) form one group;
// the groups are ordered by their lowest member. Glyphs without items take
// part in none.
std::vector<KernSideGroup> group_by_signature(std::vector<GlyphSignatureItem> items);

// The key of a group: the glyph name of a lone member, else the prefix and
// the name of the lowest member, under which the group is stored in the
// font (replacing a group of that name) and counted.
std::string kern_group_name(const std::vector<std::string>& glyph_names, const std::vector<uint32_t>& members,
                            std::string_view prefix, Font& font, uint64_t& group_count);

// Where each master of the import is: its identifier and its 2.14 location.
struct KerningMasters {
  std::vector<std::string> ids;
  std::vector<std::vector<int16_t>> locations;
};

// The kern lookups are ascending lookup indices of the LookupList. Returns
// whether they gave any pair data; writes nothing when they gave none.
bool import_kerning_groups(ByteView lookup_list, const std::vector<uint16_t>& kern_lookups, Font& font,
                           const std::vector<std::string>& glyph_names, const KerningMasters& masters,
                           const ItemVariationStore* store, ImportReport& report);

}  // namespace quillora
