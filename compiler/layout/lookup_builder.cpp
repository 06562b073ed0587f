/*
 * Turns the compiled data of one lookup into OpenType GSUB or GPOS subtables, as trees of
 * `OtTable` objects. `build_subtables` is the entry: it switches on the lookup's kind and hands
 * over to a builder for that kind. Contextual rules are built in several formats and the smallest
 * is kept. Ligature, pair and mark lookups are built whole, tried with `pack_once`, and halved
 * recursively when they do not fit. Glyph-keyed data sits in ordered maps, and the coverage tables
 * and the arrays beside them are both written in that order, which is how a reader matches one to
 * the other. Problems in the rules are reported through the `error` string.
 */
#include "compiler/layout/lookup_builder.h"
#include "compiler/wording.h"

#include <algorithm>
#include <set>

namespace quillora::compiler::layout {

// Chained contextual positioning counts as GPOS while `chain_subst` falls to the default. A new
// positioning kind has to be listed here, since anything unlisted is taken for a substitution.
bool is_gpos(LookupKind k) {
  switch (k) {
    case LookupKind::single_pos: case LookupKind::pair_pos: case LookupKind::cursive_pos:
    case LookupKind::mark_base_pos: case LookupKind::mark_lig_pos: case LookupKind::mark_mark_pos:
    case LookupKind::chain_pos:
      return true;
    default:
      return false;
  }
}

namespace {

using Names = std::vector<std::string>;

// Map iteration gives the keys in ascending order. Callers write their parallel arrays by walking
// the same map, so the n-th key here belongs to the n-th record there; keep both walks on one map.
std::vector<GlyphId> keys_of(const auto& map) {
  std::vector<GlyphId> out;
  for (const auto& [k, v] : map) out.push_back(k);
  return out;
}

// Groups glyph sets into classes numbered by size (largest first, then by
// their glyph names), as a class-definition table wants them. With
// `use_class0` the largest class is class 0 and is not written.
class ClassBuilder {
 public:
  // `names` is kept by pointer and must outlive the builder and its copies. It also sizes the
  // ownership table, which `add` enlarges for ids past its end.
  ClassBuilder(bool use_class0, const Names& names)
      : use_class0_(use_class0), names_(&names), owned_(names.size()) {}
  // A class fits if it is already present or shares no glyph with the present ones: after {a, b},
  // both {a, b} and {c} fit but {b, c} does not. Sets are compared element by element, so the same
  // glyphs in another order count as an overlap.
  bool can_add(const GlyphSeq& glyphs) const {
    if (classes_.count(glyphs)) return true;
    return std::none_of(glyphs.begin(), glyphs.end(), [&](GlyphId g) { return g < owned_.size() && owned_[g]; });
  }
  // Whether the class is new.
  bool add(const GlyphSeq& glyphs) {
    // `add` does not test for overlap itself; where classes could clash, call `can_add` first,
    // because a glyph in two classes would keep just the last number in `mapping`.
    if (!classes_.insert(glyphs).second) return false;
    for (GlyphId g : glyphs) {
      if (g >= owned_.size()) owned_.resize(g + 1u);
      owned_[g] = 1;
    }
    return true;
  }
  // The classes in their numbering; without class 0 an empty class takes its place.
  std::vector<GlyphSeq> classes() const {
    std::vector<GlyphSeq> out(classes_.begin(), classes_.end());
    const Names& names = *names_;
    auto by_name = [&](GlyphId a, GlyphId b) { return names[a] < names[b]; };
    // The swapped arguments put classes of equal size in descending name order: {a, b}, {c}, {d}
    // come out as {a, b}, {d}, {c}. The comparison reads `names` by glyph id, so the list has to
    // cover the glyphs used.
    std::sort(out.begin(), out.end(), [&](const GlyphSeq& a, const GlyphSeq& b) {
      if (a.size() != b.size()) return a.size() > b.size();
      return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), by_name);
    });
    // Inserting an empty class at the front moves the real classes up to 1 and beyond, leaving 0
    // for glyphs that belong to none of them.
    if (!use_class0_) out.insert(out.begin(), GlyphSeq{});
    return out;
  }
  // Glyph → class number, for `classes()` as returned.
  static std::map<GlyphId, uint16_t> mapping(const std::vector<GlyphSeq>& classes) {
    // Numbering starts at 1 because class 0 is implied in a class definition: a glyph not listed
    // there has class 0. That holds whether slot 0 is the empty class or the largest one.
    std::map<GlyphId, uint16_t> out;
    for (std::size_t i = 1; i < classes.size(); ++i)
      for (GlyphId g : classes[i]) out[g] = static_cast<uint16_t>(i);
    return out;
  }

 private:
  bool use_class0_;
  const Names* names_;
  // The set's own order is by glyph id and serves to detect duplicates; the numbering comes from
  // the sort in `classes`.
  std::set<GlyphSeq> classes_;
  std::vector<uint8_t> owned_;  // by glyph id: in one of the classes
};

// A glyph set as a sorted set of ids, keyed the way a class-definition
// builder of sets keys it: by sorted glyph names.
GlyphSeq as_name_sorted_set(const GlyphSeq& glyphs, const Names& names) {
  // Two sorts are needed: the first, by id, removes duplicates, the second gives one fixed order.
  // With names 5 = "b" and 9 = "a", the input 5, 9, 5 becomes 9, 5, so equal sets written
  // differently compare equal in `ClassBuilder`.
  GlyphSeq s = sorted_unique(glyphs);
  std::sort(s.begin(), s.end(), [&](GlyphId a, GlyphId b) { return names[a] < names[b]; });
  return s;
}

// ---- GSUB ----

