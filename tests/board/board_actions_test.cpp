// The board edits shared by the board windows, the Object tab and scripts:
// placing, small edits, guides into the font, SVG files, new boards and the
// send to a glyph, each one undo step or none.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/board/board_actions.h"
#include "app/shell/undo.h"
#include "core/model/brush.h"
#include "core/model/glyph_set.h"
#include "core/scan/scan_image.h"
#include "tests/board/board_fixture.h"

namespace quillora {
namespace {

// Runs the board edits on the document held by the fixture's state s, then checks what each edit
// leaves behind: the board's items, the selection and status text in doc(s).board, and the undo
// list. Items are named by their index, so a test adds them in a known order before it selects or
// edits them. Many tests note the undo size as steps first, then expect it to grow by one or, on a
// refusal, to stay put. Expected texts are French until a test sets s.lang to English. Scratch
// files carry the process id, so parallel runs do not share them.
std::filesystem::path scratch_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto path = std::filesystem::temp_directory_path() / ("board66_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  return path;
}

// Three bytes per pixel, each 200, give a uniform grey. The size_t cast comes first so that the
// product is not worked out in 32 bits.
std::filesystem::path grey_png(const std::string& name, std::uint32_t w, std::uint32_t h) {
  auto png = encode_rgb_png(w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3, 200));
  return scratch_file(name, png.value());
}

class BoardActions : public BoardTest {};

TEST_F(BoardActions, UndoHelperLabelsAndKeepsTwoHundredSteps) {
  s.lang = Lang::En;
  record_font_undo_bilingual(s, {"Dupliquer", "Duplicate"});
  EXPECT_EQ(doc(s).undo.back().label, "Duplicate");
  // Filled by hand so that the last check can see recording empty it.
  doc(s).redo = doc(s).undo;
  // With the Duplicate step this makes 201 records for a limit of 200, so the oldest one goes and
  // a Step is at the front.
  for (int i = 0; i < 200; ++i) record_font_undo_bilingual(s, {"Pas", "Step"});
  EXPECT_EQ(doc(s).undo.size(), 200u);
  EXPECT_EQ(doc(s).undo.front().label, "Step");  // the first step dropped
  EXPECT_TRUE(doc(s).redo.empty());
}

TEST_F(BoardActions, EnsureBoardAndAddBoard) {
  for (Lang lang : {Lang::Fr, Lang::En}) {
    AppState fresh;
    doc(fresh).font = std::make_shared<Font>();
    fresh.lang = lang;
    // A font without boards gets one, named in the interface language. It is neither an undo step
    // nor a modification, so merely opening the board window leaves the document unchanged.
    ensure_board(fresh);
    ASSERT_EQ(doc(fresh).font->boards.size(), 1u);
    EXPECT_EQ(doc(fresh).font->boards[0].name, lang == Lang::En ? "Board 1" : "Planche 1");
    EXPECT_TRUE(doc(fresh).undo.empty());
    EXPECT_FALSE(doc(fresh).modified);
  }
  doc(s).font->boards.edit().resize(3);
  // Index 5 of 3 boards falls back to the last one, 2. Both selections are emptied with it, since
  // their indices were made for another board.
  doc(s).board.board_index = 5;
  doc(s).board.board_selection = {1};
  doc(s).board.board_canvas_selection = {0};
  ensure_board(s);
  EXPECT_EQ(doc(s).board.board_index, 2u);
  EXPECT_TRUE(doc(s).board.board_selection.empty() && doc(s).board.board_canvas_selection.empty());
  // A valid index is left alone, and so is its selection.
  doc(s).board.board_index = 1;
  doc(s).board.board_selection = {0};
  ensure_board(s);
  EXPECT_EQ(doc(s).board.board_selection.size(), 1u);

  doc(s).font->boards.edit().resize(2);
  // The new name is the board count plus one, 2 + 1 = 3, even where a board already bears that
  // name: names need not be unique.
  doc(s).font->boards.edit()[1].name = "Planche 3";
  add_board(s);
  ASSERT_EQ(doc(s).font->boards.size(), 3u);
  EXPECT_EQ(doc(s).font->boards[2].name, "Planche 3");
  EXPECT_EQ(doc(s).board.board_index, 2u);
  EXPECT_TRUE(doc(s).board.board_selection.empty());
  // A new board becomes the current one, starts with nothing selected and asks the view to fit it.
  EXPECT_TRUE(doc(s).board.board_fit_request);
  EXPECT_EQ(doc(s).undo.back().label, "Nouvelle planche");
  ASSERT_TRUE(undo(s));
  EXPECT_EQ(doc(s).font->boards.size(), 2u);
}

TEST_F(BoardActions, PlacesGlyphCopiesOrSaysWhichIsMissing) {
  EXPECT_TRUE(board_place_glyph(s, "a", 10, 20));
  ASSERT_EQ(board().items.size(), 1u);
  EXPECT_EQ(std::get<GlyphCopy>(board().items[0]), (GlyphCopy{"a", doc(s).current_master, 10, 20, 1, false}));
  // The new item is selected, replacing the former selection.
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0}));
  EXPECT_EQ(doc(s).undo.back().label, "Poser un glyphe");
  const std::size_t steps = doc(s).undo.size();
  EXPECT_FALSE(board_place_glyph(s, "zz", 0, 0));
  // The two escaped bytes are a no-break space in UTF-8, which the French message puts before its
  // colon and the English one does not.
  EXPECT_EQ(doc(s).board.board_status, "Glyphe introuvable\xC2\xA0: zz");
  s.lang = Lang::En;
  // The name is trimmed before the lookup, so the message quotes zz without its spaces.
  EXPECT_FALSE(board_place_glyph(s, " zz ", 0, 0));
  EXPECT_EQ(doc(s).board.board_status, "Glyph not found: zz");
  EXPECT_EQ(board().items.size(), 1u);
  EXPECT_EQ(doc(s).undo.size(), steps);
}

