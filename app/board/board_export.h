#pragma once
// Writing the current board, or its selection, as one printable page in PDF,
// SVG or PNG (the page the board core makes, written by the poster writers),
// and putting the selection on the clipboard as a PNG image or as SVG text.
// Every outcome leaves its message in `board_export_message` and on the status
// line; a refusal or a failure is never reported as written or copied.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/settings.h"
#include "core/model/board.h"

namespace quillora {

struct AppState;

// The number of selected items and free-drawing contours.
std::size_t board_selection_count(const AppState& state);
// The board's name with "/", "\" and ":" turned into "-", for file names.
std::string board_file_stem(std::string_view name);
// "{stem}.{ext}" and "{stem}-selection.{ext}".
std::string whole_board_file_name(std::string_view board_name, std::string_view format);
std::string board_selection_file_name(std::string_view board_name, std::string_view format);

// The page of the current selection, named "{name} · sélection"; none
// without a selection.
std::optional<Poster> board_selection_poster(const AppState& state);
// The resolution of a selection image: at least 1600 pixels on the page's
// longer side, at most 2400 dpi.
double selection_png_dpi(const Poster& page, double dpi);

// Writes the selection's page ("pdf", "svg" or another word for PNG); true
// when the file was written.
bool export_board_selection(AppState& state, const std::string& format, const std::filesystem::path& path);
// Writes the whole board's page at the board resolution (36 dpi at least).
bool export_whole_board(AppState& state, const std::string& format, const std::filesystem::path& path);

// Puts text on the clipboard; the toolkit's in the program, a stand-in in tests.
using TextClipboard = std::function<bool(const std::string& text)>;
// Copies the selection as "png" (through the image clipboard) or "svg" (as
// text); true when it was copied.
bool copy_board_selection(AppState& state, const std::string& format, const TextClipboard& text_clipboard);

// "Sélection · 2 éléments" / "Selection · 1 element".
std::string board_selection_heading(std::size_t count, Lang lang);
// "1 objet · 2 planches" / "0 objects · 1 board".
std::string board_counts_caption(std::size_t items, std::size_t boards, Lang lang);
// "1 objet" / "0 objects": French singular up to 1, English for exactly 1.
std::string board_object_count(std::size_t items, Lang lang);

// The state report's lines: the board, its items with their labels, the
// last export message.
std::vector<std::string> board_export_report_lines(const AppState& state);

}  // namespace quillora