TablePtr single_subst(const std::map<GlyphId, GlyphId>& m) {
  // Chooses format 1, one delta for the whole coverage, when the distance from input to output is
  // the same for each entry, else format 2 with a listed substitute per glyph. The map must not be
  // empty, as `delta` would then have no value to write.
  auto t = std::make_shared<OtTable>();
  std::optional<int> delta;
  bool same = true;
  for (auto [a, b] : m) {
    // The delta is kept modulo 65536, as the format adds it with 16-bit wraparound. Replacing 10
    // by 7 gives (7 - 10 + 65536) % 65536 = 65533, and 10 + 65533 wraps back to 7.
    int d = (static_cast<int>(b) - static_cast<int>(a) + 65536) % 65536;
    if (delta && *delta != d) same = false;
    delta = d;
  }
  if (same) {
    t->u16(1);
    t->offset(coverage_table(keys_of(m)));
    t->u16(static_cast<uint32_t>(*delta));
  } else {
    t->u16(2);
    t->offset(coverage_table(keys_of(m)));
    t->u16(static_cast<uint32_t>(m.size()));
    for (auto [a, b] : m) t->u16(b);
  }
  return t;
}

// Both lookup types share this layout: a coverage, a count, then one offset per glyph to a counted
// glyph list. For a multiple substitution the list is the output sequence; for an alternate one it
// is the choices.
TablePtr sequence_subst(const std::map<GlyphId, GlyphSeq>& m) {  // multiple and alternate
  auto t = std::make_shared<OtTable>();
  t->u16(1);
  t->offset(coverage_table(keys_of(m)));
  t->u16(static_cast<uint32_t>(m.size()));
  for (const auto& [g, seq] : m) {
    auto s = std::make_shared<OtTable>();
    s->u16(static_cast<uint32_t>(seq.size()));
    for (GlyphId x : seq) s->u16(x);
    t->offset(s);
  }
  return t;
}

using Ligatures = std::map<GlyphSeq, GlyphId>;
// Entries of a map, in its order, for the parts of a subtable being split.
template <class Map>
using EntryList = std::vector<const typename Map::value_type*>;

template <class Map>
EntryList<Map> entries_of(const Map& m) {
  // The result points into the map, so the map must stay alive and unchanged while the list or any
  // part split from it is in use.
  EntryList<Map> out;
  out.reserve(m.size());
  for (const auto& e : m) out.push_back(&e);
  return out;
}

TablePtr ligature_subst(const EntryList<Ligatures>& entries, const Names& names) {
  // Longest sequences first, then by the glyph names of the components.
  auto keys = entries;
  auto by_name = [&](GlyphId a, GlyphId b) { return names[a] < names[b]; };
  // A reader takes the first ligature in a set that matches, so a shorter one placed earlier would
  // hide a longer one: with f f before f f i, the latter could not be reached.
  std::sort(keys.begin(), keys.end(), [&](const Ligatures::value_type* a, const Ligatures::value_type* b) {
    if (a->first.size() != b->first.size()) return a->first.size() > b->first.size();
    return std::lexicographical_compare(a->first.begin(), a->first.end(), b->first.begin(), b->first.end(), by_name);
  });
  // Grouping happens after the sort and appends, so each group keeps longest-first order, while
  // the map puts the groups themselves in coverage order. Keys must have at least one component.
  std::map<GlyphId, EntryList<Ligatures>> by_first;
  for (const auto* k : keys) by_first[k->first[0]].push_back(k);
  auto t = std::make_shared<OtTable>();
  t->u16(1);
  t->offset(coverage_table(keys_of(by_first)));
  t->u16(static_cast<uint32_t>(by_first.size()));
  for (const auto& [first, list] : by_first) {
    auto set = std::make_shared<OtTable>();
    set->u16(static_cast<uint32_t>(list.size()));
    for (const auto* e : list) {
      const GlyphSeq& k = e->first;
      auto lig = std::make_shared<OtTable>();
      lig->u16(e->second);
      // The count includes the first component, but the loop starts at 1 because that glyph is
      // already given by the coverage. For f f i the table holds the ligature glyph, the count 3,
      // then f and i.
      lig->u16(static_cast<uint32_t>(k.size()));
      for (std::size_t i = 1; i < k.size(); ++i) lig->u16(k[i]);
      set->offset(lig);
    }
    t->offset(set);
  }
  return t;
}

// ---- Contextual rules ----

struct LookupRecord {
  // The position in the input sequence, from 0, and the final index of the lookup to apply there.
  uint16_t sequence, lookup;
};

// Flattens the lookups of each input position into records, by position and then in the rule's
// order. Rule data refers to lookups by their place in `all`; what is written is that lookup's
// `index`, so indices must be assigned before the subtables are built.
std::vector<LookupRecord> lookup_records(const ContextRule& r, const std::vector<LookupData>& all, std::string& error, Lang lang) {
  std::vector<LookupRecord> out;
  for (std::size_t i = 0; i < r.lookups.size(); ++i)
    for (int l : r.lookups[i]) {
      // A reference outside `all`, or to a lookup with a negative index, sets the error and is
      // left out. Building goes on, so the caller must look at `error` and not judge by the tables
      // returned.
      if (l < 0 || static_cast<std::size_t>(l) >= all.size() || all[l].index < 0) {
        error = said(lang, {"une règle contextuelle renvoie à un lookup de l'autre table",
                      "a contextual rule refers to a lookup of the other table"});
        continue;
      }
      out.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(all[l].index)});
    }
  return out;
}

void write_records(OtTable& t, const std::vector<LookupRecord>& recs) {
  for (auto r : recs) {
    t.u16(r.sequence);
    t.u16(r.lookup);
  }
}

// Format 3 holds a single rule with one coverage per position, so it can express any glyph sets,
// even overlapping ones, at the price of one subtable per rule.
TablePtr context_format3(const ContextRule& r, bool chaining, const std::vector<LookupData>& all, std::string& error, Lang lang) {
  auto t = std::make_shared<OtTable>();
  auto recs = lookup_records(r, all, error, lang);
  t->u16(3);
  if (chaining) {
    t->u16(static_cast<uint32_t>(r.prefix.size()));
    // The prefix is stored backwards, nearest glyph first, because a reader walks back from the
    // input. A prefix a b is written b, a; the other chaining builders do the same.
    for (auto it = r.prefix.rbegin(); it != r.prefix.rend(); ++it) t->offset(coverage_table(*it));
    t->u16(static_cast<uint32_t>(r.input.size()));
    for (const auto& s : r.input) t->offset(coverage_table(s));
    t->u16(static_cast<uint32_t>(r.suffix.size()));
    for (const auto& s : r.suffix) t->offset(coverage_table(s));
    t->u16(static_cast<uint32_t>(recs.size()));
  } else {
    // Without chaining, both counts come before the coverages, whereas the chaining form puts the
    // record count after the suffix. The two layouts cannot share this part.
    t->u16(static_cast<uint32_t>(r.input.size()));
    t->u16(static_cast<uint32_t>(recs.size()));
    for (const auto& s : r.input) t->offset(coverage_table(s));
  }
  write_records(*t, recs);
  return t;
}

