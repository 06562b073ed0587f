#pragma once
// The Filters dialog's behaviour without its drawing: opening on a filter,
// the live preview on the edited glyph (computed off the interface thread,
// written into the glyph only while it answers the current key, never an undo
// step), Apply and Cancel, the scripted `filter …` words and the report line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/filters/filters_dialog_state.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;

inline constexpr std::size_t kFilterKinds = 10;

// "RoundCorners", "Offset", … as the scripts and reports name them.
const char* filter_kind_name(FilterKind kind);
// A kind by that name, ignoring ASCII case; none for anything else.
std::optional<FilterKind> filter_kind_from_name(std::string_view name);
// The dialog's title and its help text, in the interface language.
std::string filter_title(FilterKind kind, Lang lang);
std::string filter_help(FilterKind kind, Lang lang);

// As the Filters menu opens it: a preview under way goes back, the dialog
// shows the kind, and its preview starts afresh.
// The lengths the user has not set take their start values scaled to the
// font's em.
void open_filter_dialog(AppState& state, FilterKind kind);
// The text that changes with the kind, any setting, the active glyph and the
// current master.
std::string filter_preview_key(const AppState& state);
// The frame's preview step, while the dialog is open: asks for a preview when
// the key changed and writes in the answer that matches it.
void run_filter_preview(AppState& state);
// What stops the dialog's filter from running, in the interface language:
// the vectorising filter needs a background image on the edited layer of a
// target glyph. Empty when the filter can run.
std::string filter_unavailable_text(const AppState& state);
// Apply: the preview goes back and the filter runs on the target glyphs as
// one undo step; the dialog closes. A filter that cannot run changes nothing
// and leaves its reason on the status line.
void apply_filter_dialog(AppState& state);
// Cancel: the preview goes back and the dialog closes.
void cancel_filter_dialog(AppState& state);

// Sets one setting by its field name ("radius", "mode", …; "env" takes a
// corner index and two numbers); false when the words make no setting.
bool set_filter_field(FilterParams& params, const std::vector<std::string>& words);
// `filter <Kind>`, `filter set <field> <value>`, `filter preview on|off`,
// `filter apply`, `filter cancel`.
void filter_command(AppState& state, const std::vector<std::string>& words);

// "filtre <Kind|aucun> aperçu <glyph|aucun>".
std::string filters_report_line(const AppState& state);

}  // namespace quillora
