/*
 * Works out Font view edits and their wording without changing the font: a const Font goes in, and
 * a plan or a text comes out for the caller to apply or show. A typed cell value passes through
 * parse_typed_number and then the checks of plan_cell_value_edit, which ends as nothing, a refusal
 * with its message, a new note or a replacement layer. plan_export_toggle does the same for the
 * export flag. The remaining functions read mark ids and glyph words, or build the status, undo
 * and console texts in French or English.
 */
#include "app/fontview/edits.h"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "app/fontview/visible.h"
#include "app/shell/lang_text.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"
#include "core/model/mark_color.h"
#include "core/outline/sidebearings.h"
#include "core/unicode/unicode.h"
#include "core/common/text.h"

namespace quillora {
namespace {

constexpr std::string_view kMinus = "\xE2\x88\x92";  // U+2212

// Strips ASCII blanks only and returns a view into the caller's text. A no-break space stays, and
// makes parse_typed_number refuse the value.
std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && std::string_view(" \t\r\n\f\v").find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && std::string_view(" \t\r\n\f\v").find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

// Whole numbers with "−" for the sign.
std::string whole_number(double v) {
  // llround takes halves away from zero, and a value that rounds to 0 shows no sign.
  std::string s = fmt::format("{}", std::llround(v));
  if (!s.empty() && s.front() == '-') s = std::string(kMinus) + s.substr(1);
  return s;
}

// French sets a no-break space before the colon, English none.
std::string separator(Lang lang) { return tr(lang, std::string(kNoBreakSpace) + ":", ":"); }

// Packs the three components as 0xRRGGBB: 0x12, 0x34, 0x56 give 0x123456.
constexpr uint32_t label_rgb(std::size_t i) {
  return uint32_t(kMarkColors[i][0]) << 16 | uint32_t(kMarkColors[i][1]) << 8 | uint32_t(kMarkColors[i][2]);
}

// The label names beside the colours of the model's marks, in their order.
constexpr std::array<LabelColour, 8> kLabelColours = {{
    {{"Rouge", "Red"}, label_rgb(0)},
    {{"Orange", "Orange"}, label_rgb(1)},
    {{"Jaune", "Yellow"}, label_rgb(2)},
    {{"Vert", "Green"}, label_rgb(3)},
    {{"Cyan", "Cyan"}, label_rgb(4)},
    {{"Bleu", "Blue"}, label_rgb(5)},
    {{"Violet", "Purple"}, label_rgb(6)},
    {{"Gris", "Grey"}, label_rgb(7)},
}};

// Any column other than Width and Lsb gets the right sidebearing's name, so callers must pass one
// of the three metric columns.
TextPair column_metric_name(ListColumn column) {
  if (column == ListColumn::Width) return {"Chasse", "Width"};
  if (column == ListColumn::Lsb) return {"Approche gauche", "Left sidebearing"};
  return {"Approche droite", "Right sidebearing"};
}

}  // namespace

// The text is normalised, checked by hand against the decimal grammar, then converted. " −12,5 "
// becomes "-12.5" and gives -12.5.
std::optional<double> parse_typed_number(std::string_view typed) {
  std::string text(trim_ascii(typed));
  std::string norm;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, kMinus.size(), kMinus) == 0) {
      norm += '-';
      // The minus sign takes three bytes in UTF-8, so all of them are skipped at once.
      i += kMinus.size();
    } else {
      // A comma is a decimal separator, never a thousands mark: "1,234" reads as 1.234, and
      // "1,2,3" fails at its second point.
      norm += text[i] == ',' ? '.' : text[i];
      ++i;
    }
  }
  std::string_view s = norm;
  // Only the plain decimal form: sign, digits, fraction, exponent.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "-" do not.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  // Leftover characters refuse the whole text: "12 px" is not read as 12.
  if (i != s.size()) return std::nullopt;
  // from_chars does not accept a leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // An exponent too large for a double, as in "1e999", passes the grammar and is refused here.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// For the English Width column with 0 and 65535 this gives "Width: between 0 and 65535."
std::string metric_range_message(Lang lang, ListColumn column, double minimum, double maximum) {
  return fmt::format("{}{} {} {} {} {}.", column_metric_name(column).in(lang), separator(lang),
                     tr(lang, "entre", "between"), whole_number(minimum), tr(lang, "et", "and"), whole_number(maximum));
}

std::string_view metric_key_message(Lang lang) {
  return tr(lang,
            "Cette valeur suit une clé de métrique\xC2\xA0: retirez la clé dans le panneau Métriques pour la "
            "modifier.",
            "This value follows a metric key: remove the key in the Metrics panel to edit it.");
}

