// Board items as outlines, bounds and labels, and boards as pages: text
// lines with missing glyphs and kerning, sizes that are not numbers, glyph
// copies, staves, guides, and the page geometry of board exports.
#include "core/board/board_page.h"
#include "core/board/item_geometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "outline/test_shapes.h"
#include "poster/poster_fixtures.h"

namespace quillora {
namespace {

using poster_test::kNaN;

// Rectangle with corners (x0, y0) and (x1, y1). With closed = false the nodes stay the same and
// only the flag is cleared, which is how the cases get an open contour.
Contour square(double x0, double y0, double x1, double y1, bool closed = true) {
  Contour c = contours_from_path(geom::test_shapes::rect(x0, y0, x1, y1)).front();
  c.closed = closed;
  return c;
}

// The only layer is stored under "m01", the master id the other cases ask for. Without contours
// the glyph has just an advance.
Glyph letter(std::string name, std::uint32_t code, double width, std::vector<Contour> contours = {}) {
  Glyph g = new_glyph(std::move(name), code);
  Layer layer;
  layer.width = width;
  layer.contours = std::move(contours);
  g.layers["m01"] = layer;
  return g;
}

// A, B and the space-less font of the cases: A 600 wide, B 500, kerning A B -50.
Font letters_font() {
  Font font;
  font.glyphs.push_back(letter("A", 'A', 600, {square(0, 0, 500, 700)}));
  font.glyphs.push_back(letter("B", 'B', 500, {square(50, 0, 450, 700)}));
  font.masters[0].kerning["A"]["B"] = -50;
  // Comes after the last glyph is added, so that the index covers both.
  reindex_glyphs(font);
  return font;
}

TEST(BoardText, LayoutTable) {
  const Font font = letters_font();
  struct Case {
    const char* text;
    double size;
    std::vector<double> xs;  // glyph origins, x = 10
    double scale;
  };
  const Case cases[] = {
      {"AB", 1000, {10, 10 + 600 - 50}, 1},
      {"A B", 1000, {10, 10 + 600 + 1000.0 / 3}, 1},  // a third of an em, partner forgotten
      {"AéB", 1000, {10, 10 + 600 - 50}, 1},          // é skipped, A B still kerned
      {"AB", 500, {10, 10 + (600 - 50) * 0.5}, 0.5},
      {"AB", 0, {10, 560}, 1},
      {"AB", -3, {10, 560}, 1},
      {"AB", kNaN, {10, 560}, 1},
      {"AB", std::numeric_limits<double>::infinity(), {10, 560}, 1},
  };
  for (const Case& c : cases) {
    TextLine line;
    line.text = c.text;
    line.size = c.size;
    line.x = 10;
    line.y = 20;
    line.master = "nowhere";  // the first master
    const std::vector<BoardGlyph> placed = layout_board_text(line, font);
    // Ends the test on a wrong count, because the loop below uses the index of a placed glyph to
    // read xs.
    ASSERT_EQ(placed.size(), c.xs.size()) << c.text;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_DOUBLE_EQ(placed[i].x, c.xs[i]) << c.text << " " << c.size;
      EXPECT_EQ(placed[i].y, 20);
      EXPECT_EQ(placed[i].scale, c.scale);
    }
  }
}

TEST(BoardText, BoundsOfEmptyAndFilledLines) {
  const Font font = letters_font();
  TextLine empty;
  empty.x = 5;
  empty.y = 100;
  // The font has no é, so this line has text but places no glyph.
  empty.text = "ééé";
  // The metric box: descender to ascender, half a cap height wide.
  EXPECT_EQ(text_line_bounds(empty, font), (Rect{5, 100 - 200, 5 + 350, 100 + 800}));
  TextLine ab = empty;
  ab.text = "AB";
  const Rect box = text_line_bounds(ab, font);
  // The box ends at B's advance, the outline at B's drawn edge. B starts at 5 + 550 = 555, so the
  // advance of 500 reaches 1055 and the square only 555 + 450 = 1005.
  EXPECT_EQ(box.x_max, 5 + 550 + 500);
  const Path outline = text_line_path(ab, font);
  EXPECT_EQ(path_bounds(outline)->x_min, 5);
  EXPECT_EQ(path_bounds(outline)->x_max, 5 + 550 + 450);
}

TEST(BoardItems, CopiesStavesDrawingsAndLabels) {
  const Font font = letters_font();
  GlyphCopy missing;
  // A copy of a glyph that the font lacks has bounds but an empty outline, so the one cannot be
  // derived from the other.
  missing.glyph = "nothing";
  missing.x = 10;
  EXPECT_EQ(glyph_copy_bounds(missing, font), (Rect{10, -200, 60, 800}));  // a 50-unit advance
  EXPECT_TRUE(glyph_copy_outline(missing, font).contours.empty());
  GlyphCopy a;
  a.glyph = "A";
  a.scale = 2;
  a.x = 100;
  // The scale applies to the 500 by 700 square before the offset: 100 + 2 * 500 = 1100 across and
  // 2 * 700 = 1400 up. Were the offset scaled too, the box would start at 200.
  EXPECT_EQ(path_bounds(layer_outline_path(glyph_copy_outline(a, font))), (Rect{100, 0, 1100, 1400}));

  Staff staff;
  staff.width = 0;
  staff.ascender = 0;
  staff.cap_height = 0;
  staff.descender = 0;
  // A staff with every measure zero still gets a box of one unit each way. An empty drawing and a
  // board of guides alone have no bounds at all, so callers must handle nullopt.
  EXPECT_EQ(board_item_bounds(staff, font), (Rect{0, 0, 1, 1}));
  EXPECT_EQ(board_item_bounds(Drawing{"", Layer{}, false}, font), std::nullopt);
  Board guides_only;
  guides_only.items = {Guide{1, 2, 0, false}};
  EXPECT_EQ(board_bounds(guides_only, font), std::nullopt);

  Drawing one{"", Layer{}, false};
  one.layer.contours = {square(0, 0, 10, 10)};
  struct Label {
    BoardItem item;
    const char* fr;
    const char* en;
  };
  TextLine long_text;
  // The label drops the leading spaces first and then keeps 24 characters, which ends it at x.
  long_text.text = "  abcdefghijklmnopqrstuvwxyzABCD ";
  Staff named;
  named.master = "m01";
  // French keeps zero singular ("0 contour") where English does not. Guides at 90 or -90 degrees
  // are labelled by x, those at 0 by y, and the slanted one by its angle. Halves go to the even
  // neighbour: 3.5 gives 4, 12.5 gives 12 and 45.5 gives 46, while -0.4 keeps its sign as -0. A
  // staff shows a master's name only when its master is set.
  const Label labels[] = {
      {one, "Dessin · 1 contour", "Drawing · 1 contour"},
      {Drawing{"", Layer{}, false}, "Dessin · 0 contour", "Drawing · 0 contours"},
      {Drawing{"Mon tracé", Layer{}, false}, "Mon tracé", "Mon tracé"},
      {long_text, "abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},
      {TextLine{}, "Texte", "Text"},
      {Picture{}, "Image", "Image"},
      {named, "Portée Regular", "Staff Regular"},
      {Staff{}, "Portée", "Staff"},
      {Guide{12.5, 3.5, 0, false}, "Repère y 4", "Guide y 4"},
      {Guide{12.5, 3.5, -90, false}, "Repère x 12", "Guide x 12"},
      {Guide{-0.4, 0, 90, false}, "Repère x -0", "Guide x -0"},
      {Guide{0, 0, 45.5, false}, "Repère 46°", "Guide 46°"},
      {GlyphCopy{"A", "", 0, 0, 1, false}, "Glyphe A", "Glyph A"},
  };
  for (const Label& l : labels) {
    EXPECT_EQ(board_item_label(l.item, font, Lang::Fr), l.fr);
    EXPECT_EQ(board_item_label(l.item, font, Lang::En), l.en);
  }

  // The item holds a copy of the drawing. Moving the 0 to 10 square by 5 and -5 gives 5 to 15
  // across and -5 to 5 up.
  BoardItem moved = one;
  move_board_item(moved, 5, -5);
  EXPECT_EQ(board_item_bounds(moved, font), (Rect{5, -5, 15, 5}));
}

// A cache's copy of a drawing stands for it until any member of the layer
// changes; nodes equal in value but not in bytes (zero and minus zero) count
// as unchanged. Extents follow the same.
TEST(BoardItems, AKeptLayerMatchesUntilAnyMemberChanges) {
  Layer kept;
  kept.width = 300;
  // The second contour is open, so that the "contour closed" entry below really changes something.
  kept.contours = {square(0, 0, 10, 10), square(20, 0, 30, 10, false)};
  using Change = std::function<void(Layer&)>;
  // Each entry alters one thing in a fresh copy of kept. A new member of the layer needs its own
  // entry, or a comparison that ignores it would go unnoticed here.
  const std::vector<std::pair<const char*, Change>> changes = {
      {"node x", [](Layer& l) { l.contours[1].nodes[2].x += 1e-9; }},
      {"node kind", [](Layer& l) { l.contours[0].nodes[1].kind = NodeKind::Off; }},
      {"node width", [](Layer& l) { l.contours[0].nodes[0].set_w(4); }},
      {"node added", [](Layer& l) { l.contours[0].nodes.push_back(Node{5, 5}); }},
      {"contour closed", [](Layer& l) { l.contours[1].closed = true; }},
      {"contour brush", [](Layer& l) { l.contours[0].ink = Brush{}; }},
      {"contour gone", [](Layer& l) { l.contours.pop_back(); }},
      {"width", [](Layer& l) { l.width = 301; }},
      {"layer brush", [](Layer& l) { l.ink = Brush{}; }},
      {"component", [](Layer& l) { l.components.push_back(new_component("a", Affine{})); }},
      {"anchor", [](Layer& l) { l.anchors.push_back({"top", 1, 2}); }},
      {"background", [](Layer& l) { l.background.push_back(square(0, 0, 1, 1)); }},
      {"note", [](Layer& l) { l.notes.push_back({0, 0, "n"}); }},
      {"seam", [](Layer& l) { l.seams.push_back(Seam{}); }},
  };
  EXPECT_TRUE(layer_unchanged(kept, Layer(kept)));
  Layer signed_zero = kept;
  signed_zero.contours[0].nodes[0].x = -0.0;
  EXPECT_TRUE(layer_unchanged(kept, signed_zero));
  DrawingExtentCache extents;
  Drawing d;
  d.layer = kept;
  ASSERT_EQ(extents.bounds(3, d), board_item_bounds(d, Font{}));
  EXPECT_EQ(extents.bounds(3, d), board_item_bounds(d, Font{}));
  // The second query had the same key and an equal layer, so it was answered without another
  // build.
  EXPECT_EQ(extents.builds(), 1u);
  for (const auto& [what, change] : changes) {
    Layer now = kept;
    change(now);
    EXPECT_FALSE(layer_unchanged(kept, now)) << what;
    Drawing changed;
    changed.layer = now;
    EXPECT_EQ(extents.bounds(3, changed), board_item_bounds(changed, Font{})) << what;
    // Key 3 keeps one extent at a time: the changed drawing has just replaced that of d, so this
    // query builds it again.
    EXPECT_EQ(extents.bounds(3, d), board_item_bounds(d, Font{})) << what;
  }
  // One build for the first query, then two for each change, one for the altered drawing and one
  // for the return to d. The 14 changes listed make 29.
  EXPECT_EQ(extents.builds(), 1 + 2 * changes.size());
}

TEST(BoardPage, PageGeometryAndContent) {
  const Font font = letters_font();
  const Poster empty = board_to_poster(font, Board{});
  EXPECT_EQ(empty.width, 120);
  EXPECT_EQ(empty.height, 120);
  EXPECT_TRUE(empty.items.empty());
  EXPECT_TRUE(empty.images.empty());
  // The 10 mm border seen in the cases below is part of the page size and the item positions,
  // while the poster's own margins stay zero.
  EXPECT_EQ(empty.margins, (std::array<double, 4>{0, 0, 0, 0}));

  Board line;
  Contour stroke;
  stroke.nodes = {Node{0, 0, NodeKind::Move}, Node{500, 0}};
  line.canvas.contours = {stroke};
  const Poster page = board_to_poster(font, line);
  // At 0.1 mm a unit, 500 units make 50 mm, and a 10 mm border on both sides brings the width to
  // 70. The height is 1 + 20 = 21.
  EXPECT_EQ(page.width, 70);
  EXPECT_EQ(page.height, 21);  // the height counts as 10 units
  ASSERT_EQ(page.items.size(), 1u);
  const auto& hairline = std::get<ShapeItem>(page.items[0]);
  EXPECT_EQ(hairline.stroke, (Rgb{17, 17, 17}));
  // An open contour is stroked and never filled. Its nodes are already in page millimetres: x 0
  // becomes 10, and x 500 becomes 10 + 50 = 60.
  EXPECT_EQ(hairline.fill, std::nullopt);
  EXPECT_EQ(hairline.stroke_width, 0.1);
  EXPECT_EQ(hairline.path[0].nodes[0].x, 10);
  EXPECT_EQ(hairline.path[0].nodes[1].x, 60);

  Board drawing;
  Drawing d{"", Layer{}, false};
  d.layer.contours = {square(0, 0, 100, 100), square(200, 0, 300, 100), square(0, 200, 300, 300, false)};
  drawing.items = {d};
  const Poster drawn = board_to_poster(font, drawing);
  // Three contours give two shapes: the closed ones share a single filled shape, and the open one
  // follows as a hairline of its own.
  ASSERT_EQ(drawn.items.size(), 2u);
  const auto& filled = std::get<ShapeItem>(drawn.items[0]);
  EXPECT_EQ(filled.path.size(), 2u);
  EXPECT_EQ(filled.fill, (Rgb{17, 17, 17}));
  EXPECT_EQ(std::get<ShapeItem>(drawn.items[1]).stroke_width, 0.1);
  // y turned over: the top of the content lies 10 mm below the page top.
  EXPECT_EQ(filled.y, 10 + 0.1 * (300 - 100));

  Board staves;
  staves.items = {Staff{}};
  const Poster staff_page = board_to_poster(font, staves);
  // One staff becomes five separate strokes, all in the same grey and width.
  ASSERT_EQ(staff_page.items.size(), 5u);
  for (const PosterItem& item : staff_page.items) {
    EXPECT_EQ(std::get<ShapeItem>(item).stroke, (Rgb{120, 120, 120}));
    EXPECT_EQ(std::get<ShapeItem>(item).stroke_width, 0.15);
  }

  Board guided = drawing;
  guided.items.push_back(Guide{0, 50, 0, false});      // across the page
  guided.items.push_back(Guide{0, 100000, 0, false});  // misses it
  guided.items.push_back(Guide{50, 0, kNaN, false});   // no direction at all
  const Poster with_guides = board_to_poster(font, guided);
  // Two shapes come from the drawing and one from the first guide. The far guide is left out and
  // does not stretch the page to reach it, and the NaN angle yields no line.
  ASSERT_EQ(with_guides.items.size(), 3u);
  const auto& guide = std::get<ShapeItem>(with_guides.items[2]);
  EXPECT_EQ(guide.stroke, (Rgb{74, 200, 222}));
  EXPECT_NEAR(guide.x, 0, 1e-9);
  // The guide runs from edge to edge, border included: 300 units of content make a page 30 + 20 =
  // 50 wide.
  EXPECT_NEAR(guide.w, with_guides.width, 1e-9);

  Board pictures;
  Picture picture;
  picture.image.w = 100;
  picture.image.h = 50;
  picture.image.scale = 2;
  // Three bytes are no readable PNG, so the size on the page has to come from w, h and scale: 100
  // * 2 * 0.1 = 20 and 50 * 2 * 0.1 = 10.
  picture.image.png = {1, 2, 3};
  picture.opacity = 0.25;
  pictures.items = {picture};
  const Poster picture_page = board_to_poster(font, pictures);
  ASSERT_EQ(picture_page.images.size(), 1u);
  EXPECT_EQ(picture_page.images[0].w, 20);
  EXPECT_EQ(picture_page.images[0].h, 10);
  EXPECT_EQ(picture_page.images[0].x, 10);
  EXPECT_EQ(picture_page.images[0].y, 10);
  EXPECT_EQ(picture_page.images[0].opacity, 0.25);
}

// "i" and "j" made of a dotless letter and a combining dot that is itself a
// component of the spacing dot: the page keeps both dots, one contour for each
// body and each dot, as the Board view draws them.
TEST(BoardPage, TextLinesDrawNestedComponents) {
  Font font;
  font.glyphs.push_back(letter("idotless", 0x131, 300, {square(100, 0, 200, 500)}));
  font.glyphs.push_back(letter("jdotless", 0x237, 300, {square(100, -200, 200, 500)}));
  font.glyphs.push_back(letter("dotaccent", 0x2D9, 300, {square(100, 600, 200, 700)}));
  Glyph comb = letter("dotaccentcomb", 0x307, 0);
  // The combining dot moves the spacing dot left by 300, to -200 to -100. The letters below move
  // it right by 300 again, so it lands at 100 to 200, over the body, two component levels down.
  comb.layers["m01"].components = {Component{"dotaccent", Affine{1, 0, 0, 1, -300, 0}}};
  font.glyphs.push_back(comb);
  for (const char* name : {"i", "j"}) {
    Glyph g = letter(name, name[0], 300);
    g.layers["m01"].components = {Component{std::string(name) + "dotless", Affine{}},
                                  Component{"dotaccentcomb", Affine{1, 0, 0, 1, 300, 0}}};
    font.glyphs.push_back(g);
  }
  reindex_glyphs(font);
  Board board;
  TextLine line;
  line.text = "ij";
  board.items = {line};
  const Poster page = board_to_poster(font, board);
  // The whole text line becomes one shape, whose path holds the contours of both letters.
  ASSERT_EQ(page.items.size(), 1u);
  const auto& text = std::get<ShapeItem>(page.items[0]);
  std::size_t drawn = 0;
  for (const char* name : {"i", "j"}) drawn += contours_from_path(glyph_outline(font, name, "m01")).size();
  // Fixes the count at two bodies and two dots. Without it the next check would also pass if
  // glyph_outline and the page both lost the dots.
  EXPECT_EQ(drawn, 4u);
  EXPECT_EQ(text.path.size(), drawn);
  // The dots stand above the bodies, on the page's top edge (10 mm margin).
  EXPECT_DOUBLE_EQ(path_bounds(text_line_path(line, font))->y_max, 700);
}

TEST(BoardPage, SubsetKeepsChosenContentWithoutGuides) {
  Board board;
  board.name = "Planche 3";
  board.items = {Guide{}, Staff{}, TextLine{}};
  board.canvas.contours = {square(0, 0, 1, 1), square(2, 2, 3, 3)};
  board.canvas.ink = Brush{};
  board.canvas.anchors = {Anchor{"top", 0, 0}};
  // Item 0 is a guide and is dropped although chosen, while item 9 and contour 7 lie past the end
  // and are ignored. That leaves item 2 and contour 1.
  const Board subset = board_subset(board, {0, 2, 9}, {1, 7});
  EXPECT_EQ(subset.name, "Planche 3");
  ASSERT_EQ(subset.items.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<TextLine>(subset.items[0]));
  ASSERT_EQ(subset.canvas.contours.size(), 1u);
  EXPECT_EQ(subset.canvas.contours[0], board.canvas.contours[1]);
  // The canvas brush goes along with the chosen contours, but the anchors do not.
  EXPECT_TRUE(subset.canvas.ink.has_value());
  EXPECT_TRUE(subset.canvas.anchors.empty());
  EXPECT_TRUE(board_subset(board, {0}, {}).items.empty());
}

}  // namespace
}  // namespace quillora
