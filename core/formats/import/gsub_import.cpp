/*
 * Rebuilds the rules of a GSUB table as feature-file text and puts that text in the font's feature
 * code. import_gsub_features reads the feature map, passes the referenced lookups of types 1 to 4
 * through one RuleWriter into LookupRules, and lookup_block wraps the result in a block named
 * after the lookup's index. Feature blocks then refer to those names, split by language system
 * only where the lookups differ. The list goes through check_feature_blocks, and what it hands
 * back is joined to the font's code. One writer serves all lookups, so its counts, name cache and
 * budget run over the whole table.
 */
#include "core/formats/import/gsub_import.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>

#include "core/formats/import/feature_block_check.h"
#include "core/common/text.h"
#include "core/formats/import/layout_read.h"
#include "core/glyphdata/fea_glyph_name.h"

namespace quillora {

namespace {

// Rules written over the whole table at most: beyond, a table of shared
// offsets would hand the parser text without end.
constexpr uint64_t kMostRules = uint64_t{1} << 20;

// The values equal the GSUB lookup type numbers, so a type read from the table is stored and
// compared with them as it is.
enum LookupKind : int { kSingle = 1, kMultiple = 2, kAlternate = 3, kLigature = 4 };

struct UnsupportedKind {
  const char* french;
  const char* english;
};

// By lookup type; ordered as their French labels sort.
const std::map<uint16_t, UnsupportedKind> kUnsupported = {
    {5, {"contextuel", "contextual"}}, {6, {"contextuel chaîné", "chained contextual"}}, {8, {"inverse", "reverse"}}};

// The rules of one lookup, one line each ("    sub a b by c;") in one text.
struct LookupRules {
  // Offsets rather than views, because the text grows while rules are added and may move in
  // memory. Views are made on demand by line() and input(), and hold only until the text changes.
  struct Rule {
    size_t begin = 0;
    size_t input_end = 0;  // "    sub a b", the glyphs the rule replaces, ends here
    size_t end = 0;
  };
  std::string text;
  std::vector<Rule> rules;

  std::string_view line(const Rule& r) const { return std::string_view(text).substr(r.begin, r.end - r.begin); }
  // Skips the four spaces of indentation: for "    sub a b by c;" begin is 0 and input_end 11,
  // which gives "sub a b". lookup_block uses this as the key of a rule.
  std::string_view input(const Rule& r) const {
    return std::string_view(text).substr(r.begin + 4, r.input_end - r.begin - 4);
  }
};

// The rules of the lookups of one table, their names in FEA form.
class RuleWriter {
 public:
  // Only a reference to the names is kept, so the vector has to outlive the writer.
  explicit RuleWriter(const std::vector<std::string>& glyph_names)
      : glyph_names_(glyph_names), known_(glyph_names.size(), kUnknown) {}

  // Counts rules, not glyphs: a rule with two unusable names adds one. The total over all lookups
  // ends up in a note.
  uint64_t skipped = 0;
  uint64_t written = 0;
  // Shared with the caller, which also passes it to read_layout_lookup, so reading lookups and
  // expanding their rules draw on the same allowance.
  WorkBudget budget;

  // The rules are written into `out`, emptied first.
  void lookup_rules(const LayoutLookup& lookup, LookupRules& out) {
    out.text.clear();
    out.rules.clear();
    for (ByteView sub : lookup.subtables) {
      if (written >= kMostRules) break;
      switch (lookup.type) {
        case 1: single(sub, out); break;
        case 2: multiple_or_alternate(sub, false, out); break;
        case 3: multiple_or_alternate(sub, true, out); break;
        case 4: ligature(sub, out); break;
        default: break;
      }
    }
  }

 private:
  // Two marks at the top of the range; places in names_ stay far below them, as a glyph adds one
  // name at most.
  static constexpr uint32_t kUnknown = UINT32_MAX, kUnusable = UINT32_MAX - 1;
  const std::vector<std::string>& glyph_names_;
  std::vector<std::string> names_;  // the FEA forms of the glyphs met, made when first needed
  std::vector<uint32_t> known_;     // by glyph: its place in names_, kUnknown or kUnusable
  std::vector<uint32_t> glyphs_;    // the glyphs of the set or ligature being read