// Counts distinct glyphs, so a position listing one glyph twice is still a single glyph. A false
// result is what lets `context_format1` read just element 0 of each position.
bool has_classes(const std::vector<ContextRule>& rules) {
  for (const auto& r : rules)
    for (const auto* part : {&r.prefix, &r.input, &r.suffix})
      for (const auto& s : *part)
        if (sorted_unique(s).size() > 1) return true;
  return false;
}

// Format 1 spells rules out in glyph ids and groups them by first input glyph. It needs rules
// without classes and without empty positions, both checked by `context_subtables`.
TablePtr context_format1(const std::vector<ContextRule>& rules, bool chaining, const std::vector<LookupData>& all,
                         std::string& error, Lang lang) {
  std::map<GlyphId, std::vector<TablePtr>> by_first;
  std::vector<GlyphId> order;
  for (const auto& r : rules) {
    auto rule = std::make_shared<OtTable>();
    auto recs = lookup_records(r, all, error, lang);
    if (chaining) {
      rule->u16(static_cast<uint32_t>(r.prefix.size()));
      for (auto it = r.prefix.rbegin(); it != r.prefix.rend(); ++it) rule->u16((*it)[0]);
      rule->u16(static_cast<uint32_t>(r.input.size()));
      // The first input glyph is left out of the rule because the coverage and the rule set
      // already fix it, yet the count before it includes it: an input of three glyphs writes 3 and
      // two ids.
      for (std::size_t i = 1; i < r.input.size(); ++i) rule->u16(r.input[i][0]);
      rule->u16(static_cast<uint32_t>(r.suffix.size()));
      for (const auto& s : r.suffix) rule->u16(s[0]);
      rule->u16(static_cast<uint32_t>(recs.size()));
    } else {
      rule->u16(static_cast<uint32_t>(r.input.size()));
      rule->u16(static_cast<uint32_t>(recs.size()));
      for (std::size_t i = 1; i < r.input.size(); ++i) rule->u16(r.input[i][0]);
    }
    write_records(*rule, recs);
    // Appending keeps the source order among rules with the same first glyph, and there the first
    // match wins. Rules with different first glyphs cannot compete, so regrouping them changes
    // nothing.
    by_first[r.input[0][0]].push_back(rule);
  }
  auto t = std::make_shared<OtTable>();
  t->u16(1);
  t->offset(coverage_table(keys_of(by_first)));
  t->u16(static_cast<uint32_t>(by_first.size()));
  for (const auto& [g, list] : by_first) {
    auto set = std::make_shared<OtTable>();
    set->u16(static_cast<uint32_t>(list.size()));
    for (const auto& r : list) set->offset(r);
    t->offset(set);
  }
  return t;
}

// Collects the glyph sets of one part of the rules (0 prefix, 1 input, 2 suffix) as classes. Gives
// no value when two sets overlap without being equal, such as {a, b} and {b, c}, since a glyph can
// have just one class per definition. A part with no positions succeeds with only the empty class.
std::optional<ClassBuilder> context_classes(const std::vector<ContextRule>& rules, int part, const Names& names) {
  ClassBuilder b(false, names);
  for (const auto& r : rules) {
    const auto& seqs = part == 0 ? r.prefix : part == 1 ? r.input : r.suffix;
    for (const auto& s : seqs) {
      auto set = as_name_sorted_set(s, names);
      if (!b.can_add(set)) return std::nullopt;
      b.add(set);
    }
  }
  return b;
}

// Format 2 writes rules in class numbers and groups them by the class of the first input position.
// `defs` must hold the prefix, input and suffix builders in that order, made from these same
// rules.
TablePtr context_format2(const std::vector<ContextRule>& rules, bool chaining, const std::vector<ClassBuilder>& defs,
                         const std::vector<LookupData>& all, std::string& error, Lang lang) {
  std::vector<std::map<GlyphId, uint16_t>> maps;
  std::size_t class_count = 0;
  for (std::size_t i = 0; i < defs.size(); ++i) {
    auto classes = defs[i].classes();
    if (i == 1) class_count = classes.size();
    maps.push_back(ClassBuilder::mapping(classes));
  }
  const auto& in = maps[1];
  std::vector<std::vector<TablePtr>> sets(class_count);
  std::vector<GlyphId> coverage;
  for (const auto& r : rules) {
    auto rule = std::make_shared<OtTable>();
    auto recs = lookup_records(r, all, error, lang);
    // One glyph stands for the whole set, because `context_classes` made each position's set
    // exactly one class. The set must not be empty.
    auto cls = [&](const std::map<GlyphId, uint16_t>& m, const GlyphSeq& s) {
      auto it = m.find(s[0]);
      return it == m.end() ? 0 : it->second;
    };
    if (chaining) {
      rule->u16(static_cast<uint32_t>(r.prefix.size()));
      for (auto it = r.prefix.rbegin(); it != r.prefix.rend(); ++it) rule->u16(cls(maps[0], *it));
      rule->u16(static_cast<uint32_t>(r.input.size()));
      for (std::size_t i = 1; i < r.input.size(); ++i) rule->u16(cls(in, r.input[i]));
      rule->u16(static_cast<uint32_t>(r.suffix.size()));
      for (const auto& s : r.suffix) rule->u16(cls(maps[2], s));
      rule->u16(static_cast<uint32_t>(recs.size()));
    } else {
      rule->u16(static_cast<uint32_t>(r.input.size()));
      rule->u16(static_cast<uint32_t>(recs.size()));
      for (std::size_t i = 1; i < r.input.size(); ++i) rule->u16(cls(in, r.input[i]));
    }
    write_records(*rule, recs);
    // The rule set's index is the input class number. Set 0 stays empty, as class 0 is the empty
    // class here, but it is still written so that the later sets keep their places.
    sets[cls(in, r.input[0])].push_back(rule);
    // All glyphs of the first position go into the coverage; with just the first glyph of a class
    // the others would not reach the rule. Rules sharing a first class add the same glyphs again.
    coverage.insert(coverage.end(), r.input[0].begin(), r.input[0].end());
  }
  auto t = std::make_shared<OtTable>();
  t->u16(2);
  t->offset(coverage_table(coverage));
  if (chaining) {
    // Chaining takes three class definitions, in the order prefix, input, suffix. The plain form
    // has room for the input's alone.
    for (const auto& m : maps) t->offset(class_def_table(m));
  } else {
    t->offset(class_def_table(in));
  }
  t->u16(static_cast<uint32_t>(sets.size()));
  for (const auto& list : sets) {
    auto set = std::make_shared<OtTable>();
    set->u16(static_cast<uint32_t>(list.size()));
    for (const auto& r : list) set->offset(r);
    t->offset(set);
  }
  return t;
}