TEST_F(BoardActions, PlacesPicturesUnderEverything) {
  // The staff is there first to show that a picture goes in at index 0 and pushes the other items
  // up by one.
  add(Staff{});
  const auto tall = grey_png("tall.png", 400, 800);
  ASSERT_TRUE(board_place_picture(s, tall, 0, 0));
  ASSERT_EQ(board().items.size(), 2u);
  const auto& p = std::get<Picture>(board().items[0]);
  // The picture is scaled to stand 1000 units high: 1000 / 800 = 1.25. Its y is the top edge,
  // hence 800 × 1.25 = 1000 for a picture placed at 0.
  EXPECT_DOUBLE_EQ(p.image.scale, 1.25);
  EXPECT_EQ(p.image.x, 0);
  EXPECT_EQ(p.image.y, 1000);  // the top-left corner: the picture stands on (0, 0)
  EXPECT_EQ(p.opacity, 0.6);
  EXPECT_FALSE(p.locked);
  EXPECT_TRUE(std::holds_alternative<Staff>(board().items[1]));
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{0}));
  EXPECT_EQ(doc(s).undo.back().label, "Image");

  const auto wide = grey_png("wide.png", 6000, 3000);
  ASSERT_TRUE(board_place_picture(s, wide, 0, 0));
  // Fetched anew, because this picture is now item 0 and the tall one has moved up to item 1.
  const auto& w = std::get<Picture>(board().items[0]);
  // Large pictures are reduced when placed: 6000 by 3000 becomes 2400 by 1200, with the
  // proportions kept. The scale is then taken from the reduced height, so the picture still stands
  // 1000 units high.
  EXPECT_EQ(w.image.w, 2400u);
  EXPECT_EQ(w.image.h, 1200u);
  EXPECT_DOUBLE_EQ(w.image.scale, 1000.0 / 1200);

  const std::size_t steps = doc(s).undo.size();
  s.lang = Lang::En;
  EXPECT_FALSE(board_place_picture(s, "/nonexistent/board66.png", 0, 0));
  EXPECT_EQ(doc(s).board.board_status, "Unreadable image");
  // This file can be read but not decoded, so the status must give another reason than the one for
  // a missing file.
  const auto junk = scratch_file("junk.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  EXPECT_FALSE(board_place_picture(s, junk, 0, 0));
  EXPECT_FALSE(doc(s).board.board_status.empty());
  EXPECT_NE(doc(s).board.board_status, "Unreadable image");
  EXPECT_EQ(doc(s).undo.size(), steps);
  // Two pictures and the staff: the failed calls added nothing.
  EXPECT_EQ(board().items.size(), 3u);
  for (const auto& f : {tall, wide, junk}) std::filesystem::remove(f);
}

