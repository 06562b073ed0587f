#include "core/formats/import/kerning_groups.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/model/kerning.h"

namespace quillora {

namespace {

inline uint64_t pair_key(uint32_t first, uint32_t second) { return (uint64_t{first} << 32) | second; }
inline uint32_t subtable_key(uint16_t lookup, uint16_t subtable) { return (uint32_t{lookup} << 16) | subtable; }
inline uint32_t class_pair(uint16_t c1, uint16_t c2) { return (uint32_t{c1} << 16) | c2; }

struct Claim {
  uint16_t subtable;
  uint16_t cls;
};

// A key and the slot of its value in the pool (n values per slot).
using Slotted = std::pair<uint64_t, uint32_t>;

// The slot of a key in a list sorted by key, if any.
std::optional<uint32_t> slot_of(const std::vector<Slotted>& list, uint64_t key) {
  auto it = std::lower_bound(list.begin(), list.end(), key, [](const Slotted& e, uint64_t k) { return e.first < k; });
  if (it == list.end() || it->first != key) return std::nullopt;
  return it->second;
}

struct ClassSubtable {
  ClassMap second;              // non-zero second classes
  std::vector<Slotted> values;  // (first, second class) ascending → value, non-zero somewhere
};

// What the kern lookups hold, gathered in one pass per subtable. Values are
// kept side by side in one pool, a value per master for each slot.
struct PairCollection {
  std::vector<std::vector<Slotted>> pairs;                  // per lookup position, by (first, second) glyph
  std::vector<std::unordered_map<uint32_t, Claim>> claims;  // per lookup position
  std::map<uint32_t, ClassSubtable> subtables;              // by (lookup, subtable) position
  std::vector<double> pool;
  bool any = false;
};

// Where the fields the import reads lie in a value record of one format.
struct ValueFields {
  explicit ValueFields(uint16_t format)
      : x_advance(value_field_offset(format, 0x0004)), x_advance_device(value_field_offset(format, 0x0040)) {}
  std::optional<uint32_t> x_advance, x_advance_device;
};

struct Gatherer {
  const KerningMasters& masters;
  const ItemVariationStore* store;
  uint32_t glyph_count;
  size_t n;
  WorkBudget budget{uint64_t{1} << 25};
  PairCollection out;

  // One value for every master.
  void append(double x) {
    for (size_t m = 0; m < n; ++m) out.pool.push_back(x);
  }

  // The first value record at `at` of a table, one value per master appended
  // to the pool; its device offset counts from that table. The slot, or
  // nothing (and nothing kept) when it is zero everywhere and `keep_zero` is
  // not set.
  std::optional<uint32_t> value(ByteView base, uint64_t at, const ValueFields& fields, bool keep_zero) {
    double x = 0;
    if (fields.x_advance) x = static_cast<int16_t>(load_u16(base.data() + at + *fields.x_advance));
    std::optional<std::pair<uint16_t, uint16_t>> row;
    if (fields.x_advance_device) row = variation_index(base, load_u16(base.data() + at + *fields.x_advance_device));
    if (!row || !store) {
      if (x == 0 && !keep_zero) return std::nullopt;
      append(x);
    } else {
      const std::vector<double> v = value_per_master(x, row, store, masters.locations);
      if (!keep_zero && std::all_of(v.begin(), v.end(), [](double d) { return d == 0; })) return std::nullopt;
      out.pool.insert(out.pool.end(), v.begin(), v.end());
    }
    return static_cast<uint32_t>(out.pool.size() / std::max<size_t>(n, 1) - 1);
  }

