// The specimen page on fake fonts drawing chosen characters.
#include <gtest/gtest.h>

#include <cmath>

#include "cards/card_fixtures.h"
#include "core/specimen/card_context.h"
#include "core/specimen/specimen_page.h"

namespace quillora {
namespace {

using namespace card_test;

CardFacts page_facts(bool english = true) {
  CardFacts facts;
  facts.family = "Alpha";
  facts.style = "Bold";
  facts.master_id = "m02";
  facts.location = {{"wght", 700.f}};
  facts.glyph_count = 412;
  facts.english = english ? 1 : 0;
  return facts;
}



TEST(SpecimenPage, FullFont) {
  FakeFont font = fake_font();
  const Poster page = build_specimen_page(page_facts(), font.ops);
  EXPECT_EQ(page.name, "Specimen Alpha");
  EXPECT_EQ(page.width, 210);
  EXPECT_EQ(page.height, 297);
  EXPECT_EQ(page.grid, (PageGrid{6, 5, 0, 5, 14, true}));
  ASSERT_EQ(page.items.size(), 9u);
  const auto frames = frames_of(page);
  ASSERT_EQ(frames.size(), 8u);
  // 5 letters × 500 units at 118 pt is 104 mm, under 180: capped at 118.
  EXPECT_EQ(frames[0].face, Face::Font);
  EXPECT_EQ(frames[0].size, 118);
  EXPECT_GE(frames[0].h, 48);
  EXPECT_NEAR(frames[0].leading, 0.95 * 118, 1e-12);
  EXPECT_EQ(frames[0].vars, page_facts().location);
  EXPECT_EQ(frames[1].text, "BOLD · 412 EXPORTED GLYPHS");
  EXPECT_EQ(frames[2].text,
            "ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
            "abcdefghijklmnopqrstuvwxyz\n"
            "1234567890 &?!«»“”@");
  EXPECT_EQ(frames[5].text, "Aa Gg Rr");
  EXPECT_EQ(frames[6].text, "1234567890");
  EXPECT_EQ(frames[6].y, 211);
  const auto* rule = std::get_if<ShapeItem>(&page.items[7]);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->kind, ShapeKind::Line);
  EXPECT_EQ(rule->y, 270);
  EXPECT_EQ(frames[7].text, "Quillora · Poster view · Alpha Bold · specimen");
  EXPECT_EQ(frames[7].y, 273);
  // The halves from the column edges.
  EXPECT_NEAR(frames[3].x, 15, 1e-9);
  EXPECT_NEAR(frames[3].w, 87.5, 1e-9);
  EXPECT_NEAR(frames[4].x, 107.5, 1e-9);
  EXPECT_NEAR(frames[4].w, 87.5, 1e-9);
  for (const TextFrame& frame : frames) EXPECT_EQ(frame.master, "m02");
}

TEST(SpecimenPage, LanguagesDifferOnlyInTheirTexts) {
  FakeFont font = fake_font();
  const auto en = frames_of(build_specimen_page(page_facts(true), font.ops));
  const auto fr = frames_of(build_specimen_page(page_facts(false), font.ops));
  ASSERT_EQ(en.size(), fr.size());
  for (std::size_t i = 0; i < en.size(); ++i) {
    EXPECT_EQ(en[i].x, fr[i].x);
    EXPECT_EQ(en[i].y, fr[i].y);
    EXPECT_EQ(en[i].size, fr[i].size);
  }
  EXPECT_EQ(fr[1].text, "BOLD · 412 GLYPHES EXPORTÉS");
  EXPECT_EQ(fr[7].text, "Quillora · vue Affiche · Alpha Bold · spécimen");
}

// A face taller than the letter pairs' and the figures' frames (a CJK face's
// ascent and descent) is set smaller so that its line fits; a caption wider
// than the page is set smaller on its line, never dropped.
TEST(SpecimenPage, TallFacesAndLongCaptionsAreSetSmallerToFit) {
  FakeFont plain = fake_font();
  const auto usual = frames_of(build_specimen_page(page_facts(), plain.ops));
  EXPECT_EQ(usual[5].size, 92);
  EXPECT_EQ(usual[6].size, 44);
  EXPECT_NEAR(usual[1].size, 7 * kCaptionScale, 1e-12);
  EXPECT_NEAR(usual[7].size, 7 * kCaptionScale, 1e-12);

  FakeFont tall = fake_font();
  tall.ops.extents = [] { return std::pair<double, double>{1160, -288}; };
  CardFacts facts = page_facts();
  facts.designer = "The Typography Department of a Very Large Type Foundry With a Long Name and Many Offices Abroad";
  facts.family = "Alpha Extended Display Compressed Experimental Release for Signage and Wayfinding Systems";
  facts.style = "Condensed Extra Bold Italic";
  const auto frames = frames_of(build_specimen_page(facts, tall.ops));
  ASSERT_EQ(frames.size(), 8u);
  for (const std::size_t i : {5u, 6u}) {
    const auto [ascent, descent] = face_extents_mm(tall.ops, Face::Font, frames[i].size);
    EXPECT_LE(ascent + descent, frames[i].h) << frames[i].text;
  }
  // The pairs no smaller than they must be; the figures fitted already.
  const auto [ascent, descent] = face_extents_mm(tall.ops, Face::Font, frames[5].size);
  EXPECT_GT(ascent + descent, 0.95 * frames[5].h);
  EXPECT_EQ(frames[6].size, 44);
  EXPECT_NEAR(frames[5].leading / frames[5].size, 84.0 / 92, 1e-12);
  for (const std::size_t i : {1u, 7u}) {
    EXPECT_LT(frames[i].size, 7 * kCaptionScale) << frames[i].text;
    EXPECT_GT(frames[i].size, 2 * kCaptionScale) << frames[i].text;
  }
}

TEST(SpecimenPage, UndrawableFamilyInTheCaptionFace) {
  FakeFont font = fake_font({.missing = U"ä"});
  CardFacts facts = page_facts();
  facts.family = "Bär";
  const auto frames = frames_of(build_specimen_page(facts, font.ops));
  EXPECT_EQ(frames[0].face, Face::LabelBold);
  EXPECT_TRUE(frames[0].vars.empty());
  CardContext context = new_card_font(font.ops, {});
  const double w1 = text_width_mm(context, Face::LabelBold, "Bär", 1);
  EXPECT_NEAR(frames[0].size, kCaptionScale * std::min(180 / w1, 118.0), 1e-9);
}

TEST(SpecimenPage, FactsLineNames) {
  FakeFont font = fake_font();
  CardFacts facts = page_facts();
  facts.manufacturer = "Fonderie";
  EXPECT_EQ(frames_of(build_specimen_page(facts, font.ops))[1].text, "BOLD · 412 EXPORTED GLYPHS · FONDERIE");
  facts.designer = "Éva";
  EXPECT_EQ(frames_of(build_specimen_page(facts, font.ops))[1].text, "BOLD · 412 EXPORTED GLYPHS · ÉVA");
}

TEST(SpecimenPage, PairFallbackAndNoFigures) {
  FakeFont no_lower = fake_font({.missing = range(U'a', U'z') + range(U'0', U'9')});
  const auto frames = frames_of(build_specimen_page(page_facts(), no_lower.ops));
  ASSERT_EQ(frames.size(), 7u);  // no figures frame
  EXPECT_EQ(frames[5].text, "A G R");
  // Capitals and the signs line without figures.
  EXPECT_EQ(frames[2].text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ\n&?!«»“”@");
  FakeFont no_agr = fake_font({.missing = range(U'a', U'z') + U"AGR"});
  EXPECT_EQ(frames_of(build_specimen_page(page_facts(), no_agr.ops))[5].text, "");
}

TEST(SpecimenPage, AFontThatDrawsNothingStillGivesAPage) {
  const LayoutFont nothing = glyphless_font();
  const Poster page = build_specimen_page(page_facts(), nothing);
  const auto frames = frames_of(page);
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(frames[0].face, Face::LabelBold);
  EXPECT_EQ(frames[2].text, "");
  EXPECT_EQ(frames[3].text, "");
  for (const TextFrame& f : frames)
    EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.h) && f.h >= 0 && f.size > 0);
}

}  // namespace
}  // namespace quillora
