// The Poster view's housekeeping, export, page and scenario operations.
#include <filesystem>
#include <fstream>

#include "poster_fixture.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/model/font.h"
#include "test_support.h"

namespace quillora {
namespace {

using PosterOps = PosterFixture;

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::string word;
  for (char c : line) {
    if (c == ' ') {
      if (!word.empty()) out.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// A stand-in for the specimen builders: one page per request (two for a card),
// named as the real ones are, with one frame on it.
std::vector<Poster> fake_specimen(AppState&, const SpecimenRequest& request, const ShapingFont&) {
  Poster page;
  page.name = "Spécimen";
  TextFrame frame;
  frame.text = "abc";
  page.items.push_back(frame);
  if (request.kind != 2) return {page};
  Poster front = page, back = page;
  front.name = request.card_a4 ? "Fiche A4 recto" : "Fiche recto";
  back.name = request.card_a4 ? "Fiche A4 verso" : "Fiche verso";
  return {front, back};
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PosterOps, ScenarioSubCommands) {
  struct Case {
    std::vector<std::string> lines;
    double width, height;
    std::size_t columns;
    double gutter;
    std::size_t items;
    std::optional<std::size_t> selection;
  } cases[] = {
      {{"format A3", "landscape", "format A4"}, 297, 210, 6, 5, 0, {}},       // A4 on landscape A3
      {{"landscape", "landscape"}, 297, 210, 6, 5, 0, {}},                    // landscape twice
      {{"format carré 210", "landscape off"}, 210, 210, 6, 5, 0, {}},         // a square stays
      {{"format letter", "landscape"}, 279.4, 215.9, 6, 5, 0, {}},
      {{"grid 0"}, 210, 297, 1, 5, 0, {}},                                     // at least one column
      {{"grid x 4"}, 210, 297, 6, 4, 0, {}},                                   // a word keeps its field
      {{"text 10 10 80 oops 24 Hi", "rect 1 2"}, 210, 297, 6, 5, 0, {}},      // malformed lines do nothing
      {{"text 10 10 80 40 24", "rect 1 2 3 4", "select 99"}, 210, 297, 6, 5, 2, {}},
      {{"rect 1 2 3 4", "rect 1 2 3 4", "select 0.9"}, 210, 297, 6, 5, 2, 0},
      {{"frobnicate 1", "format B5"}, 210, 297, 6, 5, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    make_active_document(s(), drawn_font(1), std::nullopt);
    for (const auto& line : c.lines) poster_scenario_command(s(), words(line));
    EXPECT_DOUBLE_EQ(poster().width, c.width);
    EXPECT_DOUBLE_EQ(poster().height, c.height);
    EXPECT_EQ(poster().grid.columns, c.columns);
    EXPECT_DOUBLE_EQ(poster().grid.gutter, c.gutter);
    EXPECT_EQ(poster().items.size(), c.items);
    EXPECT_EQ(view().selection, c.selection);
  }
}

TEST_F(PosterOps, ScenarioFramesFacesAndUndoSteps) {
  ensure_poster_state(s());
  const std::size_t steps = doc(s()).undo.size();
  poster_scenario_command(s(), words("text 10 10 80 40 24"));
  const auto& frame = std::get<TextFrame>(poster().items.at(0));
  EXPECT_EQ(frame.text, "");
  EXPECT_EQ(frame.master, doc(s()).current_master);
  EXPECT_EQ(view().selection, std::optional<std::size_t>(0));
  struct {
    const char* line;
    Face face;
  } faces[] = {{"face bold", Face::LabelBold}, {"face label", Face::Label}, {"face Bold", Face::Font}, {"face", Face::Font}};
  for (const auto& f : faces) {
    poster_scenario_command(s(), words(f.line));
    EXPECT_EQ(std::get<TextFrame>(poster().items[0]).face, f.face) << f.line;
  }
  // A landscape page made landscape again still takes a step; show and select take none.
  poster_scenario_command(s(), words("landscape"));
  poster_scenario_command(s(), words("landscape"));
  poster_scenario_command(s(), words("select 0"));
  poster_scenario_command(s(), words("show 0"));
  EXPECT_EQ(doc(s()).undo.size(), steps + 1 + 4 + 2);
  poster_scenario_command(s(), words("bleed"));
  EXPECT_EQ(view().export_options.bleed, 3);
  EXPECT_TRUE(view().export_options.crop_marks);
  poster_scenario_command(s(), words("bleed off"));
  EXPECT_EQ(view().export_options, PosterExportOptions{});
}

TEST_F(PosterOps, FormatLabelsFollowThePageWithinATolerance) {
  struct Case {
    double w, h;
    const char* fr;
  } cases[] = {{210, 297, "A4"},        {297, 210, "A4"}, {210.04, 297, "A4"}, {210.06, 297, "Libre"},
               {210, 210, "Carré 210"}, {215.9, 279.4, "Letter"}, {148, 210, "A5"}};
  for (const Case& c : cases) {
    Poster p;
    p.width = c.w;
    p.height = c.h;
    EXPECT_EQ(page_format_label(p, Lang::Fr), c.fr) << c.w << " × " << c.h;
  }
  Poster odd;
  odd.width = 100;
  EXPECT_EQ(page_format_label(odd, Lang::En), "Custom");
}

TEST_F(PosterOps, ThePlaceholderGivesWayToTheSpecimenUnlessItWasFilled) {
  s().lang = Lang::En;
  view().specimen_builder = fake_specimen;
  ensure_poster_state(s());  // no build yet: the placeholder
  ASSERT_EQ(doc(s()).font->posters.size(), 1u);
  EXPECT_EQ(poster().name, "Specimen");
  EXPECT_TRUE(poster().items.empty());
  built();
  ensure_poster_state(s());
  EXPECT_EQ(poster().name, "Spécimen");
  EXPECT_EQ(poster().items.size(), 1u);
  EXPECT_FALSE(view().replace_placeholder);

  make_active_document(s(), drawn_font(3), std::nullopt);
  ensure_poster_state(s());
  add_rectangle(s(), 1, 2, 3, 4);  // the user fills the placeholder first
  built();
  ensure_poster_state(s());
  ASSERT_EQ(doc(s()).font->posters.size(), 1u);
  EXPECT_EQ(poster().name, "Specimen");  // the placeholder, kept
  EXPECT_TRUE(std::holds_alternative<ShapeItem>(poster().items.at(0)));
}

TEST_F(PosterOps, SpecimenRequestsWaitAndNameTheirPostersUniquely) {
  view().specimen_builder = fake_specimen;
  ensure_poster_state(s());
  // Two card requests during the build: one card.
  add_specimen_posters(s(), {2, 0, 0, false});
  add_specimen_posters(s(), {2, 0, 0, true});
  EXPECT_EQ(s().status_text, "La fonte compile : l'affiche viendra dès qu'elle sera prête.");
  // An export asked for after the request includes the new posters.
  TempDir temp;
  const auto* dir = &temp.path();
  export_poster(s(), "pdf-all", *dir / "all.pdf");
  built();
  ensure_poster_state(s());
  ASSERT_EQ(doc(s()).font->posters.size(), 3u);  // the specimen in place of the placeholder, then the card
  EXPECT_EQ(doc(s()).font->posters[1].name, "Fiche A4 recto");
  EXPECT_EQ(view().current_poster, 1u);
  EXPECT_TRUE(view().pending_export);  // it waits for a build with the new posters in
  built();
  ensure_poster_state(s());
  EXPECT_EQ(view().export_message.rfind("PDF 3 pages écrit · ", 0), 0u) << view().export_message;
  // Spécimen and Spécimen 2 taken: the next is Spécimen 3.
  doc(s()).font->posters[2].name = "Spécimen 2";
  built();
  add_specimen_posters(s(), {});
  EXPECT_EQ(doc(s()).font->posters.back().name, "Spécimen 3");
  EXPECT_EQ(view().current_poster, 3u);
}

TEST_F(PosterOps, WithoutAStandInTheProgramsSpecimenPageAndCardAreMade) {
  ensure_poster_state(s());
  built();
  ensure_poster_state(s());  // the placeholder gives way to the specimen page
  ASSERT_EQ(doc(s()).font->posters.size(), 1u);
  EXPECT_FALSE(poster().items.empty());
  const Poster page = poster();
  add_specimen_posters(s(), {2, 0, 0, true});
  ASSERT_EQ(doc(s()).font->posters.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) {
    const Poster& side = doc(s()).font->posters[i];
    EXPECT_FALSE(side.items.empty()) << side.name;
    EXPECT_GT(side.width, side.height) << side.name;  // the A4 card lies in landscape
    EXPECT_NE(side.name, page.name);
  }
  EXPECT_EQ(view().current_poster, 1u);
}

TEST_F(PosterOps, ExportsWaitForTheBuildOfTheFontAsItStands) {
  TempDir temp;
  const auto* dir = &temp.path();
  ensure_poster_state(s());
  add_rectangle(s(), 30, 20, 40, 30);
  built();
  add_rectangle(s(), 0, 0, 1, 1);  // an edit: the build is stale now
  export_poster(s(), "svg", *dir / "first.svg");
  export_poster(s(), "svg", *dir / "second.svg");  // the second request wins
  EXPECT_EQ(view().export_message, "La fonte compile encore : l'export partira dès qu'elle sera prête.");
  EXPECT_EQ(s().status_text, view().export_message);
  ensure_poster_state(s());
  EXPECT_FALSE(std::filesystem::exists(*dir / "second.svg"));  // still waiting
  built();
  ensure_poster_state(s());
  EXPECT_FALSE(std::filesystem::exists(*dir / "first.svg"));
  const std::string svg = read_file(*dir / "second.svg");
  EXPECT_NE(svg.find("M30.000 20.000L70.000 20.000L70.000 50.000L30.000 50.000Z"), std::string::npos);
  EXPECT_EQ(view().export_message, "SVG écrit · " + kibibyte_size(svg.size(), Lang::Fr));
  EXPECT_FALSE(view().pending_export);
}

TEST_F(PosterOps, ExportRefusalsWriteNothingAndSayWhy) {
  TempDir temp;
  const auto* dir = &temp.path();
  s().lang = Lang::En;
  ensure_poster_state(s());
  built();
  export_poster(s(), "xyz", *dir / "x.png");
  EXPECT_EQ(view().export_message, "Unknown export format: xyz");
  EXPECT_FALSE(std::filesystem::exists(*dir / "x.png"));
  EXPECT_FALSE(view().pending_export);
  // A folder that does not exist: the message names the path and the reason.
  const auto missing = *dir / "nowhere" / "p.pdf";
  export_poster(s(), "pdf", missing);
  EXPECT_EQ(view().export_message.rfind("Write failed: " + missing.string() + ": ", 0), 0u) << view().export_message;
  // A failed write keeps the old file.
  {
    std::ofstream old(*dir / "keep.png");
    old << "old";
  }
  view().png_dpi = 1e7;  // far beyond the pixel cap: the engine refuses
  export_poster(s(), "png", *dir / "keep.png");
  EXPECT_EQ(view().export_message.rfind("Write failed: ", 0), 0u) << view().export_message;
  EXPECT_EQ(read_file(*dir / "keep.png"), "old");
  // A pending export is dropped when the build of the font fails.
  add_rectangle(s(), 1, 1, 1, 1);
  export_poster(s(), "pdf", *dir / "late.pdf");
  build_failed("glyph A: open contour");
  ensure_poster_state(s());
  EXPECT_FALSE(view().pending_export);
  EXPECT_EQ(view().export_message, "Export dropped: the font does not build · glyph A: open contour");
}

TEST_F(PosterOps, SizesRoundUpToWholeKibibytes) {
  struct Case {
    std::size_t bytes;
    const char* shown;
  } cases[] = {{0, "1 Ko"}, {900, "1 Ko"}, {1024, "1 Ko"}, {1500, "2 Ko"}, {412 * 1024, "412 Ko"}};
  for (const Case& c : cases) EXPECT_EQ(kibibyte_size(c.bytes, Lang::Fr), c.shown) << c.bytes;
  EXPECT_EQ(kibibyte_size(900, Lang::En), "1 KB");
}

TEST_F(PosterOps, EveryPosterInOnePdfOnlyWithSeveral) {
  ensure_poster_state(s());
  view().export_all_pdf = true;
  EXPECT_EQ(export_file_choice(s(), "pdf").second, "pdf");  // one poster: just this one
  doc(s()).font->info.family = "Essai/Un";
  doc(s()).font->posters.push_back(Poster{});
  EXPECT_EQ(export_file_choice(s(), "pdf"), (std::pair<std::string, std::string>{"Essai-Un — affiches", "pdf-all"}));
  TempDir temp;
  const auto* dir = &temp.path();
  doc(s()).font->posters.pop_back();
  built();
  export_poster(s(), "pdf-all", *dir / "one.pdf");
  EXPECT_EQ(view().export_message.rfind("PDF 1 page écrit", 0), 0u) << view().export_message;
}

TEST_F(PosterOps, IndicesAreClampedAndThePosterStateTravelsWithItsDocument) {
  ensure_poster_state(s());
  doc(s()).font->posters.push_back(Poster{});
  view().current_poster = 4;
  view().selection = 3;
  view().png_dpi = 0;
  ensure_poster_state(s());
  EXPECT_EQ(view().current_poster, 1u);
  EXPECT_FALSE(view().selection);
  EXPECT_EQ(view().png_dpi, 300);
  view().tool = PosterTool::Ellipse;
  install_document(s(), drawn_font(2), std::nullopt);
  EXPECT_EQ(view().tool, PosterTool::Select);
  switch_document(s(), 0);
  EXPECT_EQ(view().tool, PosterTool::Ellipse);
  EXPECT_EQ(view().current_poster, 1u);
}

TEST_F(PosterOps, LayerAndElementOperations) {
  ensure_poster_state(s());
  for (int i = 0; i < 5; ++i) add_rectangle(s(), i, 0, 1, 1);
  swap_poster_items(s(), 2, 3);
  EXPECT_EQ(poster_item_rect(poster().items[3]).x_min, 2);
  EXPECT_EQ(view().selection, std::optional<std::size_t>(3));
  set_shape_fill(s(), 3, std::nullopt);
  EXPECT_FALSE(std::get<ShapeItem>(poster().items[3]).fill);
  add_text_frame(s(), "x", "", {}, 0, 0, 10, 10, 12);
  auto& frame = std::get<TextFrame>(poster().items[5]);
  frame.features = {"liga", "smcp", "liga"};
  toggle_frame_feature(s(), 5, "liga");  // a doubled tag goes at once
  toggle_frame_feature(s(), 5, "kern");  // a new one at the end
  EXPECT_EQ(std::get<TextFrame>(poster().items[5]).features, (std::vector<std::string>{"smcp", "kern"}));
  set_frame_align(s(), 3, Align::Right);  // a shape: nothing changes
  set_frame_master(s(), 5, "m02", {{"wght", 700}});
  EXPECT_EQ(std::get<TextFrame>(poster().items[5]).vars, (std::vector<FrameVar>{{"wght", 700}}));
  EXPECT_EQ(master_location(s(), "nobody"), std::vector<FrameVar>{});
}

// A layout belongs to the frame, page and build it was made from, not to the
// item's place: steady frames, a frame that moved to another index (deletion,
// reordering), another poster shown and back and an undone move find theirs
// again; a changed frame or another build lays out again, and the layout
// shown is the changed frame's.
TEST_F(PosterOps, FrameLayoutsFollowTheFrameNotItsPlace) {
  ensure_poster_state(s());
  add_text_frame(s(), "un", "", {}, 0, 0, 40, 20, 12);
  add_text_frame(s(), "deux", "", {}, 0, 30, 40, 20, 12);
  add_text_frame(s(), "trois", "", {}, 0, 60, 40, 20, 12);
  built();
  const auto frame_layouts = [&] {
    for (std::size_t i = 0; i < poster().items.size(); ++i) ASSERT_TRUE(poster_frame_layout(s(), i));
  };
  const auto glyphs_of = [&](std::size_t i) {
    std::size_t n = 0;
    for (const auto& line : poster_frame_layout(s(), i)->lines) n += line.glyphs.size();
    return n;
  };
  frame_layouts();
  frame_layouts();
  EXPECT_EQ(view().relayouts, 3u);
  change_current_poster(s(), [](Poster& p) { std::get<TextFrame>(p.items[1]).x += 1; });
  frame_layouts();
  EXPECT_EQ(view().relayouts, 4u);
  ASSERT_TRUE(undo(s()));  // back to the place it had: its layout is kept
  frame_layouts();
  swap_poster_items(s(), 1, 2);
  frame_layouts();
  delete_poster_item(s(), 0);
  frame_layouts();
  doc(s()).font->posters.push_back(Poster{});
  view().current_poster = 1;
  add_text_frame(s(), "autre", "", {}, 0, 0, 40, 20, 12);
  frame_layouts();
  view().current_poster = 0;
  frame_layouts();
  EXPECT_EQ(view().relayouts, 5u);  // only the other poster's frame
  EXPECT_EQ(view().relayouts_unchanged, 0u);
  EXPECT_EQ(glyphs_of(0), 5u);  // "trois", now first
  change_current_poster(s(), [](Poster& p) { std::get<TextFrame>(p.items[0]).text = "quatre"; });
  EXPECT_EQ(glyphs_of(0), 6u);
  built();  // another build: laying out again is due
  frame_layouts();
  EXPECT_EQ(view().relayouts, 8u);
  EXPECT_EQ(view().relayouts_unchanged, 0u);
}

// Edits of posters only do not make the compiled font stale: its build is
// taken as current for them. Any other edit in between, a build under way or
// an edit after the run keeps the build stale.
TEST_F(PosterOps, APosterOnlyEditKeepsTheBuild) {
  ensure_poster_state(s());
  built();
  add_rectangle(s(), 1, 2, 3, 4);
  change_current_poster(s(), [](Poster& p) { std::get<ShapeItem>(p.items[0]).x += 1; });
  EXPECT_NE(doc(s()).preview.preview_generation, s().edit_generation);
  adopt_build_for_poster_edits(s());
  EXPECT_EQ(doc(s()).preview.preview_generation, s().edit_generation);
  change_current_poster(s(), [](Poster& p) { std::get<ShapeItem>(p.items[0]).x += 1; });
  adopt_build_for_poster_edits(s());
  EXPECT_EQ(doc(s()).preview.preview_generation, s().edit_generation);

  touch(s());  // an edit of the font itself
  const uint64_t built_for = doc(s()).preview.preview_generation;
  change_current_poster(s(), [](Poster& p) { std::get<ShapeItem>(p.items[0]).x += 1; });
  adopt_build_for_poster_edits(s());
  EXPECT_EQ(doc(s()).preview.preview_generation, built_for);

  built();
  change_current_poster(s(), [](Poster& p) { std::get<ShapeItem>(p.items[0]).x += 1; });
  touch(s());  // after the run
  adopt_build_for_poster_edits(s());
  EXPECT_NE(doc(s()).preview.preview_generation, s().edit_generation);

  built();
  change_current_poster(s(), [](Poster& p) { std::get<ShapeItem>(p.items[0]).x += 1; });
  doc(s()).preview.build_error = "échec";
  adopt_build_for_poster_edits(s());
  EXPECT_NE(doc(s()).preview.preview_generation, s().edit_generation);
}

TEST_F(PosterOps, TheReportDescribesPageViewAndItems) {
  s().lang = Lang::En;
  poster_scenario_command(s(), words("format A5"));
  poster_scenario_command(s(), words("landscape"));
  poster_scenario_command(s(), words("rect 30 20 40 30"));
  poster_scenario_command(s(), words("text 10.125 5 80 40 12 Hello"));
  // Frames that run off the page at its foot and at its left edge, whatever
  // text they hold.
  poster_scenario_command(s(), words("text 150 120 50 60 12 Bye"));
  poster_scenario_command(s(), words("text -2 10 50 20 12 Left"));
  const auto lines = poster_report_lines(s());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "poster 1/1 \u201CSpecimen\u201D 210×148 mm · margins 15,15,15,15 · 4 items");
  EXPECT_EQ(lines[1], "poster view zoom 0 tool Select selection 3");
  EXPECT_EQ(lines[2], "item 0 shape Rect 30,20 40×30");
  EXPECT_EQ(lines[3], "item 1 text 10.13,5 80×40 \u201CHello\u201D overflow no");
  EXPECT_EQ(lines[4], "item 2 text 150,120 50×60 \u201CBye\u201D overflow yes (off the page)");
  EXPECT_EQ(lines[5], "item 3 text -2,10 50×20 \u201CLeft\u201D overflow yes (off the page)");
}

}  // namespace
}  // namespace quillora
