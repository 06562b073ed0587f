#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/fontview/suggestions.h"
#include "fontview_fixtures.h"

namespace quillora {
namespace {

SuggestionLists lists_with(size_t composable, size_t marks, size_t doubled, size_t ligatures) {
  SuggestionLists l;
  for (size_t i = 0; i < composable; ++i) l.composable.push_back(0xC0 + uint32_t(i));
  for (size_t i = 0; i < marks; ++i) l.marks_to_draw.push_back("mark" + std::to_string(i) + "comb");
  l.waiting = marks ? 12 : 0;
  for (size_t i = 0; i < doubled; ++i) l.doubled.push_back("l");
  for (size_t i = 0; i < ligatures; ++i) l.ligatures.push_back("f_i");
  l.drawn = true;
  return l;
}

TEST(SuggestionLines, CountsOverflowAndWhichLinesShow) {
  auto lines = suggestion_lines(lists_with(30, 11, 3, 1), {}, false, Lang::En);
  ASSERT_EQ(lines.size(), 2u);  // composable letters hide lines 2 and 3
  EXPECT_EQ(lines[0].command, SuggestionCommand::ComposeAccents);
  EXPECT_EQ(lines[0].title, "30\xC2\xA0" "accented letters can be composed");
  EXPECT_EQ(lines[0].overflow, 6u);
  EXPECT_EQ(std::count(lines[0].items.begin(), lines[0].items.end(), ' '), 23);
  EXPECT_EQ(lines[1].command, SuggestionCommand::CreateLigatures);
  EXPECT_EQ(lines[1].title, "1\xC2\xA0usual ligature can be prepared");
  EXPECT_EQ(lines[1].items, "fi");

  auto marks = suggestion_lines(lists_with(0, 11, 2, 0), {}, false, Lang::Fr);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].command, SuggestionCommand::AddMarks);
  EXPECT_EQ(marks[0].items, "mark0 mark1 mark2 mark3 mark4 mark5 mark6 mark7 … +3");
  EXPECT_EQ(marks[0].overflow, 0u);
  EXPECT_EQ(marks[0].title, "12\xC2\xA0lettres accentuées attendent leurs signes");
  EXPECT_EQ(marks[1].command, SuggestionCommand::CreateAlternates);
  EXPECT_EQ(marks[1].title, "2\xC2\xA0" "caractères doublés sans alternative");

  // Marks are not offered under a category filter; nothing under Drawn; nothing when hidden.
  auto upper = suggestion_lines(lists_with(0, 11, 0, 1), {1, 0}, false, Lang::En);
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_EQ(upper[0].command, SuggestionCommand::CreateLigatures);
  EXPECT_TRUE(suggestion_lines(lists_with(3, 0, 0, 1), {4, 0}, false, Lang::En).empty());
  EXPECT_TRUE(suggestion_lines(lists_with(3, 0, 0, 1), {}, true, Lang::En).empty());
  SuggestionLists undrawn = lists_with(0, 0, 2, 0);
  undrawn.drawn = false;
  EXPECT_TRUE(suggestion_lines(undrawn, {}, false, Lang::En).empty());
}

void expect_same_lists(const SuggestionLists& a, const SuggestionLists& b) {
  EXPECT_EQ(a.composable, b.composable);
  EXPECT_EQ(a.doubled, b.doubled);
  EXPECT_EQ(a.ligatures, b.ligatures);
  EXPECT_EQ(a.waiting, b.waiting);
  EXPECT_EQ(a.marks_to_draw, b.marks_to_draw);
  EXPECT_EQ(a.drawn, b.drawn);
}

