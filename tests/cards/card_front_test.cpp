// The card front on fake fonts: upper band facts, character rows, accents,
// the characters-per-line table and the colophon.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "cards/card_fixtures.h"
#include "core/poster/text_frame_layout.h"
#include "core/specimen/card_front.h"

namespace quillora {
namespace {

using namespace card_test;

CardFacts front_facts(bool english = true) { return alpha_facts(english); }

CardContext context_for(const LayoutFont& font, CardFacts facts, double scale = 1) {
  return card_context_for(font, std::move(facts), scale);
}

const TextFrame* frame_starting(const std::vector<TextFrame>& frames, std::string_view prefix) {
  for (const TextFrame& f : frames)
    if (f.text.rfind(prefix, 0) == 0) return &f;
  return nullptr;
}


TEST(CardFront, CopyrightYear) {
  struct Case {
    const char* text;
    std::optional<std::string> year;
  };
  const Case cases[] = {{"© 1998, 2024 Foundry", "1998"}, {"No. 12345", std::nullopt}, {"(c) 2031", "2031"},
                        {"Cut in 1850", std::nullopt},      {"12345 and 2001", "2001"}, {"", std::nullopt},
                        {"x2020y", "2020"}};
  for (const Case& c : cases) EXPECT_EQ(copyright_year(c.text), c.year) << c.text;
}

TEST(CardFront, PageAndUpperBand) {
  FakeFont font = fake_font();
  CardFacts facts = front_facts();
  facts.copyright = "Copyright 2019 Someone";
  facts.features = {"c2sc", "onum"};
  facts.other_styles = {"A", "B", "C", "D", "E", "F"};
  const Poster page = build_card_front(context_for(font.ops, facts), false);
  EXPECT_EQ(page.name, "Alpha Bold — card front");
  EXPECT_EQ(page.width, 210);
  EXPECT_EQ(page.height, 148);
  EXPECT_EQ(page.grid, (PageGrid{12, 4, 0, 4, 0, true}));
  const auto frames = frames_of(page);
  EXPECT_EQ(frames[0].text, "Alpha");
  EXPECT_EQ(frames[0].face, Face::Font);
  EXPECT_EQ(frames[1].text, "Bold");
  EXPECT_NEAR(frames[1].size, 0.48 * frames[0].size, 1e-12);
  const TextFrame* version = frame_starting(frames, "Version ");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text, "Version 1.005, 2019\n412 exported glyphs, 1000 units\nNo kerning\nSmall caps\nTabular figures: 50 % of the em");
  EXPECT_EQ(frame_starting(frames, "A\n")->text, "A\nB\nC\nD\nE");
  // Large counts are grouped in the card's language.
  facts.glyph_count = 6253;
  facts.kerning_pairs = 1805;
  const auto grouped = frames_of(build_card_front(context_for(font.ops, facts), false));
  EXPECT_EQ(frame_starting(grouped, "Version ")->text.find("\n6,253 exported glyphs, 1000 units\n1,805 "), 19u)
      << frame_starting(grouped, "Version ")->text;
  // Lining and old-style figure-height samples.
  int samples = 0;
  for (const TextFrame& f : frames)
    if (f.text == "H123H") {
      ++samples;
      EXPECT_EQ(f.tracking, 80);
    }
  EXPECT_EQ(samples, 2);
  ASSERT_NE(frame_starting(frames, "Set overleaf in 6  8  9  10  12  14  16  20  24  28  36  48 pt"), nullptr);
}

TEST(CardFront, FiguresLines) {
  FakeFont tabular = fake_font({.figure_advance = 625});
  FakeFont proportional = fake_font();
  CardFacts facts = front_facts(false);
  auto facts_frame = [](const Poster& page) { return frame_starting(frames_of(page), "Version ")->text; };
  EXPECT_NE(facts_frame(build_card_front(context_for(tabular.ops, facts), false))
                .find("Chiffres à chasse fixe : 62,5 % du cadratin"),
            std::string::npos);
  // Figures of two widths: "1" narrower.
  LayoutFont mixed = proportional.ops;
  auto shape = mixed.shape_run;
  mixed.shape_run = [shape](std::string_view text, const std::vector<FeatureSetting>& f,
                            const std::vector<AxisSetting>& l) {
    auto glyphs = shape(text, f, l);
    for (auto& g : glyphs)
      if (g.glyph_id == '1') g.x_advance = 300;
    return glyphs;
  };
  facts.features = {"tnum"};
  EXPECT_NE(facts_frame(build_card_front(context_for(mixed, facts), false))
                .find("Chiffres proportionnels\ntabulaires en option (tnum)"),
            std::string::npos);
}

TEST(CardFront, CapitalRowsSplit) {
  FakeFont font = fake_font();
  CardContext context = context_for(font.ops, front_facts());
  const double letter = text_width_mm(context, Face::Font, "A", 10);
  const std::u32string capitals = range(U'A', U'Z');
  // 24 capitals fit: the split moves to 23 so three go with the tail.
  CapitalRows rows = split_capitals_rows(context, "abc", capitals, "123", 10, 24 * letter + 1e-9);
  EXPECT_EQ(rows.text, "abc\nABCDEFGHIJKLMNOPQRSTUVW\nXYZ 123");
  EXPECT_TRUE(rows.fits);
  // Three capitals that do not fit together are not moved.
  rows = split_capitals_rows(context, "", U"ABC", "", 10, 2 * letter + 1e-9);
  EXPECT_EQ(rows.text, "AB\nC");
  // Nothing fits: an empty second row, all capitals in the third.
  rows = split_capitals_rows(context, "", U"ABCD", "1", 10, letter / 2);
  EXPECT_EQ(rows.text, "ABCD 1");
  EXPECT_FALSE(rows.fits);
}

TEST(CardFront, LigaturesAndCapitalsOnly) {
  FakeFont with_fi = fake_font({.ligatures = {"fi", "ck"}});
  FakeFont without = fake_font();
  auto charset = [](const LayoutFont& font) {
    const auto frames = frames_of(build_card_front(context_for(font, front_facts()), false));
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
      if (frames[i].text == "Character set") return frames[i + 1].text;
    return std::string();
  };
  EXPECT_EQ(charset(with_fi.ops).substr(0, 35), "abcdefghijklmnopqrstuvwxyz ckfiß\nA");
  EXPECT_EQ(charset(without.ops).substr(0, 31), "abcdefghijklmnopqrstuvwxyz ß\nA");
  // The card text of the front: the same rows, the ligatures of several
  // letters in brackets so that the reader takes each for one sign.
  const std::string printed = charset(with_fi.ops);
  const std::string transcribed = card_front_transcription(context_for(with_fi.ops, front_facts()));
  const std::size_t row = printed.find('\n');
  EXPECT_EQ(transcribed, "abcdefghijklmnopqrstuvwxyz [ck][fi]ß" + printed.substr(row) + "\n");
  EXPECT_EQ(card_front_transcription(context_for(without.ops, front_facts())), charset(without.ops) + "\n");
  FakeFont capitals_only = fake_font({.missing = range(U'a', U'z') + U"ß"});
  const std::string rows = charset(capitals_only.ops);
  EXPECT_EQ(rows.substr(0, 1), "A");
  EXPECT_EQ(rows.find("a"), std::string::npos);
}

TEST(CardFront, AccentsAreCutWithACount) {
  FakeFont font = fake_font();
  CardFacts facts = front_facts();
  for (char32_t c = 0xC0; c <= 0x24F; ++c) facts.chars.push_back(c);
  const auto frames = frames_of(build_card_front(context_for(font.ops, facts), false));
  const TextFrame* label = frame_starting(frames, "Accents and signs (+ ");
  ASSERT_NE(label, nullptr);
  const auto count = std::stoul(label->text.substr(21));
  EXPECT_GT(count, 0u);
  // Few extras: one line, no count.
  facts.chars = {0xE9, 0xC9};
  const auto few = frames_of(build_card_front(context_for(font.ops, facts), false));
  const TextFrame* plain = frame_starting(few, "Accents and signs");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->text, "Accents and signs");
  for (std::size_t i = 0; i + 1 < few.size(); ++i)
    if (&few[i] == plain) { EXPECT_EQ(few[i + 1].text, "é É"); }
  facts.chars = {0x41, 0x61};
  EXPECT_EQ(frame_starting(frames_of(build_card_front(context_for(font.ops, facts), false)), "Accents"), nullptr);
}

