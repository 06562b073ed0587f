/*
 * Turns the counts, notes and licence kind gathered in an ImportReport into French or English
 * text, and switches the language of import comments already present in a font's feature code. The
 * report paragraph is assembled from the summary, the notes and the licence sentence, each of
 * which can also be asked for alone. The same notes text feeds the comment line that the language
 * switch later rebuilds in both languages and looks for, so the two must stay worded identically.
 */
#include "core/formats/import/import_report.h"

#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/common/text.h"
#include "core/model/glyph_set.h"

namespace quillora {

namespace {

std::string report_joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    // The separator goes before each part but the first, so an empty list gives an empty string
    // and a single part stands alone.
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// The comment lines that the substitution import writes, French then English.
const ImportNote kSubstitutionComment = {
    "# Substitutions reprises de la fonte importée (simples, multiples, alternatives et ligatures ; les "
    "règles contextuelles ne sont pas reprises)",
    "# Substitutions taken from the imported font (single, multiple, alternate and ligature; contextual "
    "rules are not taken)"};
// The language switch compares whole lines with these texts: after a change of wording, lines
// holding the earlier wording are no longer recognised.
const ImportNote kScriptsComment = {
    "# Systèmes d’écriture de la fonte importée : le crénage et les ancres jouent pour chacun",
    "# Writing systems of the imported font: kerning and anchors apply to each of them"};

}  // namespace

void push_import_note(ImportReport& report, TextPair note) {
  // Both texts are copied into strings the report owns.
  report.notes.emplace_back(std::string(note.fr), std::string(note.en));
}

// Gives an empty string when there are no notes, which import_report_text relies on to drop its
// "not read" part.
std::string import_notes_text(const ImportReport& report, Lang lang) {
  std::string out;
  for (size_t i = 0; i < report.notes.size(); ++i) {
    if (i) out += tr(lang, " ; ", "; ");
    out += tr(lang, report.notes[i].first, report.notes[i].second);
  }
  return out;
}

std::string import_summary_text(const ImportReport& r, Lang lang) {
  std::vector<std::string> parts;
  // Each count with its singular or plural word, large ones grouped.
  parts.push_back(counted_format(tr(lang, "{} {glyphe|glyphes}", "{} {glyph|glyphs}"), lang, r.glyph_count));
  if (r.master_count >= 2)
    parts.push_back(counted_format("{} masters ({})", lang, r.master_count, report_joined(r.axis_tags, ", ")));
  if (r.instance_count > 0) parts.push_back(counted_format("{} {instance|instances}", lang, r.instance_count));
  // The group count depends on the pairs: groups without any pair are not mentioned.
  if (r.kerning_pairs > 0) {
    parts.push_back(counted_format(
        tr(lang, "crénage {} {paire|paires}, {} {groupe|groupes}", "kerning {} {pair|pairs}, {} {group|groups}"), lang,
        r.kerning_pairs, r.kerning_groups));
  }
  if (r.anchor_count > 0)
    parts.push_back(counted_format(tr(lang, "{} {ancre|ancres}", "{} {anchor|anchors}"), lang, r.anchor_count));
  if (r.gsub_lookup_count > 0) {
    // Capping at the list's size keeps the end iterator below in range. With 8 tags, six are
    // listed and "…" follows; with exactly 6, no ellipsis is added.
    const size_t shown = std::min<size_t>(6, r.gsub_feature_tags.size());
    std::string tags = report_joined({r.gsub_feature_tags.begin(), r.gsub_feature_tags.begin() + shown}, ", ");
    if (r.gsub_feature_tags.size() > 6) tags += "…";
    parts.push_back(counted_format("GSUB {} {lookup|lookups} ({})", lang, r.gsub_lookup_count, tags));
  }
  return report_joined(parts, ", ");
}

std::string font_licence_text(const ImportReport& report, Lang lang) {
  switch (report.licence.value_or(FontLicenceKind::NotStated)) {
    case FontLicenceKind::Free:
      return tr(lang, "licence libre : modifications permises dans ses conditions",
                "free licence: changes allowed under its terms");
    case FontLicenceKind::CommercialOrProprietary:
      return tr(lang,
                "licence commerciale ou propriétaire : importer cette fonte n’en donne pas le droit de "
                "modification",
                "commercial or proprietary licence: importing this font does not give you the right to "
                "modify it");
    case FontLicenceKind::NotRecognised:
      return tr(lang,
                "licence non reconnue (texte présent dans la table name, à lire) : importer cette fonte "
                "n’en donne pas le droit de modification",
                "licence not recognised (text present in the name table, read it): importing this font "
                "does not give you the right to modify it");
    // Leaves the switch for the final return, which an absent licence also reaches through
    // value_or.
    case FontLicenceKind::NotStated:
      break;
  }
  return tr(lang, "licence non renseignée : importer une fonte n’en donne pas le droit de modification",
            "licence not stated: importing a font does not give you the right to modify it");
}

std::string import_report_text(const ImportReport& report, Lang lang) {
  const char* read = tr(lang, "relu\u00A0:", "read:");
  const std::string notes = import_notes_text(report, lang);
  std::string out = fmt::format("{} {} — ", read, import_summary_text(report, lang));
  if (!notes.empty()) out += fmt::format("{} {} — ", tr(lang, "non relu\u00A0:", "not read:"), notes);
  return out + font_licence_text(report, lang);
}

std::string import_notes_comment(const ImportReport& report, Lang lang) {
  return tr(lang, "# Import : non relu — ", "# Import: not read — ") + import_notes_text(report, lang);
}

void set_import_comments_language(Font& font, Lang lang) {
  if (!font.import_report) return;
  // The notes line is rebuilt from the report rather than stored, so it matches only while the
  // report still holds the notes the line was made from.
  const ImportNote pairs[3] = {
      {import_notes_comment(*font.import_report, Lang::Fr), import_notes_comment(*font.import_report, Lang::En)},
      kSubstitutionComment, kScriptsComment};
  std::string out;
  size_t start = 0;
  const std::string& code = font.features;
  bool first = true, replaced = false;
  while (start < code.size()) {
    size_t end = code.find('\n', start);
    const size_t next = end == std::string::npos ? code.size() : end + 1;
    if (end == std::string::npos) end = code.size();
    // A view into the feature code, which therefore must not change until the loop is over; the
    // result grows in a separate string.
    std::string_view line(code.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (const ImportNote& pair : pairs) {
      // The arguments are swapped to get the text of the other language: for French, the line is
      // compared with the English one. A line already in the wanted language matches nothing and
      // is copied.
      if (line == tr(lang, pair.second, pair.first)) {
        line = tr(lang, pair.first, pair.second);
        replaced = true;
        break;
      }
    }
    // Line feeds go between lines, so blank lines in the middle survive.
    if (!first) out += '\n';
    out += line;
    first = false;
    start = next;
  }
  // Trailing line feeds are not carried over, so a text without any comment
  // line to switch is left exactly as it was.
  if (replaced) font.features = std::move(out);
}

std::string initial_master_id(const Font& font) {
  // Must come first, since front() on an empty list is undefined.
  if (font.masters.empty()) return {};
  return font.import_report ? default_location_master(font).id : font.masters.front().id;
}

}  // namespace quillora
