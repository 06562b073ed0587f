/*
 * Walks a parsed document and lists the glyph names it writes that the font's glyph map lacks.
 * Each statement goes through std::visit to a node overload, which hands its glyph sets, sequences
 * and rule contexts down to item and glyph, where the map is consulted. Blocks call back into
 * statements, so nested rules are met in text order. Findings are appended to one shared list and
 * none of them stops the walk, so a single run can report many.
 */
#include "compiler/fea/validator.h"

#include "compiler/wording.h"

namespace quillora::compiler::fea {

namespace {

// Keeps references to the document, the map and the output list, so all three must outlive it;
// validate_document uses it as a temporary inside one statement.
class Validator {
 public:
  Validator(const Document& doc, const GlyphMap& map, Diagnostics& out, Lang lang)
      : doc_(doc), map_(map), out_(out), lang_(lang) {}

  void statements(const Statements& list) {
    // An exact node overload wins over the catch-all template at the end of the class. A new
    // statement type that names glyphs is therefore passed over silently until it gets an overload
    // of its own.
    for (const auto& s : list) std::visit([&](const auto& n) { node(n); }, s.node);
  }

 private:
  void missing(const std::string& message, SourceRange range) {
    // The path stays empty when the range's file number is outside the document's file list.
    out_.push_back({Severity::error, message, range.file < doc_.files.size() ? doc_.files[range.file] : "", range});
  }

  void glyph(const GlyphName& g) {
    if (!contains(map_, g.name)) missing(said(lang_, {"Le glyphe « {} » n’est pas dans le jeu de glyphes", "Glyph \"{}\" is not in the glyph set"}, g.name),
                g.range);
  }

  void item(const ClassItem& i) {
    if (const auto* g = std::get_if<GlyphName>(&i)) {
      glyph(*g);
    } else if (const auto* r = std::get_if<GlyphRange>(&i)) {
      // Wrapping the range in a class of one item lets glyphs_of spell it out. Each absent glyph
      // gets its own error at the whole range: two absent out of three give two errors at one
      // position.
      GlyphSet one = GlyphClass{{*r}, r->range};
      for (const auto& g : glyphs_of(one, doc_)) {
        if (!contains(map_, g.name)) {
          missing(said(lang_,
                       {"Le glyphe « {} » de la plage « {}-{} » n’est pas dans le jeu de glyphes",
                        "Glyph \"{}\" of the range \"{}-{}\" is not in the glyph set"},
                       g.name, r->first.name, r->last.name),
                  r->range);
        }
      }
    }
    // A class reference was checked where the class is defined.
  }

  // A class reference matches neither branch and is passed over, as in item.
  void set(const GlyphSet& s) {
    if (const auto* g = std::get_if<GlyphName>(&s)) glyph(*g);
    else if (const auto* c = std::get_if<GlyphClass>(&s)) for (const auto& i : c->items) item(i);
  }
  void set(const std::optional<GlyphSet>& s) {
    if (s) set(*s);
  }
  // A null pointer stands for a part the statement left out, which is no error.
  void set(const std::shared_ptr<const GlyphSet>& s) {
    if (s) set(*s);
  }
  void sequence(const GlyphSequence& seq) {
    for (const auto& s : seq) set(s);
  }
  void context(const RuleContext& c) {
    sequence(c.prefix);
    sequence(c.input);
    sequence(c.suffix);
  }

  void node(const GlyphClassDefinition& n) { set(n.glyphs); }
  void node(const MarkClassDefinition& n) { set(n.glyphs); }
  void node(const FeatureBlock& n) { statements(n.statements); }
  void node(const LookupBlock& n) { statements(n.statements); }
  void node(const VariationBlock& n) { statements(n.statements); }
  void node(const TableBlock& n) { statements(n.statements); }
  void node(const LookupFlag& n) {
    set(n.mark_attachment);
    set(n.mark_filtering);
  }
  void node(const SingleSubst& n) {
    context(n.context);
    set(n.replacement);
  }
  void node(const MultipleSubst& n) {
    context(n.context);
    sequence(n.replacement);
  }
  void node(const AlternateSubst& n) {
    context(n.context);
    set(n.alternates);
  }
  void node(const LigatureSubst& n) {
    context(n.context);
    glyph(n.ligature);
  }
  void node(const ReverseChainSubst& n) {
    context(n.context);
    set(n.replacement);
  }
  void node(const ChainContextSubst& n) { context(n.context); }
  void node(const IgnoreSubst& n) {
    for (const auto& c : n.contexts) context(c);
  }
  void node(const IgnorePos& n) {
    for (const auto& c : n.contexts) context(c);
  }
  void node(const SinglePos& n) {
    sequence(n.prefix);
    // Each position pairs a glyph set with a value record; only the set names glyphs.
    for (const auto& p : n.positions) set(p.first);
    sequence(n.suffix);
  }
  void node(const PairPos& n) {
    set(n.first);
    set(n.second);
  }
  void node(const CursivePos& n) { set(n.glyphs); }
  void node(const MarkBasePos& n) { set(n.bases); }
  void node(const MarkLigaturePos& n) { set(n.ligatures); }
  void node(const MarkMarkPos& n) { set(n.base_marks); }
  void node(const ChainContextPos& n) { context(n.context); }
  void node(const GdefGlyphClasses& n) {
    set(n.base);
    set(n.ligature);
    set(n.mark);
    set(n.component);
  }
  void node(const GdefAttach& n) { set(n.glyphs); }
  void node(const GdefLigatureCaretByPos& n) { set(n.glyphs); }
  void node(const GdefLigatureCaretByIndex& n) { set(n.glyphs); }
  void node(const VmtxField& n) { glyph(n.glyph); }
  // Statements that name no glyph.
  template <class T>
  void node(const T&) {}

  const Document& doc_;
  const GlyphMap& map_;
  Diagnostics& out_;
  Lang lang_;
};

}  // namespace

Diagnostics validate_document(const Document& document, const GlyphMap& glyphs, Lang lang) {
  Diagnostics out;
  Validator(document, glyphs, out, lang).statements(document.statements);
  return out;
}

}  // namespace quillora::compiler::fea
