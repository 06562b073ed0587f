// The options bar's arithmetic: squeeze steps and the widths they give,
// instance matching, the build summary, and the sample editing rules.
#include <gtest/gtest.h>

#include "app/ui/menu_bodies.h"
#include "app/shell/settings.h"
#include "app/ui/preview/preview_options.h"
#include "app/ui/preview/preview_paint_state.h"
#include "core/model/font.h"
#include "core/preview/script_sample.h"

using namespace quillora;

// An overflow is absorbed in one step with 4 to spare, so 0 and 30 give 34, while spare room is
// given back 40 at a time: 100 and -100 give 60. Growth asks for a redrawn frame as well as a
// repaint; relaxing asks for the repaint alone.
TEST(PreviewOptionsBar, SqueezeGrowsAtOnceAndRelaxesBySteps) {
  struct Case {
    float squeeze, overflow, next;
    bool redraw, repaint;
  };
  // The edges of the rule: 250 with 40 stops at the cap of 260 instead of 294, and once there a
  // further 40 changes nothing and requests no redraw. 20 with -200 stops at 0. An overflow of 0.5
  // and a spare room of 50 leave the squeeze where it is; that dead zone keeps it from swinging
  // between two values.
  const Case cases[] = {
      {0, 30, 34, true, true},       {100, -100, 60, false, true}, {100, -50, 100, false, false},
      {0, 0.5f, 0, false, false},    {0, -100, 0, false, false},   {250, 40, 260, true, true},
      {260, 40, 260, false, false},  {20, -200, 0, false, true},
  };
  for (const Case& c : cases) {
    const SqueezeStep step = squeeze_step(c.squeeze, c.overflow);
    EXPECT_EQ(step.squeeze, c.next) << c.squeeze << " " << c.overflow;
    EXPECT_EQ(step.redraw_frame, c.redraw) << c.squeeze << " " << c.overflow;
    EXPECT_EQ(step.repaint, c.repaint) << c.squeeze << " " << c.overflow;
  }
  // The slider goes from 120 wide with no squeeze to 50 at the cap, so it stays usable however
  // tight the bar gets.
  EXPECT_EQ(bar_slider_width(0), 120);
  EXPECT_EQ(bar_slider_width(260), 50);
  // The list and the sizes field are checked part way and at the cap: 110 falls to 76, and 74 to
  // 60.
  EXPECT_EQ(direction_list_width(150), 110);
  EXPECT_EQ(direction_list_width(260), 76);
  EXPECT_EQ(sizes_field_width(190), 74);
  EXPECT_EQ(sizes_field_width(260), 60);
  // The edge keeps its decimal, 812.5, while a whole 800 is written without one.
  EXPECT_EQ(bar_trace_line(812.5f, 800, 0), "barre : bord 812.5 droite 800 reprise 0");
}

// The tolerance is strict: 0.4 away matches and 0.5 away does not. 700.5 has an exact float value,
// so that case falls right on the limit.
TEST(PreviewOptionsBar, InstancesMatchWithinHalfAUnit) {
  const Location bold{{"wght", 700}};
  EXPECT_TRUE(instance_matches(bold, {{"wght", 700.4f}}));
  EXPECT_FALSE(instance_matches(bold, {{"wght", 700.5f}}));
  // An axis the instance names must be present in the location; a missing one is a mismatch, not a
  // default value.
  EXPECT_FALSE(instance_matches(bold, {}));
  EXPECT_FALSE(instance_matches(bold, {{"wdth", 700}}));
  // An instance without axes asks for nothing, so it matches every location, and axes it does not
  // name are ignored.
  EXPECT_TRUE(instance_matches({}, {}));
  EXPECT_TRUE(instance_matches({}, {{"wght", 1}}));
  // Only the axes the instance names move; nothing is added.
  PreviewLocation location{{"wght", 400}, {"wdth", 80}};
  apply_instance(location, {{"wght", 700}, {"opsz", 12}});
  // The whole map is compared, so an "opsz" entry slipping in would fail here just as a changed
  // "wdth" would.
  EXPECT_EQ(location, (PreviewLocation{{"wght", 700}, {"wdth", 80}}));
}

