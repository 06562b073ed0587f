#pragma once
// GSUB, GPOS and GDEF from a parsed feature file, and the kern, mark and mkmk
// features that a font's kerning and anchors call for.
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "compiler/fea/ast.h"
#include "compiler/fea/glyph_map.h"
#include "base/result.h"

namespace quillora::compiler::layout {

// A name record that feature parameters refer to (size menu names, stylistic
// set and character variant labels): the caller adds it to the name table.
struct LayoutName {
  uint16_t name_id = 0;
  fea::NameString text;  // decode with decode_windows_name / decode_mac_name
};

// Each table is present only when it has content.
struct LayoutTables {
  std::optional<std::vector<uint8_t>> gsub, gpos, gdef;
  // From a `table STAT` block; its names are among `names`.
  std::optional<std::vector<uint8_t>> stat;
  std::vector<LayoutName> names;
};

// Substitutions that apply in parts of a variable font's design space
// (designspace rules), as GSUB FeatureVariations.
struct FeatureVariations {
  std::string feature = "rvrn";  // the feature whose lookups change
  // One single-substitution lookup each: (glyph, replacement) names.
  std::vector<std::vector<std::pair<std::string, std::string>>> rules;
  struct Condition {
    uint16_t axis = 0;
    double minimum = -1, maximum = 1;  // normalised
  };
  // In order of precedence, the first whose conditions all hold applies.
  struct Record {
    std::vector<Condition> conditions;
    std::vector<size_t> rules;  // indices into `rules`
  };
  std::vector<Record> records;
};

// The values of a variable font that vary across its design space: a variable
// scalar's value at the default location and the row of its deltas (outer <<
// 16 | inner) in the item variation store GDEF carries. A scalar that does not
// vary still has a row, `no_variation`: its value record or anchor keeps the
// device that says so, as other compilers of feature files write it, so the
// records of a lookup's scalars keep one value format.
struct VariableValue {
  int default_value = 0;
  std::optional<uint32_t> row;
};
constexpr uint32_t no_variation = 0xFFFFFFFF;
class VariableValues {
 public:
  virtual ~VariableValues() = default;
  // Fails with a message on an unknown axis, a location outside the axes, two
  // values at one location, or no value at the default location.
  virtual Result<VariableValue> resolve(const fea::VariableScalar& scalar) = 0;
  // The store of every row handed out; none when no value varies.
  virtual std::optional<std::vector<uint8_t>> store() const = 0;
  // The index of the axis of this tag and a user value on it (held to the
  // axis's range), normalised as the font's variations see it; fails on a tag
  // the font has no axis for.
  virtual Result<std::pair<uint16_t, double>> axis_position(const std::string& tag, double user) const = 0;
};

struct LayoutOptions {
  // Name IDs for the names of feature parameters, from `first_name_id` up.
  // Without, the parameters refer to name ID 0 and no name is returned (as
  // for a font that has no name table).
  bool assign_name_ids = true;
  uint16_t first_name_id = 256;
  std::optional<FeatureVariations> feature_variations;
  // For a variable font: variable scalars become rows of GDEF's store, which
  // value records and anchors point to, and the `variation` blocks of the
  // feature code become FeatureVariations of GSUB and GPOS, after those of
  // `feature_variations`. Without, a variable scalar stands for its first
  // value and the lookups of `variation` blocks are in no feature.
  VariableValues* variable_values = nullptr;
  // The caller's cancel flag, read before each lookup is laid out (see
  // compiler/cancel.h).
  const std::atomic<bool>* cancel = nullptr;
  // The language of the failures' messages.
  Lang lang = Lang::Fr;
};

// Compiles the layout of `doc` against the final glyph order. Fails with a
// message on a glyph missing from the order, a conflicting rule, a reference
// to an unknown lookup, or a table that cannot be laid out within its offsets.
Result<LayoutTables> build_layout_tables(const fea::Document& doc, const fea::GlyphMap& glyph_order,
                                         const LayoutOptions& options = {});

// ---- Features from the font's own data ------------------------------------

// Kerning of a font: group name → members, first key → second key → value,
// keys being glyph names or group names ("public.kern1.*" / "public.kern2.*").
struct KerningInput {
  std::map<std::string, std::vector<std::string>> groups;
  std::map<std::string, std::map<std::string, int>> kerning;
  // In a variable font, the pairs whose value changes across the sources (the
  // plain value above is the default's).
  std::map<std::string, std::map<std::string, fea::VariableScalar>> variable;
  std::set<std::string> marks;  // the font's mark glyphs (its mark class, else `mark_glyphs`)
  // What the source's kern writer settings say to do beside a `kern` block of
  // the feature code: leave the pairs out (the default), or add them after
  // the feature code. No writer at all leaves them out whatever the code.
  enum class Mode { Skip, Append, None };
  Mode mode = Mode::Skip;
};

// What became of the pairs of the kerning.
enum class KernOutcome {
  Written,       // in a kern feature of their own, or at the code's "# Automatic Code" marker
  Appended,      // after the feature code's own kern block (the kern writer's append mode)
  NoPairs,       // there was nothing to write
  LeftOut,       // the feature code's kern block decides the kerning alone
  NoWriter,      // the source's writer settings name no kern writer
};


// A named anchor of a glyph: "top" on a base, "_top" on a mark.
struct GlyphAnchor {
  std::string name;
  int x = 0, y = 0;
  // In a variable font, the coordinates that change across the sources.
  std::optional<fea::VariableScalar> vx, vy;
};
// The glyph classes a font states for its glyphs (GDEF's base, ligature,
// mark and component), which decide the glyphs that the generated mark, mkmk
// and kern features take as marks, bases and ligatures.
struct GlyphClasses {
  std::set<std::string> base, ligature, mark, component;
  // Where they come from: the feature code's GlyphClassDef, which the GDEF
  // table already follows, or the font's own categories, which the feature
  // code has yet to be given (`add_glyph_class_definition`).
  bool from_feature_code = false;
};

// The classes of a UFO: the feature code's first GlyphClassDef (in a GDEF
// table block) when it has one; else the lib's public.openTypeCategories
// ((glyph, category) pairs: "base", "ligature", "mark", "component",
// "unassigned"; other values are passed over) when it names any glyph with a
// known category; else none, and the anchors decide.
std::optional<GlyphClasses> choose_glyph_classes(
    const fea::Document& doc, const std::optional<std::vector<std::pair<std::string, std::string>>>& categories);

// Appends to `doc` a GlyphClassDef of these classes (their glyphs in glyph
// order, those the order lacks left out), in the GDEF table block when there
// is one: the GDEF glyph classes are then the classes, not those guessed
// from the lookups.
void add_glyph_class_definition(fea::Document& doc, const GlyphClasses& classes, const fea::GlyphMap& glyph_order);

struct AnchorInput {
  std::vector<std::pair<std::string, std::vector<GlyphAnchor>>> glyphs;  // in glyph order
  // When set, only the glyphs of these classes attach: marks of the mark
  // class, onto bases of the base class and ligatures of the ligature class;
  // a glyph of another class, or of none, is neither. Unset, a glyph is a
  // mark when it has a "_x" anchor that some glyph's "x" (or "x_1") pairs
  // with, and any other glyph with anchors is a base or a ligature.
  std::optional<GlyphClasses> classes;
};

// The glyphs that `add_mark_features` attaches as marks: those that have a
// paired "_x" anchor and, with classes, are of the mark class.
std::set<std::string> mark_glyphs(const AnchorInput& anchors);

// Appends a `kern` feature to `doc`: one pair lookup in which the pairs of two
// glyphs come first, then the pairs of a glyph and a group, then those of a
// group and a glyph, spelt out as glyph pairs (format 1 subtables; a pair of
// two glyphs met before wins), then the pairs of two groups (class
// subtables), so that an exception wins over its groups' pair. When the font
// has marks, the pairs that name none skip marks (IgnoreMarks) and those that
// name one form a second lookup; a pair of groups holding marks is cut so
// that its pairs of two letters stay in the first. Pairs naming a
// glyph or group the order lacks are left out. Nothing is added when
// there is no pair. When `doc` already has a `kern` feature block, the pairs
// are added only where the source says so: with the writer's "append" mode
// after the feature code, and where the block holds the "# Automatic Code"
// marker just before that block (its own rules then follow the pairs). Else
// the feature code decides the kerning alone.
KernOutcome add_kern_feature(fea::Document& doc, const KerningInput& kerning, const fea::GlyphMap& glyph_order);

// Appends `mark` (marks onto bases: a mark's "_x" onto a base's "x"; onto
// ligatures: "_x" onto "x_1", "x_2" … for the ligature's first, second …
// component, an anchor named "_2" alone marking a component without marks)
// and `mkmk` (marks onto marks carrying "x"), with one mark class and, in
// each feature, one lookup per anchor name, so that a mark with two attaching
// anchors is in two classes. The lookups go by anchor name, except that those
// of "top" and then "bottom" come last: where a mark and a base meet through
// "top" and another name (such as "top.case"), "top" decides, as it does in
// other compilers of UFO sources. Which glyphs are marks, bases and ligatures
// is said by `anchors.classes`. Each feature is left out when `doc` already
// has a feature block of that tag.
void add_mark_features(fea::Document& doc, const AnchorInput& anchors, const fea::GlyphMap& glyph_order);

// Adds to the GDEF table block (made when there is none) the ligature carets
// of the glyphs' "caret_N" anchors (at their x) and "vcaret_N" anchors (at
// their y), each glyph's positions sorted and once. Nothing is added when the
// feature code gives ligature carets of its own.
void add_ligature_carets(fea::Document& doc, const AnchorInput& anchors, const fea::GlyphMap& glyph_order);

// Appends `curs`: one lookup that skips marks and chains every glyph with an
// "entry" or "exit" anchor (the first of each name; a missing one is NULL).
// Nothing is added without such a glyph or when `doc` has a `curs` block.
void add_curs_feature(fea::Document& doc, const AnchorInput& anchors, const fea::GlyphMap& glyph_order);

// Whether `doc` has a feature block with this tag (at the top level).
bool defines_feature(const fea::Document& doc, const std::string& tag);

}  // namespace quillora::compiler::layout