TEST(CardFront, CharactersPerLineTable) {
  // 500 units at 1 pt are 0.25 mm.
  LayoutFont font = fake_font().ops;
  const double upm = 500 * kPointMm / 0.25;
  font.units_per_em = [upm] { return upm; };
  for (const double scale : {1.0, kLargeCardScale}) {
    const bool large = scale > 1;
    const auto frames = frames_of(build_card_front(context_for(font, front_facts(), scale), large));
    const TextFrame* head = frame_starting(frames, "Number of lowercase letters");
    ASSERT_NE(head, nullptr);
    // The size column, then one count column per line length.
    std::size_t i = 0;
    while (&frames[i] != head) ++i;
    const std::string& sizes = frames[i + 1].text;
    const std::string& at30 = frames[i + 2].text;
    const std::string& at50 = frames[i + 4].text;
    if (!large) {
      EXPECT_EQ(sizes, "6\n8\n9\n10\n12");
      EXPECT_EQ(at30.substr(0, 3), "20\n");
      EXPECT_EQ(at50.substr(at50.find('\n', at50.find('\n') + 1) + 1, 3), "22\n");
    } else {
      EXPECT_EQ(sizes, "8\n9\n10\n12\n14");
      // 30 × 297/210 mm at 8 pt: floor(42.43 / 2) = 21.
      EXPECT_EQ(at30.substr(0, 3), "21\n");
    }
    EXPECT_NE(frame_starting(frames, "30"), nullptr);
  }
  // Lowercase letters without advance: counts of 0, no infinity.
  LayoutFont flat = fake_font().ops;
  auto shape = flat.shape_run;
  flat.shape_run = [shape](std::string_view text, const std::vector<FeatureSetting>& f,
                           const std::vector<AxisSetting>& l) {
    auto glyphs = shape(text, f, l);
    for (auto& g : glyphs)
      if (g.glyph_id >= 'a' && g.glyph_id <= 'z') g.x_advance = 0;
    return glyphs;
  };
  const auto flat_frames = frames_of(build_card_front(context_for(flat, front_facts()), false));
  EXPECT_NE(frame_starting(flat_frames, "0\n0\n0\n0\n0"), nullptr);
  // Without lowercase letters there is no table.
  FakeFont capitals = fake_font({.missing = range(U'a', U'z')});
  EXPECT_EQ(frame_starting(frames_of(build_card_front(context_for(capitals.ops, front_facts()), false)), "Number"),
            nullptr);
}

