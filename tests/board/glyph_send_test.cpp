// Turning typed text into glyphs, merging board items into a glyph layer and
// carrying staff guides into the font.
#include <gtest/gtest.h>

#include "core/board/glyph_send.h"
#include "core/model/brush.h"
#include "core/model/glyph_set.h"
#include "core/project/board_canvas.h"
#include "tests/board/board_fixture.h"

namespace quillora {
namespace {

// Builds the font that each test below starts from: one glyph "a" with a closed 100-unit square
// and a width of 500, plus one empty board. The tests follow typed text from character notation to
// glyph name to an entry in that font, then move outlines and guides from boards into it and check
// what was left alone. Expected results are read back from the font itself, so a failed call must
// show up as unchanged glyphs as well as in its return value. Tests that push a glyph and then
// look one up call reindex_glyphs in between.
Font send_font() {
  Font font;
  Glyph a = new_glyph("a", 'a');
  Layer layer;
  layer.width = 500;
  layer.contours.push_back(board_square(0, 0, 100, 100));
  // The tests address this same layer as "m01", so they rely on a default Font having a first
  // master with that id.
  a.layers[font.masters[0].id] = layer;
  font.glyphs.push_back(std::move(a));
  font.boards.edit().push_back(Board{});
  reindex_glyphs(font);
  return font;
}

// The closed flag is what the send tests read afterwards: a stroke kept as drawn stays open, while
// one turned into an outline by its brush comes back closed.
Contour open_stroke(double x0, double y0, double x1, double y1) {
  Contour c;
  c.closed = false;
  c.nodes = {Node{x0, y0}, Node{x1, y1}};
  return c;
}

TEST(GlyphSpec, CharacterSpecsAndNames) {
  struct Case {
    const char* text;
    std::optional<char32_t> code;
  };
  // The notation needs at least two characters after "U+", so U+41 passes and U+1 does not.
  // Surrogates such as U+D800 and values above U+10FFFF are refused. Spaces are not trimmed at
  // this level, so " a " counts as more than one character.
  for (const Case& c : {Case{"U+41", U'A'}, Case{"u+1F600", char32_t(0x1F600)}, Case{"U+D800", std::nullopt},
                        Case{"U+1", std::nullopt}, Case{"U++1", char32_t(1)}, Case{"\xC3\xA9", U'\u00E9'},
                        Case{"U+110000", std::nullopt}, Case{"U+12345678", std::nullopt}, Case{"U+4G", std::nullopt},
                        Case{" a ", std::nullopt}, Case{"", std::nullopt}})
    EXPECT_EQ(parse_char_spec(c.text), c.code) << c.text;

  // Trimming happens here, which is why " a " gives a name although parse_char_spec refuses it.
  EXPECT_EQ(glyph_name_from_input(" a "), (GlyphNameInput{"a", 'a'}));
  EXPECT_EQ(glyph_name_from_input("\xC3\xA9"), (GlyphNameInput{"eacute", 0xE9}));
  EXPECT_EQ(glyph_name_from_input("U+0041"), (GlyphNameInput{"A", 0x41}));
  EXPECT_EQ(glyph_name_from_input("a.alt"), (GlyphNameInput{"a.alt", std::nullopt}));
  // A plain glyph name can also yield a code point, through the name's known character.
  EXPECT_EQ(glyph_name_from_input("eacute").code_point, 0xE9u);

  for (const char* ok : {".notdef", "a", "_x", "A.sc-1_2"}) EXPECT_TRUE(is_valid_glyph_name(ok)) << ok;
  for (const char* bad : {"", "1a", ".a", "a b", "\xC3\xA9", "-a"}) EXPECT_FALSE(is_valid_glyph_name(bad)) << bad;
  // The longest accepted name has 63 characters.
  EXPECT_TRUE(is_valid_glyph_name(std::string(63, 'a')));
  EXPECT_FALSE(is_valid_glyph_name(std::string(64, 'a')));
}

TEST(GlyphSpec, FindsByNameThenByCodePoint) {
  Font font = send_font();
  Glyph e = new_glyph("e.acute", 0xE9);
  font.glyphs.push_back(std::move(e));
  reindex_glyphs(font);
  EXPECT_EQ(find_glyph_from_input(font, " a "), 0u);
  EXPECT_EQ(find_glyph_from_input(font, "\xC3\xA9"), 1u);  // no "eacute": the glyph carrying U+00E9
  EXPECT_EQ(find_glyph_from_input(font, "U+E9"), 1u);
  EXPECT_EQ(find_glyph_from_input(font, "eacute"), std::nullopt);  // a name, not a character notation
  // The copy holds the found glyph's name, not the typed text: "U+0061" becomes "a". The position
  // is passed through, and the last two values are defaults the caller does not supply.
  const auto copy = glyph_copy_for_spec(font, "U+0061", "m01", 5, 6);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, (GlyphCopy{"a", "m01", 5, 6, 1, false}));
  EXPECT_FALSE(glyph_copy_for_spec(font, "zz", "m01", 0, 0));
}

TEST(CanvasGlyph, OpenThenFoldIsTheIdentityAndStrayGlyphsFold) {
  Font font = send_font();
  font.boards.edit().resize(3);
  font.boards.edit()[2].canvas.contours.push_back(board_square(0, 0, 10, 10));
  // Taken before opening, because opening moves the contours out of the board and folding has to
  // restore exactly this state.
  const Font before = font;
  ASSERT_TRUE(open_board_canvas_glyph(font, 2, "m01"));
  EXPECT_TRUE(font.boards[2].canvas.contours.empty());
  EXPECT_TRUE(sync_board_canvas_glyphs(font));
  EXPECT_EQ(font.boards, before.boards);
  EXPECT_EQ(font.glyphs.size(), before.glyphs.size());

  // Two canvas glyphs of board 1: the later wins; one of board 5 of 3 is dropped.
  for (auto [index, x] : {std::pair{1, 10.0}, {1, 20.0}, {5, 30.0}}) {
    // Index 1 comes twice, so two glyphs share one name. Folding therefore cannot depend on unique
    // names, and glyph order decides which contours remain.
    Glyph g = new_glyph(canvas_glyph_name(std::uint64_t(index)));
    g.layers["m01"].contours.push_back(board_square(0, 0, x, x));
    font.glyphs.push_back(std::move(g));
  }
  EXPECT_TRUE(sync_board_canvas_glyphs(font));
  // Only "a" is left: the glyph for the nonexistent board 5 is removed too, not kept as an
  // ordinary glyph.
  EXPECT_EQ(font.glyphs.size(), 1u);
  ASSERT_EQ(font.boards[1].canvas.contours.size(), 1u);
  // Node 1 is the square's right-hand corner, so 20 identifies the second of the two glyphs.
  EXPECT_EQ(font.boards[1].canvas.contours[0].nodes[1].x, 20);
  EXPECT_EQ(font.boards[0], before.boards[0]);
  EXPECT_EQ(font.boards[2], before.boards[2]);
}

TEST(CanvasGlyph, OneReadFromAFileIsRenamedNotFolded) {
  Font font = send_font();
  font.boards.edit()[0].canvas.contours.push_back(board_square(0, 0, 5, 5));
  const Board before = font.boards[0];
  // Occupies the first choice of replacement name, which forces the ".1" suffix on the stray
  // glyph.
  font.glyphs.push_back(new_glyph("planche-0"));
  Glyph stray = new_glyph(canvas_glyph_name(0));
  stray.layers["m01"].contours.push_back(board_square(0, 0, 50, 50));
  font.glyphs.push_back(std::move(stray));
  reindex_glyphs(font);
  EXPECT_EQ(rename_stray_canvas_glyphs(font), (std::vector<std::string>{"planche-0.1"}));
  // Renaming must come before syncing. After it no glyph carries a canvas name, so sync reports no
  // change and board 0 keeps its own 5-unit square instead of receiving the 50-unit one.
  EXPECT_FALSE(sync_board_canvas_glyphs(font));
  EXPECT_EQ(font.boards[0], before);
  ASSERT_TRUE(glyph_index(font, "planche-0.1"));
  EXPECT_EQ(font.glyphs[*glyph_index(font, "planche-0.1")]->layers.at("m01").contours.size(), 1u);
}

TEST(BoardGuides, StaffRelativeAndNotAddedTwice) {
  Font font = send_font();
  Staff staff;
  staff.x = 100;
  staff.y = 50;
  staff.cap_height = 350;  // the master's is 700: a factor 2
  const std::vector<Guide> guides = {Guide{150, 50, 0, false}, Guide{100, 300, 90, true}};
  // The staff origin is subtracted first, then the factor applied: (150, 50) becomes ((150 - 100)
  // * 2, (50 - 50) * 2) = (100, 0), and (100, 300) becomes (0, 500). Angle and flag pass through
  // unchanged.
  const auto converted = staff_guides_to_font_units(staff, guides, font.masters[0]);
  EXPECT_EQ(converted, (std::vector<Guide>{{100, 0, 0, false}, {0, 500, 90, true}}));

  EXPECT_EQ(add_board_guides(font, staff, guides, "m01", std::string("a")), 2u);
  EXPECT_EQ(font.glyphs[0]->layers.at("m01").guides.size(), 2u);
  // A guide within 0.5 of one present is not added again.
  EXPECT_EQ(add_board_guides(font, staff, {Guide{150.1, 50, 0, false}}, "m01", std::string("a")), 0u);
  // Without a glyph name the guides go to the master. Duplicates are judged per target, so both
  // are added although glyph "a" already has them.
  EXPECT_EQ(add_board_guides(font, staff, guides, "m01", std::nullopt), 2u);
  EXPECT_EQ(font.masters[0].guides.size(), 2u);
  EXPECT_EQ(add_board_guides(font, staff, guides, "zz", std::nullopt), 0u);
  EXPECT_EQ(add_board_guides(font, staff, guides, "m01", std::string("nosuch")), 0u);
  // A guide list holding near twins adds only the first.
  EXPECT_EQ(add_board_guides(font, staff, {Guide{0, 0, 45, false}, Guide{0.2, 0.2, 45.3, false}}, "m01",
                             std::string("a")),
            1u);
  // A staff without cap height keeps the units.
  staff.cap_height = 0;
  // A zero cap height cannot be divided by, so the factor is 1, but the origin still counts: 110 -
  // 100 = 10.
  EXPECT_EQ(staff_guides_to_font_units(staff, {Guide{110, 60, 0, false}}, font.masters[0])[0].x, 10);
}

TEST(BoardSend, MergesThroughTheStaffAndInksSecondBrushes) {
  Font font = send_font();
  Board& board = font.boards.edit()[0];
  Drawing first;
  first.layer.ink = default_brush();
  first.layer.contours.push_back(open_stroke(0, 0, 100, 0));
  Drawing second = first;
  second.layer.ink->max = 40;
  second.layer.contours[0] = open_stroke(0, 200, 100, 200);
  board.items = {first, second, Staff{}};
  // A layer has room for one brush, so the first drawing's is kept and the second's stroke becomes
  // a closed outline. Index 9 lies past the three items and must not spoil the merge.
  const Layer merged = board_items_to_layer(font, board, {0, 1, 2, 9}, std::nullopt, font.masters[0]);
  ASSERT_TRUE(merged.ink);
  EXPECT_EQ(merged.ink->max, default_brush().max);
  ASSERT_GE(merged.contours.size(), 2u);
  EXPECT_FALSE(merged.contours[0].closed);  // the first keeps its stroke
  for (std::size_t i = 1; i < merged.contours.size(); ++i) EXPECT_TRUE(merged.contours[i].closed);

  // Staff of cap height 350 on a 700 master: coordinates double from its baseline start.
  Staff staff;
  staff.x = 100;
  staff.y = 10;
  staff.cap_height = 350;
  board.items = {board_drawing(board_square(100, 10, 150, 60))};
  // The corners (100, 10) and (150, 60) map to (0, 0) and (100, 100).
  const Layer scaled = board_items_to_layer(font, board, {0}, staff, font.masters[0]);
  ASSERT_EQ(scaled.contours.size(), 1u);
  EXPECT_EQ(scaled.contours[0].nodes[0].x, 0);
  EXPECT_EQ(scaled.contours[0].nodes[2].x, 100);
  EXPECT_EQ(scaled.contours[0].nodes[2].y, 100);
  EXPECT_FALSE(scaled.ink);
}

TEST(BoardSend, TargetsCreatedOrFound) {
  Font font = send_font();
  font.boards.edit()[0].items = {board_drawing(board_square(100, 0, 300, 700))};
  // é creates eacute with U+00E9 and a width of right edge + 50.
  auto r = send_items_to_glyph(font, 0, {0}, "\xC3\xA9", "m01", std::nullopt, true);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(font.glyphs[r.glyph]->name, "eacute");
  EXPECT_EQ(font.glyphs[r.glyph]->unicodes, (std::vector<std::uint32_t>{0xE9}));
  EXPECT_EQ(font.glyphs[r.glyph]->layers.at("m01").width, 350);
  EXPECT_EQ(glyph_index(font, "eacute"), r.glyph);
  // Again: the glyph carrying U+00E9 is the target, added to.
  r = send_items_to_glyph(font, 0, {0}, "U+00E9", "m01", std::nullopt, false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(font.glyphs.size(), 2u);
  EXPECT_EQ(font.glyphs[r.glyph]->layers.at("m01").contours.size(), 2u);
  // a.alt gets no code point; eacute.alt neither although another glyph would carry it.
  r = send_items_to_glyph(font, 0, {0}, "a.alt", "m01", std::nullopt, true);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(font.glyphs[r.glyph]->unicodes.empty());
  // An existing glyph keeps its width; replace swaps its outline.
  r = send_items_to_glyph(font, 0, {0}, "a", "m01", std::nullopt, true);
  ASSERT_TRUE(r.ok);
  // The sent square alone would give 300 + 50 = 350, so 500 shows that the width rule applies to
  // new glyphs only.
  EXPECT_EQ(font.glyphs[0]->layers.at("m01").width, 500);
  EXPECT_EQ(font.glyphs[0]->layers.at("m01").contours[0].nodes[0].x, 100);

  const std::size_t glyphs = font.glyphs.size();
  const Font before = font;
  struct Failure {
    std::size_t board;
    std::vector<std::size_t> items;
    const char* text;
    const char* master;
  };
  // In order: an invalid name, a board out of range, an unknown master, no items, and only an
  // out-of-range item. The last names a new glyph, so the count check also catches an empty glyph
  // left behind by a failed send.
  for (const Failure& f : {Failure{0, {0}, "1bad", "m01"}, Failure{3, {0}, "a", "m01"}, Failure{0, {0}, "a", "zz"},
                           Failure{0, {}, "a", "m01"}, Failure{0, {7}, "new", "m01"}}) {
    EXPECT_FALSE(send_items_to_glyph(font, f.board, f.items, f.text, f.master, std::nullopt, true).ok) << f.text;
    EXPECT_EQ(font.glyphs.size(), glyphs);
  }
  // Three of the failures target "a" in replace mode, so its outline would be lost if it were
  // cleared before the arguments were checked.
  EXPECT_EQ(font.glyphs[0]->layers.at("m01"), before.glyphs[0]->layers.at("m01"));
}

TEST(BoardSend, AddModeFollowsTheBrushes) {
  Font font = send_font();
  Drawing stroke;
  stroke.layer.ink = default_brush();
  stroke.layer.contours.push_back(open_stroke(0, 0, 100, 0));
  font.boards.edit()[0].items = {stroke};
  // Target a has only closed contours: it takes the brush and the stroke as drawn.
  ASSERT_TRUE(send_items_to_glyph(font, 0, {0}, "a", "m01", std::nullopt, false).ok);
  const Layer& a = font.glyphs[0]->layers.at("m01");
  ASSERT_TRUE(a.ink);
  ASSERT_EQ(a.contours.size(), 2u);
  EXPECT_FALSE(a.contours[1].closed);
  // A target with open contours and no brush gets the stroke inked.
  Glyph b = new_glyph("b", 'b');
  // This open contour makes the difference from "a": if the layer took over the sent brush, the
  // brush would apply to this contour as well.
  b.layers["m01"].contours.push_back(open_stroke(0, 0, 10, 10));
  font.glyphs.push_back(std::move(b));
  reindex_glyphs(font);
  ASSERT_TRUE(send_items_to_glyph(font, 0, {0}, "b", "m01", std::nullopt, false).ok);
  const Layer& bl = font.glyphs[1]->layers.at("m01");
  EXPECT_FALSE(bl.ink);
  ASSERT_GE(bl.contours.size(), 2u);
  // Starts at 1 because contour 0 is the target's own open stroke; what follows is the outline of
  // the sent one.
  for (std::size_t i = 1; i < bl.contours.size(); ++i) EXPECT_TRUE(bl.contours[i].closed);
}

}  // namespace
}  // namespace quillora
