#pragma once
// What the board view, the board list, scripts and exports ask of board items:
// the glyphs of a text line, the outline an item contributes, its extent, its
// name in lists, and moving it. Pure functions of an item and the font, in
// board units (font units, y up).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/model/board.h"
#include "core/model/font.h"
#include "core/model/path.h"
#include "base/lang_text.h"

namespace quillora {

class CodePointIndex;

// One glyph placed by a text line: its origin and its scale (board units per font unit).
struct BoardGlyph {
  std::size_t glyph = 0;  // index into the font's glyph list
  double x = 0;
  double y = 0;
  double scale = 1;
  bool operator==(const BoardGlyph&) const = default;
};

// The master whose id is `id`, or the font's first master.
const Master& board_item_master(const Font& font, std::string_view id);

// `index`, when given, holds the font's code points for a pass over many
// items (a frame's painting, a selection's bounds): built once, not per line.
std::vector<BoardGlyph> layout_board_text(const TextLine& line, const Font& font,
                                          const CodePointIndex* index = nullptr);
Path text_line_path(const TextLine& line, const Font& font, const CodePointIndex* index = nullptr);
// The extent is taken with the line at the origin and then moved to (x, y),
// so that a kept extent moved to the line's place is the same box.
Rect text_line_bounds(const TextLine& line, const Font& font, const CodePointIndex* index = nullptr);

// Text line and glyph copy extents kept between frames for one state of one
// font: a frame at rest, or one that only moves lines, lays out and
// decomposes no glyph.
// The extent depends on the text, size and master only (the place moves it),
// and on the font, hence the generation its caller bumps on every edit.
class TextExtentCache {
 public:
  TextExtentCache();
  ~TextExtentCache();
  TextExtentCache(const TextExtentCache&);
  TextExtentCache& operator=(const TextExtentCache&);
  // The same box as text_line_bounds(line, font).
  Rect bounds(const TextLine& line, const Font& font, std::uint64_t generation);
  // The same box as glyph_copy_bounds(copy, font), kept for the copy as it
  // stands (its place included).
  Rect copy_bounds(const GlyphCopy& copy, const Font& font, std::uint64_t generation);
  std::uint64_t builds() const { return builds_; }  // extents laid out so far

 private:
  // Forgets every extent when the font or its generation is another.
  void follow(const Font& font, std::uint64_t generation);
  const Font* font_ = nullptr;
  std::uint64_t generation_ = 0;
  std::shared_ptr<const CodePointIndex> index_;  // made on the first miss of a generation
  std::map<std::tuple<std::string, double, std::string>, Rect> extents_;  // by text, scale, master
  // By glyph, master, place and scale.
  std::map<std::tuple<std::string, std::string, double, double, double>, Rect> copies_;
  std::uint64_t builds_ = 0;
};

// Drawing extents kept between frames by item index, each the same box as
// board_item_bounds gives and made again only when the drawing at that index
// changed (layer_unchanged against the copy it was made from). With the
// board's stamp, an extent last checked at that stamp is given unchecked.
class DrawingExtentCache {
 public:
  std::optional<Rect> bounds(std::size_t index, const Drawing& drawing,
                             std::optional<BoardStamp> stamp = std::nullopt);
  // Drops the extents of indexes from `count` on.
  void keep_below(std::size_t count);
  std::uint64_t builds() const { return builds_; }  // extents taken so far

 private:
  struct Kept {
    Layer layer;
    std::optional<Rect> box;
    std::optional<BoardStamp> stamp;  // of the board last seen holding `layer`
  };
  std::map<std::size_t, Kept> kept_;
  std::uint64_t builds_ = 0;
};

// The copied glyph as a layer in board units: components decomposed, anchors,
// guides, notes and backdrop dropped, contours scaled and moved.
Layer glyph_copy_outline(const GlyphCopy& copy, const Font& font);
Rect glyph_copy_bounds(const GlyphCopy& copy, const Font& font);

// Whether `now` holds what `kept` holds, `kept` being a copy of an earlier
// state of it (a drawing kept by a cache between frames): each contour's
// nodes compared byte for byte first, as a copy keeps them, and by value only
// where their bytes differ; the layer's other members by value.
bool layer_unchanged(const Layer& kept, const Layer& now);

// The closed contours (to fill) and the open ones (to stroke), inked first
// when the layer carries a brush.
std::pair<Path, Path> drawing_outline_path(const Layer& layer);

// The outline an item contributes when sent to a glyph; none for pictures,
// staves, guides and text lines without outline.
std::optional<Layer> board_item_outline(const BoardItem& item, const Font& font);
// The item's outline as one path: empty for pictures, staves and guides.
Path board_item_path(const BoardItem& item, const Font& font);
std::optional<Rect> board_item_bounds(const BoardItem& item, const Font& font,
                                      const CodePointIndex* index = nullptr);
// The extent of the raw canvas contours and every item that has bounds.
std::optional<Rect> board_bounds(const Board& board, const Font& font);

// The item's name in lists, in French or English.
std::string board_item_label(const BoardItem& item, const Font& font, Lang lang);

void move_board_item(BoardItem& item, double dx, double dy);

}  // namespace quillora
