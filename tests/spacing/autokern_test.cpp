// Automatic kerning: white between facing profiles, touching inks, the
// per-em scale of the limits, existing pairs, cancelling and bad parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/common/text.h"
#include "core/model/font.h"
#include "spacing_fixtures.h"
#include "core/model/glyph_set.h"
#include "core/project/project_file.h"
#include "core/spacing/autokern.h"

namespace quillora {
namespace {

using testing::Box;
using testing::drawn;

// "L": a stem with a foot, deep on its right above the foot, 50 units of
// right side bearing; "H": a flat slab without left side bearing and `gap`
// units on its right; "I": a flat slab 300 units from the origin.
Font capitals(std::uint16_t upm, double gap) {
  Font font = new_font();
  font.info.upm = upm;
  font.glyphs.emplace_back(drawn("L", 'L', 450, {{50, 0, 150, 700}, {50, 0, 400, 100}}));
  font.glyphs.emplace_back(drawn("H", 'H', 50 + gap, {{0, 0, 50, 700}}));
  font.glyphs.emplace_back(drawn("I", 'I', 650, {{300, 0, 350, 700}}));
  reindex_glyphs(font);
  return font;
}

double pair(const Font& font, const char* a, const char* b) {
  const KerningMap& k = font.masters[0].kerning;
  auto row = k.find(a);
  if (row == k.end()) return 0;
  auto v = row->second.find(b);
  return v == row->second.end() ? 0 : v->second;
}

TEST(Autokern, ValuesScaleWithTheEm) {
  // H after H: flat sides, no white; only the touch rule can give a value.
  struct Case {
    std::uint16_t upm;
    double gap;
    double expected;
  } cases[] = {{1000, 10, 15}, {1000, 20, 0}, {2000, 10, 40}, {2000, 30, 0}};
  for (const Case& c : cases) {
    Font font = capitals(c.upm, c.gap);
    auto counts = autokern_master(font, "m01", AutokernParams{});
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->measured, 9u);
    EXPECT_EQ(pair(font, "H", "H"), c.expected) << c.upm << " " << c.gap;
  }
  // L before I: 55 of 64 heights have the foot's white, D = 105 each; the
  // inks stay 350 apart, so the touch rule does not hold the value back.
  struct Strength {
    std::uint16_t upm;
    double strength;
    double expected;
  } strengths[] = {{1000, 0.7, -63}, {1000, 3, -200}, {2000, 3, -271}, {1000, 0.1, 0}};
  for (const Strength& c : strengths) {
    Font font = capitals(c.upm, 100);
    AutokernParams params;
    params.strength = c.strength;
    ASSERT_TRUE(autokern_master(font, "m01", params));
    EXPECT_EQ(pair(font, "L", "I"), c.expected) << c.upm << " " << c.strength;
  }
}

TEST(Autokern, ExistingPairsKeptOrReplaced) {
  Font font = capitals(1000, 100);
  font.masters[0].kerning["L"]["I"] = -5;
  font.masters[0].kerning["H"]["H"] = -7;
  auto kept = autokern_master(font, "m01", AutokernParams{});
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->kept, 2u);
  EXPECT_EQ(kept->written, 2u);
  EXPECT_EQ(pair(font, "L", "I"), -5);
  EXPECT_EQ(pair(font, "H", "H"), -7);  // kept even though it computes 0
  EXPECT_EQ(pair(font, "L", "H"), -25);  // the foot's white, held back by the 50-unit gap
  EXPECT_EQ(pair(font, "L", "L"), -63);

  AutokernParams replace;
  replace.replace = true;
  auto replaced = autokern_master(font, "m01", replace);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->written, 3u);
  EXPECT_EQ(replaced->cleared, 1u);  // H H computes 0
  EXPECT_EQ(pair(font, "L", "I"), -63);
  EXPECT_FALSE(font.masters[0].kerning.contains("H"));  // the pair and its emptied row are gone
}

TEST(Autokern, FamiliesCancelAndRefusals) {
  Font font = capitals(1000, 100);
  font.glyphs.emplace_back(drawn("n", 'n', 500, {{50, 0, 450, 500}}));
  reindex_glyphs(font);
  // caps-caps 9, capital then lowercase 3, lowercase pair 1; n before a
  // capital is never measured.
  Font all = font;
  auto counts = autokern_master(all, "m01", AutokernParams{});
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->measured, 13u);
  EXPECT_FALSE(counts->cancelled);

  const Font kept = font;
  TaskProgress progress;
  progress.cancel = true;
  Font cancelled = font;
  auto stopped = autokern_master(cancelled, "m01", AutokernParams{}, &progress);
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stopped->cancelled);
  EXPECT_EQ(stopped->measured + stopped->written + stopped->kept + stopped->cleared, 0u);
  EXPECT_EQ(project_to_json(cancelled).value(), project_to_json(kept).value());  // byte for byte

  Font flat = font;
  flat.masters[0].x_height = 1;
  EXPECT_EQ(*autokern_master(flat, "m01", AutokernParams{}), AutokernCounts{});

  AutokernParams bad;
  bad.strength = std::numeric_limits<double>::quiet_NaN();
  bad.lang = Lang::En;
  auto refused = autokern_master(font, "m01", bad);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the automatic kerning parameters must be finite numbers");
  EXPECT_TRUE(same_saved_fields(kept, font));
}

}  // namespace
}  // namespace quillora
