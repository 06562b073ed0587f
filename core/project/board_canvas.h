#pragma once
// Boards as the project file sees them: default names, untouched board lists
// (left out of the file), the hidden glyphs through which a board's canvas
// visits the glyph editor, and the repair of non-finite board values.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/records/board_json.h"
#include "core/model/font.h"

namespace quillora {

// The first 11 bytes of a canvas glyph's name: U+2063, then "planche-".
inline constexpr std::string_view kCanvasGlyphPrefix = "\xE2\x81\xA3planche-";

// is_default_board_name and boards_are_default: json/records/board_json.h.

std::string canvas_glyph_name(std::uint64_t board_index);
// The board index a canvas glyph name carries: the prefix, an optional "+",
// then ASCII digits within 64 bits; none for any other name.
std::optional<std::uint64_t> canvas_glyph_board_index(std::string_view name);
// Moves board `board_index`'s canvas into a new hidden glyph (not exported, no
// code point) under the layer key, appended to the font; gives its name. None,
// and no change, when the index names no board.
std::optional<std::string> open_board_canvas_glyph(Font& font, std::uint64_t board_index, const std::string& key);
// Removes every canvas glyph; the first layer (in key order) of each whose
// index names a board becomes that board's canvas. True when a glyph was
// removed (the name index is then rebuilt).
bool sync_board_canvas_glyphs(Font& font);
// What a font's glyph list was when it last held no canvas glyph: the font,
// its edit generation, and the list's storage and length.
struct CanvasGlyphsChecked {
  const Font* font = nullptr;
  std::uint64_t generation = 0;
  const GlyphHandle* storage = nullptr;
  std::size_t count = 0;
};
// sync_board_canvas_glyphs, skipped while the font, the edit generation and
// the glyph list's storage and length are what `checked` holds (every change
// of the glyph list raises the generation or moves the list), then recorded.
bool sync_board_canvas_glyphs(Font& font, std::uint64_t generation, CanvasGlyphsChecked& checked);
// Renames every glyph of a file that carries a canvas glyph's name (the
// invisible separator dropped, made unique), so that opening never lets it
// replace a board's drawing; gives their new names.
std::vector<std::string> rename_stray_canvas_glyphs(Font& font);

// Replaces or removes the board's non-finite values; returns how many.
std::uint64_t repair_board(Board& board);
// True when repair_board would change nothing.
bool board_values_finite(const Board& board);

}  // namespace quillora