// The order of the checks decides which message shows: number, range, then metric key. An unknown
// glyph or a master without a layer gives Nothing, except that a bad number or range is reported
// before the layer is looked up.
CellValueEdit plan_cell_value_edit(const Font& font, std::string_view master, size_t glyph_index, ListColumn column,
                                   std::string_view text, Lang lang) {
  CellValueEdit out;
  if (glyph_index >= font.glyphs.size()) return out;
  const Glyph& glyph = *font.glyphs[glyph_index];
  // Notes take free text, so they are handled before any number parsing. Blank text is valid and
  // empties the note.
  if (column == ListColumn::Note) {
    const std::string note(trim_white_space(text));
    if (note == glyph.note) return out;
    out.kind = CellValueEdit::Kind::Note;
    out.label = "Note · " + glyph.name;
    out.note = note;
    return out;
  }
  // The other columns cannot be edited as text and yield Nothing.
  if (column != ListColumn::Width && column != ListColumn::Lsb && column != ListColumn::Rsb) return out;
  // Fills `out` and returns a copy of it, so each refusal is a single return statement.
  auto refuse = [&](std::string message) {
    out.kind = CellValueEdit::Kind::Refused;
    out.status = std::move(message);
    return out;
  };
  const auto number = parse_typed_number(text);
  if (!number) return refuse(tr(lang, "Nombre attendu.", "A number is expected."));
  // Rounding precedes the range check, so 65535.4 is accepted as 65535 while 65535.5 is refused.
  const double value = std::round(*number);
  // Widths keep to the unsigned 16-bit range, sidebearings to the signed one.
  const double lo = column == ListColumn::Width ? 0 : -32768;
  const double hi = column == ListColumn::Width ? 65535 : 32767;
  if (value < lo || value > hi) return refuse(metric_range_message(lang, column, lo, hi));
  const Layer* layer = glyph_master_layer(glyph, master);
  if (!layer) return out;
  const auto& key = column == ListColumn::Width ? layer->width_key
                    : column == ListColumn::Lsb ? layer->lsb_key
                                                : layer->rsb_key;
  // A metric with a key takes its value from that key, so a typed number is refused until the key
  // is removed.
  if (key) return refuse(std::string(metric_key_message(lang)));
  Layer copy = *layer;
  if (column == ListColumn::Width) {
    // The stored width may be fractional: typing 500 over 500.3 counts as no change.
    if (std::fabs(layer->width - value) < 0.5) return out;
    copy.width = value;
  } else if (column == ListColumn::Lsb) {
    set_left_sidebearing(font, copy, master, value);
  } else {
    set_right_sidebearing(font, copy, master, value);
  }
  // Setting a sidebearing can change the width as well, so the result is checked again. The
  // message names the width, the value that went out of range, whichever column was typed in.
  if (copy.width < 0 || copy.width > 65535) return refuse(metric_range_message(lang, ListColumn::Width, 0, 65535));
  // The width alone is not enough to compare, as a sidebearing edit may move contours or
  // components.
  const bool changed = std::fabs(copy.width - layer->width) >= 0.5 || copy.contours != layer->contours ||
                       copy.components != layer->components;
  if (!changed) return out;
  out.kind = CellValueEdit::Kind::Layer;
  out.label = std::string(column_metric_name(column).in(lang));
  out.layer = std::move(copy);
  return out;
}

// Either match is enough: a glyph carrying the code point under another name counts as present. An
// entry without a code point is matched by name alone.
bool glyph_entry_present(const Font& font, const GlyphSpec& entry) {
  if (glyph_index(font, entry.name)) return true;
  return entry.code_point && glyph_index_by_unicode(font, *entry.code_point).has_value();
}

std::string glyphs_added_text(size_t n, Lang lang) {
  return counted(n, {"glyphe ajouté", "glyph added"}, {"glyphes ajoutés", "glyphs added"}, lang);
}

std::string_view already_in_font_text(Lang lang) {
  return tr(lang, "Ces glyphes sont déjà dans la fonte.", "These glyphs are already in the font.");
}

std::string glyphs_to_draw_text(Lang lang, size_t n) {
  return counted(n, {"glyphe", "glyph"}, {"glyphes", "glyphs"}, lang) + tr(lang, " à dessiner", " to draw");
}

// Zero left to draw reads, for a language named French, "French: complete"; otherwise the count
// takes the place of "complete".
std::string language_complete_text(const Language& language, Lang lang, size_t to_draw) {
  const std::string_view name = tr(lang, language.name_fr, language.name_en);
  const std::string rest =
      to_draw == 0 ? std::string(tr(lang, "complet", "complete")) : glyphs_to_draw_text(lang, to_draw);
  return fmt::format("{}{} {}", name, separator(lang), rest);
}

std::string language_added_text(const Language& language, Lang lang, size_t created, size_t composites,
                                size_t to_draw) {
  const std::string_view name = tr(lang, language.name_fr, language.name_en);
  std::string out = fmt::format("{}{} {}, {}", name, separator(lang), glyphs_added_text(created, lang),
                                counted(composites, {"composite", "composite"}, {"composites", "composites"}, lang));
  // The part about drawing is left out when nothing remains to draw.
  if (to_draw > 0) out += ", " + glyphs_to_draw_text(lang, to_draw);
  return out;
}

std::string language_undo_label(const Language& language, Lang lang) {
  return fmt::format("{}{} {}", tr(lang, "Ajouter une langue", "Add language"), separator(lang),
                     tr(lang, language.name_fr, language.name_en));
}