  // Null for an id beyond the glyph names and for a name with no FEA form; both outcomes are
  // cached per glyph. The pointer leads into names_, so a later call that adds a name may
  // invalidate it.
  const std::string* name(uint32_t glyph) {
    if (glyph >= known_.size()) return nullptr;
    if (known_[glyph] == kUnknown) {
      std::optional<std::string> fea = fea_glyph_name(glyph_names_[glyph]);
      known_[glyph] = fea ? static_cast<uint32_t>(names_.size()) : kUnusable;
      if (fea) names_.push_back(std::move(*fea));
    }
    return known_[glyph] == kUnusable ? nullptr : &names_[known_[glyph]];
  }

  // Adds the rule when every glyph has a name, else counts it skipped.
  void add(LookupRules& out, std::span<const uint32_t> input, std::span<const uint32_t> output, bool alternates) {
    // Both checks run before any text is appended, so a refused rule leaves no half-written line.
    // They also fill the name cache, so the name() calls below add nothing to names_.
    for (uint32_t g : input) {
      if (!name(g)) return void(++skipped);
    }
    for (uint32_t g : output) {
      if (!name(g)) return void(++skipped);
    }
    ++written;
    std::string& text = out.text;
    LookupRules::Rule& rule = out.rules.emplace_back();
    rule.begin = text.size();
    text += "    sub";
    for (uint32_t g : input) (text += ' ') += *name(g);
    rule.input_end = text.size();
    text += alternates ? " from [" : " by ";
    for (size_t k = 0; k < output.size(); ++k) {
      if (k) text += ' ';
      text += *name(output[k]);
    }
    // A multiple substitution with an empty sequence deletes its glyph: the line becomes "    sub
    // a by NULL;". Empty alternate sets never get here, as multiple_or_alternate skips them.
    if (output.empty()) text += "NULL";
    text += alternates ? "];" : ";";
    rule.end = text.size();
  }

  void add_single(LookupRules& out, uint32_t from, uint32_t to) {
    const uint32_t input[1] = {from}, output[1] = {to};
    add(out, input, output, false);
  }

  // The glyph array of a sequence or alternate set at offset slot i, read
  // into glyphs_; false when the slot or the set does not read.
  bool glyph_set(ByteView sub, uint32_t i) {
    // The count is at byte 4 and the offsets start at byte 6, two bytes each: slot 2 is read at
    // byte 10. The slot number is the glyph's place in the coverage.
    auto count = read_u16(sub, 4);
    if (!count || i >= *count) return false;
    auto offset = read_u16(sub, 6 + 2 * uint64_t{i});
    if (!offset) return false;
    auto set = sub_view(sub, *offset, 2);
    if (!set) return false;
    const uint32_t n = load_u16(set->data());
    // Size and budget are checked before the loop, since load_u16 takes a bare pointer and cannot
    // check bounds. A set of 3 glyphs needs 2 + 6 = 8 bytes.
    if (!range_inside(2, uint64_t{n} * 2, set->size()) || !budget.spend(n)) return false;
    glyphs_.clear();
    for (uint32_t k = 0; k < n; ++k) glyphs_.push_back(load_u16(set->data() + 2 + 2 * k));
    return true;
  }

  // `least` is the size the subtable must have before its fields are loaded. The callers pass 6,
  // so once a coverage is returned they can load the field at byte 4 without another check.
  std::optional<std::vector<uint16_t>> coverage_of(ByteView sub, uint64_t least) {
    if (sub.size() < least) return std::nullopt;
    auto cov = sub_view(sub, load_u16(sub.data() + 2), 4);
    if (!cov) return std::nullopt;
    auto glyphs = read_coverage(*cov);
    if (!glyphs || !budget.spend(glyphs->size())) return std::nullopt;
    return glyphs;
  }

