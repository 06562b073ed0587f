#pragma once
// The reference font of the ghosts: a file of the user's, the built-in one,
// or one of fourteen openly licensed families fetched on demand with curl
// into the "references" cache of the settings folder.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/reference_fonts_state.h"
#include "app/shell/settings.h"
#include "base/result.h"

namespace quillora {

struct AppState;

struct ReferenceFontEntry {
  const char* name;
  const char* folder;
  const char* file;
  const char* description;  // French, shown in both languages
  const char* designers;
  const char* page;
  int size_kb;
  // The file's SHA-256 in lowercase hexadecimal; without one the font reader
  // alone decides whether a download is kept.
  const char* sha256 = nullptr;
};
extern const std::array<ReferenceFontEntry, 14> kReferenceFonts;

// The licence note of the status line: "OFL", the text up to 60 characters,
// or its first 59 and "…".
std::string reference_licence_note(const std::string& licence);
// Loads the file (WOFF and WOFF2 decoded first by the extension, any case),
// or the built-in font without a path. A refusal keeps the previous reference.
void load_reference_font(AppState& state, const std::optional<std::filesystem::path>& path);
// Starts fetching entry `index` as a task (nothing past 13); the frame loads
// it once it arrives.
void load_reference_font_by_index(AppState& state, size_t index);
// Native file dialog, then load_reference_font.
void choose_reference_font(AppState& state);
// The frame's look at a running download.
void poll_reference_download(AppState& state);
// The `classic` word: the family named, ASCII case ignored.
void classic_command(AppState& state, const std::string& name);

// Every byte outside letters, digits and "-._~" as %XX.
std::string encode_file_name(const std::string& name);
// A listing's name is used only as a bare file name ending in ".ttf".
bool safe_listing_name(const std::string& name);
// The names of a folder listing (a JSON array of objects with a "name") that
// safe_listing_name accepts; an unreadable listing gives none.
std::vector<std::string> listed_font_names(std::string_view listing);
// The upright variable font, else a "Regular.ttf", else any ".ttf".
std::optional<std::string> pick_font_file(const std::vector<std::string>& names);
// The SHA-256 of the bytes in lowercase hexadecimal.
std::string sha256_hex(std::string_view bytes);
// The HTTP status curl printed, or "curl : " and why it could not start. A
// transfer curl itself reports as failed (refused status, file too large,
// time out) leaves no file at `target`.
Result<std::string> curl_download(const std::string& address, const std::filesystem::path& target);
// The cached font file of the entry, fetched when missing or refused. A file
// is kept only when the font reader accepts it and, for an entry with a
// digest, its SHA-256 matches. A wrong digest is told in `lang`; the other
// failures in French.
Result<std::filesystem::path> reference_fonts_download(const ReferenceFontEntry& entry, Lang lang = Lang::Fr);

}  // namespace quillora
