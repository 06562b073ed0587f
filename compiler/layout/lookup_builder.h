#pragma once
// The lookups of a feature file as they are gathered, before they are written.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/lang_text.h"
#include "compiler/layout/otl_tables.h"

namespace quillora::compiler::layout {

enum class LookupKind {
  single_subst, multiple_subst, alternate_subst, ligature_subst, chain_subst, reverse_subst,
  single_pos, pair_pos, cursive_pos, mark_base_pos, mark_lig_pos, mark_mark_pos, chain_pos
};
bool is_gpos(LookupKind k);

using GlyphSeq = std::vector<GlyphId>;  // the glyphs of one rule position, in the order written

// A contextual rule; a rule with `subtable_break` set only marks a break.
struct ContextRule {
  std::vector<GlyphSeq> prefix, input, suffix;
  std::vector<std::vector<int>> lookups;  // per input position: lookup builder numbers
  bool subtable_break = false;
};

struct MarkRecordIn {
  std::string mark_class;
  OtAnchor anchor;
};

struct LookupData {
  LookupKind kind{};
  uint16_t flag = 0;
  std::optional<uint16_t> filter_set;
  bool extension = false;
  int index = -1;  // in its table, once numbered

  // Single: segments split at subtable breaks.
  std::vector<std::map<GlyphId, GlyphId>> single{1};
  std::vector<std::map<GlyphId, GlyphSeq>> multiple_segments{1};
  std::vector<std::map<GlyphId, GlyphSeq>> alternate_segments{1};
  std::vector<std::map<GlyphSeq, GlyphId>> ligature_segments{1};
  std::vector<ContextRule> rules;  // chain_subst, chain_pos
  struct Reverse {
    std::vector<GlyphSeq> prefix, suffix;
    std::map<GlyphId, GlyphId> mapping;
  };
  std::vector<Reverse> reverse;

  std::map<GlyphId, OtValue> single_pos;
  // The value records of pairs, each kept once however many pairs it serves;
  // a pair holds the indices of its two records.
  std::vector<std::optional<OtValue>> pair_values;
  using PairValues = std::pair<uint32_t, uint32_t>;
  struct ClassPair {
    GlyphSeq first, second;
    PairValues values{};
    bool subtable_break = false;
  };
  std::map<std::pair<GlyphId, GlyphId>, PairValues> glyph_pairs;
  std::vector<ClassPair> class_pairs;
  std::map<GlyphId, std::pair<std::optional<OtAnchor>, std::optional<OtAnchor>>> cursive;
  std::map<GlyphId, MarkRecordIn> marks;
  std::map<GlyphId, std::map<std::string, OtAnchor>> bases;  // bases or base marks
  std::map<GlyphId, std::vector<std::map<std::string, OtAnchor>>> ligatures;
};

// The subtables of one lookup, each a table of its own. `lookup_index` turns
// a builder number into the index of its lookup in the table.
std::vector<TablePtr> build_subtables(const LookupData& lookup, const std::vector<LookupData>& all,
                                      const std::vector<std::string>& glyph_names, std::string& error, Lang lang);

}  // namespace quillora::compiler::layout