TEST_F(BoardActions, StaffNeedsTheCurrentMaster) {
  // A new staff takes its cap height from the current master, so 650 here must reach the item.
  doc(s).font->masters[0].cap_height = 650;
  add_staff(s, 5, 6);
  ASSERT_EQ(board().items.size(), 1u);
  EXPECT_EQ(std::get<Staff>(board().items[0]).cap_height, 650);
  // With no master of that name there is no height to take, and the call adds no item and no undo
  // step.
  doc(s).current_master = "nosuch";
  const std::size_t steps = doc(s).undo.size();
  add_staff(s, 0, 0);
  EXPECT_EQ(board().items.size(), 1u);
  EXPECT_EQ(doc(s).undo.size(), steps);
}

TEST_F(BoardActions, SmallEditsClampAndAlwaysRecord) {
  add(TextLine{});
  add(GlyphCopy{"a", "m01"});
  Picture pic;
  pic.image.x = 10;
  pic.image.y = 90;
  add(pic);
  // The size has a floor of 1, so 0.2 is raised to it.
  edit_text_line(s, {"Texte", "Text"}, 0, "abc", "m01", 0.2);
  EXPECT_EQ(std::get<TextLine>(board().items[0]).size, 1);
  // NaN needs its own case: each ordering comparison with it is false, so a plain std::clamp would
  // let it through into the item.
  edit_text_line(s, {"Texte", "Text"}, 0, "abc", "m01", std::nan(""));
  EXPECT_EQ(std::get<TextLine>(board().items[0]).size, 1);
  // Zero and negative scales both end at 0.001; a negative one does not mirror the glyph.
  for (double bad : {0.0, -3.0}) {
    set_glyph_copy_scale(s, {"Mettre à l'échelle", "Scale"}, 1, bad);
    EXPECT_EQ(std::get<GlyphCopy>(board().items[1]).scale, 0.001);
  }
  set_picture_scale(s, {"Mettre à l'échelle", "Scale"}, 2, 3);
  EXPECT_EQ(std::get<Picture>(board().items[2]).image.scale, 3);
  EXPECT_EQ(std::get<Picture>(board().items[2]).image.x, 10);  // the top-left corner stays
  // Opacity on a text line changes nothing but still leaves its step and marks the document.
  doc(s).modified = false;
  // A copy, not a reference, since a reference would show the edited board and the comparison
  // would prove nothing.
  const Board before = board();
  const std::size_t steps = doc(s).undo.size();
  set_picture_opacity(s, {"Opacité", "Opacity"}, 0, 0.3);
  EXPECT_EQ(board(), before);
  EXPECT_EQ(doc(s).undo.size(), steps + 1);
  EXPECT_EQ(doc(s).undo.back().label, "Opacité");
  EXPECT_TRUE(doc(s).modified);

  Drawing stroke;
  stroke.layer.ink = default_brush();
  Contour c;
  // Two nodes make an open stroke with no area of its own; only the brush gives it a thickness.
  c.nodes = {Node{0, 0}, Node{100, 0}};
  stroke.layer.contours.push_back(c);
  const std::size_t d = add(stroke);
  bake_drawing_ink(s, {"Figer l'encrage", "Bake the ink"}, d);
  const auto& baked = std::get<Drawing>(board().items[d]).layer;
  // Baking turns the inked stroke into closed outlines and removes the brush from the layer. A
  // brush left there would ink the new outlines a second time.
  EXPECT_FALSE(baked.ink);
  ASSERT_FALSE(baked.contours.empty());
  EXPECT_TRUE(baked.contours[0].closed);
  // The text line is replaced in place, so the other items keep their indices. An empty layer is
  // accepted.
  replace_with_drawing(s, {"Convertir en dessin", "Convert to drawing"}, 0, Layer{}, "abc");
  EXPECT_EQ(std::get<Drawing>(board().items[0]).name, "abc");
}