  void single(ByteView sub, LookupRules& out) {
    auto format = read_u16(sub, 0);
    if (format == 1) {
      auto cov = coverage_of(sub, 6);
      if (!cov) return;
      const uint16_t delta = load_u16(sub.data() + 4);
      // The sum wraps at 65536, which is how the format expresses a negative step: glyph 10 with
      // delta 65533 gives 65543, cut to 7.
      for (uint16_t g : *cov) add_single(out, g, static_cast<uint16_t>(g + delta));
    } else if (format == 2) {
      auto cov = coverage_of(sub, 6);
      if (!cov) return;
      const uint32_t count = load_u16(sub.data() + 4);
      const bool fits = range_inside(6, uint64_t{count} * 2, sub.size());
      // The substitute at place i belongs to the covered glyph at place i. Glyphs beyond the
      // declared count, or all of them when the array does not fit in the subtable, are counted as
      // skipped instead of being read.
      for (size_t i = 0; i < cov->size(); ++i) {
        if (!fits || i >= count) {
          ++skipped;
          continue;
        }
        add_single(out, (*cov)[i], load_u16(sub.data() + 6 + 2 * i));
      }
    }
  }

  // Both types share one layout, a coverage with a glyph set per covered glyph; only the written
  // form differs, "by b c" against "from [b c]".
  void multiple_or_alternate(ByteView sub, bool alternates, LookupRules& out) {
    if (read_u16(sub, 0) != 1) return;
    auto cov = coverage_of(sub, 6);
    if (!cov) return;
    for (size_t i = 0; i < cov->size() && written < kMostRules; ++i) {
      if (!glyph_set(sub, static_cast<uint32_t>(i))) continue;
      // An empty set offers no alternate to write, whereas an empty sequence of a multiple
      // substitution is a valid deletion and goes on to add().
      if (alternates && glyphs_.empty()) {
        ++skipped;
        continue;
      }
      const uint32_t input[1] = {(*cov)[i]};
      add(out, input, glyphs_, alternates);
    }
  }

