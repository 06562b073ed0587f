/*
 * Turns a parsed feature document, one statement or one glyph set back into feature-file text. The
 * free helper functions build fragments as strings, from glyphs and numbers up to contexts, value
 * records and anchors. Writer picks the overload for a statement's node type, assembles those
 * fragments and appends the result to a single output string; blocks recurse through the same path
 * with a greater depth. Layout is regenerated at four spaces per level, so what has to survive a
 * second parse is the meaning: escapes, apostrophes, placeholders and number forms are chosen for
 * that.
 */
#include "compiler/fea/printer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace quillora::compiler::fea {

namespace {

// Words that the parser takes as keywords where a glyph name may stand; a
// glyph of that name is written escaped.
bool needs_escape(const std::string& name) {
  // Built once, on the first call. The lookup is case-sensitive and matches whole names, so "mark"
  // is escaped but "marks" is not.
  static const std::unordered_set<std::string> words = {
      "anchor", "anchorDef", "anon", "anonymous", "base", "by", "contourpoint", "cursive", "device", "enum",
      "enumerate", "exclude_dflt", "excludeDFLT", "feature", "from", "ignore", "include", "include_dflt",
      "includeDFLT", "language", "languagesystem", "ligature", "ligComponent", "lookup", "lookupflag", "mark",
      "markClass", "NULL", "parameters", "pos", "position", "required", "reversesub", "rsub", "script", "sub",
      "substitute", "subtable", "table", "useExtension", "valueRecordDef"};
  // A hyphen also forces the escape, because the parser may take a bare hyphenated name inside a
  // class for a range of glyphs.
  return words.count(name) != 0 || name.find('-') != std::string::npos;
}

// Writes the shortest form found that reads back as the same double. 400.0 gives "400", 0.1 stops
// at six digits, and one third needs sixteen.
std::string number(double v) {
  // The bound keeps the cast to long long in range; whole values from 1e15 up take the %g path
  // instead.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
    return std::to_string(static_cast<long long>(v));
  }
  char buf[64];
  // Seventeen significant digits identify any finite double, so for those the loop ends with an
  // exact text in buf.
  for (int precision = 6; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

// Decipoints written as points, always with a fraction so they read back as points.
std::string points(double decipoints) {
  // 100 decipoints become "10" and then "10.0", while 105 is already "10.5". A text with an
  // exponent is left as it is, since appending ".0" would spoil it.
  std::string s = number(decipoints / 10);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// A CID takes precedence over the name: CID 12 is written "\12", whatever the name field holds.
std::string glyph(const GlyphName& g) {
  if (g.cid) return "\\" + std::to_string(*g.cid);
  return needs_escape(g.name) ? "\\" + g.name : g.name;
}

std::string item(const ClassItem& i) {
  if (const auto* g = std::get_if<GlyphName>(&i)) return glyph(*g);
  if (const auto* r = std::get_if<GlyphRange>(&i)) {
    // The spacing keeps the two kinds of range apart: a guessed one is written "a-b", which the
    // parser must resolve again, and the other "a - b", which cannot be taken for one hyphenated
    // name.
    return glyph(r->first) + (r->guessed ? "-" : " - ") + glyph(r->last);
  }
  return "@" + std::get<ClassReference>(i).name;
}

// A lone glyph or class reference is written without brackets; only a literal class gets them, and
// an empty one gives "[]".
std::string glyph_set(const GlyphSet& s) {
  if (const auto* g = std::get_if<GlyphName>(&s)) return glyph(*g);
  if (const auto* c = std::get_if<ClassReference>(&s)) return "@" + c->name;
  std::string out = "[";
  const auto& items = std::get<GlyphClass>(s).items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ' ';
    out += item(items[i]);
  }
  return out + "]";
}

// With marked set, the apostrophe follows each element, not the run as a whole: two glyphs give
// "a' b'". An empty sequence gives an empty string.
std::string sequence(const GlyphSequence& seq, bool marked = false) {
  std::string out;
  for (const auto& s : seq) {
    if (!out.empty()) out += ' ';
    out += glyph_set(s);
    if (marked) out += '\'';
  }
  return out;
}

// Adds a part with one space before it, except at the start. Skipping empty parts lets callers
// pass an absent prefix or suffix without leaving double spaces.
void join(std::string& out, const std::string& part) {
  if (part.empty()) return;
  if (!out.empty()) out += ' ';
  out += part;
}

// Only the input can carry apostrophes. Prefix a, input b c and suffix d give "a b' c' d" when
// marked and "a b c d" when not.
std::string context(const RuleContext& c, bool marked) {
  std::string out;
  join(out, sequence(c.prefix));
  join(out, sequence(c.input, marked));
  join(out, sequence(c.suffix));
  return out;
}

// Lookups are matched to input glyphs by index, and one position may have several: "a b' lookup L1
// lookup L2 c' d". The outer list may be shorter than the input; the remaining positions then get
// no lookup. The input is marked in all cases.
std::string context_with_lookups(const RuleContext& c, const std::vector<std::vector<std::string>>& lookups) {
  std::string out = sequence(c.prefix);
  for (std::size_t i = 0; i < c.input.size(); ++i) {
    join(out, glyph_set(c.input[i]) + "'");
    if (i < lookups.size()) {
      for (const auto& l : lookups[i]) out += " lookup " + l;
    }
  }
  join(out, sequence(c.suffix));
  return out;
}

// A variable metric lists its masters in parentheses, with commas between the axes of one location
// and a space between masters, as in "(wght=200:-100 wght=900,wdth=75:-150)".
std::string metric(const Metric& m) {
  if (!m.variable) return std::to_string(m.value);
  std::string out = "(";
  for (std::size_t i = 0; i < m.variable->masters.size(); ++i) {
    const auto& master = m.variable->masters[i];
    if (i) out += ' ';
    for (std::size_t k = 0; k < master.location.size(); ++k) {
      if (k) out += ',';
      out += master.location[k].first + "=" + number(master.location[k].second);
    }
    out += ":" + std::to_string(master.value);
  }
  return out + ")";
}

// An absent device still yields text, because devices are told apart by position and callers need
// something to fill the slot.
std::string device(const std::optional<Device>& d) {
  if (!d) return "<device NULL>";
  std::string out = "<device ";
  for (std::size_t i = 0; i < d->entries.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(d->entries[i].first) + " " + std::to_string(d->entries[i].second);
  }
  return out + ">";
}

// The order of the tests matters: null wins over a name, and a name over the numbers. The short
// form writes one bare advance, y for vertical and x otherwise, so the other fields do not appear.
std::string value_record(const ValueRecord& v) {
  if (v.null) return "<NULL>";
  if (v.name) return "<" + *v.name + ">";
  if (v.short_form) return metric(v.vertical ? v.y_advance : v.x_advance);
  std::string out = "<" + metric(v.x_placement) + " " + metric(v.y_placement) + " " + metric(v.x_advance) + " " +
                    metric(v.y_advance);
  // One device is enough to write all four. With only an x advance device, the other three slots
  // become "<device NULL>", which keeps it in third place.
  if (v.x_placement_device || v.y_placement_device || v.x_advance_device || v.y_advance_device) {
    out += " " + device(v.x_placement_device) + " " + device(v.y_placement_device) + " " + device(v.x_advance_device) +
           " " + device(v.y_advance_device);
  }
  return out + ">";
}

std::string anchor(const Anchor& a) {
  if (a.null) return "<anchor NULL>";
  if (a.name) return "<anchor " + *a.name + ">";
  std::string out = "<anchor " + metric(a.x) + " " + metric(a.y);
  if (a.contour_point) out += " contourpoint " + std::to_string(*a.contour_point);
  // The two devices are positional as well, so either one brings out both.
  if (a.x_device || a.y_device) out += " " + device(a.x_device) + " " + device(a.y_device);
  return out + ">";
}

// An attachment without a mark class is written as its anchor alone, which is how "<anchor NULL>"
// can stand for a component that takes no marks.
std::string marks(const std::vector<MarkAttachment>& list) {
  std::string out;
  for (const auto& m : list) {
    join(out, anchor(m.anchor));
    if (m.mark_class) out += " mark @" + m.mark_class->name;
  }
  return out;
}

// The three ids are written only when they were explicit; otherwise the reader's defaults apply.
// The text goes between the quotes exactly as stored.
std::string name_string(const NameString& n) {
  std::string out;
  if (n.explicit_platform) {
    out += std::to_string(n.platform_id) + " " + std::to_string(n.encoding_id) + " " + std::to_string(n.language_id) +
           " ";
  }
  return out + "\"" + n.text + "\"";
}

// Each value brings its own leading space, so the result is appended straight after a keyword or
// glyph set, and an empty list adds nothing.
std::string ints(const std::vector<int>& values) {
  std::string out;
  for (int v : values) out += " " + std::to_string(v);
  return out;
}

// Collects the output for one call of to_fea. Depth is passed along as an argument and not stored,
// so returning from a nested block needs no reset. A new node type in the statement variant needs
// its own write overload here, or the visit will not compile.
class Writer {
 public:
  std::string out;

  void statements(const Statements& list, int depth) {
    for (const auto& s : list) statement(s, depth);
  }

  // Indents only the start of the text; line breaks inside it are not indented again.
  void line(int depth, const std::string& text) {
    out.append(static_cast<std::size_t>(depth) * 4, ' ');
    out += text;
    out += '\n';
  }

  // Closes with a bare "};", unlike block, which repeats the tag after the brace.
  void names_block(int depth, const std::string& head, const std::vector<NameString>& names) {
    line(depth, head + " {");
    for (const auto& n : names) line(depth + 1, "name " + name_string(n) + ";");
    line(depth, "};");
  }

  // Works for any node with a statements member. Head and tag are separate because options belong
  // to the opening only: "feature liga useExtension {" closes with "} liga;".
  template <class Block>
  void block(int depth, const std::string& head, const std::string& tag, const Block& b) {
    line(depth, head + " {");
    statements(b.statements, depth + 1);
    line(depth, "} " + tag + ";");
  }

  void statement(const Statement& s, int d) {
    std::visit([&](const auto& n) { write(n, d); }, s.node);
  }

  void write(const Comment& n, int d) { line(d, n.text); }
  void write(const LanguageSystem& n, int d) { line(d, "languagesystem " + n.script + " " + n.language + ";"); }
  void write(const GlyphClassDefinition& n, int d) { line(d, "@" + n.name + " = " + glyph_set(n.glyphs) + ";"); }
  // The anchor is dereferenced unchecked, so a definition must hold one; an empty anchor is
  // expressed by its null flag instead.
  void write(const MarkClassDefinition& n, int d) {
    line(d, "markClass " + glyph_set(n.glyphs) + " " + anchor(*n.anchor) + " @" + n.mark_class + ";");
  }
  void write(const AnchorDefinition& n, int d) {
    std::string s = "anchorDef " + std::to_string(n.x) + " " + std::to_string(n.y);
    if (n.contour_point) s += " contourpoint " + std::to_string(*n.contour_point);
    line(d, s + " " + n.name + ";");
  }
  void write(const ValueRecordDefinition& n, int d) {
    line(d, "valueRecordDef " + value_record(*n.value) + " " + n.name + ";");
  }
  void write(const FeatureBlock& n, int d) {
    block(d, "feature " + n.tag + (n.use_extension ? " useExtension" : ""), n.tag, n);
  }
  void write(const LookupBlock& n, int d) {
    block(d, "lookup " + n.name + (n.use_extension ? " useExtension" : ""), n.name, n);
  }
  void write(const VariationBlock& n, int d) {
    block(d, "variation " + n.tag + " " + n.condition_set + (n.use_extension ? " useExtension" : ""), n.tag, n);
  }
  void write(const ConditionSet& n, int d) {
    line(d, "conditionset " + n.name + " {");
    for (const auto& c : n.conditions) line(d + 1, c.axis + " " + number(c.minimum) + " " + number(c.maximum) + ";");
    line(d, "} " + n.name + ";");
  }
  void write(const TableBlock& n, int d) { block(d, "table " + n.tag, n.tag, n); }
  // The content bypasses line() because it is not feature syntax: it is copied verbatim after the
  // brace, without added indentation.
  void write(const AnonymousBlock& n, int d) {
    out.append(static_cast<std::size_t>(d) * 4, ' ');
    out += "anon " + n.tag + " {" + n.content;
    // Non-empty content that lacks a final newline gets one, so that the closing brace starts a
    // line of its own.
    if (!n.content.empty() && n.content.back() != '\n') out += '\n';
    line(d, "} " + n.tag + ";");
  }
  void write(const Script& n, int d) { line(d, "script " + n.tag + ";"); }
  // Including the default rules is the implied case and is not written; only the exclusion is
  // spelled out.
  void write(const Language& n, int d) {
    line(d, "language " + n.tag + (n.include_default ? "" : " exclude_dflt") + (n.required ? " required" : "") + ";");
  }
  // A numeric flag is written back as its number. Otherwise the bits become keywords, and the two
  // mark classes come from their own fields, not from bits: right-to-left plus ignore-marks gives
  // "lookupflag RightToLeft IgnoreMarks;".
  void write(const LookupFlag& n, int d) {
    if (n.numeric) {
      line(d, "lookupflag " + std::to_string(n.flags) + ";");
      return;
    }
    std::string s;
    if (n.flags & lookup_flag::right_to_left) join(s, "RightToLeft");
    if (n.flags & lookup_flag::ignore_base_glyphs) join(s, "IgnoreBaseGlyphs");
    if (n.flags & lookup_flag::ignore_ligatures) join(s, "IgnoreLigatures");
    if (n.flags & lookup_flag::ignore_marks) join(s, "IgnoreMarks");
    if (n.mark_attachment) join(s, "MarkAttachmentType " + glyph_set(*n.mark_attachment));
    if (n.mark_filtering) join(s, "UseMarkFilteringSet " + glyph_set(*n.mark_filtering));
    // With no keyword to write, "0" keeps the statement complete; it is the form that clears the
    // flags.
    line(d, "lookupflag " + (s.empty() ? "0" : s) + ";");
  }
  void write(const LookupReference& n, int d) { line(d, "lookup " + n.name + ";"); }
  void write(const FeatureReference& n, int d) { line(d, "feature " + n.tag + ";"); }
  void write(const SubtableBreak&, int d) { line(d, "subtable;"); }
  // The chained flag, not the presence of a prefix or suffix, decides the apostrophes: "sub a by
  // b;" or "sub x a' by b;".
  void write(const SingleSubst& n, int d) {
    line(d, "sub " + context(n.context, n.chained) + " by " + glyph_set(n.replacement) + ";");
  }
  void write(const MultipleSubst& n, int d) {
    // An empty replacement deletes the glyph, and "by" needs an operand, hence NULL.
    std::string by = n.replacement.empty() ? "NULL" : sequence(n.replacement);
    line(d, "sub " + context(n.context, n.chained) + " by " + by + ";");
  }
  void write(const AlternateSubst& n, int d) {
    line(d, "sub " + context(n.context, n.chained) + " from " + glyph_set(n.alternates) + ";");
  }
  void write(const LigatureSubst& n, int d) {
    line(d, "sub " + context(n.context, n.chained) + " by " + glyph(n.ligature) + ";");
  }
  void write(const ReverseChainSubst& n, int d) {
    // This node is not asked for a chained flag; the apostrophes follow from whether there is any
    // surrounding context.
    bool marked = !n.context.prefix.empty() || !n.context.suffix.empty();
    line(d, "rsub " + context(n.context, marked) + " by " + glyph_set(n.replacement) + ";");
  }
  void write(const ChainContextSubst& n, int d) { line(d, "sub " + context_with_lookups(n.context, n.lookups) + ";"); }
  void write(const IgnoreSubst& n, int d) { ignore(n.reverse ? "rsub" : "sub", n.contexts, d); }
  void write(const IgnorePos& n, int d) { ignore("pos", n.contexts, d); }
  // Each context decides on its own whether it is marked, so one statement can mix both: "ignore
  // sub a b' c, d;".
  void ignore(const std::string& kind, const std::vector<RuleContext>& contexts, int d) {
    std::string s;
    for (std::size_t i = 0; i < contexts.size(); ++i) {
      if (i) s += ", ";
      const RuleContext& c = contexts[i];
      s += context(c, !c.prefix.empty() || !c.suffix.empty());
    }
    line(d, "ignore " + kind + " " + s + ";");
  }
  // Cannot use context(), since each value has to follow its own glyph set directly: "pos a b' 20
  // c;". A missing value adds nothing, whereas a null record is written "<NULL>".
  void write(const SinglePos& n, int d) {
    std::string s = sequence(n.prefix);
    for (const auto& [glyphs, value] : n.positions) {
      join(s, glyph_set(glyphs) + (n.chained ? "'" : ""));
      if (value) s += " " + value_record(*value);
    }
    join(s, sequence(n.suffix));
    line(d, "pos " + s + ";");
  }
  void write(const PairPos& n, int d) {
    std::string s = n.enumerated ? "enum pos " : "pos ";
    // The second value selects the layout. With it, each glyph set is followed by its value, "pos
    // T -60 o 10;"; without it, the only value comes after both, "pos T o -60;". A missing first
    // value becomes "<NULL>" so that the second keeps its place.
    if (n.second_value) {
      s += glyph_set(n.first) + " " + (n.first_value ? value_record(*n.first_value) : "<NULL>") + " " +
           glyph_set(n.second) + " " + value_record(*n.second_value);
    } else {
      s += glyph_set(n.first) + " " + glyph_set(n.second) + " " +
           (n.first_value ? value_record(*n.first_value) : "<NULL>");
    }
    line(d, s + ";");
  }
  void write(const CursivePos& n, int d) {
    line(d, "pos cursive " + glyph_set(n.glyphs) + " " + anchor(*n.entry) + " " + anchor(*n.exit) + ";");
  }
  void write(const MarkBasePos& n, int d) { line(d, "pos base " + glyph_set(n.bases) + " " + marks(n.marks) + ";"); }
  // The keyword separates components, so two components have one between them: "pos ligature f_i
  // <anchor 100 500> mark @TOP ligComponent <anchor NULL>;". Their order is the component order
  // and must not change.
  void write(const MarkLigaturePos& n, int d) {
    std::string s = "pos ligature " + glyph_set(n.ligatures);
    for (std::size_t i = 0; i < n.components.size(); ++i) {
      if (i) s += " ligComponent";
      s += " " + marks(n.components[i]);
    }
    line(d, s + ";");
  }
  void write(const MarkMarkPos& n, int d) { line(d, "pos mark " + glyph_set(n.base_marks) + " " + marks(n.marks) + ";"); }
  void write(const ChainContextPos& n, int d) { line(d, "pos " + context_with_lookups(n.context, n.lookups) + ";"); }
  // Sizes are held in decipoints. Design size 100, subfamily 1 and range 80 to 139 give
  // "parameters 10.0 1 8.0 13.9;".
  void write(const SizeParameters& n, int d) {
    std::string s = "parameters " + points(n.design_size) + " " + std::to_string(n.subfamily_id);
    if (n.range) s += " " + points(n.range->first) + " " + points(n.range->second);
    line(d, s + ";");
  }
  void write(const SizeMenuName& n, int d) { line(d, "sizemenuname " + name_string(n.name) + ";"); }
  void write(const FeatureNames& n, int d) { names_block(d, "featureNames", n.names); }
  // Empty label, tooltip and sample lists are left out, but each parameter label gets a block of
  // its own, in order. Characters are written in hexadecimal.
  void write(const CvParameters& n, int d) {
    line(d, "cvParameters {");
    if (!n.label.empty()) names_block(d + 1, "FeatUILabelNameID", n.label);
    if (!n.tooltip.empty()) names_block(d + 1, "FeatUITooltipTextNameID", n.tooltip);
    if (!n.sample_text.empty()) names_block(d + 1, "SampleTextNameID", n.sample_text);
    for (const auto& p : n.parameter_labels) names_block(d + 1, "ParamUILabelNameID", p);
    for (auto c : n.characters) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "0x%X", c);
      line(d + 1, std::string("Character ") + buf + ";");
    }
    line(d, "};");
  }
  // The four classes are known by position alone, so the commas stay when a class is absent: base
  // and mark only gives "GlyphClassDef @B, , @M, ;".
  void write(const GdefGlyphClasses& n, int d) {
    auto slot = [](const std::shared_ptr<const GlyphSet>& s) { return s ? glyph_set(*s) : std::string(); };
    line(d, "GlyphClassDef " + slot(n.base) + ", " + slot(n.ligature) + ", " + slot(n.mark) + ", " + slot(n.component) +
                ";");
  }
  void write(const GdefAttach& n, int d) { line(d, "Attach " + glyph_set(n.glyphs) + ints(n.contour_points) + ";"); }
  void write(const GdefLigatureCaretByPos& n, int d) {
    line(d, "LigatureCaretByPos " + glyph_set(n.glyphs) + ints(n.carets) + ";");
  }
  void write(const GdefLigatureCaretByIndex& n, int d) {
    line(d, "LigatureCaretByIndex " + glyph_set(n.glyphs) + ints(n.carets) + ";");
  }
  // The stored text is preferred because number() would drop trailing zeros: "1.000" would come
  // back as "1".
  void write(const HeadFontRevision& n, int d) {
    line(d, "FontRevision " + (n.text.empty() ? number(n.revision) : n.text) + ";");
  }
  void write(const MetricField& n, int d) { line(d, n.key + " " + std::to_string(n.value) + ";"); }
  void write(const VmtxField& n, int d) { line(d, n.key + " " + glyph(n.glyph) + " " + std::to_string(n.value) + ";"); }
  void write(const NameRecord& n, int d) { line(d, "nameid " + std::to_string(n.name_id) + " " + name_string(n.name) + ";"); }
  void write(const Os2ListField& n, int d) { line(d, n.key + ints(n.values) + ";"); }
  void write(const Os2Vendor& n, int d) { line(d, "Vendor \"" + n.vendor + "\";"); }
  void write(const BaseTagList& n, int d) {
    std::string s = std::string(n.vertical ? "VertAxis" : "HorizAxis") + ".BaseTagList";
    for (const auto& t : n.tags) s += " " + t;
    line(d, s + ";");
  }
  // Commas separate script records, while spaces separate the fields within one: "latn romn -120
  // 0, grek romn -120 0".
  void write(const BaseScriptList& n, int d) {
    std::string s = std::string(n.vertical ? "VertAxis" : "HorizAxis") + ".BaseScriptList";
    for (std::size_t i = 0; i < n.records.size(); ++i) {
      const auto& r = n.records[i];
      s += (i ? ", " : " ") + r.script + " " + r.default_baseline + ints(r.coordinates);
    }
    line(d, s + ";");
  }
  void write(const BaseMinMax& n, int d) {
    line(d, std::string(n.vertical ? "VertAxis" : "HorizAxis") + ".MinMax " + n.script + " " + n.language + " " +
                std::to_string(n.minimum) + ", " + std::to_string(n.maximum) + ";");
  }
  void write(const StatElidedFallbackName& n, int d) { names_block(d, "ElidedFallbackName", n.names); }
  void write(const StatElidedFallbackNameId& n, int d) { line(d, "ElidedFallbackNameID " + std::to_string(n.name_id) + ";"); }
  void write(const StatDesignAxis& n, int d) {
    names_block(d, "DesignAxis " + n.tag + " " + std::to_string(n.order), n.names);
  }
  // Each location has its own line, with all its values after the axis tag, so a location of
  // several numbers stays one statement.
  void write(const StatAxisValue& n, int d) {
    line(d, "AxisValue {");
    for (const auto& l : n.locations) {
      std::string s = "location " + l.tag;
      for (double v : l.values) s += " " + number(v);
      line(d + 1, s + ";");
    }
    for (const auto& name : n.names) line(d + 1, "name " + name_string(name) + ";");
    // Flags of 0 leave the line out, since "flag" needs at least one keyword; 3 writes both names
    // on one line.
    if (n.flags) {
      std::string s = "flag";
      if (n.flags & 1) s += " OlderSiblingFontAttribute";
      if (n.flags & 2) s += " ElidableAxisValueName";
      line(d + 1, s + ";");
    }
    line(d, "};");
  }
};

}  // namespace

std::string to_fea(const Document& document) {
  Writer w;
  w.statements(document.statements, 0);
  return w.out;
}

// Starts at depth 0 wherever the statement stood in its document; a block brings its nested
// statements along, and the text ends in a newline.
std::string to_fea(const Statement& statement) {
  Writer w;
  w.statement(statement, 0);
  return w.out;
}

// A fragment for use within a line, so unlike the other two overloads it adds no newline.
std::string to_fea(const GlyphSet& glyphs) { return glyph_set(glyphs); }

}  // namespace quillora::compiler::fea
