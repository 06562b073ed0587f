#pragma once
// The board edits that the board view's windows, its Object tab and scripts
// share: placing glyph copies, pictures and rectangles, the small edits of one
// item, carrying guides into the font, importing SVG files, adding a board and
// sending the selection to a glyph. Each is one undo step of the whole font,
// recorded before the change; messages go to `board_status`.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/board.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;

// The largest picture and SVG file read onto a board.
inline constexpr std::uintmax_t kBoardPictureLimit = std::uintmax_t(512) << 20;
inline constexpr std::uintmax_t kBoardSvgLimit = std::uintmax_t(64) << 20;

// A copy of the glyph the text designates at (x, y), selected alone; false,
// with "Glyph not found: name" shown, when there is none.
bool board_place_glyph(AppState& state, std::string_view text, double x, double y);
// The picture of a file standing on (x, y), 1000 units high, under every other
// item; false with a message when it cannot be read or decoded.
bool board_place_picture(AppState& state, const std::filesystem::path& path, double x, double y);
// The same for the bytes of a picture file.
bool board_place_picture_bytes(AppState& state, std::span<const std::uint8_t> bytes, double x, double y);
// A drawing named "Rectangle" of the one contour, appended.
void add_rectangle_drawing(AppState& state, TextPair label, Contour contour);

// Small edits of the item at an index: each records its step and calls
// `touch` even when the item is not of the kind edited.
void rename_drawing(AppState& state, TextPair label, std::size_t index, std::string name);
void edit_text_line(AppState& state, TextPair label, std::size_t index, std::string text, std::string master,
                    double size);
void set_picture_opacity(AppState& state, TextPair label, std::size_t index, double opacity);
void set_picture_scale(AppState& state, TextPair label, std::size_t index, double scale);
void set_glyph_copy_scale(AppState& state, TextPair label, std::size_t index, double scale);
void bake_drawing_ink(AppState& state, TextPair label, std::size_t index);
void replace_with_drawing(AppState& state, TextPair label, std::size_t index, Layer layer, std::string name);

// The guides, placed relative to the staff, into the glyph the text names or,
// without text, into the current master's guides; the number added. A call
// that adds nothing leaves no undo step.
std::size_t apply_board_guides(AppState& state, const Staff& staff, const std::vector<Guide>& guides,
                               const std::optional<std::string>& glyph_text);

// Reads an SVG file (64 MiB at most) and imports it; errors go to show_error.
// True when a drawing was added.
bool import_svg_file_to_board(AppState& state, const std::filesystem::path& path);

// Appends "Planche N" / "Board N" and shows it.
void add_board(AppState& state);

// The selected item indices of the current board in ascending order.
std::vector<std::size_t> board_selected_items(const AppState& state);
// Copies of the selected guides, and the first selected staff, in index order.
std::vector<Guide> selected_guides(const AppState& state);
std::optional<Staff> first_selected_staff(const AppState& state);

// Opens the send window: the staff choice follows the selection, an empty
// name is filled from the first selected glyph copy or glyph-named drawing.
void open_send_to_glyph_window(AppState& state);
// The typed name of the send window: an existing glyph, or a new valid name.
// The status tells what happened; the window closes on success.
void send_board_selection_to_glyph(AppState& state, const std::vector<std::size_t>& items,
                                   const std::optional<Staff>& staff);

// The message of an invalid new glyph name, in the interface language.
std::string invalid_glyph_name_text(Lang lang);

}  // namespace quillora