// The size of the tables packed, each replaced by its packed form; SIZE_MAX
// when one does not fit its offsets (it is then left as it was).
std::size_t pack_all(std::vector<TablePtr>& tables) {
  std::size_t n = 0;
  for (auto& t : tables) {
    // On failure the tables before this one have already been swapped for their packed forms, so
    // the list may be left partly packed.
    auto packed = pack_once(t);
    if (!packed) return SIZE_MAX;
    n += packed->size;
    t = std::move(packed->table);
  }
  return n;
}

// The rules of a contextual lookup in the smallest of the three formats, one
// choice per stretch between subtable breaks.
std::vector<TablePtr> context_subtables(const LookupData& l, const std::vector<LookupData>& all, const Names& names,
                                        std::string& error, Lang lang) {
  // The rules are copied into one list per stretch. The list starts with one stretch so that
  // `back()` is valid for the first rule.
  std::vector<std::vector<ContextRule>> sets(1);
  for (const auto& r : l.rules) {
    if (r.subtable_break) {
      sets.emplace_back();
      continue;
    }
    // The format builders read element 0 of positions and of the input without checking. Such a
    // rule therefore ends the whole lookup with an error and no subtables.
    bool empty_position = r.input.empty();
    for (const auto* part : {&r.prefix, &r.input, &r.suffix})
      for (const auto& p : *part) empty_position = empty_position || p.empty();
    if (empty_position) {
      error = said(lang, {"une règle contextuelle a une position sans glyphes", "a contextual rule has a position without glyphs"});
      return {};
    }
    sets.back().push_back(r);
  }
  // Breaks at the start, at the end or side by side leave empty stretches, which would otherwise
  // produce subtables without rules.
  std::erase_if(sets, [](const auto& s) { return s.empty(); });
  // Positioning rules always take the chaining form.
  bool chaining = l.kind == LookupKind::chain_pos;
  // One rule with a prefix or suffix switches all stretches to the chaining form, since the
  // subtables of a lookup must share one lookup type.
  for (const auto& s : sets)
    for (const auto& r : s) chaining = chaining || !r.prefix.empty() || !r.suffix.empty();
  std::vector<TablePtr> out;
  for (const auto& rules : sets) {
    std::vector<std::vector<TablePtr>> candidates;
    if (!has_classes(rules)) candidates.push_back({context_format1(rules, chaining, all, error, lang)});
    std::vector<ClassBuilder> defs;
    // A part whose sets overlap adds nothing to `defs`, so positions in it match parts just when
    // all three succeeded. The size test below is what makes indexing by part valid.
    for (int part = 0; part < 3; ++part)
      if (auto b = context_classes(rules, part, names)) defs.push_back(*b);
    if (defs.size() == 3) candidates.push_back({context_format2(rules, chaining, defs, all, error, lang)});
    std::vector<TablePtr> f3;
    // Format 3 can represent any rules that got this far, so there is at least one candidate to
    // choose.
    for (const auto& r : rules) f3.push_back(context_format3(r, chaining, all, error, lang));
    candidates.push_back(f3);
    std::size_t best = 0, best_size = SIZE_MAX;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      std::size_t s = pack_all(candidates[i]);
      // The strict comparison lets the earlier candidate win a tie, so format 1 goes before 2 and
      // 2 before 3. If none can be packed, the first candidate is returned.
      if (s < best_size) best = i, best_size = s;
    }
    out.insert(out.end(), candidates[best].begin(), candidates[best].end());
  }
  return out;
}

// One subtable per rule: the prefix is written nearest glyph first, and the substitutes follow the
// map's order so that each lines up with its glyph in the coverage.
TablePtr reverse_subst(const LookupData::Reverse& r) {
  auto t = std::make_shared<OtTable>();
  t->u16(1);
  t->offset(coverage_table(keys_of(r.mapping)));
  t->u16(static_cast<uint32_t>(r.prefix.size()));
  for (auto it = r.prefix.rbegin(); it != r.prefix.rend(); ++it) t->offset(coverage_table(*it));
  t->u16(static_cast<uint32_t>(r.suffix.size()));
  for (const auto& s : r.suffix) t->offset(coverage_table(s));
  t->u16(static_cast<uint32_t>(r.mapping.size()));
  for (auto [a, b] : r.mapping) t->u16(b);
  return t;
}

// ---- GPOS ----

TablePtr single_pos_table(const std::map<GlyphId, OtValue>& m) {
  uint16_t format = 0;
  // The format is the union of the fields the values use, because a subtable has a single value
  // format. If one value sets a placement and another an advance, both records are written with
  // both fields.
  for (const auto& [g, v] : m) format |= v.format();
  bool same = std::all_of(m.begin(), m.end(), [&](const auto& e) { return e.second == m.begin()->second; });
  auto t = std::make_shared<OtTable>();
  t->u16(same ? 1 : 2);
  t->offset(coverage_table(keys_of(m)));
  t->u16(format);
  if (same) {
    write_value(*t, m.begin()->second, format);
  } else {
    t->u16(static_cast<uint32_t>(m.size()));
    for (const auto& [g, v] : m) write_value(*t, v, format);
  }
  return t;
}