TEST(CardFront, ColophonFullStops) {
  FakeFont font = fake_font();
  struct Case {
    const char* copyright;
    const char* license;
    const char* start;
  };
  const Case cases[] = {
      {"© 2020 Someone", "", "© 2020 Someone. Specimen card after"},
      {"Hello!", "", "Hello! Specimen card after"},
      {"  A ", " OFL. ", "A OFL. Specimen"},
      {"", "", "Specimen card after the German"},
  };
  for (const Case& c : cases) {
    CardFacts facts = front_facts();
    facts.copyright = c.copyright;
    facts.license = c.license;
    const auto frames = frames_of(build_card_front(context_for(font.ops, facts), false));
    const TextFrame* colophon = nullptr;
    for (const TextFrame& f : frames)
      if (f.text.find("Set with Quillora.") != std::string::npos) colophon = &f;
    ASSERT_NE(colophon, nullptr);
    EXPECT_EQ(colophon->text.rfind(c.start, 0), 0u) << colophon->text;
  }
}

// A licence of many paragraphs: the colophon frame stops above the footer
// (the vendor code), holds all the text it is given, and keeps the card's
// own sentences after the licence cut at a word with an ellipsis.
TEST(CardFront, ALongLicenceIsCutAboveTheFooter) {
  FakeFont font = fake_font();
  std::string licence;
  for (int i = 0; i < 60; ++i)
    licence += "Permission is hereby granted, free of charge, to any person obtaining a copy of this font. ";
  for (const bool large : {false, true})
    for (const bool english : {true, false}) {
      CardFacts facts = front_facts(english);
      facts.copyright = "\u00A9 2024 Fonderie";
      facts.license = licence;
      facts.vendor_id = "FOND";
      const CardContext context = context_for(font.ops, facts, large ? kLargeCardScale : 1);
      const Poster page = build_card_front(context, large);
      const auto frames = frames_of(page);
      const TextFrame& footer = frames.back();
      ASSERT_EQ(footer.text, "FOND 1.005");
      const TextFrame* colophon = frame_starting(frames, "\u00A9 2024 Fonderie Permission");
      ASSERT_NE(colophon, nullptr) << large << english;
      EXPECT_LE(colophon->y + colophon->h, footer.y) << large << english;
      EXPECT_LE(colophon->y + colophon->h, page.height);
      EXPECT_NE(colophon->text.find("\u2026 "), std::string::npos) << colophon->text;
      const std::string maker = english ? "Set with Quillora." : "Composée avec Quillora.";
      EXPECT_EQ(colophon->text.substr(colophon->text.size() - maker.size()), maker) << colophon->text;
      // Laid out as the page sets it, the cut text fills the frame without
      // overflowing it.
      TextFrame as_set = *colophon;
      as_set.face = Face::Font;
      as_set.vars.clear();
      const TextLayout layout = layout_text_frame(as_set, page, card_face_font(font.ops, Face::Label));
      EXPECT_FALSE(layout.overflow) << large << english;
      EXPECT_GE(layout.lines.size(), 3u);
    }
}

