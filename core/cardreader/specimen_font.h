#pragma once
// A vectorised specimen put into a font: a new font of its own, or its glyphs
// written into the open font under one master; the pieces that became no glyph
// go on a board. And the card text that goes with a card image.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cardreader/vectorise_lines.h"
#include "core/model/font.h"

namespace quillora {

// The board that keeps the pieces of a specimen that became no glyph.
inline constexpr std::string_view kLeftoversBoardName = "Restes du sp\u00E9cimen";

// Texts for the new font's Info.
struct CardMetadata {
  std::string family;
  std::string designer;
  std::string description;
  std::string copyright;
  std::string license;
};

Font font_from_specimen(const VectorisedCard& card, const CardMetadata& metadata);

// The units per em of a read specimen and of the font made from it.
inline constexpr std::uint16_t kSpecimenUnitsPerEm = 1000;

// Writes the specimen's glyphs into `font` under the layer key (creating glyphs
// it lacks, found by code point first, then by name), scaled from the
// specimen's units per em to the font's; a written layer keeps its anchors and
// guides but loses its components. Replaces an earlier leftovers board, and
// with `apply_metrics` gives the master of that id the specimen's vertical
// metrics at the font's size. Returns the number of glyphs written.
std::size_t install_specimen_glyphs(Font& font, std::string_view layer_key, const VectorisedCard& card,
                                    bool apply_metrics);

void remove_leftover_boards(std::vector<Board>& boards);

// Card text files larger than this are not read.
inline constexpr std::uintmax_t kCardTextMaxBytes = 256 * 1024;

// The text file beside a card image: the image's name with ".txt", then
// "transcription.txt" in its folder, then in the folder above. The first that
// reads whole as UTF-8 (and is no larger than kCardTextMaxBytes) wins.
std::optional<std::pair<std::filesystem::path, std::string>> find_card_text(const std::filesystem::path& image);

}  // namespace quillora