TEST(PreviewOptionsBar, BuildSummaryWordsAndSizes) {
  struct Case {
    uint64_t count;
    const char* fr;
    const char* en;
  };
  // Zero separates the two languages: French takes the singular for 0 and 1, English for 1 alone.
  // The no-break space keeps the number on the same line as its noun.
  const Case cases[] = {{0, "0\u00a0glyphe compil\u00e9 (.notdef compris)", "0\u00a0compiled glyphs (.notdef included)"},
                        {1, "1\u00a0glyphe compil\u00e9 (.notdef compris)", "1\u00a0compiled glyph (.notdef included)"},
                        {2, "2\u00a0glyphes compil\u00e9s (.notdef compris)", "2\u00a0compiled glyphs (.notdef included)"}};
  for (const Case& c : cases) {
    EXPECT_EQ(glyph_count_text(c.count, Lang::Fr), c.fr);
    EXPECT_EQ(glyph_count_text(c.count, Lang::En), c.en);
  }
  // Sizes round to the nearest 1024 bytes: 1535 is just under one and a half and gives 1, 1537 is
  // just over and gives 2.
  EXPECT_EQ(build_size_text(1535, Lang::En), "1\u00a0KB");
  EXPECT_EQ(build_size_text(1537, Lang::Fr), "2\u00a0ko");
  // In order: variable or static, glyph count, bytes, milliseconds. The 3000 bytes are 2.93 units
  // of 1024, shown as 3.
  const BuildFacts facts{true, 9, 3000, 83};
  EXPECT_EQ(preview_build_summary(facts, Lang::Fr), "TTF variable · 9\u00a0glyphes compil\u00e9s (.notdef compris) · 3\u00a0ko · 83\u00a0ms");
  EXPECT_EQ(preview_build_summary({false, 1, 0, 5}, Lang::En), "Static TTF · 1\u00a0compiled glyph (.notdef included) · 0\u00a0KB · 5\u00a0ms");
  // The short form drops the font kind and the glyph count.
  EXPECT_EQ(preview_build_short(facts, Lang::En), "3\u00a0KB · 83\u00a0ms");
}

TEST(PreviewOptionsBar, ANewDocumentResetsSomeOptionsAndCarriesTheRest) {
  PreviewOptions o;
  o.tracking = 40;
  o.bar_squeeze = 90;
  // Four switches go on together so that the reset has to tell them apart: the first two must go
  // off, the last two stay on.
  o.specimen_sheet = o.paper_off = o.waterfall = o.screen_rendering = true;
  o.direction = TextDirection::Rtl;
  o.raster_sizes = "12";
  reset_preview_options_for_document(o);
  EXPECT_EQ(o.tracking, 0);
  EXPECT_EQ(o.bar_squeeze, 0);
  EXPECT_FALSE(o.specimen_sheet);
  EXPECT_FALSE(o.paper_off);
  EXPECT_TRUE(o.waterfall && o.screen_rendering);
  EXPECT_EQ(o.direction, TextDirection::Rtl);
  EXPECT_EQ(o.raster_sizes, "12");
}

TEST(PreviewShapes, ANewFontOrLocationDropsEveryShape) {
  PreviewShapeCache c;
  refresh_shape_cache(c, 1, "wght=400");
  auto fill = std::make_shared<const ColourFill>();
  // One fill shared by all three maps is enough, since the test counts entries and does not look
  // at shapes. The text map has a single number as key, the other two a pair.
  c.text[3] = c.waterfall[{3, 0}] = c.sheet[{3, 42}] = fill;
  refresh_shape_cache(c, 1, "wght=400");
  EXPECT_EQ(c.text.size() + c.waterfall.size() + c.sheet.size(), 3u);
  // An edit rebuilds the font at the same location: its glyphs are drawn afresh.
  refresh_shape_cache(c, 2, "wght=400");
  EXPECT_TRUE(c.text.empty() && c.waterfall.empty() && c.sheet.empty());
  c.text[3] = fill;
  // Here the font number stays at 2 and the location alone differs, so each half of the key is
  // shown to empty the cache by itself.
  refresh_shape_cache(c, 2, "wght=700");
  EXPECT_TRUE(c.text.empty());
}

TEST(PreviewSample, SentencesAreAddedOnALineOfTheirOwn) {
  const std::string row9(ui::kTestSentences[8].sentence.en);
  // Trailing spaces go before the line feed is added. A text of spaces alone counts as empty, so
  // the sentence then starts without a blank line above it.
  EXPECT_EQ(sample_with_sentence("abc  ", row9), "abc\n" + row9);
  EXPECT_EQ(sample_with_sentence("", row9), row9);
  EXPECT_EQ(sample_with_sentence("   ", row9), row9);
  // A Greek-only font cannot show the pangram: its Greek sample stands in.
  Font greek;
  // U+03A2 is unassigned in Unicode, between rho and sigma, so the 25 code points of the range
  // give 24 capitals.
  for (uint32_t c = 0x391; c <= 0x3A9; ++c)
    if (c != 0x3A2) {
      Glyph g;
      g.name = "g" + std::to_string(c);
      g.unicodes = {c};
      greek.glyphs.push_back(std::move(g));
    }
  const auto replaced = script_sample_fallback(default_sample(Lang::Fr), greek);
  ASSERT_TRUE(replaced);
  // A search from position 0 is a starts-with test; the font's own letters may follow the sample.
  EXPECT_EQ(replaced->rfind("Ξεσκεπάζω", 0), 0u);
  const std::string all = ui::all_test_sentences(Lang::Fr);
  // 26 sentences are joined by 25 line feeds, with none after the last.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 25);
  EXPECT_NE(all.back(), '\n');
  EXPECT_EQ(all.substr(0, all.find('\n')), ui::kTestSentences[0].sentence.fr);
}