TEST(CardFront, LargeCardAndEmptyFont) {
  FakeFont font = fake_font();
  const Poster large = build_card_front(context_for(font.ops, front_facts(), kLargeCardScale), true);
  EXPECT_EQ(large.width, 297);
  EXPECT_EQ(large.height, 210);
  EXPECT_NEAR(large.margins[0], 10 * kLargeCardScale, 1e-12);
  const LayoutFont nothing = glyphless_font();
  CardFacts facts = front_facts();
  facts.cap_height = std::nan("");
  facts.units_per_em = 0;
  const Poster empty = build_card_front(context_for(nothing, facts), false);
  const auto frames = frames_of(empty);
  EXPECT_EQ(frames[0].face, Face::LabelBold);
  expect_finite_items(empty);
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

TEST(CardFront, GoldenItemListOfTheA5Front) {
  FakeFont font = fake_font({.missing = U"ß", .ligatures = {"fi"}});
  CardFacts facts = front_facts(false);
  facts.designer = "Éva Martin";
  facts.manufacturer = "Fonderie";
  facts.manufacturer_url = "https://example.org";
  facts.description = "Une linéale de labeur.";
  facts.copyright = "© 2024 Fonderie";
  facts.license = "OFL";
  facts.vendor_id = "FOND";
  facts.kerning_pairs = 120;
  facts.features = {"kern", "liga"};
  facts.other_styles = {"Regular", "Italic"};
  facts.chars = {0xC9, 0xE9, 0xE8, 0x2026};
  expect_golden_items(build_card_front(context_for(font.ops, facts), false), "front_a5_fake.txt");
}

}  // namespace
}  // namespace quillora
