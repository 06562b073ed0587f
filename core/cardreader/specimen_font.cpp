/*
 * Turns a vectorised card into font data, either as a new font or as glyphs written into one layer
 * of an existing font, and finds the text file that goes with a card image. Both font paths copy
 * contours and widths out of the card and leave the card unchanged. Each keeps the signs left over
 * on a board found by its fixed name, and reindexes the glyphs before returning.
 */
#include "core/cardreader/specimen_font.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "core/model/glyph_set.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

Board leftovers_board(const VectorisedCard& card) {
  Board board;
  board.name = std::string(kLeftoversBoardName);
  board.items = card.leftovers;
  return board;
}

Layer layer_of_width(double width) {
  Layer layer;
  layer.width = width;
  return layer;
}

std::optional<std::string> read_card_text_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // The size is checked before reading so that an oversized file is never loaded, and again on the
  // text read, as the file may have grown in between.
  if (ec || size > kCardTextMaxBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || text.size() > kCardTextMaxBytes || !unicode::is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace

Font font_from_specimen(const VectorisedCard& card, const CardMetadata& metadata) {
  Font font = new_font();
  font.auto_features = true;
  font.masters = {default_master()};
  // Layers are keyed by master id, so every glyph below must use this same key for its drawing to
  // belong to the master.
  const std::string master = font.masters[0].id;
  Glyph notdef = new_glyph(".notdef");
  notdef.layers[master] = layer_of_width(500);
  font.glyphs.emplace_back(std::move(notdef));
  Glyph space = new_glyph("space", 0x20);
  space.layers[master] = layer_of_width(250);
  font.glyphs.emplace_back(std::move(space));
  for (const auto& [scan_glyph, ch] : card.glyphs) {
    Glyph g = new_glyph(scan_glyph.name, ch ? std::optional<std::uint32_t>(std::uint32_t(*ch)) : std::nullopt);
    Layer layer;
    layer.contours = scan_glyph.layer.contours;
    layer.width = scan_glyph.layer.width;
    g.layers[master] = std::move(layer);
    font.glyphs.emplace_back(std::move(g));
  }
  // The glyphs were appended straight to the list, so the index is rebuilt once after the last of
  // them.
  reindex_glyphs(font);
  Master& m = font.masters[0];
  m.ascender = card.ascender;
  m.descender = card.descender;
  m.x_height = card.x_height;
  m.cap_height = card.cap_height;
  m.line_gap = card.line_gap;
  font.info.family = metadata.family;
  font.info.designer = metadata.designer;
  font.info.description = metadata.description;
  if (!metadata.copyright.empty()) font.info.copyright = metadata.copyright;
  if (!metadata.license.empty()) font.info.license = metadata.license;
  font.info.version_major = 1;
  font.info.version_minor = 0;
  font.info.upm = kSpecimenUnitsPerEm;
  if (!card.leftovers.empty()) font.boards.edit().push_back(leftovers_board(card));
  return font;
}

std::size_t install_specimen_glyphs(Font& font, std::string_view layer_key, const VectorisedCard& card,
                                    bool apply_metrics) {
  const std::string key(layer_key);
  // A specimen is read at 1000 units per em (the size of the font made from
  // one); its outlines, widths and metrics come into this font at its own size.
  const double k = font.info.upm > 0 ? double(font.info.upm) / kSpecimenUnitsPerEm : 1.0;
  for (const auto& [scan_glyph, ch] : card.glyphs) {
    std::optional<std::size_t> index;
    // The character is tried before the name, so a glyph already mapped to it under another name
    // receives the drawing instead of a second glyph being added for the same character.
    if (ch) index = glyph_index_by_unicode(font, std::uint32_t(*ch));
    if (!index) index = glyph_index(font, scan_glyph.name);
    if (!index) {
      insert_glyph(font, new_glyph(scan_glyph.name, ch ? std::optional<std::uint32_t>(std::uint32_t(*ch)) : std::nullopt));
      // The lookup that follows needs the inserted glyph in the index. Its position is looked up
      // rather than assumed to be the end of the list.
      reindex_glyphs(font);
      index = glyph_index(font, scan_glyph.name);
      if (!index) continue;
    }
    Glyph& glyph = edit_glyph(font, *index);
    Layer& layer = glyph.layers[key];
    layer.contours = scan_glyph.layer.contours;
    // The scaling works on the layer's own copy of the contours, so the same card can be installed
    // again, or into a font of another size, without the factor building up.
    for (Contour& contour : layer.contours)
      for (Node& node : contour.nodes) {
        node.x *= k;
        node.y *= k;
      }
    layer.width = scan_glyph.layer.width * k;
    // The drawing read from paper is the whole glyph now: components of the
    // outline it replaces would be drawn over it.
    layer.components.clear();
  }
  if (!glyph_index_by_unicode(font, 0x20) && !glyph_index(font, "space")) {
    Glyph space = new_glyph("space", 0x20);
    space.layers[key] = layer_of_width(250);
    insert_glyph(font, std::move(space));
  }
  // Metrics change only when the layer key is a master's id; with any other key the glyphs are
  // installed and the metrics stay as they were.
  if (apply_metrics)
    for (Master& m : font.masters)
      if (m.id == key) {
        m.ascender = card.ascender * k;
        m.descender = card.descender * k;
        m.x_height = card.x_height * k;
        m.cap_height = card.cap_height * k;
        break;
      }
  // Removing the earlier board first keeps repeated installs from piling boards up, and a card
  // without leftovers also clears the board of the one before.
  remove_leftover_boards(font.boards.edit());
  if (!card.leftovers.empty()) font.boards.edit().push_back(leftovers_board(card));
  reindex_glyphs(font);
  return card.glyphs.size();
}

void remove_leftover_boards(std::vector<Board>& boards) {
  std::erase_if(boards, [](const Board& b) { return b.name == kLeftoversBoardName; });
}

std::optional<std::pair<std::filesystem::path, std::string>> find_card_text(const std::filesystem::path& image) {
  std::vector<std::filesystem::path> candidates;
  std::filesystem::path beside = image;
  beside.replace_extension("txt");
  candidates.push_back(beside);
  const std::filesystem::path folder = image.parent_path();
  if (folder.empty()) {
    candidates.push_back("transcription.txt");
  } else {
    candidates.push_back(folder / "transcription.txt");
    // For a/b/scan.png the order is a/b/scan.txt, a/b/transcription.txt, then a/transcription.txt.
    // The comparison with folder stops at a root directory, whose parent is itself.
    const std::filesystem::path above = folder.parent_path();
    if (!above.empty() && above != folder) candidates.push_back(above / "transcription.txt");
  }
  // The first readable file wins. One that is too large or not valid UTF-8 is passed over for the
  // next candidate, but an empty file counts as found, because the test is on the optional and not
  // on its text.
  for (const std::filesystem::path& p : candidates)
    if (auto text = read_card_text_file(p)) return std::make_pair(p, std::move(*text));
  return std::nullopt;
}

}  // namespace quillora
