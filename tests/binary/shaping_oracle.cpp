// Shaping against HarfBuzz's own command-line shaper: glyph ids, clusters
// (in bytes), advances and offsets of Latin, Hebrew and Arabic strings, with
// features switched on and off, and of a variable font at several locations.
#include <gtest/gtest.h>

#include <regex>

#include "core/binary/shaping.h"
#include "font_corpus.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

const fs::path kNoto = "/usr/share/fonts/truetype/noto";
const fs::path kInter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

// Runs hb-shape once and picks each glyph out of its JSON with a regex. A process that does not
// start or fails gives nullopt, while output in which no glyph matches gives an empty vector, so
// the tests check for both before they compare.
std::optional<std::vector<ShapedGlyph>> hb_shape(const fs::path& font, const std::string& text,
                                                 const std::string& features, const std::string& variations) {
  // The regex takes only digits after "g", hence glyph ids and not names. Clusters must count
  // UTF-8 bytes: in Hebrew or Arabic text each letter is two bytes, so character counts would
  // drift from ours after the first one.
  std::vector<std::string> args = {"--output-format=json", "--no-glyph-names", "--utf8-clusters"};
  if (!features.empty()) args.push_back("--features=" + features);
  if (!variations.empty()) args.push_back("--variations=" + variations);
  args.push_back(font.string());
  args.push_back(text);
  auto r = run_process({.program = "hb-shape", .args = args, .time_limit = std::chrono::seconds(30)});
  if (!r || !r->succeeded()) return std::nullopt;
  std::vector<ShapedGlyph> out;
  static const std::regex glyph(
      R"re(\{"g":(\d+),"cl":(\d+),"dx":(-?\d+),"dy":(-?\d+),"ax":(-?\d+),"ay":(-?\d+)\})re");
  for (std::sregex_iterator it(r->out.begin(), r->out.end(), glyph), end; it != end; ++it) {
    const std::smatch& m = *it;
    // The JSON has the offsets before the advances, but ShapedGlyph takes the x advance first,
    // hence the order 5, 3, 4. The vertical advance, group 6, is matched and dropped.
    out.push_back({static_cast<uint32_t>(std::stoul(m[1])), static_cast<uint32_t>(std::stoul(m[2])),
                   std::stod(m[5]), std::stod(m[3]), std::stod(m[4])});
  }
  return out;
}

struct Case {
  const char* font;
  const char* text;
  // The same settings stand here for our shaper and in hb_features in hb-shape's own syntax; a
  // change to one needs the same change to the other.
  std::vector<FeatureSetting> features;
  const char* hb_features;
};

TEST(ShapingOracle, RunsAndParagraphsEqualHbShape) {
  if (!find_program("hb-shape")) GTEST_SKIP() << "hb-shape is not installed";
  const std::vector<Case> cases = {
      {"NotoSans-Regular.ttf", "Affine office, AVATAR fi", {}, ""},
      {"NotoSans-Regular.ttf", "Affine office fi", {{"liga", false}}, "-liga"},
      {"NotoSans-Regular.ttf", "1/2 0123", {{"frac", true}, {"onum", true}}, "+frac,+onum"},
      {"NotoSansHebrew-Regular.ttf", "\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05B9\u05DC\u05DD", {}, ""},
      {"NotoSansArabic-Regular.ttf", "\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645", {}, ""},
      {"NotoSansArabic-Regular.ttf", "\u0644\u0627 \u0628\u0628\u0628", {{"liga", false}, {"init", false}},
       "-liga,-init"},
  };
  for (const Case& c : cases) {
    const fs::path path = kNoto / c.font;
    // GTEST_SKIP returns from the test, so a missing font also ends the cases after it.
    if (!fs::exists(path)) GTEST_SKIP() << path << " is not installed";
    auto font = load_binary_font(read_bytes(path), Lang::Fr);
    ASSERT_TRUE(font.ok()) << font.error();
    auto expected = hb_shape(path, c.text, c.hb_features, "");
    ASSERT_TRUE(expected && !expected->empty()) << c.text;
    EXPECT_EQ(shape_run(*font, c.text, c.features, {}), *expected) << c.font << " " << c.text;
    EXPECT_EQ(shape_paragraph(*font, c.text, c.features, {}, std::nullopt, 0).glyphs, *expected)
        << c.font << " " << c.text;
  }
}

TEST(ShapingOracle, VariableFontAtLocations) {
  if (!find_program("hb-shape")) GTEST_SKIP() << "hb-shape is not installed";
  if (!fs::exists(kInter)) GTEST_SKIP() << kInter << " is not installed";
  auto font = load_binary_font(read_bytes(kInter), Lang::Fr);
  ASSERT_TRUE(font.ok()) << font.error();
  const std::string text = "Wavy office AVATAR 1234";
  for (float weight : {100.0f, 450.0f, 900.0f}) {
    // The cast turns 450.0f into "wght=450". It loses nothing for these whole weights, but with a
    // fractional one the two shapers would work at different locations.
    const std::string variation = "wght=" + std::to_string(static_cast<int>(weight));
    auto expected = hb_shape(kInter, text, "", variation);
    ASSERT_TRUE(expected && !expected->empty());
    EXPECT_EQ(shape_run(*font, text, {}, {{"wght", weight}}), *expected) << variation;
    EXPECT_EQ(shape_paragraph(*font, text, {}, {{"wght", weight}}, std::nullopt, 1).glyphs, *expected) << variation;
  }
}

}  // namespace
