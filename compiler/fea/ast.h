#pragma once
// The syntax tree of a feature file. Every statement, glyph and class keeps
// the source range it was read from; classes, anchors and value records
// referred to by name keep the name beside the resolved contents, so a
// builder can walk the tree without going back to the text, and the printer
// can write it out again.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "compiler/fea/diagnostics.h"

namespace quillora::compiler::fea {

// ---- Glyphs -------------------------------------------------------------

struct GlyphName {
  std::string name;            // without the escaping backslash; "cid00042" for \42
  std::optional<int> cid;      // set when written as a CID (\42)
  SourceRange range;
};

// first - last inside a class. Expanded by expand_glyph_range (glyph_map.h).
struct GlyphRange {
  GlyphName first;
  GlyphName last;
  // Read from one hyphenated name (A-Z) with no glyph map to tell whether it
  // is a glyph; printed back the same way.
  bool guessed = false;
  SourceRange range;
};

// @NAME: a glyph class or a mark class, as the parser found it defined.
struct ClassReference {
  std::string name;
  bool mark_class = false;
  std::uint32_t index = 0;  // into Document::classes: the definition in force here
  SourceRange range;
};

using ClassItem = std::variant<GlyphName, GlyphRange, ClassReference>;

// [ ... ] written in place.
struct GlyphClass {
  std::vector<ClassItem> items;
  SourceRange range;
};

// One position of a rule: a glyph, a named class or an inline class.
using GlyphSet = std::variant<GlyphName, ClassReference, GlyphClass>;

// ---- Numbers, devices, value records, anchors ---------------------------

// A value per location of the design space: (wght=200:12 wght=900:22).
struct VariableScalar {
  struct Master {
    std::vector<std::pair<std::string, double>> location;  // axis tag, user value
    int value = 0;
  };
  std::vector<Master> masters;
};

// A metric: a plain number, or a variable scalar when `variable` is set.
struct Metric {
  int value = 0;
  std::optional<VariableScalar> variable;
};

// <device 11 -1, 12 1>: pairs of ppem size and delta; no entries for <device NULL>.
struct Device {
  std::vector<std::pair<int, int>> entries;
};

struct ValueRecord {
  // The one-number form: its value is the advance (x advance, or y advance in
  // the vertical features vkrn, vpal, vhal, valt).
  bool short_form = false;
  bool vertical = false;
  bool null = false;  // <NULL>
  Metric x_placement, y_placement, x_advance, y_advance;
  std::optional<Device> x_placement_device, y_placement_device, x_advance_device, y_advance_device;
  std::optional<std::string> name;  // written as <NAME> of a valueRecordDef
  SourceRange range;
};

struct Anchor {
  bool null = false;  // <anchor NULL>
  Metric x, y;
  std::optional<int> contour_point;
  std::optional<Device> x_device, y_device;
  std::optional<std::string> name;  // written as <anchor NAME> of an anchorDef
  SourceRange range;
};

// ---- Rules ---------------------------------------------------------------

using GlyphSequence = std::vector<GlyphSet>;

// Context of a contextual rule: backtrack, marked input, lookahead.
struct RuleContext {
  GlyphSequence prefix;
  GlyphSequence input;
  GlyphSequence suffix;
};

// sub a by b; sub [a b] by [c d]; sub a' b by c; (one marked position)
struct SingleSubst {
  RuleContext context;   // input holds one position
  GlyphSet replacement;  // one position; a class of the input's size or a single glyph
  bool chained = false;  // written with a marked glyph
};

// sub a by b c; sub a by NULL (an empty sequence deletes the glyph)
struct MultipleSubst {
  RuleContext context;
  std::vector<GlyphSet> replacement;
  bool chained = false;
};

// sub a from [b c];
struct AlternateSubst {
  RuleContext context;
  GlyphSet alternates;
  bool chained = false;
};

// sub f i by f_i;
struct LigatureSubst {
  RuleContext context;  // input holds two or more positions
  GlyphName ligature;
  bool chained = false;
};

// rsub a b' c by d;  rsub a b' c; (no replacement only in an ignore)
struct ReverseChainSubst {
  RuleContext context;  // input holds one position
  GlyphSet replacement;
};

// sub a' lookup L1 b' c; one list of lookups per input position.
struct ChainContextSubst {
  RuleContext context;
  std::vector<std::vector<std::string>> lookups;
};

struct IgnoreSubst {
  bool reverse = false;  // ignore rsub
  std::vector<RuleContext> contexts;
};

// pos a 100; pos a' 10 b' 20 c; (in a chained rule a marked glyph may go without a value)
struct SinglePos {
  GlyphSequence prefix;
  std::vector<std::pair<GlyphSet, std::optional<ValueRecord>>> positions;
  GlyphSequence suffix;
  bool chained = false;
};

// pos a b -20; pos a <...> b <...>; enum pos ...
// Value records and anchors of the common rules are held by pointer (shared,
// never changed once parsed) so that a statement stays small: a feature file
// may hold tens of thousands of pairs.
struct PairPos {
  GlyphSet first;
  std::shared_ptr<const ValueRecord> first_value;  // null: not written
  GlyphSet second;
  std::shared_ptr<const ValueRecord> second_value;
  bool enumerated = false;
};

struct CursivePos {
  GlyphSet glyphs;
  std::shared_ptr<const Anchor> entry;  // never null
  std::shared_ptr<const Anchor> exit;   // never null
};

struct MarkAttachment {
  Anchor anchor;
  std::optional<ClassReference> mark_class;  // absent after <anchor NULL>
};

struct MarkBasePos {
  GlyphSet bases;
  std::vector<MarkAttachment> marks;
};

struct MarkLigaturePos {
  GlyphSet ligatures;
  std::vector<std::vector<MarkAttachment>> components;  // one list per ligComponent
};

struct MarkMarkPos {
  GlyphSet base_marks;
  std::vector<MarkAttachment> marks;
};

struct ChainContextPos {
  RuleContext context;
  std::vector<std::vector<std::string>> lookups;
  // pos a' 10 b' c; with values inline is a SinglePos with chained set.
};

struct IgnorePos {
  std::vector<RuleContext> contexts;
};

// ---- Statements of feature and lookup blocks -----------------------------

struct Comment {
  std::string text;  // the whole line from '#'
};

struct LanguageSystem {
  std::string script;
  std::string language;
};

struct GlyphClassDefinition {
  std::string name;
  GlyphSet glyphs;  // a GlyphClass, or a ClassReference for @A = @B;
};

struct MarkClassDefinition {
  GlyphSet glyphs;
  std::shared_ptr<const Anchor> anchor;  // never null
  std::string mark_class;
};

struct AnchorDefinition {
  std::string name;
  int x = 0, y = 0;
  std::optional<int> contour_point;
};

struct ValueRecordDefinition {
  std::string name;
  std::shared_ptr<const ValueRecord> value;  // never null
};

struct Script {
  std::string tag;
};

struct Language {
  std::string tag;
  bool include_default = true;
  bool required = false;
};

namespace lookup_flag {
constexpr std::uint16_t right_to_left = 0x0001;
constexpr std::uint16_t ignore_base_glyphs = 0x0002;
constexpr std::uint16_t ignore_ligatures = 0x0004;
constexpr std::uint16_t ignore_marks = 0x0008;
constexpr std::uint16_t use_mark_filtering_set = 0x0010;
}  // namespace lookup_flag

struct LookupFlag {
  // The bits of the words written; as written for the numeric form, whose
  // high byte may carry an attachment class number.
  std::uint16_t flags = 0;
  std::optional<GlyphSet> mark_attachment;  // MarkAttachmentType
  std::optional<GlyphSet> mark_filtering;   // UseMarkFilteringSet
  bool numeric = false;                     // written as a number
};

struct LookupReference {
  std::string name;
};

struct FeatureReference {  // feature liga; inside aalt
  std::string tag;
};

struct SubtableBreak {};

// parameters in the size feature: design size, subfamily id, range, all
// sizes in decipoints (a number with a fraction is written in points, an
// integer in decipoints).
struct SizeParameters {
  double design_size = 0;
  int subfamily_id = 0;
  std::optional<std::pair<double, double>> range;  // smallest, largest; with a non-zero subfamily
};

// A naming string. `text` is the content between the quotes, escapes as written
// (\XXXX on Windows, \XX on Macintosh); decode_windows_name and decode_mac_name read them.
struct NameString {
  int platform_id = 3;
  int encoding_id = 1;
  int language_id = 0x409;
  bool explicit_platform = false;  // the ids were written
  std::string text;
  SourceRange range;
};

struct SizeMenuName {
  NameString name;
};

// featureNames { name ...; }; in ssXX
struct FeatureNames {
  std::vector<NameString> names;
};

struct CvParameters {
  std::vector<NameString> label;       // FeatUILabelNameID
  std::vector<NameString> tooltip;     // FeatUITooltipTextNameID
  std::vector<NameString> sample_text; // SampleTextNameID
  std::vector<std::vector<NameString>> parameter_labels;  // ParamUILabelNameID, each its own
  std::vector<std::uint32_t> characters;                  // Character
};

struct Statement;
using Statements = std::vector<Statement>;

struct LookupBlock {
  std::string name;
  bool use_extension = false;
  Statements statements;
};

struct FeatureBlock {
  std::string tag;
  bool use_extension = false;
  Statements statements;
};

// variation TAG CONDITIONSET { ... } TAG;
struct VariationBlock {
  std::string tag;
  std::string condition_set;
  bool use_extension = false;
  Statements statements;
};

struct ConditionSet {
  std::string name;
  struct Condition {
    std::string axis;
    double minimum = 0, maximum = 0;
  };
  std::vector<Condition> conditions;
};

// anon TAG { raw } TAG;
struct AnonymousBlock {
  std::string tag;
  std::string content;
};

// ---- Table blocks -------------------------------------------------------

struct GdefGlyphClasses {  // GlyphClassDef base, ligature, mark, component; (null: slot left empty)
  std::shared_ptr<const GlyphSet> base, ligature, mark, component;
};
struct GdefAttach {
  GlyphSet glyphs;
  std::vector<int> contour_points;
};
struct GdefLigatureCaretByPos {
  GlyphSet glyphs;
  std::vector<int> carets;
};
struct GdefLigatureCaretByIndex {
  GlyphSet glyphs;
  std::vector<int> carets;
};

struct HeadFontRevision {
  double revision = 0;
  std::string text;  // as written, so the printer keeps its digits
};

// One number field of hhea (CaretOffset Ascender Descender LineGap), vhea
// (VertTypoAscender VertTypoDescender VertTypoLineGap) or OS/2.
struct MetricField {
  std::string key;
  int value = 0;
};

// vmtx: VertOriginY or VertAdvanceY for a glyph.
struct VmtxField {
  std::string key;
  GlyphName glyph;
  int value = 0;
};

struct NameRecord {
  int name_id = 0;
  NameString name;
};

// OS/2 fields with several numbers or a text: Panose, UnicodeRange,
// CodePageRange, Vendor; the one-number fields are MetricField.
struct Os2ListField {
  std::string key;
  std::vector<int> values;
};
struct Os2Vendor {
  std::string vendor;
};

struct BaseTagList {
  bool vertical = false;
  std::vector<std::string> tags;
};
struct BaseScriptList {
  bool vertical = false;
  struct Record {
    std::string script;
    std::string default_baseline;
    std::vector<int> coordinates;
  };
  std::vector<Record> records;
};
struct BaseMinMax {
  bool vertical = false;
  std::string script;
  std::string language;
  int minimum = 0, maximum = 0;
};

struct StatElidedFallbackName {
  std::vector<NameString> names;
};
struct StatElidedFallbackNameId {
  int name_id = 0;
};
struct StatDesignAxis {
  std::string tag;
  int order = 0;
  std::vector<NameString> names;
};
struct StatAxisValue {
  struct Location {
    std::string tag;
    std::vector<double> values;  // one (nominal), two (format 3: value, linked) or three (nominal, min, max)
  };
  std::vector<Location> locations;
  std::vector<NameString> names;
  std::uint16_t flags = 0;  // OlderSiblingFontAttribute 1, ElidableAxisValueName 2
};

struct TableBlock {
  std::string tag;
  Statements statements;
};

// ---- The statement ------------------------------------------------------

struct Statement {
  std::variant<Comment, LanguageSystem, GlyphClassDefinition, MarkClassDefinition, AnchorDefinition,
               ValueRecordDefinition, FeatureBlock, LookupBlock, VariationBlock, ConditionSet, TableBlock,
               AnonymousBlock, Script, Language, LookupFlag, LookupReference, FeatureReference, SubtableBreak,
               SingleSubst, MultipleSubst, AlternateSubst, LigatureSubst, ReverseChainSubst, ChainContextSubst,
               IgnoreSubst, SinglePos, PairPos, CursivePos, MarkBasePos, MarkLigaturePos, MarkMarkPos,
               ChainContextPos, IgnorePos, SizeParameters, SizeMenuName, FeatureNames, CvParameters,
               GdefGlyphClasses, GdefAttach, GdefLigatureCaretByPos, GdefLigatureCaretByIndex, HeadFontRevision,
               MetricField, VmtxField, NameRecord, Os2ListField, Os2Vendor, BaseTagList, BaseScriptList,
               BaseMinMax, StatElidedFallbackName, StatElidedFallbackNameId, StatDesignAxis, StatAxisValue>
      node;
  SourceRange range;
};

// A class with its glyphs expanded (ranges written out, referenced classes
// inlined). A mark class gathers the glyphs of all its markClass statements.
struct NamedClass {
  std::string name;
  bool mark_class = false;
  bool guessed_size = false;  // holds a guessed range, so its size is not certain
  std::vector<GlyphName> glyphs;
  SourceRange range;  // of the (first) definition
};

struct Document {
  std::vector<std::string> files;  // names of the sources; SourceRange::file indexes them
  Statements statements;           // included files are read in place of their include
  std::vector<NamedClass> classes; // every class definition, in the order read
};

// The glyphs of one rule position, in order: ranges expanded, classes by the
// definition the reference points at.
std::vector<GlyphName> glyphs_of(const GlyphSet& set, const Document& document);

// The UTF-16 code units of a Windows or Unicode naming string: \XXXX escapes
// are code units, other text is UTF-8.
std::u16string decode_windows_name(const NameString& name);
// The bytes of a Macintosh naming string: \XX escapes are bytes, other text is
// taken byte for byte.
std::string decode_mac_name(const NameString& name);

}  // namespace quillora::compiler::fea