// Asks the cache frame after frame until the background answers (ten seconds at most).
ShownSuggestions answered(SuggestionCache& cache, const Font& font, uint64_t generation, uint64_t document) {
  ShownSuggestions shown;
  for (int i = 0; i < 2000; ++i) {
    shown = suggestion_lists_in_background(cache, font, "m01", generation, document);
    if (shown.current) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return shown;
}

// The lines computed in the background are the ones computed at once, for
// the font as it was when asked; an edit keeps the earlier lists shown until
// the new ones come, another document shows none meanwhile.
TEST(SuggestionLists, BackgroundAnswersAsTheDirectComputation) {
  using test::drawn_glyph;
  Font font = test::font_of({drawn_glyph("a", 'a', 500, 50, 450), drawn_glyph("e", 'e', 500, 50, 450),
                             drawn_glyph("f", 'f', 300, 50, 250), drawn_glyph("i", 'i', 250, 50, 200),
                             drawn_glyph("l", 'l', 250, 50, 200), drawn_glyph("gravecomb", 0x300, 0, -150, -50)});
  const SuggestionLists direct = compute_suggestion_lists(font, "m01");
  ASSERT_FALSE(direct.ligatures.empty());

  SuggestionCache cache;
  const ShownSuggestions first = suggestion_lists_in_background(cache, font, "m01", 1, 7);
  EXPECT_FALSE(first.current);
  EXPECT_FALSE(first.lists);
  const Font asked = font;
  font.glyphs.emplace_back(drawn_glyph("f_i", std::nullopt, 550, 50, 500));  // after the question
  reindex_glyphs(font);
  const ShownSuggestions one = answered(cache, asked, 1, 7);
  ASSERT_TRUE(one.current && one.lists);
  expect_same_lists(*one.lists, direct);
  EXPECT_TRUE(suggestion_lists_current(cache, "m01", 1, 7));

  const SuggestionLists edited = compute_suggestion_lists(font, "m01");
  EXPECT_NE(edited.ligatures, direct.ligatures);
  const ShownSuggestions meanwhile = suggestion_lists_in_background(cache, font, "m01", 2, 7);
  EXPECT_FALSE(meanwhile.current);
  ASSERT_TRUE(meanwhile.lists);
  expect_same_lists(*meanwhile.lists, direct);
  const ShownSuggestions two = answered(cache, font, 2, 7);
  ASSERT_TRUE(two.current && two.lists);
  expect_same_lists(*two.lists, edited);

  // Another document: nothing of the first one's lists is shown.
  const ShownSuggestions other = suggestion_lists_in_background(cache, font, "m01", 2, 8);
  EXPECT_FALSE(other.current);
  EXPECT_FALSE(other.lists);
  // Keys asked in turn faster than they answer: the last one's lists win.
  for (uint64_t g = 3; g < 8; ++g) suggestion_lists_in_background(cache, font, "m01", g, 8);
  const ShownSuggestions last = answered(cache, font, 7, 8);
  ASSERT_TRUE(last.current && last.lists);
  expect_same_lists(*last.lists, edited);
  EXPECT_FALSE(suggestion_lists_current(cache, "m01", 6, 8));
}

// A later generation is answered at once with the earlier lists only when
// what the lists read is unchanged: every glyph's name, code points, and
// whether its layer in the master is drawn. Any other change computes anew.
TEST(SuggestionLists, LaterGenerationKeepsTheListsOnlyWhenTheirInputsHold) {
  using test::drawn_glyph;
  const Font base = test::font_of({drawn_glyph("a", 'a', 500, 50, 450), drawn_glyph("e", 'e', 500, 50, 450),
                                   drawn_glyph("f", 'f', 300, 50, 250), drawn_glyph("i", 'i', 250, 50, 200),
                                   drawn_glyph("l", 'l', 250, 50, 200), drawn_glyph("gravecomb", 0x300, 0, -150, -50)});
  const SuggestionLists before = compute_suggestion_lists(base, "m01");
  ASSERT_FALSE(before.composable.empty());
  ASSERT_FALSE(before.ligatures.empty());
  const auto glyph = [](Font& f, const char* name) -> Glyph& { return edit_glyph(f, *glyph_index(f, name)); };
  struct Case {
    const char* change;
    std::function<void(Font&)> make;
    bool kept;
  };
  const Case cases[] = {
      {"an ink, a width and a moved node", [&](Font& f) {
         Layer& a = glyph(f, "a").layers["m01"];
         a.ink = default_brush();
         a.width = 620;
         a.contours[0].nodes[0].x += 30;
       }, true},
      {"a layer of another master emptied", [&](Font& f) { glyph(f, "i").layers["m02"] = Layer{}; }, true},
      {"a mark renamed", [&](Font& f) {
         glyph(f, "gravecomb").name = "gravecmb";
         reindex_glyphs(f);
       }, false},
      {"a code point changed", [&](Font& f) { glyph(f, "a").unicodes = {0xE0}; }, false},
      {"the master's layer emptied", [&](Font& f) { glyph(f, "i").layers["m01"].contours.clear(); }, false},
      {"a glyph added", [&](Font& f) {
         f.glyphs.emplace_back(drawn_glyph("f_i", std::nullopt, 550, 50, 500));
         reindex_glyphs(f);
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    SuggestionCache cache;
    ASSERT_TRUE(answered(cache, base, 1, 7).current);
    Font font = base;
    c.make(font);
    const SuggestionLists expected = compute_suggestion_lists(font, "m01");
    const ShownSuggestions at_once = suggestion_lists_in_background(cache, font, "m01", 2, 7);
    EXPECT_EQ(at_once.current, c.kept);
    if (!c.kept) {
      EXPECT_FALSE(expected.composable == before.composable && expected.ligatures == before.ligatures &&
                   expected.marks_to_draw == before.marks_to_draw)
          << "a change the lists must show";
    }
    const ShownSuggestions shown = answered(cache, font, 2, 7);
    ASSERT_TRUE(shown.current && shown.lists);
    expect_same_lists(*shown.lists, expected);
    // The kept lists are compared with the font they were computed from, not
    // the last one seen: a later return of the code point computes again.
    if (c.kept) {
      Font later = font;
      glyph(later, "a").unicodes = {0xE0};
      EXPECT_FALSE(suggestion_lists_in_background(cache, later, "m01", 3, 7).current);
      expect_same_lists(*answered(cache, later, 3, 7).lists, compute_suggestion_lists(later, "m01"));
    }
  }
}

}  // namespace
}  // namespace quillora