TEST_F(BoardActions, GuidesIntoTheFontWithTheirMessages) {
  Staff staff;
  const std::vector<Guide> two = {Guide{10, 100, 0, false}, Guide{0, 300, 0, false}};
  s.lang = Lang::En;
  EXPECT_EQ(apply_board_guides(s, staff, two, std::string("a")), 2u);
  EXPECT_EQ(doc(s).board.board_status, "2\xC2\xA0guides placed \xE2\x86\x92 a");
  EXPECT_EQ(doc(s).font->glyphs[0]->layers.at(doc(s).current_master).guides.size(), 2u);
  const std::size_t steps = doc(s).undo.size();
  // A redo list is planted again: the next call places nothing and adds no undo step, yet it still
  // empties redo.
  doc(s).redo = doc(s).undo;
  EXPECT_EQ(apply_board_guides(s, staff, two, std::string("a")), 0u);
  EXPECT_EQ(doc(s).undo.size(), steps);
  EXPECT_TRUE(doc(s).redo.empty());
  EXPECT_EQ(doc(s).board.board_status, "No guide placed: they are already there, or no guide is selected.");
  // Without a glyph name the guide goes to the font's global guides. The same guide already sits
  // in glyph a, but that does not count as a duplicate here. The message takes the singular for
  // one guide.
  EXPECT_EQ(apply_board_guides(s, staff, {two[0]}, std::nullopt), 1u);
  EXPECT_EQ(doc(s).board.board_status, "1\xC2\xA0global guide placed");
  s.lang = Lang::Fr;
  // The typed character, spaces trimmed, is turned into the glyph name eacute before the lookup.
  // Guides do not create a missing glyph, so the result is 0.
  EXPECT_EQ(apply_board_guides(s, staff, two, std::string("  \xC3\xA9 ")), 0u);
  EXPECT_EQ(doc(s).board.board_status, "Glyphe introuvable\xC2\xA0: eacute");
  EXPECT_EQ(apply_board_guides(s, staff, {Guide{5, 5, 0, false}, Guide{6, 60, 0, false}}, std::nullopt), 2u);
  EXPECT_EQ(doc(s).board.board_status, "2\xC2\xA0repères globaux posés");
}