// Glyphs sharing one value record go into one format 1 subtable when that
// saves room; records of one shape into format 2; the rest one by one.
std::vector<TablePtr> single_pos_subtables(const std::map<GlyphId, OtValue>& mapping) {
  // Map order loses the order in which values first occur, so `value_order` records it. The
  // grouping below follows that list.
  std::map<OtValue, std::vector<GlyphId>> by_value;
  std::vector<OtValue> value_order;
  for (const auto& [g, v] : mapping) {
    auto [it, fresh] = by_value.try_emplace(v);
    if (fresh) value_order.push_back(v);
    it->second.push_back(g);
  }
  // Estimates the 16-bit words a value takes: one per field present, plus three and its size for
  // each device table.
  auto words = [](const OtValue& v) {
    std::size_t n = 0;
    for (const auto* f : {&v.x_placement, &v.y_placement, &v.x_advance, &v.y_advance}) n += f->has_value();
    for (const auto* d : {&v.x_placement_device, &v.y_placement_device, &v.x_advance_device, &v.y_advance_device})
      if (*d) n += 3 + (*d)->size();  // the device's words
    return n;
  };
  std::vector<std::map<GlyphId, OtValue>> subtables;
  std::set<OtValue> handled;
  for (const auto& v : value_order) {
    const auto& glyphs = by_value[v];
    // A value goes into its own subtable when glyphs times words exceeds 5: three glyphs with two
    // fields each (6) qualify, five glyphs with one field (5) do not and stay for the grouping by
    // format.
    if (glyphs.size() * words(v) > 5) {
      std::map<GlyphId, OtValue> m;
      for (GlyphId g : glyphs) m[g] = v;
      subtables.push_back(std::move(m));
      handled.insert(v);
    }
  }
  std::map<uint16_t, std::vector<OtValue>> by_format;
  std::vector<uint16_t> format_order;
  for (const auto& v : value_order) {
    auto [it, fresh] = by_format.try_emplace(v.format());
    if (fresh) format_order.push_back(v.format());
    it->second.push_back(v);
  }
  for (uint16_t f : format_order) {
    std::vector<OtValue> rest;
    for (const auto& v : by_format[f])
      if (!handled.count(v)) rest.push_back(v);
    // Two or more different values of one format share a subtable, which `single_pos_table` then
    // writes as format 2. A lone value is left for the last loop.
    if (rest.size() > 1) {
      std::map<GlyphId, OtValue> m;
      for (const auto& v : rest) {
        for (GlyphId g : by_value[v]) m[g] = v;
        handled.insert(v);
      }
      subtables.push_back(std::move(m));
    }
  }
  for (const auto& v : value_order)
    if (!handled.count(v)) {
      std::map<GlyphId, OtValue> m;
      for (GlyphId g : by_value[v]) m[g] = v;
      subtables.push_back(std::move(m));
    }
  // Each glyph has one value and so lands in one subtable, which means this order cannot change
  // the positioning. Disjoint glyph sets also make the lowest glyph a clear tie-breaker between
  // maps of equal size.
  std::stable_sort(subtables.begin(), subtables.end(), [](const auto& a, const auto& b) {
    if (a.size() != b.size()) return a.size() > b.size();
    return a.begin()->first < b.begin()->first;
  });
  std::vector<TablePtr> out;
  for (const auto& m : subtables) out.push_back(single_pos_table(m));
  return out;
}

// An absent value has format 0, so it adds no field when formats are combined.
uint16_t format_of(const std::optional<OtValue>& v) { return v ? v->format() : 0; }

using GlyphPairs = std::map<std::pair<GlyphId, GlyphId>, LookupData::PairValues>;
using PairValueList = std::vector<std::optional<OtValue>>;

// Pairs store indices into `values` instead of the values themselves. An absent value is written
// as a default one under the given format, which keeps the records of a subtable equally wide.
void write_pair_value(OtTable& t, const PairValueList& values, uint32_t index, uint16_t format) {
  static const OtValue none;
  const auto& v = values[index];
  write_value(t, v ? *v : none, format);
}

// Writes format 1, with one pair set per first glyph. The entries must come in the order of their
// map: that leaves the records of a set sorted by second glyph, as a reader's search expects.
TablePtr pair_glyphs_table(const EntryList<GlyphPairs>& pairs, const PairValueList& values, uint16_t f1, uint16_t f2) {
  std::map<GlyphId, std::vector<const GlyphPairs::value_type*>> sets;
  for (const auto* e : pairs) sets[e->first.first].push_back(e);
  auto t = std::make_shared<OtTable>();
  t->u16(1);
  t->offset(coverage_table(keys_of(sets)));
  t->u16(f1);
  t->u16(f2);
  t->u16(static_cast<uint32_t>(sets.size()));
  for (const auto& [first, list] : sets) {
    auto s = std::make_shared<OtTable>();
    s->u16(static_cast<uint32_t>(list.size()));
    for (const auto* e : list) {
      s->u16(e->first.second);
      write_pair_value(*s, values, e->second.first, f1);
      write_pair_value(*s, values, e->second.second, f2);
    }
    t->offset(s);
  }
  return t;
}

// A subtable too large for its 16-bit offsets is split in two by the first
// glyphs of its entries, each half again while needed. Entries of different
// first glyphs never compete (pairs of one first glyph share a pair set, the
// ligatures of one glyph a ligature set), so the split keeps every value.
template <class Entry, class FirstOf, class Make>
void split_by_first_glyph(const std::vector<const Entry*>& entries, FirstOf first_of, Make make,
                          std::vector<TablePtr>& out) {
  // Building and trying to pack is the size test itself; no estimate is made beforehand.
  auto t = make(entries);
  if (auto packed = pack_once(t)) {
    out.push_back(std::move(packed->table));
    return;
  }
  std::set<GlyphId> firsts;
  for (const auto* e : entries) firsts.insert(first_of(e->first));
  // With one first glyph there is nothing left to divide, so the table goes out unpacked.
  if (firsts.size() < 2) {
    out.push_back(t);
    return;
  }
  // For first glyphs {3, 7, 9} the middle is 7: 3 goes low, 7 and 9 go high. With two or more
  // first glyphs neither half is empty, so each call works on fewer of them and the recursion
  // ends.
  GlyphId middle = *std::next(firsts.begin(), static_cast<long>(firsts.size() / 2));
  std::vector<const Entry*> low, high;
  for (const auto* e : entries) (first_of(e->first) < middle ? low : high).push_back(e);
  split_by_first_glyph(low, first_of, make, out);
  split_by_first_glyph(high, first_of, make, out);
}

