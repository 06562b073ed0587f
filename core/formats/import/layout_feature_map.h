#pragma once
// The features of a GSUB or GPOS table by tag, then by (script, language),
// to the lookups they apply, read straight from the table bytes; damaged
// offsets skip what they point to.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/binary/byte_io.h"

namespace quillora {

// (script tag, language tag) as tag texts; the default language is "dflt".
using LangSys = std::pair<std::string, std::string>;

// Feature tag → (script, language) → ascending lookup indices without
// duplicates. A (script, language) key exists under a feature as soon as a
// language system lists it, even when its lookups did not read.
using FeatureMap = std::map<std::string, std::map<LangSys, std::vector<uint16_t>>>;

// The four bytes of a tag: printable ASCII as itself (trailing spaces kept),
// any other byte as {0xHH}.
std::string layout_tag_text(const uint8_t* tag);

// `script_list` and `feature_list` run from their offsets to the end of the
// layout table; an absent script list gives an empty map.
FeatureMap build_feature_map(std::optional<ByteView> script_list, ByteView feature_list);

// The order of language systems: DFLT before every other script, each
// script's dflt before its other languages, the rest in byte order.
bool langsys_order(const LangSys& a, const LangSys& b);

// The ScriptList, FeatureList and LookupList of a GSUB or GPOS table, when its
// FeatureList and LookupList offsets both read (each non-zero, inside, with
// at least 2 bytes after it); the ScriptList only under the same conditions.
struct LayoutHeader {
  std::optional<ByteView> script_list;
  ByteView feature_list;
  ByteView lookup_list;
};
std::optional<LayoutHeader> read_layout_header(ByteView table);

}  // namespace quillora