  void format1(ByteView sub, uint16_t L) {
    auto cov_view = sub_view(sub, load_u16(sub.data() + 2), 4);
    if (!cov_view) return;
    auto coverage = read_coverage(*cov_view);
    if (!coverage || !budget.spend(coverage->size())) return;
    const uint16_t format1 = load_u16(sub.data() + 4), format2 = load_u16(sub.data() + 6);
    const ValueFields fields(format1);
    const uint32_t set_count = load_u16(sub.data() + 8);
    const uint64_t record = 2 + uint64_t{value_record_size(format1)} + value_record_size(format2);
    auto& pairs = out.pairs[L];
    const auto& claims = out.claims[L];
    for (size_t i = 0; i < coverage->size(); ++i) {
      const uint32_t g1 = (*coverage)[i];
      if (claims.count(g1)) continue;
      if (i >= set_count || !range_inside(10, 2 * (i + 1), sub.size())) break;
      auto set = sub_view(sub, load_u16(sub.data() + 10 + 2 * i), 2);
      if (!set) continue;
      const uint32_t count = load_u16(set->data());
      if (!range_inside(2, record * count, set->size()) || !budget.spend(count + 1)) continue;
      // Device offsets of a pair value count from its PairSet, as shaping
      // engines and compilers read and write them.
      for (uint32_t k = 0; k < count; ++k) {
        const uint64_t at = 2 + record * k;
        out.any = true;
        pairs.emplace_back(pair_key(g1, load_u16(set->data() + at)), *value(*set, at + 2, fields, true));
      }
    }
  }

  void format2(ByteView sub, uint16_t L, uint16_t s) {
    auto cov_view = sub_view(sub, load_u16(sub.data() + 2), 4);
    auto def1_view = sub_view(sub, load_u16(sub.data() + 8), 4);
    auto def2_view = sub_view(sub, load_u16(sub.data() + 10), 4);
    if (!cov_view || !def1_view || !def2_view) return;
    auto coverage = read_coverage(*cov_view);
    auto def1 = class_def_map(*def1_view, glyph_count);
    auto def2 = class_def_map(*def2_view, glyph_count);
    if (!coverage || !def1 || !def2) return;
    const uint16_t format1 = load_u16(sub.data() + 4), format2 = load_u16(sub.data() + 6);
    const ValueFields fields(format1);
    const uint32_t class1_count = load_u16(sub.data() + 12), class2_count = load_u16(sub.data() + 14);
    const uint64_t record = uint64_t{value_record_size(format1)} + value_record_size(format2);
    const uint64_t cells = uint64_t{class1_count} * class2_count;
    if (!range_inside(16, record * cells, sub.size())) return;
    if (!budget.spend(coverage->size() + def1->size() + def2->size())) return;
    out.any = true;
    auto& claims = out.claims[L];
    for (uint16_t g : *coverage) {
      if (g < glyph_count) claims.try_emplace(g, Claim{s, class_of(*def1, g)});
    }
    ClassSubtable& table = out.subtables[subtable_key(L, s)];
    table.second = std::move(*def2);
    if (!(format1 & (0x0004 | 0x0040)) || !budget.spend(cells)) return;
    if (!store || !fields.x_advance_device) {
      // Plain advances only: read in place, without a device to look for.
      if (!fields.x_advance) return;
      const uint8_t* cell = sub.data() + 16 + *fields.x_advance;
      for (uint32_t c1 = 0; c1 < class1_count; ++c1) {
        for (uint32_t c2 = 1; c2 < class2_count; ++c2) {
          const int16_t x = static_cast<int16_t>(load_u16(cell + record * (uint64_t{c1} * class2_count + c2)));
          if (x == 0) continue;
          append(x);
          table.values.emplace_back(class_pair(static_cast<uint16_t>(c1), static_cast<uint16_t>(c2)),
                                    static_cast<uint32_t>(out.pool.size() / std::max<size_t>(n, 1) - 1));
        }
      }
      return;
    }
    for (uint32_t c1 = 0; c1 < class1_count; ++c1) {
      for (uint32_t c2 = 1; c2 < class2_count; ++c2) {
        if (auto slot = value(sub, 16 + record * (uint64_t{c1} * class2_count + c2), fields, false)) {
          table.values.emplace_back(class_pair(static_cast<uint16_t>(c1), static_cast<uint16_t>(c2)), *slot);
        }
      }
    }
  }

  void lookup(ByteView lookup_list, uint16_t index, uint16_t L) {
    auto lookup = read_layout_lookup(lookup_list, index, 9, budget);
    if (!lookup || lookup->type != 2) return;
    for (size_t s = 0; s < lookup->subtables.size() && s <= 0xFFFF; ++s) {
      const ByteView sub = lookup->subtables[s];
      const uint16_t format = load_u16(sub.data());
      if (format == 1 && sub.size() >= 10) format1(sub, L);
      else if (format == 2 && sub.size() >= 16) format2(sub, L, static_cast<uint16_t>(s));
    }
    // The first record of a glyph pair in the lookup is the one that applies.
    auto& pairs = out.pairs[L];
    std::stable_sort(pairs.begin(), pairs.end(), [](const Slotted& a, const Slotted& b) { return a.first < b.first; });
    pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const Slotted& a, const Slotted& b) { return a.first == b.first; }),
                pairs.end());
  }
};

