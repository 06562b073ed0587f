/*
 * Applies Font view edits to the active document held in AppState, and turns menu ids, suggestion
 * lines and scripted words into calls on the same functions. An edit first works out whether
 * anything would change and returns early if not, so a refused or repeated edit leaves no undo
 * step. Otherwise it records the step, changes the glyphs and ends with font_view_touch. The order
 * matters: the step has to be recorded before the first write. Typed values and export toggles are
 * planned in edits.cpp against a const font and only written here.
 */
#include "app/fontview/actions.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/fontview/edits.h"
#include "app/fontview/shell_link.h"
#include "app/fontview/visible.h"
#include "core/glyphdata/add_glyphs.h"
#include "core/glyphdata/composites.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/ligatures.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

// With no font open the glyph count passed on is 0, so no null font is read.
std::vector<size_t> selected(const AppState& s) {
  const size_t n = doc(s).font ? doc(s).font->glyphs.size() : 0;
  return selected_glyph_list(doc(s).font_view.selection, n);
}

// The new glyphs become the selection; the search and the filter are reset
// so that they show.
void show_created(AppState& s, const std::vector<size_t>& created) {
  // The indices refer to the glyph list after the addition, so this has to run once the new glyphs
  // exist. An empty list leaves nothing selected.
  doc(s).font_view.selection = std::set<size_t>(created.begin(), created.end());
  doc(s).font_view.search.clear();
  doc(s).font_view.filter = GlyphFilter{};
}

}  // namespace

void font_view_numeric_edit(AppState& s, size_t glyph, ListColumn column, std::string_view text) {
  if (!doc(s).font) return;
  CellValueEdit e = plan_cell_value_edit(*doc(s).font, doc(s).current_master, glyph, column, text, s.lang);
  switch (e.kind) {
    // Nothing and Refused leave the function here, so font_view_touch below is reached only after
    // a real change.
    case CellValueEdit::Kind::Nothing: return;
    case CellValueEdit::Kind::Refused: s.status_text = e.status; return;
    case CellValueEdit::Kind::Note:
      // The note belongs to the glyph rather than to one master's layer, hence a font step here
      // and a layer step for metrics.
      font_view_record_font_step(s, e.label);
      edit_glyph(font_view_font(s), glyph).note = e.note;
      break;
    case CellValueEdit::Kind::Layer:
      font_view_record_layer_step(s, glyph, doc(s).current_master, e.label);
      // The planned layer is a complete replacement, built from a copy of the old one, so outlines
      // and width change together.
      edit_glyph(font_view_font(s), glyph).layers[doc(s).current_master] = std::move(e.layer);
      break;
  }
  font_view_touch(s);
}

void font_view_export_toggle(AppState& s, size_t glyph, bool value) {
  if (!doc(s).font) return;
  auto plan = plan_export_toggle(*doc(s).font, doc(s).font_view.selection, glyph, value, s.lang);
  // No plan means the glyph index is out of range or the targets all have this value already.
  if (!plan) return;
  font_view_record_font_step(s, plan->label);
  for (size_t g : plan->targets) edit_glyph(font_view_font(s), g).export_ = value;
  font_view_touch(s);
}

// An id that holds no number gives an empty mark, which clears the glyphs' marks through the same
// path as setting one.
void set_selection_mark(AppState& s, std::string_view id) {
  const auto mark = mark_from_action(id);
  const auto targets = selected(s);
  // A step only when some glyph changes, so a repeated choice keeps the redo list.
  bool changes = false;
  // Empty marks compare equal too: clearing glyphs that have no mark changes nothing, and neither
  // does an empty selection.
  for (size_t g : targets) changes = changes || doc(s).font->glyphs[g]->mark != mark;
  if (!changes) return;
  font_view_record_action_step(s);
  for (size_t g : targets) edit_glyph(font_view_font(s), g).mark = mark;
  font_view_touch(s);
}

void add_glyphs_to_font(AppState& s, const std::vector<GlyphSpec>& proposals) {
  Font& font = font_view_font(s);
  // An empty proposal list also counts as all present, so it ends with the status message and no
  // step.
  const bool all_present = std::all_of(proposals.begin(), proposals.end(),
                                       [&](const GlyphSpec& p) { return glyph_entry_present(font, p); });
  if (all_present) {
    s.status_text = std::string(already_in_font_text(s.lang));
    return;
  }
  font_view_record_font_step(s, tr(s.lang, "Ajouter des glyphes", "Add glyphs"));
  const std::vector<size_t> created = add_glyphs_from_specs(font, proposals);
  show_created(s, created);
  s.status_text = glyphs_added_text(created.size(), s.lang);
  font_view_touch(s);
}

