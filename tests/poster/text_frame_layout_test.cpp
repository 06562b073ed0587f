// Text frames: greedy breaking and alignment on a font whose glyph widths
// are known, leading and the baseline grid, the fit test, tracking, the
// caption faces (also from several threads at once) and supports_char.
#include "core/poster/text_frame_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/poster/caption_faces.h"
#include "core/poster/poster_geometry.h"
#include "poster/poster_fixtures.h"

namespace quillora {
namespace {

using poster_test::box_font;

// 10 / (25.4 / 72) points: 0.01 mm per font unit, a letter 5 mm, a space 2.5 mm.
constexpr double kSize = 10 / kMmPerPoint;

// Turns glyph ids back into text by casting each to char. That works because box_font gives each
// ASCII character its own code as glyph id; with a real font the ids would not spell the text.
std::string line_text(const LaidOutLine& line) {
  std::string text;
  for (const PlacedGlyph& g : line.glyphs) text += char(g.glyph);
  return text;
}

TEST(TextFrameLayout, BreakingAndAlignment) {
  struct Case {
    const char* text;
    double w;
    Align align;
    double tracking;
    std::vector<std::string> lines;
    std::vector<std::vector<double>> xs;  // glyph x of the first line, or empty
  };
  // Widths follow from the 5 mm letter and 2.5 mm space. "a aaa" at 14: after "a " the word would
  // end at 22.5, so it moves down whole, and being 15 wide itself is then cut into "aa" and "a".
  // Justified "aa aa" is 22.5 wide, so its one space takes the 2.5 left over and the second word
  // starts at 15 instead of 12.5.
  const Case cases[] = {
      {"aa aa", 12, Align::Left, 0, {"aa", "aa"}, {}},  // the breaking space belongs to no line
      {"aa aa", 30, Align::Left, 0, {"aa aa"}, {{0, 5, 10, 12.5, 17.5}}},
      {"aaaa", 12, Align::Left, 0, {"aa", "aa"}, {}},  // a word cut between glyphs
      {"a aaa", 14, Align::Left, 0, {"a", "aa", "a"}, {}},
      {"ab", 3, Align::Left, 0, {"a", "b"}, {}},  // glyphs wider than the frame stand alone
      {"aa ", 30, Align::Right, 0, {"aa"}, {{20, 25}}},  // the last space is left out
      {"aa", 30, Align::Center, 0, {"aa"}, {{10, 15}}},
      {" aa", 30, Align::Left, 0, {" aa"}, {{0, 2.5, 7.5}}},  // leading spaces stay
      {"aa aa aa", 25, Align::Justify, 0, {"aa aa", "aa"}, {{0, 5, 10, 15, 20}}},
      {"aa aa", 25, Align::Justify, 0, {"aa aa"}, {{0, 5, 10, 12.5, 17.5}}},  // last line flush left
      {"aa aa", 25, Align::JustifyAll, 0, {"aa aa"}, {{0, 5, 10, 15, 20}}},
      {"aaaa", 25, Align::Justify, 0, {"aaaa"}, {{0, 5, 10, 15}}},
      {"aaa", 16, Align::Left, 0, {"aaa"}, {}},
      {"aaa", 16, Align::Left, 100, {"aa", "a"}, {{0, 6}}},  // a tenth of the em after every glyph
  };
  const ShapingFont font = box_font();
  Poster poster;
  // A zero baseline step turns the grid off, and the 200 mm height below holds every case, so only
  // width and alignment decide the result.
  poster.grid.baseline = 0;
  for (const Case& c : cases) {
    TextFrame frame;
    frame.text = c.text;
    frame.w = c.w;
    frame.h = 200;
    frame.size = kSize;
    frame.align = c.align;
    frame.tracking = c.tracking;
    const TextLayout layout = layout_text_frame(frame, poster, font);
    EXPECT_FALSE(layout.overflow);
    std::vector<std::string> lines;
    for (const LaidOutLine& line : layout.lines) lines.push_back(line_text(line));
    EXPECT_EQ(lines, c.lines) << c.text << " in " << c.w;
    if (!c.xs.empty()) {
      // An assertion, not an expectation: the loop below indexes the glyphs by the expected count.
      ASSERT_EQ(layout.lines[0].glyphs.size(), c.xs[0].size()) << c.text;
      for (std::size_t i = 0; i < c.xs[0].size(); ++i)
        EXPECT_NEAR(layout.lines[0].glyphs[i].x, c.xs[0][i], 1e-9) << c.text << " glyph " << i;
    }
  }
}

TEST(TextFrameLayout, LeadingGridAndFit) {
  const ShapingFont font = box_font();
  Poster no_grid;
  no_grid.grid.baseline = 0;
  TextFrame frame;
  // The newline at the end opens a second line that has no glyphs but still has a baseline.
  frame.text = "a\n";
  frame.size = 12;
  TextLayout layout = layout_text_frame(frame, no_grid, font);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(line_text(layout.lines[0]), "a");
  EXPECT_TRUE(layout.lines[1].glyphs.empty());
  // Millimetres per font unit at 12 pt, about 0.00423. The first baseline lies 800 units below the
  // frame's top, about 3.387 mm.
  const double s = 12 * kMmPerPoint / 1000;
  EXPECT_DOUBLE_EQ(layout.lines[0].baseline, 800 * s);
  EXPECT_NEAR(layout.lines[1].baseline - layout.lines[0].baseline, 5.291666666666667, 1e-12);  // 15 pt

  // Empty text still yields one line, so there is a baseline even before anything is typed.
  frame.text = "";
  layout = layout_text_frame(frame, no_grid, font);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_FALSE(layout.overflow);

  // A 14 pt grid: the first baseline on a grid line, the next ones 14 pt apart.
  const Poster grid;
  frame.text = "a\nb\nc";
  // Without the grid the first baseline would be 30 + 3.387 = 33.387 mm; here it has to equal a
  // grid line exactly. The grid's 14 pt also replaces the 15 pt spacing seen above.
  frame.y = 30;
  layout = layout_text_frame(frame, grid, font);
  ASSERT_EQ(layout.lines.size(), 3u);
  const std::vector<double> lines = grid_baselines(grid);
  EXPECT_EQ(layout.lines[0].baseline, lines[3]);
  EXPECT_NEAR(layout.lines[2].baseline - layout.lines[1].baseline, 14 * kMmPerPoint, 1e-12);
  frame.leading = 20;  // an own leading ignores the grid
  layout = layout_text_frame(frame, grid, font);
  EXPECT_DOUBLE_EQ(layout.lines[0].baseline, 30 + 800 * s);

  // The fit test: 0.000001 mm of slack for lines with glyphs, none for empty lines.
  const double depth = 1000 * s;
  // Starting afresh drops the y of 30 and the leading of 20, which would otherwise carry over into
  // the fit cases.
  frame = TextFrame{};
  frame.size = 12;
  struct Fit {
    const char* text;
    double h;
    bool fits;
  };
  // One line needs 1000 units, about 4.233 mm. In the last case a second line would end 15 pt
  // lower, at about 9.525 mm, while the frame offers 5.233: the first line is kept and overflow is
  // still set.
  const Fit fits[] = {
      {"a", depth, true},         {"a", depth - 0.0000005, true}, {"a", depth - 0.001, false},
      {"", depth + 1e-9, true},   {"", depth - 0.0000005, false}, {"a\na", depth + 1, true},
  };
  for (const Fit& f : fits) {
    frame.text = f.text;
    frame.h = f.h;
    layout = layout_text_frame(frame, no_grid, font);
    EXPECT_EQ(!layout.lines.empty(), f.fits) << f.text << " " << f.h;
    // The string_view compares characters; comparing the bare pointers would compare addresses.
    EXPECT_EQ(layout.overflow, !f.fits || std::string_view(f.text) == "a\na") << f.text << " " << f.h;
  }
}

TEST(TextFrameLayout, OutlineMapsFontUnitsToPageMillimetres) {
  ShapingFont font = box_font();
  // Every glyph gets the same two-element path, so "ab" gives four elements: index 1 ends the
  // first glyph's line, index 2 starts the second glyph at 10 + 5 = 15 mm. At 0.01 mm per unit,
  // (100, 700) becomes 1 mm right and 7 mm up.
  font.glyph_path = [](std::uint32_t, const std::vector<AxisSetting>&) {
    Path p;
    p.move_to({0, 0});
    p.line_to({100, 700});
    return p;
  };
  TextFrame frame;
  frame.text = "ab";
  frame.size = kSize;
  frame.x = 10;
  Poster poster;
  poster.grid.baseline = 0;
  const TextLayout layout = layout_text_frame(frame, poster, font);
  const Path path = text_layout_outline(layout, font, {});
  ASSERT_EQ(path.elements.size(), 4u);
  EXPECT_NEAR(path.elements[1].p1.x, 10 + 1, 1e-9);
  EXPECT_NEAR(path.elements[1].p1.y, layout.lines[0].baseline - 7, 1e-9);  // y turned down
  EXPECT_NEAR(path.elements[2].p1.x, 15, 1e-9);
  // The font passed here draws any glyph id, so the empty outline comes from the layout itself.
  EXPECT_TRUE(text_layout_outline(layout_text_frame(frame, poster, glyphless_font()), font, {}).empty());
}

TEST(CaptionFaces, LabelFramesUseTheCaptionFaceWithoutLocation) {
  const ShapingFont* regular = caption_face(CaptionStyle::Regular);
  const ShapingFont* bold = caption_face(CaptionStyle::Bold);
  ASSERT_NE(regular, nullptr);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(caption_face(CaptionStyle::Regular), regular);  // loaded once
  const ShapingFont font = box_font();
  TextFrame frame;
  frame.text = "Quillora 0123";
  // The axis setting applies to the poster's own font; switching to a caption face must drop it.
  frame.vars = {{"wght", 900}};
  EXPECT_EQ(text_frame_location(frame).size(), 1u);
  frame.face = Face::Label;
  // Addresses are compared because the function must hand back the shared caption face itself, not
  // a copy.
  EXPECT_EQ(&text_frame_face(frame, font), regular);
  EXPECT_TRUE(text_frame_location(frame).empty());
  frame.face = Face::LabelBold;
  EXPECT_EQ(&text_frame_face(frame, font), bold);

  frame.face = Face::Label;
  const TextLayout layout = layout_text_frame(frame, Poster{}, font);
  ASSERT_EQ(layout.lines.size(), 1u);
  // Shaping directly with the caption face gives the reference ids, which shows that the layout
  // ignored the box font it was given.
  const auto shaped = regular->shape_run(frame.text, {}, {});
  ASSERT_EQ(layout.lines[0].glyphs.size(), shaped.size());
  for (std::size_t i = 0; i < shaped.size(); ++i) EXPECT_EQ(layout.lines[0].glyphs[i].glyph, shaped[i].glyph_id);
  EXPECT_FALSE(text_layout_outline(layout, *regular, {}).empty());
}

TEST(CaptionFaces, EightThreadsLayOutAtOnce) {
  // With a document font that has no glyphs, any glyph in the results must come from the caption
  // face.
  const ShapingFont font = glyphless_font();
  TextFrame frame;
  frame.text = "Spécimen de caractères\nABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
  frame.face = Face::LabelBold;
  frame.w = 60;
  frame.h = 100;
  const Poster poster;
  // Sized before the threads start and never resized, so each thread writes its own element
  // without a lock.
  std::vector<TextLayout> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 20; ++round) results[i] = layout_text_frame(frame, poster, font);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(results[0].lines.empty());
  EXPECT_FALSE(results[0].lines[0].glyphs.empty());
  for (const TextLayout& r : results) EXPECT_EQ(r, results[0]);
}

TEST(SupportsChar, DrawnCharactersOnly) {
  const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Skipping leaves the whole test, including the caption face checks at its end that do not need
  // this font.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto font = load_binary_font(std::move(bytes), Lang::Fr);
  ASSERT_TRUE(font.ok());
  const ShapingFont ops = text_layout_ops(std::make_shared<const LoadedFont>(std::move(font).value()));
  EXPECT_TRUE(ops.supports_char(U'A', {}));
  EXPECT_TRUE(ops.supports_char(U' ', {}));       // an empty glyph, but white space
  EXPECT_TRUE(ops.supports_char(U'\u00A0', {}));  // the same for the no-break space
  EXPECT_FALSE(ops.supports_char(U'\u4E00', {})); // .notdef
  EXPECT_FALSE(glyphless_font().supports_char(U'A', {}));
  const ShapingFont* caption = caption_face(CaptionStyle::Regular);
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->supports_char(U'é', {}));
  EXPECT_FALSE(caption->supports_char(U'\u4E00', {}));
}

}  // namespace
}  // namespace quillora