  // Walks from covered glyph to ligature set to ligature; a set's offset counts from the subtable
  // and a ligature's from its set. Rules keep the table's order, which matters because the first
  // ligature that matches wins.
  void ligature(ByteView sub, LookupRules& out) {
    if (read_u16(sub, 0) != 1) return;
    auto cov = coverage_of(sub, 6);
    if (!cov) return;
    const uint32_t set_count = load_u16(sub.data() + 4);
    for (size_t i = 0; i < cov->size() && i < set_count && written < kMostRules; ++i) {
      auto offset = read_u16(sub, 6 + 2 * i);
      // Once a slot lies outside the subtable the later ones do too, so the loop ends. An offset
      // that leads nowhere concerns only its own set, hence the continue below.
      if (!offset) break;
      auto set = sub_view(sub, *offset, 2);
      if (!set) continue;
      const uint32_t count = load_u16(set->data());
      // A unit of budget per ligature bounds the work even when many offsets lead to the same data
      // or add no rule.
      for (uint32_t k = 0; k < count && written < kMostRules && budget.spend(1); ++k) {
        auto lig_offset = read_u16(*set, 2 + 2 * uint64_t{k});
        if (!lig_offset) break;
        auto lig = sub_view(*set, *lig_offset, 4);
        if (!lig) continue;
        // The count includes the first glyph, which comes from the coverage and is not stored
        // here: with 3 components, the two others are read at bytes 4 and 6.
        const uint32_t components = load_u16(lig->data() + 2);
        glyphs_.assign(1, (*cov)[i]);
        if (components > 1 && range_inside(4, uint64_t{components - 1} * 2, lig->size())) {
          for (uint32_t c = 0; c + 1 < components; ++c) glyphs_.push_back(load_u16(lig->data() + 4 + 2 * c));
        }
        const uint32_t output[1] = {load_u16(lig->data())};
        add(out, glyphs_, output, false);
      }
    }
  }
};

// Flag 0x0009 gives "    lookupflag RightToLeft IgnoreMarks;" and a line break. With none of the
// four bits set the result is empty and the block gets no such line.
std::string flag_line(uint16_t flag) {
  std::string words;
  const std::pair<uint16_t, const char*> bits[] = {
      {0x0001, "RightToLeft"}, {0x0002, "IgnoreBaseGlyphs"}, {0x0004, "IgnoreLigatures"}, {0x0008, "IgnoreMarks"}};
  for (const auto& bit : bits) {
    if (flag & bit.first) words += (words.empty() ? "" : " ") + std::string(bit.second);
  }
  return words.empty() ? std::string() : fmt::format("    lookupflag {};\n", words);
}

// The lookup's block; a rule whose input an earlier rule replaces already
// is left out, as it would never apply.
std::string lookup_block(uint16_t index, uint16_t flag, const LookupRules& rules) {
  // Holds views into the text of `rules`, which must therefore stay unchanged while the block is
  // built.
  std::unordered_set<std::string_view> seen;
  seen.reserve(rules.rules.size());
  // The feature blocks refer to a lookup by this same name, written separately in lookup_line; the
  // two forms have to change together.
  const std::string name = fmt::format("import{}", index);
  std::string block;
  block.reserve(rules.text.size() + rules.rules.size() + 2 * name.size() + 64);
  ((block += "lookup ") += name) += " {\n";
  block += flag_line(flag);
  bool first = true;
  for (const LookupRules::Rule& rule : rules.rules) {
    // The key is the input alone: after "sub a by b", a rule "sub a by c" is dropped. "sub f i"
    // and "sub f i l" are different inputs and both stay.
    if (!seen.insert(rules.input(rule)).second) continue;
    if (!first) block += '\n';
    first = false;
    block += rules.line(rule);
  }
  ((block += "\n} ") += name) += ';';
  return block;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// An empty text counts as blank too.
bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string trimmed_end(const std::string& text) {
  const size_t last = text.find_last_not_of(" \t\r\n");
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// The language system whose lookups a target language system takes: its
// own, else through the fallbacks to the script's default language and to
// DFLT; nothing when none applies. The answer is an element of `all_pairs`.
const LangSys* lookup_source(const std::set<LangSys>& all_pairs, const std::set<std::string>& scripts,
                             const LangSys& target) {
  auto found = [&all_pairs](const LangSys& key) -> const LangSys* {
    auto it = all_pairs.find(key);
    return it == all_pairs.end() ? nullptr : &*it;
  };
  if (const LangSys* own = found(target)) return own;
  // A script the table knows never falls through to DFLT: for latn/TRK without an entry of its own
  // the answer is latn/dflt, or null when that is absent. Only an unknown script goes on to DFLT,
  // first with the same language.
  if (scripts.count(target.first)) return found({target.first, "dflt"});
  if (const LangSys* dflt = found({"DFLT", target.second})) return dflt;
  return found({"DFLT", "dflt"});
}

// The converted lookups a feature applies for a target whose source is that.
void target_lookups(const std::map<LangSys, std::vector<uint16_t>>& feature, const LangSys* source,
                    const std::map<uint16_t, std::string>& blocks, std::vector<uint16_t>& out) {
  // Cleared before the early returns, so a vector reused from the previous feature never keeps its
  // lookups.
  out.clear();
  if (!source) return;
  auto it = feature.find(*source);
  if (it == feature.end()) return;
  for (uint16_t l : it->second) {
    // A lookup without a block must not be referenced, as the feature code would name something
    // undefined. The order of the feature map is kept.
    if (blocks.count(l)) out.push_back(l);
  }
}

}  // namespace

// The steps depend on their order: lookups are converted first, because feature blocks may only
// refer to converted ones, and the text reaches the font last, after the check. A table without a
// readable header leaves the feature map empty; the language systems of the positioning can still
// be written.
void import_gsub_features(ByteView gsub, Font& font, const std::vector<std::string>& glyph_names,
                          const std::set<LangSys>& positioning, ImportReport& report,
                          const compiler::fea::GlyphMap* glyph_map) {
  // 1: the table and its feature map.
  const std::optional<LayoutHeader> header = read_layout_header(gsub);
  FeatureMap features;
  if (header) features = build_feature_map(header->script_list, header->feature_list);

  // 2 and 3: the lookups the features reference, converted.
  std::set<uint16_t> referenced;
  std::set<LangSys> pairs;
  std::set<std::string> scripts;
  for (const auto& feature : features) {
    for (const auto& entry : feature.second) {
      referenced.insert(entry.second.begin(), entry.second.end());
      pairs.insert(entry.first);
      scripts.insert(entry.first.first);
    }
  }
  std::map<uint16_t, std::string> blocks;
  std::map<uint16_t, int> kinds;
  std::map<uint16_t, uint16_t> unsupported;  // lookup → type
  RuleWriter writer(glyph_names);
  LookupRules rules;
  for (uint16_t index : referenced) {
    // The header can be dereferenced here: without one the feature map is empty, no lookup is
    // referenced and the loop does not run.
    auto lookup = read_layout_lookup(header->lookup_list, index, 7, writer.budget);
    if (!lookup) continue;
    if (kUnsupported.count(lookup->type)) {
      unsupported[index] = lookup->type;
      continue;
    }
    if (lookup->type < 1 || lookup->type > 4) continue;
    writer.lookup_rules(*lookup, rules);
    // A lookup that produced no rule gets no block, which also keeps its index out of the feature
    // blocks.
    if (rules.rules.empty()) continue;
    blocks[index] = lookup_block(index, lookup->flag, rules);
    kinds[index] = lookup->type;
  }

  // 5: the language systems.
  std::set<LangSys> systems;
  std::set<LangSys> every = pairs;
  every.insert(positioning.begin(), positioning.end());
  // With DFLT alone no languagesystem line is written. Otherwise the default language of each
  // script and DFLT/dflt are added: latn/TRK alone gives DFLT/dflt, latn/dflt and latn/TRK.
  if (std::any_of(every.begin(), every.end(), [](const LangSys& p) { return p.first != "DFLT"; })) {
    systems = every;
    for (const LangSys& p : every) systems.insert({p.first, "dflt"});
    systems.insert({"DFLT", "dflt"});
  }
  std::vector<LangSys> ordered(systems.begin(), systems.end());
  std::sort(ordered.begin(), ordered.end(), langsys_order);
  std::vector<std::string> system_lines;
  for (const LangSys& p : ordered) system_lines.push_back(fmt::format("languagesystem {} {};", p.first, p.second));
  const std::string languagesystems = joined(system_lines, "\n");

  // 6 and 7: one block per feature that applies a converted lookup.
  const std::set<LangSys>& targets = systems.empty() ? pairs : systems;
  std::vector<FeatureBlock> list;
  // Lookup blocks come before the feature blocks that refer to them, in ascending index, since the
  // order of definition in feature code decides the order in which lookups apply.
  for (const auto& [index, text] : blocks) list.push_back({index, text});
  // Lines of feature blocks at most, over the whole table: a table of many
  // features and language systems would otherwise hand the parser text
  // without end.
  uint64_t lines_left = kMostRules;
  WorkBudget items_budget;
  // The targets in language-system order, each with the number of its
  // source; the lookups of a feature are worked out once per source.
  struct Target {
    const LangSys* langsys;
    size_t source;  // into source_lookups; kNoSource when none applies
  };
  constexpr size_t kNoSource = SIZE_MAX;
  std::vector<Target> target_list;
  std::vector<const LangSys*> source_list;
  if (!features.empty()) {
    // Keyed by address, which works because lookup_source returns elements of `pairs` and a set
    // does not move its elements. Many targets can share one source.
    std::map<const LangSys*, size_t> source_numbers;
    for (const LangSys& target : targets) {
      const LangSys* source = lookup_source(pairs, scripts, target);
      size_t number = kNoSource;
      if (source) {
        // A new source gets the current list size as its number and is then appended. The first
        // gets 0; a second target with that source gets 0 again while the size is 1, so nothing is
        // appended.
        number = source_numbers.try_emplace(source, source_list.size()).first->second;
        if (number == source_list.size()) source_list.push_back(source);
      }
      target_list.push_back({&target, number});
    }
    std::sort(target_list.begin(), target_list.end(),
              [](const Target& a, const Target& b) { return langsys_order(*a.langsys, *b.langsys); });
  }
  std::vector<std::vector<uint16_t>> source_lookups(source_list.size());
  const std::vector<uint16_t> none;
  auto lookups_of = [&](const Target& t) -> const std::vector<uint16_t>& {
    return t.source == kNoSource ? none : source_lookups[t.source];
  };
  std::string body;
  for (const auto& feature : features) {
    // A feature costs as many units as there are targets; when the budget runs out, this feature
    // and those after it are left out.
    if (!items_budget.spend(targets.size())) break;
    // The lists are overwritten for each feature, so a reference from lookups_of is good only
    // within the current pass.
    for (size_t i = 0; i < source_list.size(); ++i) {
      target_lookups(feature.second, source_list[i], blocks, source_lookups[i]);
    }
    const bool any = std::any_of(target_list.begin(), target_list.end(),
                                 [&](const Target& t) { return !lookups_of(t).empty(); });
    if (!any) continue;
    body.clear();
    uint64_t lines = 0;
    // Puts the line break before each line but the first and counts the lines; the count later
    // tells an empty body and is charged against lines_left.
    auto line = [&body, &lines](auto&&... parts) {
      if (lines++) body += '\n';
      (body += ... += parts);
    };
    auto lookup_line = [&line](uint16_t l) { line("    lookup import", fmt::format_int(l).c_str(), ";"); };
    // The aalt feature is written as references to other features instead of its own lookups. Only
    // features with a converted single or alternate lookup are listed, and without one no block is
    // written.
    if (feature.first == "aalt") {
      for (const auto& other : features) {
        if (other.first == "aalt") continue;
        const bool listed = std::any_of(other.second.begin(), other.second.end(), [&kinds](const auto& entry) {
          return std::any_of(entry.second.begin(), entry.second.end(), [&kinds](uint16_t l) {
            auto kind = kinds.find(l);
            return kind != kinds.end() && (kind->second == kSingle || kind->second == kAlternate);
          });
        });
        if (listed) line("    feature ", other.first, ";");
      }
      if (lines == 0) continue;
    } else if (std::all_of(target_list.begin(), target_list.end(), [&](const Target& t) {
                 return lookups_of(t) == lookups_of(target_list.front());
               })) {
      // The targets agree, so the lookups are written once with no script or language lines. The
      // list is not empty, as `any` was true.
      for (uint16_t l : lookups_of(target_list.front())) lookup_line(l);
    } else {
      for (size_t i = 0; i < target_list.size(); ++i) {
        const LangSys& ls = *target_list[i].langsys;
        // A script line is written when the script changes, which relies on the sort keeping the
        // languages of a script together.
        if (i == 0 || ls.first != target_list[i - 1].langsys->first) line("    script ", ls.first, ";");
        // A dflt target gets no language line: its lookups stand directly under the script line
        // and have to come before the script's other languages. A target's list is already
        // complete, so exclude_dflt keeps the default lookups from being added to it.
        if (ls.second != "dflt") line("    language ", ls.second, " exclude_dflt;");
        for (uint16_t l : lookups_of(target_list[i])) lookup_line(l);
      }
    }
    // A block is never cut: the first one over the allowance is dropped whole and ends the loop.
    if (lines > lines_left) break;
    lines_left -= lines;
    std::string text;
    text.reserve(body.size() + 2 * feature.first.size() + 16);
    ((((text += "feature ") += feature.first) += " {\n") += body) += "\n} ";
    (text += feature.first) += ';';
    // The empty lookup index marks a feature block; the code below tells features from lookups by
    // it.
    list.push_back({std::nullopt, std::move(text)});
  }

  // 8: the notes.
  std::set<std::string> unsupported_features;
  for (const auto& feature : features) {
    for (const auto& entry : feature.second) {
      for (uint16_t l : entry.second) {
        if (unsupported.count(l)) unsupported_features.insert(feature.first);
      }
    }
  }
  const std::string feature_list = joined({unsupported_features.begin(), unsupported_features.end()}, ", ");
  for (const auto& entry : kUnsupported) {
    const uint16_t type = entry.first;
    const UnsupportedKind& kind = entry.second;
    const auto count = std::count_if(unsupported.begin(), unsupported.end(),
                                     [type](const auto& lookup) { return lookup.second == type; });
    if (count == 0) continue;
    push_import_note(report, {counted_format("GSUB {} : {} {lookup|lookups} ({})", Lang::Fr, kind.french, count, feature_list),
                     counted_format("GSUB {}: {} {lookup|lookups} ({})", Lang::En, kind.english, count, feature_list)});
  }
  if (writer.skipped > 0) {
    push_import_note(report, {counted_format("{} {substitution|substitutions} aux noms de glyphes hors syntaxe FEA", Lang::Fr, writer.skipped),
                     counted_format("{} {substitution|substitutions} with glyph names outside FEA syntax", Lang::En, writer.skipped)});
  }

  // 9: the result placed in the feature code.
  auto place_systems_alone = [&font, &languagesystems, &systems]() {
    if (systems.empty()) return;
    const std::string text =
        "# Systèmes d’écriture de la fonte importée : le crénage et les ancres jouent pour chacun\n" + languagesystems;
    // Language systems go ahead of the existing code, because languagesystem statements must
    // precede feature blocks.
    font.features = blank(font.features) ? text : text + "\n\n" + trimmed_end(font.features);
  };
  // Lookup blocks alone would never apply, so without a feature block only the language systems
  // are placed and the automatic features stay as they were.
  const bool has_feature_block = std::any_of(list.begin(), list.end(), [](const FeatureBlock& b) { return !b.lookup; });
  if (!has_feature_block) {
    place_systems_alone();
    return;
  }
  FeatureBlockCheck check = check_feature_blocks(languagesystems, std::move(list), glyph_names, glyph_map);
  push_block_check_note(report, check);
  std::vector<std::string> parts = {
      "# Substitutions reprises de la fonte importée (simples, multiples, alternatives et ligatures ; les règles "
      "contextuelles ne sont pas reprises)"};
  if (!systems.empty()) parts.push_back(languagesystems);
  std::vector<std::string> tags;
  uint64_t lookup_count = 0;
  for (const FeatureBlock& b : check.blocks) {
    parts.push_back(b.text);
    if (b.lookup) {
      ++lookup_count;
    } else {
      // Takes the tag out of the block's text: in "feature liga {" the first space is at 7, so the
      // tag starts at 8 and ends before the space at 12. It depends on the opening written above.
      const size_t start = b.text.find(' ') + 1;
      tags.push_back(b.text.substr(start, b.text.find(' ', start) - start));
    }
  }
  // The check may have left no feature block. The language systems are still placed, unless they
  // are themselves among the rejected parts.
  if (tags.empty()) {
    const bool systems_refused =
        std::find(check.rejected.begin(), check.rejected.end(), "languagesystem") != check.rejected.end();
    if (!systems_refused) place_systems_alone();
    return;
  }
  const std::string text = joined(parts, "\n\n");
  font.features = blank(font.features) ? text : trimmed_end(font.features) + "\n\n" + text;
  // Turned off only here, once at least one imported feature block is in the code.
  font.auto_features = false;
  report.gsub_feature_tags = std::move(tags);
  report.gsub_lookup_count = lookup_count;
}

}  // namespace quillora
