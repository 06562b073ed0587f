#pragma once
// The open documents: the active one lives inline in AppState, the others are
// parked in their tab slots.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/settings.h"

namespace quillora {

struct AppState;
struct Font;
enum class View : uint8_t;

// A parked open document (the active one's slot holds none).
struct Document {
  std::shared_ptr<Font> font;
  std::optional<std::filesystem::path> path;
  std::string current_master;
  uint64_t id = 0;
  bool modified = false;
  View view{};
};

// The time in nanoseconds since 1970 exclusive-or the process id shifted by 40.
uint64_t new_document_id();

// Fills the active fields with a new font: fresh id, first master, unmodified,
// and a new edit generation so that no earlier result is taken for it.
void make_active_document(AppState& state, std::shared_ptr<Font> font, std::optional<std::filesystem::path> path);

// Parks the active document and activates slot `index`; an out-of-range,
// active or empty slot changes nothing.
void switch_document(AppState& state, size_t index);
// A new untitled document in a new tab after the active one; on a fresh start
// the untouched untitled font is the new document.
void new_document(AppState& state);
// Closes the active document. One with unsaved changes stays open (the save
// question belongs to the saving dialogs); closing the last one leaves a fresh
// untitled font.
void close_document(AppState& state);

// In scripted mode no modal dialog opens: a line on standard error names it
// and the caller takes the dialog's cancel answer (false).
bool modal_dialog_allowed(std::string_view title);

// File › Open or a recent file chosen in the document menu.
void open_request(AppState& state, const std::optional<std::filesystem::path>& recent);

// The file name of the path, or the active font's family without one.
std::string document_title(const AppState& state, const std::optional<std::filesystem::path>& path);

}  // namespace quillora