void split_pair_glyphs(const EntryList<GlyphPairs>& pairs, const PairValueList& values, uint16_t f1, uint16_t f2,
                       std::vector<TablePtr>& out) {
  split_by_first_glyph(
      pairs, [](const auto& k) { return k.first; },
      [&](const EntryList<GlyphPairs>& p) { return pair_glyphs_table(p, values, f1, f2); }, out);
}

// `m` must outlive the call, because the entries point into it. Each part is sorted afresh by
// `ligature_subst`, so longest-first order survives the split.
void split_ligature_subst(const Ligatures& m, const Names& names, std::vector<TablePtr>& out) {
  split_by_first_glyph(
      entries_of(m), [](const GlyphSeq& k) { return k[0]; },
      [&](const EntryList<Ligatures>& part) { return ligature_subst(part, names); }, out);
}

// Pairs of glyphs, one subtable per pair of value formats.
std::vector<TablePtr> pair_glyph_subtables(const GlyphPairs& pairs, const PairValueList& values) {
  std::map<std::pair<uint16_t, uint16_t>, EntryList<GlyphPairs>> by_format;
  // Separating the pairs by format keeps records as narrow as their values: pairs with just an
  // advance on the first glyph do not pay for fields that other pairs need.
  for (const auto& e : pairs)
    by_format[{format_of(values[e.second.first]), format_of(values[e.second.second])}].push_back(&e);
  std::vector<TablePtr> out;
  for (const auto& [f, list] : by_format) split_pair_glyphs(list, values, f.first, f.second, out);
  return out;
}

using ClassPairs = std::vector<const LookupData::ClassPair*>;

// Writes format 2, a matrix with a row per first class and a column per second class. The classes
// on either side must be equal or disjoint, which `pair_class_subtables` checks before it collects
// the pairs.
TablePtr pair_class_table(const ClassPairs& pairs, const PairValueList& values, const Names& names) {
  // The first side can use class 0 for a real class because the coverage already limits it to
  // listed glyphs. The second side has no coverage, so there class 0 has to mean any other glyph.
  ClassBuilder c1(true, names), c2(false, names);
  std::vector<GlyphId> coverage;
  for (const auto* p : pairs) {
    // The glyphs are added to the coverage only when the class is new, so a class used in many
    // pairs is not repeated there.
    if (c1.add(p->first)) coverage.insert(coverage.end(), p->first.begin(), p->first.end());
    c2.add(p->second);
  }
  const auto classes1 = c1.classes(), classes2 = c2.classes();
  auto numbers = [](const std::vector<GlyphSeq>& classes) {
    std::map<GlyphSeq, std::size_t> out;
    for (std::size_t i = 0; i < classes.size(); ++i) out.emplace(classes[i], i);
    return out;
  };
  const auto row = numbers(classes1), column = numbers(classes2);
  // The value of each pair of classes; of two pairs of the same classes the later holds.
  std::vector<const LookupData::ClassPair*> cells(classes1.size() * classes2.size());
  // Cells run row by row: with three second classes, row 1 and column 2 is cell 1 * 3 + 2 = 5.
  // Column 0 belongs to the empty second class and stays null, as pairs with an empty class are
  // dropped earlier.
  for (const auto* p : pairs) cells[row.at(p->first) * classes2.size() + column.at(p->second)] = p;
  uint16_t f1 = 0, f2 = 0;
  for (const auto* p : cells)
    if (p) f1 |= format_of(values[p->values.first]), f2 |= format_of(values[p->values.second]);
  auto t = std::make_shared<OtTable>();
  t->u16(2);
  t->offset(coverage_table(coverage));
  t->u16(f1);
  t->u16(f2);
  t->offset(class_def_table(ClassBuilder::mapping(classes1)));
  t->offset(class_def_table(ClassBuilder::mapping(classes2)));
  t->u16(static_cast<uint32_t>(classes1.size()));
  t->u16(static_cast<uint32_t>(classes2.size()));
  const OtValue none;
  // The whole matrix is written, unset cells included, because a reader finds a value by computing
  // its position. Leaving out an empty cell would shift the ones after it.
  for (const auto* p : cells) {
    if (p) {
      write_pair_value(*t, values, p->values.first, f1);
      write_pair_value(*t, values, p->values.second, f2);
    } else {
      write_value(*t, none, f1);
      write_value(*t, none, f2);
    }
  }
  return t;
}

// A class-pair subtable too large for its 16-bit offsets is split in two by
// its first classes, each half again while needed. Every first glyph belongs
// to one first class, so each keeps its whole row in exactly one subtable and
// the split changes no value.
void split_pair_classes(const ClassPairs& pairs, const PairValueList& values, const Names& names,
                        std::vector<TablePtr>& out) {
  auto t = pair_class_table(pairs, values, names);
  if (auto packed = pack_once(t)) {
    out.push_back(std::move(packed->table));
    return;
  }
  // The first classes here are disjoint and not empty, so the lowest glyph identifies a class.
  // Pairs with the same first class thus go to the same half.
  auto lowest = [](const LookupData::ClassPair* p) { return *std::min_element(p->first.begin(), p->first.end()); };
  std::set<GlyphId> firsts;  // the first classes, by their lowest glyph
  for (const auto* p : pairs) firsts.insert(lowest(p));
  if (firsts.size() < 2) {
    out.push_back(t);
    return;
  }
  const GlyphId middle = *std::next(firsts.begin(), static_cast<long>(firsts.size() / 2));
  ClassPairs low, high;
  for (const auto* p : pairs) (lowest(p) < middle ? low : high).push_back(p);
  // Each half builds its classes anew: its largest first class becomes class 0, and second classes
  // it does not use drop out, which shrinks the matrix in both directions.
  split_pair_classes(low, values, names, out);
  split_pair_classes(high, values, names, out);
}

