#pragma once
// Rescue copies: while a document has unsaved changes, a whole copy of its
// font and a small description (`Meta`) are kept in the per-user rescue
// folder, so that a crash or a kill loses nothing. The next start offers the
// copies whose writer is gone.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/rescue_state.h"
#include "base/result.h"
#include "platform/thread.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;
struct Font;
class GuiContext;

// ---- Folder and files.

// $QUILLORA_SECOURS_DIR when set, else the "secours" folder of the settings folder.
std::filesystem::path rescue_dir();
std::filesystem::path rescue_copy_path(uint64_t id);
std::filesystem::path rescue_meta_path(uint64_t id);
std::filesystem::path session_marker_path(uint32_t pid);
// The lock file a running instance holds for its whole life.
std::filesystem::path instance_lock_path(uint32_t pid);

// From $QUILLORA_SECOURS_TICK: decimal seconds with an optional "+", 0 read
// as 1; anything else (or nothing) gives 60 seconds.
std::chrono::seconds rescue_period();
std::chrono::seconds rescue_period_from(const char* value);

// The description's text: pretty JSON with its five keys in order.
std::string meta_to_json(const Meta& meta);
// An object (id, family and saved required) or an array of the values in
// order, of which only pid may be left out.
Result<Meta> meta_from_json(std::string_view text);
class JsonReader;
bool read_json(JsonReader& r, Meta& meta);

Result<void> write_rescue_meta(uint64_t id, const std::string& family, const std::optional<std::filesystem::path>& path);
Result<void> write_rescue_copy(uint64_t id, const Font& font, const std::optional<std::filesystem::path>& path,
                               Lang lang);
bool rescue_copy_exists(uint64_t id);
void delete_rescue_copy(uint64_t id);
void write_session_marker();
// "Family (00ff)" for each readable description, sorted.
std::vector<std::string> list_rescue_copies();

// Takes this instance's lock (once per process); the scan of other
// instances then sees that this one is alive. False when it cannot be taken.
bool hold_instance_lock();
// Removes this instance's lock file at a normal exit.
void release_instance_lock();
// Whether the instance of `pid` still holds its lock.
bool instance_alive(uint32_t pid);

// The copies left by writers that are gone, newest first; deletes the
// descriptions whose copy is missing and the crash markers nobody names.
std::vector<RescueEntry> find_orphan_rescue_copies();

// The two labels of a row of the recovery dialog.
std::string rescue_copy_age(uint64_t saved, Lang lang);
std::string rescue_copy_age_at(uint64_t saved, uint64_t now, Lang lang);
std::string saved_label(const Meta& meta, Lang lang);

// Fatal signals write this process's crash marker before their default action.
void install_fatal_signal_marker();

// ---- The application side, on the interface thread.

// Whether the active document needs a copy now.
bool rescue_copy_needed(const AppState& state);
void backup_active_document(AppState& state);
void backup_tick(AppState& state);
void finish_pending_write(AppState& state);
// The timer of the frame update: collects a finished writer, and once per
// period writes a copy and refreshes the descriptions. While a copy is due it
// asks for a frame at the due time, so an idle window writes it too.
void rescue_frame_step(AppState& state, GuiContext& context);
// The exit hook's part: every copy of this process is deleted.
void delete_own_rescue_copies(AppState& state);

// The recovery dialog's answers.
void reopen_rescue_offer(AppState& state, size_t index);
void discard_rescue_offer(AppState& state, size_t index);
void postpone_rescue_offers(AppState& state);

// The start-up part of construction: the document paths' hooks
// (app/shell/rescue_hooks.h), the instance lock, the signal marker and, when
// the run allows it, the scan whose result becomes the offers.
void start_rescue_service(AppState& state, bool scripted_capture, bool scenario);

// After a caught internal error: a copy even when it was current, the notice,
// the crash report (its path printed on standard error).
void recover_after_internal_error(AppState& state, const std::string& message);

}  // namespace quillora