// The keys of one side of the kerning table: the group keys, numbered by
// group, then the names of glyphs met in exceptions, numbered as they come.
// Ranks follow the byte order of the texts, one rank for equal texts (a lone
// glyph's group key is its name).
class KeyNumbers {
 public:
  KeyNumbers(const std::vector<std::string>& group_keys, uint32_t glyph_count)
      : of_glyph_(glyph_count, UINT32_MAX) {
    texts_.assign(group_keys.begin(), group_keys.end());
  }

  uint32_t of_glyph(uint32_t glyph, const std::vector<std::string>& glyph_names) {
    if (of_glyph_[glyph] == UINT32_MAX) {
      of_glyph_[glyph] = static_cast<uint32_t>(texts_.size());
      texts_.push_back(glyph_names[glyph]);
    }
    return of_glyph_[glyph];
  }

  // The rank of each number; afterwards text_of_rank answers.
  std::vector<uint32_t> ranks() {
    std::vector<uint32_t> order(texts_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return texts_[a] < texts_[b]; });
    std::vector<uint32_t> rank(texts_.size());
    by_rank_.clear();
    for (size_t i = 0; i < order.size(); ++i) {
      if (i == 0 || texts_[order[i]] != texts_[order[i - 1]]) by_rank_.push_back(texts_[order[i]]);
      rank[order[i]] = static_cast<uint32_t>(by_rank_.size() - 1);
    }
    return rank;
  }

  std::string_view text_of_rank(uint32_t rank) const { return by_rank_[rank]; }
  size_t rank_count() const { return by_rank_.size(); }

 private:
  std::vector<std::string_view> texts_;  // by number
  std::vector<uint32_t> of_glyph_;       // glyph → number, UINT32_MAX: none yet
  std::vector<std::string_view> by_rank_;
};

// The entry of a key, made when missing; keys that come in ascending order
// go in at the end without a search.
template <typename Map>
typename Map::iterator entry_in_order(Map& map, std::string_view key) {
  if (map.empty() || std::string_view(map.rbegin()->first) < key) {
    return map.emplace_hint(map.end(), key, typename Map::mapped_type());
  }
  auto it = map.lower_bound(key);
  if (it == map.end() || it->first != key) it = map.emplace_hint(it, key, typename Map::mapped_type());
  return it;
}

}  // namespace

std::vector<KernSideGroup> group_by_signature(std::vector<GlyphSignatureItem> items) {
  std::sort(items.begin(), items.end());
  // Each glyph's signature: its run of items.
  struct Run {
    uint32_t glyph;
    size_t begin, end;
    SignatureItem first;  // items[begin], which most comparisons settle on
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < items.size();) {
    size_t j = i;
    while (j < items.size() && items[j].first == items[i].first) ++j;
    runs.push_back({items[i].first, i, j, items[i].second});
    i = j;
  }
  auto item_of = [&items](size_t k) { return items[k].second; };
  auto compare = [&item_of](const Run& a, const Run& b) {
    if (a.first != b.first) return a.first < b.first ? -1 : 1;
    for (size_t i = a.begin + 1, j = b.begin + 1; i < a.end || j < b.end; ++i, ++j) {
      if (i == a.end) return -1;
      if (j == b.end) return 1;
      if (item_of(i) != item_of(j)) return item_of(i) < item_of(j) ? -1 : 1;
    }
    return 0;
  };
  std::sort(runs.begin(), runs.end(), [&compare](const Run& a, const Run& b) {
    const int c = compare(a, b);
    return c != 0 ? c < 0 : a.glyph < b.glyph;
  });
  std::vector<KernSideGroup> groups;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (i == 0 || compare(runs[i], runs[i - 1]) != 0) {
      KernSideGroup& group = groups.emplace_back();
      for (size_t k = runs[i].begin; k < runs[i].end; ++k) group.signature.push_back(item_of(k));
    }
    groups.back().members.push_back(runs[i].glyph);
  }
  std::sort(groups.begin(), groups.end(),
            [](const KernSideGroup& a, const KernSideGroup& b) { return a.members.front() < b.members.front(); });
  return groups;
}

