#pragma once
// What an edit of the Font view does to the font, decided without touching
// it: a value typed into a list cell, glyphs and languages to add, the
// context menu's marks, the export toggle. The application carries the
// decision out with its undo step and `touch`; every text is here in both
// languages.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/fontview/columns.h"
#include "core/glyphdata/glyph_list.h"
#include "core/glyphdata/langues/languages.h"
#include "core/model/font.h"
#include "base/lang_text.h"

namespace quillora {

// A decimal number as typed: trimmed, "," read as ".", "−" as "-"; none when
// unreadable or not finite.
std::optional<double> parse_typed_number(std::string_view text);

// "Approche gauche : entre −32768 et 32767." / "Left sidebearing: between −32768 and 32767."
std::string metric_range_message(Lang lang, ListColumn column, double minimum, double maximum);

std::string_view metric_key_message(Lang lang);

// The decision for a typed cell value.
struct CellValueEdit {
  enum class Kind { Nothing, Refused, Layer, Note };
  Kind kind = Kind::Nothing;
  std::string status;  // the refusal's message
  std::string label;   // the undo step's label
  Layer layer;         // the new layer under the master (Kind::Layer)
  std::string note;    // the new note (Kind::Note)
};
CellValueEdit plan_cell_value_edit(const Font& font, std::string_view master, size_t glyph_index, ListColumn column,
                                   std::string_view text, Lang lang);

// A glyph the font has under that name, or under the code point.
bool glyph_entry_present(const Font& font, const GlyphSpec& entry);

// "3 glyphes ajoutés" / "3 glyphs added".
std::string glyphs_added_text(size_t n, Lang lang);
std::string_view already_in_font_text(Lang lang);
// "3 glyphes à dessiner" / "3 glyphs to draw".
std::string glyphs_to_draw_text(Lang lang, size_t n);

// The status line after adding a language (the language's name, what was
// created, composites, what is still to draw), or when it needs nothing.
std::string language_added_text(const Language& language, Lang lang, size_t created, size_t composites,
                                size_t to_draw);
std::string language_complete_text(const Language& language, Lang lang, size_t to_draw);
std::string language_undo_label(const Language& language, Lang lang);

// The glyphs of `created` whose layer under the master has components.
size_t count_composites(const Font& font, std::string_view master, const std::vector<size_t>& created);

// The lines the scenario word "language" prints, in the run's language: the
// coverage of the 30 languages, a language added, a name no row knows.
std::vector<std::string> language_coverage_lines(const Font& font, Lang lang);
std::string language_add_line(const Language& language, size_t created, size_t composites, Lang lang);
std::string unknown_language_line(std::string_view name, Lang lang);

// The export toggle: the targets and the label of its undo step; nothing
// when every target already has the value.
struct ExportToggle {
  std::vector<size_t> targets;
  std::string label;
};
std::optional<ExportToggle> plan_export_toggle(const Font& font, const std::set<size_t>& selection, size_t glyph,
                                               bool value, Lang lang);

// The mark a menu id sets: "m3" gives 3; none clears ("mx", or any text after
// the first character that is not an unsigned 8-bit decimal number).
std::optional<uint8_t> mark_from_action(std::string_view id);

// The words of a typed line as glyph names: a glyph's name as is, any other
// word as the glyphs of its characters.
std::vector<std::string> parse_glyph_words(const Font& font, std::string_view text);

// The label colours (fr, en, RGB).
struct LabelColour {
  TextPair name;
  uint32_t rgb;
};
const LabelColour& label_colour(uint8_t mark);  // taken modulo 8

// "A  U+0041 · étiquette rouge": the tooltip and accessible label of a glyph.
std::string glyph_description(Lang lang, const Glyph& glyph);

}  // namespace quillora