// Class pairs go into one subtable for as long as their classes fit its two
// class definitions; a break or a class overlapping another starts a new one.
std::vector<TablePtr> pair_class_subtables(const std::vector<LookupData::ClassPair>& pairs, const PairValueList& values,
                                           const Names& names) {
  std::vector<TablePtr> out;
  // Holds pointers into `pairs`, in source order. That order matters: a first glyph covered by one
  // class subtable is settled there, even with a zero value, and does not reach later ones.
  ClassPairs current;
  std::optional<ClassBuilder> c1, c2;
  bool force_break = false;
  auto flush = [&] {
    if (!current.empty()) {
      split_pair_classes(current, values, names, out);
      force_break = false;
    }
    current.clear();
  };
  for (const auto& p : pairs) {
    if (p.subtable_break) {
      force_break = true;
      continue;
    }
    if (p.first.empty() || p.second.empty()) continue;  // an empty class pairs nothing
    // Both sides are tested before either is changed. The builders have no value before the first
    // pair, hence the check on `c1`.
    bool fits = !force_break && c1 && c1->can_add(p.first) && c2->can_add(p.second);
    if (!fits) {
      flush();
      // New builders forget the previous run's classes, so sets that clashed with those can be
      // used in the new subtable.
      c1.emplace(true, names);
      c2.emplace(false, names);
    }
    c1->add(p.first);
    c2->add(p.second);
    current.push_back(&p);
  }
  flush();
  return out;
}

TablePtr cursive_table(const LookupData& l) {
  auto t = std::make_shared<OtTable>();
  t->u16(1);
  t->offset(coverage_table(keys_of(l.cursive)));
  t->u16(static_cast<uint32_t>(l.cursive.size()));
  // Two anchors follow for each covered glyph, in coverage order. An absent one is passed as null
  // so that the following glyphs keep their places.
  for (const auto& [g, ee] : l.cursive) {
    t->offset(ee.first ? anchor_table(*ee.first) : nullptr);
    t->offset(ee.second ? anchor_table(*ee.second) : nullptr);
  }
  return t;
}

// Mark classes numbered in the order their first mark comes in the glyph order.
std::map<std::string, uint16_t> mark_class_ids(const LookupData& l) {
  std::map<std::string, uint16_t> ids;
  // Marks with classes top, bottom, top give top 0 and bottom 1. The size is read before the
  // insertion, so numbers start at 0 without gaps. The map itself iterates by class name, not by
  // number.
  for (const auto& [g, m] : l.marks)
    if (!ids.count(m.mark_class)) ids.emplace(m.mark_class, static_cast<uint16_t>(ids.size()));
  return ids;
}

// Anchor tables of one parent table: equal anchors are one table, which
// the parent then holds once, as it would hold equal bytes once.
class AnchorTables {
 public:
  // The returned reference stays valid while the object lives, as later insertions do not move a
  // `std::map` element. Use one object per parent table.
  const TablePtr& operator()(const OtAnchor& a) {
    auto [it, fresh] = made_.try_emplace(a);
    if (fresh) it->second = anchor_table(a);
    return it->second;
  }

 private:
  std::map<OtAnchor, TablePtr> made_;
};

TablePtr mark_array(const LookupData& l, const std::map<std::string, uint16_t>& ids) {
  auto t = std::make_shared<OtTable>();
  AnchorTables anchors;
  t->u16(static_cast<uint32_t>(l.marks.size()));
  for (const auto& [g, m] : l.marks) {
    // `at` would throw for an unknown class, so `ids` must come from the same marks, as it does in
    // `mark_attach_table`.
    t->u16(ids.at(m.mark_class));
    t->offset(anchors(m.anchor));
  }
  return t;
}

// Writes one row per base and one column per mark class, the column being the class number.
// Ligatures reuse it with component numbers as the keys.
TablePtr anchor_matrix(const std::map<GlyphId, std::map<std::string, OtAnchor>>& bases,
                       const std::map<std::string, uint16_t>& ids, std::string& error, Lang lang) {
  auto t = std::make_shared<OtTable>();
  AnchorTables tables;
  t->u16(static_cast<uint32_t>(bases.size()));
  std::vector<TablePtr> row(ids.size());
  for (const auto& [g, anchors] : bases) {
    // The row is reused, so it is cleared first; otherwise a base without an anchor for some class
    // would inherit the previous base's.
    std::fill(row.begin(), row.end(), nullptr);
    for (const auto& [cls, a] : anchors) {
      auto it = ids.find(cls);
      // An anchor whose class has no mark has no column to go in. It is skipped with an error, and
      // the rest of the matrix is still built.
      if (it == ids.end()) {
        error = said(lang, {"la classe de marques @{} n'a pas de marque dans ce lookup", "mark class @{} has no mark in this lookup"}, cls);
        continue;
      }
      row[it->second] = tables(a);
    }
    for (const auto& a : row) t->offset(a);
  }
  return t;
}

TablePtr mark_attach_table(const LookupData& l, std::string& error, Lang lang) {
  auto ids = mark_class_ids(l);
  auto t = std::make_shared<OtTable>();
  t->u16(1);
  t->offset(coverage_table(keys_of(l.marks)));
  // The second coverage must come from the same map as the array written below. Mark-to-mark
  // lookups keep their attachment targets in `bases`, so they take the other branch.
  if (l.kind == LookupKind::mark_lig_pos) t->offset(coverage_table(keys_of(l.ligatures)));
  else t->offset(coverage_table(keys_of(l.bases)));
  t->u16(static_cast<uint32_t>(ids.size()));
  t->offset(mark_array(l, ids));
  if (l.kind == LookupKind::mark_lig_pos) {
    auto arr = std::make_shared<OtTable>();
    arr->u16(static_cast<uint32_t>(l.ligatures.size()));
    for (const auto& [g, components] : l.ligatures) {
      std::map<GlyphId, std::map<std::string, OtAnchor>> rows;
      // Keying by component index keeps the components in order and gives an empty component a row
      // of its own, which the reader counts on.
      for (std::size_t i = 0; i < components.size(); ++i) rows[static_cast<GlyphId>(i)] = components[i];
      arr->offset(anchor_matrix(rows, ids, error, lang));
    }
    t->offset(arr);
  } else {
    t->offset(anchor_matrix(l.bases, ids, error, lang));
  }
  return t;
}

