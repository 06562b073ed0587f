#pragma once
// The open documents, one to a tab; the application state holds them in tab
// order with the index of the active one.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/board/board_state.h"
#include "app/shell/editor_state.h"
#include "app/poster/poster_state.h"
#include "app/services/preview_state.h"
#include "app/shell/settings.h"
#include "app/shell/undo.h"

namespace quillora {

struct AppState;
struct Font;
enum class View : uint8_t;

// An open document: its font, where it comes from, its history and what each
// view keeps of it.
struct Document {
  std::shared_ptr<Font> font;
  EditorState editor;
  BoardViewState board;
  PreviewState preview;
  PosterViewState poster;
  std::optional<std::filesystem::path> path;  // the project file, if any
  // The file the font was read from, a source or a compiled font included:
  // matched against files asked to open, never saved to.
  std::optional<std::filesystem::path> read_from;
  FontViewState font_view;
  std::string current_master;
  std::vector<HistoryEntry> undo, redo;
  std::optional<std::string> selected_layer;
  // The project file this document came from when a newer version wrote it:
  // never written over.
  std::optional<std::filesystem::path> newer_source;
  uint64_t id = 0;
  bool modified = false;
  View view{};
};

// The time in nanoseconds since 1970 exclusive-or the process id shifted by 40.
uint64_t new_document_id();

// The text of file-name bytes, invalid UTF-8 shown as U+FFFD.
std::string lossy_text(std::string_view bytes);
// The file name of the path, or the whole path when it has none.
std::string shown_file_name(const std::filesystem::path& path);

// " :" in French (a no-break space first), ":" in English: what stands
// between a name and its message in status lines.
std::string name_separator(Lang lang);
// « name » (no-break spaces inside) in French, “name” in English.
std::string quoted_name(std::string_view name, Lang lang);

// A new font named "Sans titre" / "Untitled" with an empty glyph for each
// character of the latin1 set.
std::shared_ptr<Font> untitled_font(Lang lang);

// Fills the active document with a new font: fresh id, master, history,
// editor, and a new edit generation so that no earlier result is taken for it.
void make_active_document(AppState& state, std::shared_ptr<Font> font, std::optional<std::filesystem::path> path);
// Makes slot `index` the active document; an out-of-range or active slot
// changes nothing.
void switch_document(AppState& state, size_t index);
// With two documents or more, the one `step` tabs away, wrapping around.
void cycle_document(AppState& state, int step);
// A newly opened or created font: in place of an untouched document, else in
// a new tab right after the active one.
void install_document(AppState& state, std::shared_ptr<Font> font, std::optional<std::filesystem::path> path);
// A new untitled document in a new tab after the active one; on a fresh start
// the untouched untitled font is the new document.
void new_document(AppState& state);
// Closes the active document once confirm_close allows it; closing the last
// one leaves a fresh untitled font.
void close_document(AppState& state);

// Unmodified, read from no file, without path, history, crossing sources or
// any drawn layer.
bool active_document_untouched(const AppState& state);

// Paths compared component by component, "/" and "\" alike, a trailing
// separator ignored.
bool same_document_path(const std::filesystem::path& a, const std::filesystem::path& b);
// The open document whose project file or file read from is the path (both
// sides resolved).
std::optional<size_t> find_document_by_path(const AppState& state, const std::filesystem::path& path);
// Switches to the document open at the path (status "… déjà ouverte") and
// gives none; otherwise the canonical path to open.
std::optional<std::filesystem::path> check_already_open(AppState& state, const std::filesystem::path& path);
// The path resolved (absolute, links followed), or unchanged when it cannot be.
std::filesystem::path canonical_or_same(const std::filesystem::path& path);

// In a scripted run no modal dialog opens: a line on standard error names it
// and the caller takes the dialog's cancel answer (false).
bool modal_dialog_allowed(const AppState& state, std::string_view title);

// The file name of the path (lossy text), or the active font's family without one.
std::string document_title(const AppState& state, const std::optional<std::filesystem::path>& path);
// The family a pathless untitled font takes in the new language, when it changes.
std::optional<std::string> translate_untitled_name(std::string_view family,
                                                   const std::optional<std::filesystem::path>& path, Lang lang);

}  // namespace quillora