// The table of test sentences: 26 rows, each title at most 30 characters
// with the row's year where it has one, each sentence 91 to 169 characters;
// the fixed titles and the two sentences given in full as they stand.
TEST(PreviewSample, TheTableOfTestSentences) {
  // Counts characters, not bytes: UTF-8 continuation bytes, 10xxxxxx, are skipped, so "é" counts
  // once though it takes two bytes.
  auto chars = [](std::string_view t) { return std::count_if(t.begin(), t.end(), [](char c) { return (c & 0xC0) != 0x80; }); };
  const char* years[26] = {"1455", "1470", "1501", "1541", "1621", "1692", "", "1757", "1818", "1816", "", "",
                           "1932", "1957", "1954", "", "1937", "", "1979", "", "1994", "1996", "", "", "", ""};
  for (int i = 0; i < 26; ++i) {
    const ui::TestSentence& row = ui::kTestSentences[i];
    for (std::string_view title : {row.label.fr, row.label.en}) {
      EXPECT_LE(chars(title), 30) << title;
      // A dated title must end with a comma, a space and its year. An undated one must not contain
      // ", 1", which would begin such a year; "Cicéro, pica, point" passes because letters follow
      // its commas.
      if (*years[i]) EXPECT_TRUE(title.ends_with(std::string(", ") + years[i])) << title;
      else EXPECT_EQ(title.find(", 1"), std::string_view::npos) << title;
    }
    for (std::string_view sentence : {row.sentence.fr, row.sentence.en}) {
      EXPECT_GE(chars(sentence), 91) << sentence;
      EXPECT_LE(chars(sentence), 169) << sentence;
    }
    // A colon in French follows a no-break space, except in the last row.
    if (i < 25) { EXPECT_EQ(std::string_view(row.sentence.fr).find(" :"), std::string_view::npos) << row.sentence.fr; }
  }
  // Rows are numbered from 1 here, while the table and the years above are indexed from 0: row 6
  // is index 5, whose year is 1692.
  const std::pair<int, TextPair> fixed[] = {
      {6, {"Romain du Roi, 1692", "Romain du Roi, 1692"}},
      {13, {"Times New Roman, 1932", "Times New Roman, 1932"}},
      {14, {"Helvetica et Univers, 1957", "Helvetica and Univers, 1957"}},
      {20, {"D'Ikarus aux fontes variables", "From Ikarus to variable fonts"}},
      {23, {"Cicéro, pica, point", "Cicero, pica, point"}},
      {24, {"Ligatures du f", "f ligatures"}},
      {25, {"Paires à créner", "Kerning pairs"}},
      {26, {"Diacritiques", "Diacritics"}},
  };
  for (const auto& [row, title] : fixed) {
    EXPECT_EQ(std::string_view(ui::kTestSentences[row - 1].label.fr), title.fr) << row;
    EXPECT_EQ(std::string_view(ui::kTestSentences[row - 1].label.en), title.en) << row;
  }
  EXPECT_EQ(std::string_view(ui::kTestSentences[24].sentence.fr),
            "Les paires AV, Ta, To, Ty, Ya, LT, PA et F. réclament un crénage que WAVY, VOYAGE et TYPO révèlent aussitôt.");
  EXPECT_EQ(std::string_view(ui::kTestSentences[24].sentence.en),
            "The pairs AV, Ta, To, Ty, Ya, LT, PA and F. call for kerning that WAVY, VOYAGE and TYPO reveal at once.");
  // This last row is the one exempt from the colon check, as it has a plain space before its
  // colon.
  EXPECT_EQ(std::string_view(ui::kTestSentences[25].sentence.fr),
            "Œuvre, cœur, Æsir, façade, être, naïf, hâte, où, Noël : les accents éprouvent les ancres au-dessus des "
            "panses et sous le ç.");
  EXPECT_EQ(std::string_view(ui::kTestSentences[25].sentence.en),
            "Œuvre, cœur, Æsir, façade, être, naïve, hâte, où, Noël: accents test the anchors above the bowls and "
            "beneath the ç.");
}