void add_language_to_font(AppState& s, const Language& language) {
  Font& font = font_view_font(s);
  const Lang lang = s.lang;
  // No missing character does not mean finished: the status still tells how many of the language's
  // characters are undrawn.
  if (font_missing_language_chars(font, language).empty()) {
    s.status_text = language_complete_text(language, lang, undrawn_language_chars(font, language).size());
    return;
  }
  font_view_record_font_step(s, language_undo_label(language, lang));
  const std::vector<size_t> created = add_language_glyphs(font, language);
  const size_t composites = count_composites(font, doc(s).current_master, created);
  show_created(s, created);
  // Counted again after the addition, since glyphs just created may themselves still need drawing.
  const size_t to_draw = undrawn_language_chars(font, language).size();
  s.status_text = language_added_text(language, lang, created.size(), composites, to_draw);
  font_view_touch(s);
}

// `shown` is the wanted visibility: true takes the column off the hidden list, false puts it
// there.
void set_list_column_hidden(AppState& s, ListColumn column, bool shown) {
  apply_list_column_hidden(s.settings.list_hidden, column, shown);
  save_settings(s.settings);
}

// The mark case must stay last. It accepts any id, and one without a number clears the marks, so a
// new menu command has to be tested before it.
void run_cell_menu_action(AppState& s, std::string_view id) {
  if (id == "open") font_view_open_glyphs(s, selected(s));
  else if (id == "dup") duplicate_glyphs(s);
  else if (id == "alt") create_alternates_for_selection(s);
  else if (id == "ghost") adopt_ghosts(s);
  else if (id == "comp") build_composites(s, false);
  else if (id == "del") delete_glyphs_command(s);
  else set_selection_mark(s, id);
}

void run_suggestion(AppState& s, SuggestionCommand command, const SuggestionLists& lists) {
  switch (command) {
    case SuggestionCommand::ComposeAccents: compose_accented_letters(s, lists.composable); return;
    case SuggestionCommand::AddMarks: add_mark_glyphs(s, lists.marks_to_draw); return;
    case SuggestionCommand::CreateAlternates: create_alternates(s, lists.doubled); return;
    case SuggestionCommand::CreateLigatures: create_ligatures(s, lists.ligatures); return;
  }
}

// Nothing happens without a font, even for `list` and `cols`, which change settings. Unknown verbs
// are ignored.
void font_list_command(AppState& s, const std::vector<std::string>& words) {
  if (words.empty() || !doc(s).font) return;
  const std::string& verb = words[0];
  // Three words are enough: `set A note` passes an empty value, which clears the note.
  if (verb == "set" && words.size() >= 3) {
    const auto glyph = glyph_index(*doc(s).font, words[1]);
    const auto column = parse_list_column(words[2]);
    if (!glyph || !column) return;
    std::string value;
    // The remaining words are joined with single spaces, so `set A note needs work` stores "needs
    // work".
    for (size_t i = 3; i < words.size(); ++i) value += (i > 3 ? " " : "") + words[i];
    if (*column == ListColumn::Export) {
      // Export goes off for these three words; anything else, an empty value included, turns it
      // on.
      font_view_export_toggle(s, *glyph, !(value == "0" || value == "off" || value == "false"));
    } else {
      font_view_numeric_edit(s, *glyph, *column, value);
    }
  } else if (verb == "list") {
    s.settings.font_list = !(words.size() >= 2 && (words[1] == "0" || words[1] == "off"));
    doc(s).font_view.cell_edit.reset();
  } else if (verb == "sort") {
    const auto column = words.size() >= 2 ? parse_list_column(words[1]) : std::nullopt;
    if (column) {
      doc(s).font_view.sort.column = *column;
      doc(s).font_view.sort.direction =
          words.size() >= 3 && words[2] == "desc" ? SortDirection::Descending : SortDirection::Ascending;
    } else {
      // A missing or unknown column key returns the list to glyph order and keeps the last sort
      // column.
      doc(s).font_view.sort.direction = SortDirection::None;
    }
  } else if (verb == "cols" && words.size() >= 3) {
    // Any third word other than `hide` shows the column.
    if (auto column = parse_list_column(words[1])) set_list_column_hidden(s, *column, words[2] != "hide");
  }
}

void language_scenario_command(AppState& s, const std::vector<std::string>& words, std::ostream& out) {
  Font& font = font_view_font(s);
  if (!words.empty() && words[0] == "add") {
    std::string name;
    for (size_t i = 1; i < words.size(); ++i) name += (i > 1 ? " " : "") + words[i];
    const Language* language = language_by_name(name);
    if (!language) {
      out << unknown_language_line(name, s.lang) << '\n';
      return;
    }
    const size_t before = font.glyphs.size();
    add_language_to_font(s, *language);
    const Font& after = font_view_font(s);
    std::vector<size_t> created;
    // Treats the glyphs past the old count as the new ones, which relies on additions going to the
    // end of the list: 120 before and 125 after gives 120 to 124. A language with nothing missing
    // gives an empty range and a line reporting zero.
    for (size_t g = before; g < after.glyphs.size(); ++g) created.push_back(g);
    out << language_add_line(*language, created.size(), count_composites(after, doc(s).current_master, created), s.lang)
        << '\n';
    return;
  }
  // Without `add` as the first word, whatever was typed prints the coverage report.
  for (const std::string& line : language_coverage_lines(font, s.lang)) out << line << '\n';
}

}  // namespace quillora