size_t count_composites(const Font& font, std::string_view master, const std::vector<size_t>& created) {
  size_t n = 0;
  for (size_t g : created) {
    if (g >= font.glyphs.size()) continue;
    const Layer* layer = glyph_master_layer(*font.glyphs[g], master);
    // Adds 1 for a layer with at least one component, even if it has contours too, and 0 when the
    // master has no layer.
    n += layer && !layer->components.empty();
  }
  return n;
}

std::vector<std::string> language_coverage_lines(const Font& font, Lang lang) {
  std::vector<std::string> lines;
  for (const LanguageCoverage& row : language_coverage_report(font)) lines.push_back("language " + coverage_line(row, lang));
  return lines;
}

std::string language_add_line(const Language& language, size_t created, size_t composites, Lang lang) {
  // The name and the two counts fill the three {} in order; the groups with a bar hold singular
  // and plural forms and take no argument of their own.
  return counted_format_plain(tr(lang, "language add {} : {} {glyphe ajouté|glyphes ajoutés}, dont {} {composite|composites}",
                                 "language add {}: {} {glyph|glyphs} added, {} of them composite"),
                              lang, language_report_name(language, lang), created, composites);
}

std::string unknown_language_line(std::string_view name, Lang lang) {
  // The format is chosen by language at run time, so fmt cannot check it at compile time and needs
  // fmt::runtime.
  return fmt::format(fmt::runtime(tr(lang, "language : langue inconnue « {} »", "language: unknown language \u201C{}\u201D")), name);
}

// With {2, 5, 9} selected, a click on 5 plans all three glyphs and a click on 7 plans 7 alone.
std::optional<ExportToggle> plan_export_toggle(const Font& font, const std::set<size_t>& selection, size_t glyph,
                                               bool value, Lang lang) {
  if (glyph >= font.glyphs.size()) return std::nullopt;
  ExportToggle t;
  if (selection.count(glyph) && selection.size() >= 2) {
    // Selected indices past the end of the glyph list are dropped, so the caller can use each
    // target directly.
    for (size_t g : selection)
      if (g < font.glyphs.size()) t.targets.push_back(g);
  } else {
    t.targets.push_back(glyph);
  }
  bool needed = false;
  // One differing glyph is enough; the plan then sets the whole group, which evens out a mixed
  // selection.
  for (size_t g : t.targets) needed = needed || font.glyphs[g]->export_ != value;
  if (!needed) return std::nullopt;
  t.label = t.targets.size() == 1 ? "Export · " + font.glyphs[t.targets[0]]->name
                                  : "Export · " + counted(t.targets.size(), {"glyphe", "glyph"},
                                                          {"glyphes", "glyphs"}, lang);
  return t;
}

std::optional<uint8_t> mark_from_action(std::string_view id) {
  if (id.empty()) return std::nullopt;
  // The first character is dropped without being looked at, and the rest must be a number: "m3"
  // gives 3, "mx" gives none.
  std::string_view digits = id.substr(1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // Three digits at most keep the sum at 999 or less, so it cannot overflow before the check
  // against 255.
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  unsigned v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + unsigned(c - '0');
  }
  if (v > 255) return std::nullopt;
  return uint8_t(v);
}

// A word that is a glyph name gives that glyph; any other word is read character by character
// through the code points. With a glyph named Aacute but none named bc, "Aacute bc" gives Aacute,
// then the glyphs of b and c. Order and repeats are kept, and characters the font lacks are
// skipped.
std::vector<std::string> parse_glyph_words(const Font& font, std::string_view text) {
  std::vector<std::string> names;
  std::string word;
  auto flush = [&] {
    // Several blanks in a row, or blanks at either end, reach this with an empty word.
    if (word.empty()) return;
    if (glyph_index(font, word)) {
      names.push_back(word);
    } else {
      for (char32_t c : unicode::utf8_to_utf32(word))
        if (auto g = glyph_index_by_unicode(font, uint32_t(c))) names.push_back(font.glyphs[*g]->name);
    }
    word.clear();
  };
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    // Moves `i` past one whole character, so start to i spans its bytes and a multibyte character
    // is never split.
    const char32_t c = unicode::next_utf8_char(text, i);
    if (unicode::is_white_space(c)) flush();
    else word.append(text.substr(start, i - start));
  }
  // The last word has no blank after it to flush it.
  flush();
  return names;
}

// mark_from_action can return up to 255, so the modulo keeps the lookup in the table: mark 9 shows
// as Orange, like 1.
const LabelColour& label_colour(uint8_t mark) { return kLabelColours[mark % 8]; }

std::string glyph_description(Lang lang, const Glyph& glyph) {
  std::string out = glyph.name + "  ";
  // Only the first code point is shown, with at least four hex digits: 0x41 gives U+0041.
  if (!glyph.unicodes.empty()) out += fmt::format("U+{:04X}", glyph.unicodes.front());
  if (glyph.mark) {
    out += tr(lang, " · étiquette ", " · label ");
    out += lower_text(label_colour(*glyph.mark).name.in(lang));
  }
  return out;
}

}  // namespace quillora
