/*
 * Walks a layout table from scripts through language systems to features and gathers, under each
 * feature tag, the lookup indices that each language system applies. build_feature_map drives the
 * walk and hands every readable language system to one FeatureReader, which holds the growing map
 * and the work budget they all share. A record that does not read is skipped and its neighbours
 * are still taken. read_layout_header cuts a whole table into the list views such a walk starts
 * from.
 */
#include "core/formats/import/layout_feature_map.h"

#include <algorithm>
#include <tuple>

#include <fmt/format.h>

#include "core/formats/import/layout_read.h"

namespace quillora {

std::string layout_tag_text(const uint8_t* tag) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (tag[i] >= 32 && tag[i] <= 126) out += static_cast<char>(tag[i]);
    else out += fmt::format("{{0x{:02X}}}", tag[i]);
  }
  return out;
}

namespace {

struct FeatureReader {
  ByteView features;
  // Stays 0 when the record array does not fit its view, so add() then refuses every index.
  uint32_t feature_count = 0;
  FeatureMap map;
  // Script, language and feature tables may be shared by many records.
  WorkBudget budget;
  // By feature index: the entry of its tag in `map`, found once.
  std::vector<FeatureMap::mapped_type*> by_index;

  void add(uint16_t index, const LangSys& langsys) {
    if (index >= feature_count || !budget.spend(1)) return;
    const uint8_t* record = features.data() + 2 + 6 * uint64_t{index};
    auto table = sub_view(features, load_u16(record + 4), 4);
    if (!table) return;
    if (by_index.empty()) by_index.resize(feature_count, nullptr);
    // Map nodes keep their address while others are inserted, so the stored pointer stays good;
    // records with the same tag share one entry.
    if (!by_index[index]) by_index[index] = &map[layout_tag_text(record)];
    std::vector<uint16_t>& lookups = (*by_index[index])[langsys];
    const uint32_t count = load_u16(table->data() + 2);
    // A failed spend empties the budget, so later calls to add() return at their first test.
    if (!range_inside(4, uint64_t{count} * 2, table->size()) || !budget.spend(count)) return;
    for (uint32_t i = 0; i < count; ++i) lookups.push_back(load_u16(table->data() + 4 + 2 * i));
    // Two features with one tag can meet under the same language system: {5, 2} followed by {2, 7}
    // ends as {2, 5, 7}.
    std::sort(lookups.begin(), lookups.end());
    lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());
  }

  void read_langsys(ByteView langsys, const LangSys& key) {
    const uint32_t count = load_u16(langsys.data() + 4);
    if (!range_inside(6, uint64_t{count} * 2, langsys.size())) return;
    for (uint32_t i = 0; i < count; ++i) add(load_u16(langsys.data() + 6 + 2 * i), key);
  }
};

}  // namespace

FeatureMap build_feature_map(std::optional<ByteView> script_list, ByteView feature_list) {
  FeatureReader reader;
  reader.features = feature_list;
  const uint32_t feature_count = read_u16(feature_list, 0).value_or(0);
  if (range_inside(2, uint64_t{feature_count} * 6, feature_list.size())) reader.feature_count = feature_count;
  if (!script_list) return {};
  const uint32_t script_count = read_u16(*script_list, 0).value_or(0);
  if (script_count == 0 || !range_inside(2, uint64_t{script_count} * 6, script_list->size())) return {};
  for (uint32_t s = 0; s < script_count; ++s) {
    const uint8_t* record = script_list->data() + 2 + 6 * s;
    auto script = sub_view(*script_list, load_u16(record + 4), 4);
    if (!script) continue;
    const std::string script_tag = layout_tag_text(record);
    // A zero default offset gives no view, and the script then has only its listed languages.
    if (auto dflt = sub_view(*script, load_u16(script->data()), 6)) reader.read_langsys(*dflt, {script_tag, "dflt"});
    const uint32_t langsys_count = load_u16(script->data() + 2);
    if (!range_inside(4, uint64_t{langsys_count} * 6, script->size())) continue;
    for (uint32_t l = 0; l < langsys_count; ++l) {
      const uint8_t* lang = script->data() + 4 + 6 * l;
      if (auto langsys = sub_view(*script, load_u16(lang + 4), 6)) {
        reader.read_langsys(*langsys, {script_tag, layout_tag_text(lang)});
      }
    }
  }
  return std::move(reader.map);
}

bool langsys_order(const LangSys& a, const LangSys& b) {
  // false sorts before true, so the != tests put the defaults first: (DFLT, dflt), (DFLT, ROM),
  // (arab, dflt), (arab, URD).
  return std::make_tuple(a.first != "DFLT", std::cref(a.first), a.second != "dflt", std::cref(a.second)) <
         std::make_tuple(b.first != "DFLT", std::cref(b.first), b.second != "dflt", std::cref(b.second));
}

std::optional<LayoutHeader> read_layout_header(ByteView table) {
  // Ten bytes cover the version and the three offsets read below.
  if (table.size() < 10) return std::nullopt;
  auto features = sub_view(table, load_u16(table.data() + 6), 2);
  auto lookups = sub_view(table, load_u16(table.data() + 8), 2);
  if (!features || !lookups) return std::nullopt;
  return LayoutHeader{sub_view(table, load_u16(table.data() + 4), 2), *features, *lookups};
}

}  // namespace quillora