TEST_F(BoardActions, SvgFilesNamedAndCentred) {
  const std::string three =
      "<svg xmlns='http://www.w3.org/2000/svg'><rect x='0' y='0' width='10' height='10'/>"
      "<rect x='20' y='0' width='10' height='10'/><rect x='40' y='0' width='10' height='10'/></svg>";
  const std::vector<std::uint8_t> bytes(three.begin(), three.end());
  struct Case {
    const char* file;
    const char* name;
  };
  s.lang = Lang::En;
  // A lower-case .svg comes off the name, even when doubled, and a file called just .svg leaves an
  // empty name. A mixed-case suffix is not recognised and gives the fallback SVG, not LOGO.
  for (const Case& c : {Case{"logo.svg", "logo"}, Case{"LOGO.SvG", "SVG"}, Case{"a.svg.svg", "a"}, Case{".svg", ""}}) {
    // A directory of its own lets the file bear the exact name of the case; scratch_file would put
    // a prefix before it.
    const auto dir = std::filesystem::temp_directory_path() / ("board66_svg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / c.file;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // import reads it.
    std::ofstream(path) << three;
    const std::size_t steps = doc(s).undo.size();
    ASSERT_TRUE(import_svg_file_to_board(s, path)) << c.file;
    EXPECT_EQ(doc(s).undo.size(), steps + 1);
    EXPECT_EQ(std::get<Drawing>(board().items.back()).name, c.name) << c.file;
    if (std::string(c.file) == "logo.svg") {
      // The literal is split after the no-break space because the c of contours is a hexadecimal
      // digit and would be read as part of the escape.
      EXPECT_EQ(doc(s).board.board_status, "logo.svg: 3\xC2\xA0" "contours placed at the view centre, 1 unit = 1 unit");
    }
    std::filesystem::remove_all(dir);
  }
  // Placement: the view centred on (500, 300), an outline from x 0 to 101 and y 0 to 50.
  doc(s).board.board_view_centre = {500, 300};
  ASSERT_TRUE(import_svg_to_board(
      s, "<svg xmlns='http://www.w3.org/2000/svg'><rect x='0' y='0' width='101' height='50'/></svg>", "r.svg"));
  const auto box = path_bounds(layer_outline_path(std::get<Drawing>(board().items.back()).layer));
  ASSERT_TRUE(box);
  // Half of 101 is 50.5, and 500 - 50.5 = 449.5 lands on the whole unit 450. Vertically 300 - 25 =
  // 275 needs no rounding.
  EXPECT_EQ(box->x_min, 450);
  EXPECT_EQ(box->y_min, 275);
  s.lang = Lang::Fr;
  ASSERT_TRUE(import_svg_to_board(
      s, "<svg xmlns='http://www.w3.org/2000/svg'><rect width='5' height='5'/></svg>", "presse-papiers"));
  // A match searched only at position 0 tests the start of the status, so the rest of the message
  // may change freely.
  EXPECT_EQ(doc(s).board.board_status.rfind("presse-papiers\xC2\xA0: 1\xC2\xA0" "contour posé", 0), 0u);
  // Failures leave the board and the history alone.
  const std::size_t items = board().items.size(), steps = doc(s).undo.size();
  EXPECT_FALSE(import_svg_to_board(s, "plain words", "x.svg"));
  EXPECT_EQ(doc(s).board.board_status, "SVG\xC2\xA0: ce n'est pas un document SVG (aucune balise)");
  EXPECT_FALSE(import_svg_file_to_board(s, "/nonexistent/board66.svg"));
  EXPECT_EQ(board().items.size(), items);
  EXPECT_EQ(doc(s).undo.size(), steps);
}

TEST_F(BoardActions, SendToGlyphReportsAndRefusesEmptySends) {
  add(board_drawing(board_square(100, 0, 300, 700)));
  add(GlyphCopy{"a", "m01"});
  doc(s).board.board_selection = {0};
  doc(s).board.board_send_name = "\xC3\xA9";
  doc(s).board.board_send_open = true;
  // The target name comes from board_send_name, not from an argument, so it must be set before the
  // call. The typed é becomes eacute, as for the guides, but here a glyph of that name is there
  // afterwards.
  send_board_selection_to_glyph(s, {0}, std::nullopt);
  EXPECT_EQ(doc(s).board.board_status, "Envoyé \xE2\x86\x92 eacute");
  // A successful send closes its window.
  EXPECT_FALSE(doc(s).board.board_send_open);
  EXPECT_EQ(doc(s).undo.back().label, "Envoyer vers le glyphe");
  const auto e = glyph_index(*doc(s).font, "eacute");
  ASSERT_TRUE(e);
  // The width of 350 lies 50 units beyond the square's right edge at 300.
  EXPECT_EQ(doc(s).font->glyphs[*e]->layers.at(doc(s).current_master).width, 350);

  const std::size_t steps = doc(s).undo.size();
  const Font before = *doc(s).font;
  struct Refusal {
    const char* name;
    std::vector<std::size_t> items;
    const char* master;
    const char* status;
  };
  s.lang = Lang::En;
  // Each row breaks one condition: a name starting with a digit, an empty item list, a master the
  // font does not have. The last two share one message.
  for (const Refusal& r :
       {Refusal{"1abc", {0}, "m01",
                "Invalid glyph name: an ASCII letter or _ first, then letters, digits, period, hyphen, underscore."},
        Refusal{"a", {}, "m01", "Nothing to send"}, Refusal{"a", {0}, "nosuch", "Nothing to send"}}) {
    doc(s).board.board_send_open = true;
    doc(s).board.board_send_name = r.name;
    doc(s).current_master = r.master;
    send_board_selection_to_glyph(s, r.items, std::nullopt);
    EXPECT_EQ(doc(s).board.board_status, r.status) << r.name;
    // A refused send keeps the window open, so the name can be corrected and sent again.
    EXPECT_TRUE(doc(s).board.board_send_open);
    EXPECT_EQ(doc(s).undo.size(), steps);
    EXPECT_EQ(doc(s).font->glyphs.size(), before.glyphs.size());
    EXPECT_EQ(doc(s).font->glyphs[0]->layers, before.glyphs[0]->layers);
  }
  // The last refusal left a master that does not exist; without this line the sends below would be
  // refused too.
  doc(s).current_master = "m01";

  // The staff is used only when the send asks for it.
  Staff staff;
  staff.x = 100;
  staff.cap_height = 350;
  doc(s).board.board_send_name = "b";
  doc(s).board.board_send_on_staff = false;
  send_board_selection_to_glyph(s, {0}, staff);
  // The staff is passed but not asked for, so the outline keeps its board coordinates and the
  // first corner stays at x 100.
  EXPECT_EQ(doc(s).font->glyphs[*glyph_index(*doc(s).font, "b")]->layers.at("m01").contours[0].nodes[0].x, 100);
  doc(s).board.board_send_name = "c";
  doc(s).board.board_send_on_staff = true;
  send_board_selection_to_glyph(s, {0}, staff);
  // On the staff the outline is scaled to the font: at a cap height of 350 the corner at y 700
  // lands on 1400, twice as high.
  EXPECT_EQ(doc(s).font->glyphs[*glyph_index(*doc(s).font, "c")]->layers.at("m01").contours[0].nodes[2].y, 1400);
}

TEST_F(BoardActions, SendWindowPrefillsItsName) {
  add(Picture{});
  add(GlyphCopy{"a", "m01"});
  doc(s).board.board_selection = {1};
  open_send_to_glyph_window(s);
  EXPECT_TRUE(doc(s).board.board_send_open);
  // A selected glyph copy offers the glyph it shows as the target.
  EXPECT_EQ(doc(s).board.board_send_name, "a");
  EXPECT_FALSE(doc(s).board.board_send_on_staff);  // no staff under the selection
  // A name already in the field wins over the selection, which is why the cases below clear it
  // before they open the window again.
  doc(s).board.board_send_name = "zz";
  open_send_to_glyph_window(s);
  EXPECT_EQ(doc(s).board.board_send_name, "zz");
  // A drawing named like a glyph gives that name; a picture gives nothing.
  doc(s).board.board_send_name.clear();
  Drawing d = board_drawing(board_square(0, 0, 1, 1));
  d.name = "a";
  // The drawing takes the place of the glyph copy at index 1, so the selection made above now
  // points at it.
  board().items[1] = d;
  open_send_to_glyph_window(s);
  EXPECT_EQ(doc(s).board.board_send_name, "a");
  doc(s).board.board_send_name.clear();
  // The drawing alone gave a; with the picture selected before it, the field stays empty.
  doc(s).board.board_selection = {0, 1};
  open_send_to_glyph_window(s);
  EXPECT_EQ(doc(s).board.board_send_name, "");
}

TEST_F(BoardActions, SelectionHelpersAndDuplication) {
  add(Guide{1, 2, 0, false});
  Staff low;
  low.x = 7;
  add(low);
  add(TextLine{});
  add(Staff{});
  // There are four items, so index 9 is stale: the helpers must skip it rather than read past the
  // end.
  doc(s).board.board_selection = {0, 1, 2, 3, 9};
  EXPECT_EQ(selected_guides(s), (std::vector<Guide>{{1, 2, 0, false}}));
  ASSERT_TRUE(first_selected_staff(s));
  // Two staves are selected, at indices 1 and 3; the lower index wins, whose x is 7.
  EXPECT_EQ(first_selected_staff(s)->x, 7);
  doc(s).board.board_selection = {0, 2};
  EXPECT_FALSE(first_selected_staff(s));

  doc(s).board.board_selection = {1, 3};
  doc(s).board.board_canvas_selection = {0};
  board_duplicate_selection(s);
  ASSERT_EQ(board().items.size(), 6u);
  // Copies are appended, at 4 and 5 after the four items, and the selection moves to them, so a
  // following move acts on the copies.
  EXPECT_EQ(doc(s).board.board_selection, (std::set<std::size_t>{4, 5}));
  // A copy is shifted by 20 right and 20 down so that it does not hide its source: 7 + 20 = 27, 0
  // - 20 = -20.
  EXPECT_EQ(std::get<Staff>(board().items[4]).x, 27);
  EXPECT_EQ(std::get<Staff>(board().items[4]).y, -20);
  EXPECT_EQ(doc(s).board.board_canvas_selection.size(), 1u);
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

class BoardDeletion : public BoardTest {};

TEST_F(BoardDeletion, NodesFirstThenItemsAndContours) {
  Contour six = board_square(0, 0, 10, 10);
  // Two more nodes bring the contour to six, so deleting two leaves four and the contour survives.
  six.nodes.push_back(Node{-5, 5});
  six.nodes.push_back(Node{-5, 2});
  const std::size_t d = add(board_drawing(six));
  doc(s).board.board_selection = {d};
  // Each pair is a contour index, then a node index. While such pairs exist, delete acts on nodes
  // and leaves the selected drawing on the board.
  doc(s).board.board_node_selection = {{0, 0}, {0, 1}};
  board_delete_selection(s);
  ASSERT_EQ(std::get<Drawing>(board().items[d]).layer.contours.size(), 1u);
  EXPECT_EQ(std::get<Drawing>(board().items[d]).layer.contours[0].nodes.size(), 4u);
  EXPECT_EQ(doc(s).undo.back().label, "Supprimer des nœuds");
  EXPECT_EQ(doc(s).board.board_selection.size(), 1u);
  board_delete_selection(s);  // no node selected now: the drawing goes
  EXPECT_TRUE(board().items.empty());

  // A glyph copy with a node selected becomes a drawing named after the glyph first.
  add(GlyphCopy{"a", doc(s).current_master});
  doc(s).board.board_selection = {0};
  // A glyph copy has no nodes of its own to delete, so it has to be converted before the node can
  // go.
  doc(s).board.board_node_selection = {{0, 0}};
  board_delete_selection(s);
  const auto& converted = std::get<Drawing>(board().items[0]);
  EXPECT_EQ(converted.name, "a");
  EXPECT_EQ(doc(s).undo.back().label, "Supprimer des nœuds");

  board().items.clear();
  for (int i = 0; i < 4; ++i) add(Guide{double(i), 0, 0, false});
  board().canvas.contours = {board_square(0, 0, 1, 1), board_square(5, 5, 6, 6)};
  // Indices shift during removal: once item 1 is gone, the former item 3 sits at 2. The guides' x
  // values are their first indices, so the survivors must be 0 and 2.
  doc(s).board.board_selection = {1, 3};
  doc(s).board.board_canvas_selection = {0};
  // A planted entry lets the check below see that the delete empties the cache.
  doc(s).board.board_picture_cache[2] = {};
  const std::size_t steps = doc(s).undo.size();
  board_delete_selection(s);
  // Items and free contours go together in a single step, so one undo brings both back.
  EXPECT_EQ(doc(s).undo.size(), steps + 1);
  ASSERT_EQ(board().items.size(), 2u);
  EXPECT_EQ(std::get<Guide>(board().items[1]).x, 2);
  EXPECT_EQ(board().canvas.contours.size(), 1u);
  EXPECT_TRUE(doc(s).board.board_selection.empty() && doc(s).board.board_canvas_selection.empty());
  EXPECT_TRUE(doc(s).board.board_picture_cache.empty());
  board_delete_selection(s);  // nothing selected: nothing recorded
  EXPECT_EQ(doc(s).undo.size(), steps + 1);
}

TEST_F(BoardDeletion, OpeningADrawingMovesItIntoTheFreeDrawing) {
  add(Guide{});
  add(Guide{});
  Drawing d;
  d.layer.ink = default_brush();
  // Three squares of four nodes; the third is opened below to show how an open contour is treated.
  for (int i = 0; i < 3; ++i) d.layer.contours.push_back(board_square(i, 0, i + 1, 1));
  d.layer.contours[2].closed = false;
  add(d);
  add(Staff{});
  // Item 0 is a guide: only a drawing can be opened, and the call reports false for it.
  EXPECT_FALSE(open_drawing_in_free_drawing(s, 0));
  ASSERT_TRUE(open_drawing_in_free_drawing(s, 2));
  EXPECT_EQ(board().items.size(), 3u);
  // The drawing leaves the item list, so the staff after it moves from index 3 to 2.
  EXPECT_TRUE(std::holds_alternative<Staff>(board().items[2]));
  ASSERT_EQ(board().canvas.contours.size(), 3u);
  EXPECT_TRUE(board().canvas.ink);
  EXPECT_TRUE(board().canvas.contours[2].ink);  // the open one keeps the drawing's stroke
  // The nodes that arrived are selected, 3 contours × 4 nodes = 12, and the Select tool is made
  // current, so they can be edited at once.
  EXPECT_EQ(doc(s).board.board_drawing_editor.node_selection.size(), 12u);
  EXPECT_EQ(doc(s).board.board_draw_tool, Tool::Select);
}

}  // namespace
}  // namespace quillora