std::string kern_group_name(const std::vector<std::string>& glyph_names, const std::vector<uint32_t>& members,
                            std::string_view prefix, Font& font, uint64_t& group_count) {
  if (members.size() == 1) return glyph_names[members.front()];
  std::string key = std::string(prefix) + glyph_names[members.front()];
  std::vector<std::string> names;
  names.reserve(members.size());
  for (uint32_t g : members) names.push_back(glyph_names[g]);
  font.groups.insert_or_assign(key, std::move(names));
  ++group_count;
  return key;
}

bool import_kerning_groups(ByteView lookup_list, const std::vector<uint16_t>& kern_lookups, Font& font,
                           const std::vector<std::string>& glyph_names, const KerningMasters& masters,
                           const ItemVariationStore* store, ImportReport& report) {
  if (kern_lookups.empty()) return false;
  const uint32_t glyph_count = static_cast<uint32_t>(std::min<size_t>(glyph_names.size(), 65536));
  const size_t n = masters.ids.size();
  const size_t lookups = std::min<size_t>(kern_lookups.size(), 0x10000);
  Gatherer gatherer{masters, store, glyph_count, n};
  gatherer.out.pairs.resize(lookups);
  gatherer.out.claims.resize(lookups);
  for (size_t L = 0; L < lookups; ++L) gatherer.lookup(lookup_list, kern_lookups[L], static_cast<uint16_t>(L));
  const PairCollection& data = gatherer.out;
  if (!data.any) return false;

  // 5: signatures, then the groups of each side.
  std::vector<GlyphSignatureItem> first_items, second_items;
  for (size_t L = 0; L < lookups; ++L) {
    for (const auto& claim : data.claims[L]) {
      first_items.emplace_back(claim.first,
                               signature_item(static_cast<uint16_t>(L), claim.second.subtable, claim.second.cls));
    }
  }
  for (const auto& sub : data.subtables) {
    for (const auto& entry : sub.second.second) {
      second_items.emplace_back(entry.first, signature_item(static_cast<uint16_t>(sub.first >> 16),
                                                            static_cast<uint16_t>(sub.first), entry.second));
    }
  }
  const std::vector<KernSideGroup> firsts = group_by_signature(std::move(first_items));
  const std::vector<KernSideGroup> seconds = group_by_signature(std::move(second_items));

  // 6: keys, and the groups of two or more stored.
  uint64_t group_count = 0;
  std::vector<std::string> first_keys, second_keys;
  std::vector<uint32_t> first_group(glyph_count, UINT32_MAX), second_group(glyph_count, UINT32_MAX);
  for (size_t i = 0; i < firsts.size(); ++i) {
    first_keys.push_back(kern_group_name(glyph_names, firsts[i].members, kKern1Prefix, font, group_count));
    for (uint32_t g : firsts[i].members) first_group[g] = static_cast<uint32_t>(i);
  }
  for (size_t i = 0; i < seconds.size(); ++i) {
    second_keys.push_back(kern_group_name(glyph_names, seconds[i].members, kKern2Prefix, font, group_count));
    for (uint32_t g : seconds[i].members) second_group[g] = static_cast<uint32_t>(i);
  }

  // 7: group pair values. The second groups are indexed by the subtables
  // their signatures name, so each first group meets only the second groups
  // that share a subtable with it.
  const std::vector<double>& pool = data.pool;
  auto at = [&pool, n](uint32_t slot) { return pool.data() + size_t{slot} * n; };
  std::unordered_map<uint32_t, std::vector<std::pair<uint32_t, uint16_t>>> seconds_by_subtable;
  for (size_t i = 0; i < seconds.size(); ++i) {
    for (SignatureItem item : seconds[i].signature) {
      seconds_by_subtable[static_cast<uint32_t>(item >> 16)].emplace_back(static_cast<uint32_t>(i),
                                                                           static_cast<uint16_t>(item));
    }
  }
  // By second class, as the values of a first class are: one walk pairs them.
  for (auto& listed : seconds_by_subtable) {
    std::sort(listed.second.begin(), listed.second.end(),
              [](const auto& a, const auto& b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
  }
  std::vector<double> sums;  // n per group pair, in `group_pair_list` order
  std::vector<std::pair<uint32_t, uint32_t>> group_pair_list;
  std::vector<int64_t> slot(seconds.size(), -1);
  std::vector<uint32_t> touched;
  WorkBudget budget{uint64_t{1} << 26};
  for (size_t i = 0; i < firsts.size(); ++i) {
    touched.clear();
    for (SignatureItem item : firsts[i].signature) {
      const uint32_t sub_key = static_cast<uint32_t>(item >> 16);
      auto table = data.subtables.find(sub_key);
      auto listed = seconds_by_subtable.find(sub_key);
      if (table == data.subtables.end() || table->second.values.empty() || listed == seconds_by_subtable.end()) continue;
      if (!budget.spend(listed->second.size())) break;
      const uint16_t c1 = static_cast<uint16_t>(item);
      const std::vector<Slotted>& values = table->second.values;
      auto by_key = [](const Slotted& e, uint64_t k) { return e.first < k; };
      auto row = std::lower_bound(values.begin(), values.end(), uint64_t{c1} << 16, by_key);
      const auto row_end = std::lower_bound(row, values.end(), (uint64_t{c1} + 1) << 16, by_key);
      for (const auto& second : listed->second) {
        const uint64_t wanted = class_pair(c1, second.second);
        while (row != row_end && row->first < wanted) ++row;
        if (row == row_end) break;
        if (row->first != wanted) continue;
        const std::optional<uint32_t> v = row->second;
        if (slot[second.first] < 0) {
          slot[second.first] = static_cast<int64_t>(sums.size() / std::max<size_t>(n, 1));
          group_pair_list.emplace_back(static_cast<uint32_t>(i), second.first);
          touched.push_back(second.first);
          sums.insert(sums.end(), n, 0.0);
        }
        double* sum = sums.data() + static_cast<size_t>(slot[second.first]) * n;
        const double* add = at(*v);
        for (size_t m = 0; m < n; ++m) sum[m] += add[m];
      }
    }
    for (uint32_t t : touched) slot[t] = -1;
  }
  // (first group, second group) → its place in group_pair_list and sums.
  std::vector<Slotted> group_pairs;
  group_pairs.reserve(group_pair_list.size());
  for (size_t k = 0; k < group_pair_list.size(); ++k) {
    group_pairs.emplace_back(pair_key(group_pair_list[k].first, group_pair_list[k].second), static_cast<uint32_t>(k));
  }
  std::sort(group_pairs.begin(), group_pairs.end());
  // The table: (first key, second key) → the values of a group pair (in
  // `sums`) or of an exception (in `exceptions`). Group pairs come first;
  // an exception written under the same keys (a lone glyph is its own key)
  // replaces the group pair.
  // Keys are numbered as they come (the groups' first, then the glyphs of
  // exceptions), and ranked by their text once.
  struct Entry {
    uint32_t first, second;  // key numbers, then their ranks
    size_t at;               // into `sums`, or into `exceptions` for an exception
    bool exception;
  };
  KeyNumbers first_numbers(first_keys, glyph_count), second_numbers(second_keys, glyph_count);
  std::vector<double> exceptions;
  std::vector<Entry> table;
  table.reserve(group_pair_list.size());
  for (size_t k = 0; k < group_pair_list.size(); ++k) {
    table.push_back({group_pair_list[k].first, group_pair_list[k].second, k * n, false});
  }

  // 8: exceptions, each recorded glyph pair once in ascending order.
  std::vector<uint64_t> recorded;
  for (const auto& pairs : data.pairs) {
    for (const Slotted& p : pairs) recorded.push_back(p.first);
  }
  std::sort(recorded.begin(), recorded.end());
  recorded.erase(std::unique(recorded.begin(), recorded.end()), recorded.end());
  const std::vector<double> zeros(n, 0.0);
  std::vector<double> exact(n);
  std::vector<size_t> cursors(lookups, 0);
  for (uint64_t key : recorded) {
    const uint32_t g1 = static_cast<uint32_t>(key >> 32), g2 = static_cast<uint32_t>(key);
    if (g1 >= glyph_count || g2 >= glyph_count) continue;
    std::fill(exact.begin(), exact.end(), 0.0);
    auto add = [&exact, n](const double* v) {
      for (size_t m = 0; m < n; ++m) exact[m] += v[m];
    };
    for (size_t L = 0; L < lookups; ++L) {
      // The keys come in ascending order, as each lookup's pairs are: one
      // walk along each list finds them.
      const std::vector<Slotted>& pairs = data.pairs[L];
      size_t& c = cursors[L];
      while (c < pairs.size() && pairs[c].first < key) ++c;
      if (c < pairs.size() && pairs[c].first == key) {
        add(at(pairs[c].second));
        continue;
      }
      auto claim = data.claims[L].find(g1);
      if (claim == data.claims[L].end()) continue;
      auto sub = data.subtables.find(subtable_key(static_cast<uint16_t>(L), claim->second.subtable));
      if (sub == data.subtables.end()) continue;
      const uint16_t c2 = class_of(sub->second.second, g2);
      if (c2 == 0) continue;
      if (auto v = slot_of(sub->second.values, class_pair(claim->second.cls, c2))) add(at(*v));
    }
    const double* group_value = zeros.data();
    if (first_group[g1] != UINT32_MAX && second_group[g2] != UINT32_MAX) {
      if (auto k = slot_of(group_pairs, pair_key(first_group[g1], second_group[g2]))) {
        group_value = sums.data() + size_t{*k} * n;
      }
    }
    if (!std::equal(exact.begin(), exact.end(), group_value)) {
      table.push_back({first_numbers.of_glyph(g1, glyph_names), second_numbers.of_glyph(g2, glyph_names),
                       exceptions.size(), true});
      exceptions.insert(exceptions.end(), exact.begin(), exact.end());
    }
  }
  // In key order, the last entry of equal keys kept: entries of equal keys
  // stay in the order they came, an exception after the group pair it
  // replaces.
  const std::vector<uint32_t> first_ranks = first_numbers.ranks(), second_ranks = second_numbers.ranks();
  for (Entry& e : table) {
    e.first = first_ranks[e.first];
    e.second = second_ranks[e.second];
  }
  // Two stable passes of a counting sort, by second key then by first.
  auto sort_by = [&table](size_t ranks, uint32_t Entry::*rank) {
    std::vector<uint32_t> next(ranks + 1, 0);
    for (const Entry& e : table) ++next[e.*rank + 1];
    for (size_t r = 0; r < ranks; ++r) next[r + 1] += next[r];
    std::vector<Entry> sorted(table.size());
    for (const Entry& e : table) sorted[next[e.*rank]++] = e;
    table = std::move(sorted);
  };
  sort_by(second_numbers.rank_count(), &Entry::second);
  sort_by(first_numbers.rank_count(), &Entry::first);
  size_t kept = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    if (kept > 0 && table[kept - 1].first == table[i].first && table[kept - 1].second == table[i].second) --kept;
    table[kept++] = table[i];
  }
  table.resize(kept);

  // 9 and 10: counts, then the values written master by master. The rows and
  // their pairs come in the order of the maps, so each goes in at the end.
  report.kerning_pairs = table.size();
  report.kerning_groups = group_count;
  for (size_t m = 0; m < n; ++m) {
    auto master = std::find_if(font.masters.begin(), font.masters.end(),
                               [&masters, m](const Master& candidate) { return candidate.id == masters.ids[m]; });
    if (master == font.masters.end()) continue;
    OrderedMap<double>* row = nullptr;
    std::string_view row_key;
    for (const Entry& entry : table) {
      const double value = (entry.exception ? exceptions : sums)[entry.at + m];
      if (value == 0) continue;
      const std::string_view first = first_numbers.text_of_rank(entry.first);
      if (!row || row_key != first) {
        row = &entry_in_order(master->kerning, first)->second;
        row_key = first;
      }
      entry_in_order(*row, second_numbers.text_of_rank(entry.second))->second = value;
    }
  }
  return true;
}

}  // namespace quillora