// A mark attachment subtable too large for its 16-bit offsets is split in two,
// each half again while needed: by mark classes while there are two or more
// (a mark belongs to one class, so it finds its whole set of bases in one
// subtable), else by bases (a base that one half does not cover is looked
// up in the next). Either way every attachment stays as it was.
void split_mark_attach(const LookupData& l, std::vector<TablePtr>& out, std::string& error, Lang lang) {
  auto t = mark_attach_table(l, error, lang);
  if (auto packed = pack_once(t)) {
    out.push_back(std::move(packed->table));
    return;
  }
  const bool ligatures = l.kind == LookupKind::mark_lig_pos;
  const std::size_t bases = ligatures ? l.ligatures.size() : l.bases.size();
  auto ids = mark_class_ids(l);
  // One class and at most one base leave nothing to divide, so the table is passed on unpacked.
  if (ids.size() < 2 && bases < 2) {
    out.push_back(t);
    return;
  }
  // Copying and then clearing carries over the kind and the other settings of the lookup, which
  // the recursive call relies on.
  LookupData low = l, high = l;
  low.marks.clear(), low.bases.clear(), low.ligatures.clear();
  high.marks.clear(), high.bases.clear(), high.ligatures.clear();
  if (ids.size() >= 2) {
    std::set<std::string> low_classes;
    // The lower class numbers go low: of three classes, 0 goes low and 1 and 2 go high. With two
    // or more classes both halves get some, so the recursion ends.
    for (const auto& [cls, id] : ids)
      if (id < ids.size() / 2) low_classes.insert(cls);
    for (const auto& [g, m] : l.marks) (low_classes.count(m.mark_class) ? low : high).marks.emplace(g, m);
    // Each half keeps the anchors of its own classes, and the bases that have one.
    auto keep = [](const std::map<std::string, OtAnchor>& anchors, const std::set<std::string>& classes, bool inside) {
      std::map<std::string, OtAnchor> kept;
      for (const auto& [cls, a] : anchors)
        if (classes.count(cls) == static_cast<std::size_t>(inside)) kept.emplace(cls, a);
      return kept;
    };
    for (LookupData* half : {&low, &high}) {
      const bool inside = half == &low;
      for (const auto& [g, anchors] : l.bases)
        if (auto kept = keep(anchors, low_classes, inside); !kept.empty()) half->bases.emplace(g, std::move(kept));
      for (const auto& [g, components] : l.ligatures) {
        std::vector<std::map<std::string, OtAnchor>> rows;
        bool any = false;
        for (const auto& c : components) {
          // A component left without anchors is kept as an empty row as long as the ligature has
          // an anchor elsewhere. Dropping it would renumber the components after it and attach
          // their marks in the wrong place.
          rows.push_back(keep(c, low_classes, inside));
          any |= !rows.back().empty();
        }
        if (any) half->ligatures.emplace(g, std::move(rows));
      }
    }
  } else {
    // Both halves need all the marks here, since any of them may attach to a base in either half.
    // With five bases, two go low and three high.
    low.marks = high.marks = l.marks;
    std::size_t i = 0;
    if (ligatures)
      for (const auto& [g, c] : l.ligatures) (i++ < bases / 2 ? low : high).ligatures.emplace(g, c);
    else
      for (const auto& [g, a] : l.bases) (i++ < bases / 2 ? low : high).bases.emplace(g, a);
  }
  // A half without marks or without bases holds no attachment, so no subtable is made for it.
  for (const LookupData* half : {&low, &high})
    if (!half->marks.empty() && !(ligatures ? half->ligatures.empty() : half->bases.empty()))
      split_mark_attach(*half, out, error, lang);
}

}  // namespace

// `all` is the full list of lookups, needed to resolve the references in contextual rules.
// Subtables come back in the order a reader should try them, and an empty result is possible, for
// instance when the lookup has no data.
std::vector<TablePtr> build_subtables(const LookupData& l, const std::vector<LookupData>& all, const Names& names,
                                      std::string& error, Lang lang) {
  std::vector<TablePtr> out;
  switch (l.kind) {
    case LookupKind::single_subst:
      // Each map in the list becomes its own subtable. Empty ones are skipped, and for
      // `single_subst` this is required, as it reads the delta of at least one entry.
      for (const auto& m : l.single)
        if (!m.empty()) out.push_back(single_subst(m));
      break;
    case LookupKind::multiple_subst:
      for (const auto& m : l.multiple_segments)
        if (!m.empty()) out.push_back(sequence_subst(m));
      break;
    case LookupKind::alternate_subst:
      for (const auto& m : l.alternate_segments)
        if (!m.empty()) out.push_back(sequence_subst(m));
      break;
    case LookupKind::ligature_subst:
      for (const auto& m : l.ligature_segments)
        if (!m.empty()) split_ligature_subst(m, names, out);
      break;
    case LookupKind::chain_subst:
    case LookupKind::chain_pos:
      out = context_subtables(l, all, names, error, lang);
      break;
    case LookupKind::reverse_subst:
      for (const auto& r : l.reverse) out.push_back(reverse_subst(r));
      break;
    case LookupKind::single_pos:
      if (!l.single_pos.empty()) out = single_pos_subtables(l.single_pos);
      break;
    case LookupKind::pair_pos: {
      // Glyph pairs go before class pairs because the first subtable that applies ends the search.
      // In the other order, a class value would hide the exception made for a particular pair.
      if (!l.glyph_pairs.empty()) out = pair_glyph_subtables(l.glyph_pairs, l.pair_values);
      auto classes = pair_class_subtables(l.class_pairs, l.pair_values, names);
      out.insert(out.end(), classes.begin(), classes.end());
      break;
    }
    case LookupKind::cursive_pos:
      if (!l.cursive.empty()) out.push_back(cursive_table(l));
      break;
    case LookupKind::mark_base_pos:
    case LookupKind::mark_lig_pos:
    case LookupKind::mark_mark_pos:
      if (!l.marks.empty()) split_mark_attach(l, out, error, lang);
      break;
  }
  return out;
}

}  // namespace quillora::compiler::layout
