#pragma once
// The Font view's edits carried out on the application: typed cell values,
// the export toggle, marks, adding glyphs and languages, the glyph commands of
// the cell menu and the suggestion lines, and the scripted words "font" and
// "language". Each records one undo step, calls `touch` and reports in the
// status line.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands/commands.h"
#include "app/fontview/columns.h"
#include "app/fontview/suggestions.h"
#include "core/glyphdata/glyph_list.h"
#include "core/glyphdata/langues/languages.h"

namespace quillora {

struct AppState;

void font_view_numeric_edit(AppState& state, size_t glyph, ListColumn column, std::string_view text);
void font_view_export_toggle(AppState& state, size_t glyph, bool value);
// "m0" … "m7" set the mark of the selected glyphs, anything else clears it.
void set_selection_mark(AppState& state, std::string_view id);

void add_glyphs_to_font(AppState& state, const std::vector<GlyphSpec>& proposals);
void add_language_to_font(AppState& state, const Language& language);

// Hides or shows a list column and saves the settings (Name stays shown).
void set_list_column_hidden(AppState& state, ListColumn column, bool shown);

// A context-menu id ("open", "dup", …, "m3", "mx") on the selection.
void run_cell_menu_action(AppState& state, std::string_view id);
void run_suggestion(AppState& state, SuggestionCommand command, const SuggestionLists& lists);

// The scripted words: "font set|list|sort|cols …" and "language [add NAME]".
void font_list_command(AppState& state, const std::vector<std::string>& words);
void language_scenario_command(AppState& state, const std::vector<std::string>& words, std::ostream& out);

}  // namespace quillora
