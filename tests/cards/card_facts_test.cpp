// The facts a card shows, gathered from a font record, and the text forms
// that pick what the font can draw.
#include <gtest/gtest.h>

#include "cards/card_fixtures.h"
#include "core/model/font.h"

namespace quillora {
namespace {

using namespace card_test;

Master master(std::string id, std::string name, double cap_height = 700) {
  Master m;
  m.id = std::move(id);
  m.name = std::move(name);
  m.cap_height = cap_height;
  return m;
}

TEST(CardFacts, MasterChoice) {
  Font font = new_font();
  font.masters = {master("m01", "Light", 650), master("m02", "Bold", 720)};
  font.masters[1].location["wght"] = 700.25;
  font.masters[1].location["wdth"] = 100;
  EXPECT_EQ(collect_card_facts(font, "m03", {}, Lang::Fr).master_id, "m01");
  const CardFacts bold = collect_card_facts(font, "m02", {}, Lang::En);
  EXPECT_EQ(bold.style, "Bold");
  EXPECT_EQ(bold.cap_height, 720);
  EXPECT_EQ(bold.location, (std::vector<FrameVar>{{"wdth", 100.f}, {"wght", 700.25f}}));
  EXPECT_EQ(bold.english, 1);
  EXPECT_EQ(bold.master_count, 2u);

  font.masters.clear();
  const CardFacts none = collect_card_facts(font, "m01", {}, Lang::Fr);
  EXPECT_EQ(none.master_id, "m01");
  EXPECT_EQ(none.style, "Regular");
  EXPECT_EQ(none.ascender, 800);
  EXPECT_EQ(none.descender, -200);
  EXPECT_EQ(none.x_height, 500);
  EXPECT_EQ(none.cap_height, 700);
  EXPECT_EQ(none.italic_angle, 0);
  EXPECT_EQ(none.master_count, 0u);
}

TEST(CardFacts, VersionAndVendor) {
  struct Case {
    std::uint16_t major, minor;
    const char* vendor;
    const char* version;
    const char* vendor_id;
  };
  const Case cases[] = {{1, 5, "NONE", "1.005", ""},       {1, 0, "  ABCD ", "1.000", "ABCD"},
                        {2, 15, " NONE ", "2.015", "NONE"}, {3, 1234, "", "3.1234", ""}};
  for (const Case& c : cases) {
    Font font = new_font();
    font.info.version_major = c.major;
    font.info.version_minor = c.minor;
    font.info.vendor_id = c.vendor;
    const CardFacts facts = collect_card_facts(font, "m01", {}, Lang::Fr);
    EXPECT_EQ(facts.version, c.version);
    EXPECT_EQ(facts.vendor_id, c.vendor_id) << c.vendor;
  }
}

TEST(CardFacts, StylesCharactersGlyphsAndKerning) {
  Font font = new_font();
  font.masters = {master("m01", "Regular"), master("m02", "Bold")};
  font.instances = {{"Regular", {}}, {"Medium", {}}, {"Bold", {}}};
  Glyph a = new_glyph("A", 0x41);
  a.unicodes.push_back(0x61);
  Glyph a2 = new_glyph("A.alt", 0x41);
  Glyph hidden = new_glyph("B", 0x42);
  hidden.export_ = false;
  Glyph surrogate = new_glyph("bad", 0xD800);
  surrogate.unicodes.push_back(0x110000);
  font.glyphs = {new_glyph(".notdef"), a, a2, hidden, surrogate};
  font.masters[0].kerning["A"]["V"] = -50;
  font.masters[0].kerning["A"]["W"] = -40;
  font.masters[0].kerning["T"]["o"] = -60;
  const CardFacts facts = collect_card_facts(font, "m01", {"liga", "smcp"}, Lang::Fr);
  EXPECT_EQ(facts.other_styles, (std::vector<std::string>{"Bold", "Medium"}));
  EXPECT_EQ(facts.chars, (std::vector<std::uint32_t>{0x41, 0x61}));
  EXPECT_EQ(facts.glyph_count, 4u);  // .notdef, A, A.alt, bad; not the unexported B
  EXPECT_EQ(facts.kerning_pairs, 3u);
  EXPECT_EQ(facts.features, (std::vector<std::string>{"liga", "smcp"}));
  EXPECT_EQ(collect_card_facts(font, "m02", {}, Lang::Fr).kerning_pairs, 0u);
}

TEST(CardForms, FirstSupportedForm) {
  FakeFont no_sharp_s = fake_font({.missing = U"ß"});
  std::u32string lower;
  for (char32_t c = U'a'; c <= U'z'; ++c) lower += c;
  FakeFont capitals_only = fake_font({.missing = lower + U"ß"});
  CardContext a = new_card_font(no_sharp_s.ops, {});
  CardContext b = new_card_font(capitals_only.ops, {});
  EXPECT_EQ(first_supported_form(a, "Fußball"), "Fussball");
  EXPECT_EQ(first_supported_form(b, "Fußball"), "FUSSBALL");
  EXPECT_EQ(first_supported_form(a, "Straße"), "Strasse");
  FakeFont nothing = fake_font({.missing = U"Ffußball" + std::u32string(U"FUSBAL")});
  CardContext c = new_card_font(nothing.ops, {});
  EXPECT_EQ(first_supported_form(c, "Fußball"), std::nullopt);
}

TEST(CardForms, SupportedSigns) {
  FakeFont no_curly = fake_font({.missing = U"«»“”"});
  FakeFont no_paren = fake_font({.missing = U"(", .blank = U"7"});
  FakeFont no_dashes = fake_font({.missing = U"—–’"});
  CardContext a = new_card_font(no_curly.ops, {});
  CardContext b = new_card_font(no_paren.ops, {});
  CardContext c = new_card_font(no_dashes.ops, {});
  EXPECT_EQ(supported_signs(a, "«a»"), "\"a\"");
  EXPECT_EQ(supported_signs(b, "(a)"), "a");
  EXPECT_EQ(supported_signs(b, "a7"), std::nullopt);
  EXPECT_EQ(supported_signs(c, "a—b’c"), "a-b'c");
  EXPECT_EQ(supported_signs(a, "“”"), "\"\"");
  FakeFont blank = fake_font({.missing = U"«"});
  CardContext d = new_card_font(blank.ops, {});
  EXPECT_EQ(supported_signs(d, "«"), "“");
  FakeFont no_e_acute = fake_font({.missing = U"é"});
  CardContext e = new_card_font(no_e_acute.ops, {});
  EXPECT_EQ(supported_signs(e, "été"), std::nullopt);
  EXPECT_EQ(word_sign_form(e, "été"), "ÉTÉ");
  FakeFont no_guillemet_no_quote = fake_font({.missing = U"«“\""});
  CardContext f = new_card_font(no_guillemet_no_quote.ops, {});
  EXPECT_EQ(supported_signs(f, "«"), std::nullopt);
}

TEST(CardForms, WidestFittingLine) {
  FakeFont font = fake_font();
  CardContext context = new_card_font(font.ops, {});
  const double letter = text_width_mm(context, Face::Font, "a", 10);
  const double width = 3 * letter / 0.995;  // three letters fit exactly
  EXPECT_EQ(widest_fitting_line({"aaa", "bbb", "cc", "dddd"}, {}, context, 10, width), "bbb");
  EXPECT_EQ(widest_fitting_line({"aaa", "bbb", "cc"}, {"bbb"}, context, 10, width), "aaa");
  EXPECT_EQ(widest_fitting_line({"dddd"}, {}, context, 10, width), std::nullopt);
}

}  // namespace
}  // namespace quillora
