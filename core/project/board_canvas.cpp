/*
 * Lends a board's canvas to the glyph list and takes it back, with the glyph's name as the only
 * link between the two. open_board_canvas_glyph moves the drawing out of the board, and
 * sync_board_canvas_glyphs later finds the glyph by its name, returns its layer and erases it.
 * Both rebuild the name index after changing the list.
 */
#include "core/project/board_canvas.h"

#include <limits>
#include <utility>

#include "core/common/ascii_case.h"
#include "core/json/records/board_json.h"
#include "core/model/glyph_set.h"
#include "core/unicode/unicode.h"

namespace quillora {

std::string canvas_glyph_name(std::uint64_t board_index) {
  return std::string(kCanvasGlyphPrefix) + std::to_string(board_index);
}

std::optional<std::uint64_t> canvas_glyph_board_index(std::string_view name) {
  if (!name.starts_with(kCanvasGlyphPrefix)) return std::nullopt;
  std::string_view rest = name.substr(kCanvasGlyphPrefix.size());
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (!all_ascii_digits(rest)) return std::nullopt;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : rest) {
    std::uint64_t digit = std::uint64_t(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently to another board's
    // index. For a last digit of 6, the largest value let through is 1844674407370955160.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::string> open_board_canvas_glyph(Font& font, std::uint64_t board_index, const std::string& key) {
  if (board_index >= font.boards.size()) return std::nullopt;
  // The board is left with an empty layer: until the sync, the glyph holds the only copy of the
  // drawing.
  Layer canvas = std::exchange(font.boards.edit()[size_t(board_index)].canvas, Layer{});
  Glyph glyph = new_glyph(canvas_glyph_name(board_index));
  glyph.export_ = false;
  glyph.layers[key] = std::move(canvas);
  // Copied out before the glyph is moved into the list.
  std::string name = glyph.name;
  font.glyphs.push_back(std::move(glyph));
  reindex_glyphs(font);
  return name;
}

bool sync_board_canvas_glyphs(Font& font) {
  bool removed = false;
  for (size_t i = 0; i < font.glyphs.size();) {
    auto index = canvas_glyph_board_index(font.glyphs[i]->name);
    if (!index) {
      ++i;
      continue;
    }
    if (*index < font.boards.size() && !font.glyphs[i]->layers.empty())
      font.boards.edit()[size_t(*index)].canvas = font.glyphs[i]->layers.begin()->second;
    // The next glyph slides into position i, so i must not advance here.
    font.glyphs.erase(font.glyphs.begin() + long(i));
    removed = true;
  }
  if (removed) reindex_glyphs(font);
  return removed;
}

bool sync_board_canvas_glyphs(Font& font, std::uint64_t generation, CanvasGlyphsChecked& checked) {
  const CanvasGlyphsChecked now{&font, generation, font.glyphs.data(), font.glyphs.size()};
  if (now.font == checked.font && now.generation == checked.generation && now.storage == checked.storage &&
      now.count == checked.count)
    return false;
  const bool removed = sync_board_canvas_glyphs(font);
  // Read again after the sync, because erasing glyphs changes the count taken in `now`.
  checked = {&font, generation, font.glyphs.data(), font.glyphs.size()};
  return removed;
}

}  // namespace quillora

namespace quillora {

std::vector<std::string> rename_stray_canvas_glyphs(Font& font) {
  std::vector<std::string> renamed;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    // A copy, as the rename below still needs the old name while it changes the glyph.
    const std::string name = font.glyphs[i]->name;
    if (!canvas_glyph_board_index(name)) continue;
    // "planche-N" without the invisible separator, then ".1", ".2"… until free.
    const std::string base = name.substr(3);
    // If "planche-2" is taken the loop tries "planche-2.1", then "planche-2.2".
    std::string fresh = base;
    for (std::uint64_t k = 1; glyph_index(font, fresh); ++k) fresh = base + "." + std::to_string(k);
    if (rename_glyph_and_refs(font, name, fresh)) renamed.push_back(fresh);
  }
  return renamed;
}

}  // namespace quillora
