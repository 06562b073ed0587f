#pragma once
// Drawing boards and poster pages kept with a font. Board coordinates are in
// board units (font units, y up); poster lengths in millimetres.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/model/layer.h"

namespace quillora {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

// A drawing turned into a movable board object.
struct Drawing {
  std::string name;  // empty: the label is generated
  Layer layer;
  bool locked = false;
  bool operator==(const Drawing&) const = default;
};

// A line of text set with the font.
struct TextLine {
  std::string text;
  std::string master;  // a master id; none matching means the first master
  double size = 1000;  // board units per em
  double x = 0;
  double y = 0;
  bool locked = false;
  bool operator==(const TextLine&) const = default;
};

// A placed picture; (image.x, image.y) is its top-left corner. A stored
// picture without a `locked` key is locked, hence the default.
struct Picture {
  ScanImage image;
  double opacity = 1;
  bool locked = true;
  bool operator==(const Picture&) const = default;
};

// Writing lines at a master's vertical metrics, copied when the staff is made;
// the default metrics are those of the default master.
struct Staff {
  double x = 0;
  double y = 0;
  double width = 1000;
  std::string master;
  double ascender = 800;
  double cap_height = 700;
  double x_height = 500;
  double descender = -200;
  bool locked = false;
  bool operator==(const Staff&) const = default;
};

// A live copy of a glyph of the font.
struct GlyphCopy {
  std::string glyph;
  std::string master;
  double x = 0;
  double y = 0;
  double scale = 1;  // board units per font unit
  bool locked = false;
  bool operator==(const GlyphCopy&) const = default;
};

// The variants in their stored order: Drawing, Text, Image, Staff, Guide, GlyphCopy.
using BoardItem = std::variant<Drawing, TextLine, Picture, Staff, Guide, GlyphCopy>;

struct Board {
  std::string name = "Planche";
  std::vector<BoardItem> items;  // stacking order, first lowest
  Layer canvas;                  // the board's free drawing
  bool operator==(const Board&) const = default;
};

struct PageGrid {
  std::uint64_t columns = 6;  // the layout counts 0 as one column
  double gutter = 5;
  std::uint64_t rows = 0;  // 0: no row division
  double row_gutter = 5;
  double baseline = 14;  // points; 0 or less: no baseline grid
  bool show = true;
  bool operator==(const PageGrid&) const = default;
};

enum class Align : unsigned char { Left = 0, Center = 1, Right = 2, Justify = 3, JustifyAll = 4 };

// The face a text frame is set with: the font being edited or the label face.
enum class Face : unsigned char { Font = 0, Label = 1, LabelBold = 2 };

enum class ShapeKind : unsigned char { Rect = 0, Ellipse = 1, Line = 2, Path = 3 };

// An axis tag and its value for the text of a frame.
using FrameVar = std::pair<std::string, float>;

struct TextFrame {
  double x = 0;  // left edge
  double y = 0;  // top edge
  double w = 80;
  double h = 40;
  std::string text;
  std::string master;
  std::vector<FrameVar> vars;
  double size = 12;     // points
  double leading = 0;   // points; 0 or less: automatic
  double tracking = 0;  // thousandths of an em
  Align align = Align::Left;
  std::vector<std::string> features;
  Rgb color = {17, 17, 17};
  Face face = Face::Font;
  bool operator==(const TextFrame&) const = default;
};

struct ShapeItem {
  ShapeKind kind = ShapeKind::Rect;
  double x = 0;
  double y = 0;
  double w = 40;
  double h = 40;
  std::optional<Rgb> fill = Rgb{17, 17, 17};
  std::optional<Rgb> stroke;
  double stroke_width = 0.3;
  std::vector<Contour> path;  // the outline of a Path shape, in millimetres
  bool operator==(const ShapeItem&) const = default;
};

// The variants in their stored order: Text, Shape.
using PosterItem = std::variant<TextFrame, ShapeItem>;

struct ImageItem {
  double x = 0;
  double y = 0;
  double w = 10;
  double h = 10;
  std::vector<std::uint8_t> png;
  double opacity = 1;
  bool operator==(const ImageItem&) const = default;
};

struct Poster {
  std::string name = "Affiche";
  double width = 210;
  double height = 297;
  std::array<double, 4> margins = {15, 15, 15, 15};  // top, right, bottom, left
  PageGrid grid;
  Rgb background = {255, 255, 255};
  std::vector<PosterItem> items;  // drawing order
  std::vector<ImageItem> images;
  bool operator==(const Poster&) const = default;
};

// Which state of one board a cache kept between frames was checked against:
// the boards' settled version and the board's index. Equal stamps mean equal
// contents of that board.
struct BoardStamp {
  std::uint64_t version = 0;
  std::size_t board = 0;
  bool operator==(const BoardStamp&) const = default;
};

// A font's boards, shared by copies of the font until one of them is written:
// a whole-font undo step copies the font, and boards (their drawings, texts
// and pictures) then cost one pointer, as glyphs do. Reading goes through the
// vector's read-only face; writing through edit(), which copies the boards
// first when another font shares them, so a reference it returns must not be
// kept across a copy of the font (an undo step) and written after it, nor
// across the settle() that ends a frame.
class SharedBoards {
 public:
  using value_type = Board;
  using const_iterator = std::vector<Board>::const_iterator;

  SharedBoards() = default;
  SharedBoards(std::vector<Board> boards)  // NOLINT: implicit by design
      : boards_(boards.empty() ? nullptr : std::make_shared<std::vector<Board>>(std::move(boards))) {}

  const std::vector<Board>& boards() const { return boards_ ? *boards_ : no_boards(); }
  operator const std::vector<Board>&() const { return boards(); }  // NOLINT: reading as a vector

  bool empty() const { return !boards_ || boards_->empty(); }
  std::size_t size() const { return boards_ ? boards_->size() : 0; }
  const_iterator begin() const { return boards().begin(); }
  const_iterator end() const { return boards().end(); }
  const Board& operator[](std::size_t i) const { return boards()[i]; }
  const Board& at(std::size_t i) const { return boards().at(i); }
  const Board& front() const { return boards().front(); }
  const Board& back() const { return boards().back(); }

  // The boards for writing: copied first when another font shares them.
  std::vector<Board>& edit() {
    if (!boards_ || boards_.use_count() != 1) boards_ = std::make_shared<std::vector<Board>>(boards());
    written_ = true;
    return *boards_;
  }

  // A number that stands for the boards' contents while nothing asked for
  // them for writing since the last settle(): what caches kept between frames
  // compare in place of the contents. Handles with one number hold the same
  // boards (or, moved from, none); none while a reference edit() gave may
  // still be written.
  std::optional<std::uint64_t> settled_version() const {
    if (written_) return std::nullopt;
    return version_;
  }
  // Ends the writes of a frame: boards asked for writing since the last call
  // get a number never given before.
  void settle() {
    if (!written_) return;
    version_ = next_version();
    written_ = false;
  }

  // Whether two fonts share one set of boards (no copy was made between them).
  bool shares_with(const SharedBoards& other) const { return boards_ && boards_ == other.boards_; }

  friend bool operator==(const SharedBoards& a, const SharedBoards& b) {
    return a.boards_ == b.boards_ || a.boards() == b.boards();
  }

 private:
  static const std::vector<Board>& no_boards() {
    static const std::vector<Board> none;
    return none;
  }
  static std::uint64_t next_version();  // process-wide, from 1
  std::shared_ptr<std::vector<Board>> boards_;
  std::uint64_t version_ = next_version();
  bool written_ = false;
};

}  // namespace quillora
