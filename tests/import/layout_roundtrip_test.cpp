// Fonts built by our own compiler from a model with ligatures, kerning with
// groups and exceptions, and mark anchors, imported back: the kerning, the
// anchors and the substitutions come back, agree with HarfBuzz shaping the
// compiled font at each master, and build again.
#include <gtest/gtest.h>

#include "../build/build_fixtures.h"
#include "core/formats/import/import_binary_font.h"
#include "core/formats/import/import_report.h"
#include "core/binary/loaded_font.h"
#include "core/binary/shaping.h"
#include "core/fontbuild/font_build.h"
#include "core/unicode/unicode.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"

namespace quillora::testing {
namespace {

// A small font with known kerning, anchors and one ligature is compiled, imported back and
// compared with its source, once with a single master and once with two. Expected kerning is
// computed from the source model for every pair of the names listed here, then required both of
// the imported model and of the shaped binary. Imported masters are found by weight, not by id or
// position. A second compile and import then shows that the imported model is itself usable.
const std::vector<std::string> kKerned = {"A", "Aacute", "Agrave", "T", "V", "W"};

// Two masters on a weight axis when `variable`, else one.
Font source_font(bool variable) {
  Font f = new_font();
  if (variable) {
    f.axes.push_back(new_axis("wght", "Weight", 400, 400, 700));
    // A copy of the first master, taken before the list grows; only its id, name and weight then
    // change.
    Master bold = f.masters.front();
    bold.id = "m02";
    bold.name = "Bold";
    bold.location["wght"] = 700;
    f.masters.push_back(bold);
  }
  f.glyphs.push_back(test::rect_glyph(f, ".notdef", std::nullopt));
  const std::vector<std::pair<std::string, uint32_t>> letters = {
      {"A", 0x41}, {"Aacute", 0xC1}, {"Agrave", 0xC0}, {"T", 0x54}, {"V", 0x56}, {"W", 0x57}, {"f", 0x66}, {"i", 0x69}};
  for (const auto& [name, cp] : letters) f.glyphs.push_back(test::rect_glyph(f, name, cp));
  f.glyphs.push_back(test::rect_glyph(f, "f_i", std::nullopt));
  f.glyphs.push_back(test::rect_glyph(f, "acute", 0x301, 50, 500, 150, 600, 0));
  // The glyphs were pushed straight into the list, so the index is refreshed before the lookups by
  // name below.
  reindex_glyphs(f);
  f.groups["public.kern1.A"] = {"A", "Aacute", "Agrave"};
  f.groups["public.kern2.V"] = {"V", "W"};
  const double scale[] = {1, 1.5};
  for (size_t m = 0; m < f.masters.size(); ++m) {
    KerningMap& k = f.masters[m].kerning;
    // Three levels of kerning: group with group, glyph with glyph as an exception, and glyph with
    // group. At 400, A V is -100 while Aacute W takes the group value -80, and T W is -40. The
    // factor 1.5 makes these -150, -120 and -60 at 700, all whole numbers, so they can be compared
    // exactly.
    k["public.kern1.A"]["public.kern2.V"] = -80 * scale[m];
    k["A"]["V"] = -100 * scale[m];
    k["T"]["public.kern2.V"] = -40 * scale[m];
    const std::string& id = f.masters[m].id;
    // The base anchor sits at y 700 in the first master and 720 in the second, so an import that
    // ignored the variation would be noticed.
    edit_glyph(f, *glyph_index(f, "A")).layers[id].anchors = {{"top", 250, 700 + 20.0 * m}};
    edit_glyph(f, *glyph_index(f, "acute")).layers[id].anchors = {{"_top", 100, 500}};
  }
  f.features = "feature liga {\n    sub f i by f_i;\n} liga;";
  return f;
}

Bytes built(const Font& font) {
  auto out = compile_ttf(font);
  EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error().message);
  // After a failed compile the caller gets empty bytes, which the test asserts against before
  // going on.
  return out.ok() ? out->bytes : Bytes{};
}

Font imported_font(const Bytes& bytes) {
  auto font = import_binary_font(bytes, Lang::Fr);
  EXPECT_TRUE(font.ok()) << (font.ok() ? "" : font.error());
  return font.ok() ? std::move(font).value() : Font{};
}

// A master without a wght entry counts as weight 400, which is how the static font is matched. The
// result points into the font's own list, so it must not outlive the font; it is null when no
// master has that weight.
const Master* master_at(const Font& font, double weight) {
  for (const Master& m : font.masters) {
    auto it = m.location.find("wght");
    if ((it == m.location.end() ? 400.0 : it->second) == weight) return &m;
  }
  return nullptr;
}

std::string text_of(const Font& font, const std::string& glyph) {
  std::string text;
  // The glyph must exist and have at least one code point. That holds for the kerned letters, but
  // f_i has none.
  unicode::append_utf8(text, static_cast<char32_t>(glyph_by_name(font, glyph)->unicodes.front()));
  return text;
}

// What kern adds to the first glyph's advance in HarfBuzz.
double shaped_kerning(const LoadedFont& font, const std::string& text, const std::vector<AxisSetting>& location) {
  const auto on = shape_run(font, text, {{"kern", true}}, location);
  const auto off = shape_run(font, text, {{"kern", false}}, location);
  EXPECT_EQ(on.size(), 2u);
  EXPECT_EQ(off.size(), 2u);
  // The fallback is no possible kerning value, so a wrong glyph count also fails the caller's
  // comparison.
  return on.size() == 2 && off.size() == 2 ? on[0].x_advance - off[0].x_advance : -1e9;
}

class LayoutRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(LayoutRoundTrip, KerningAnchorsAndLigaturesComeBack) {
  const Font source = source_font(GetParam());
  const Bytes bytes = built(source);
  ASSERT_FALSE(bytes.empty());
  const Font font = imported_font(bytes);
  ASSERT_EQ(font.masters.size(), source.masters.size());
  EXPECT_EQ(font.groups.at("public.kern1.A"), source.groups.at("public.kern1.A"));
  EXPECT_EQ(font.groups.at("public.kern2.V"), source.groups.at("public.kern2.V"));
  auto loaded = load_binary_font(bytes, Lang::Fr);
  ASSERT_TRUE(loaded.ok());
  for (size_t m = 0; m < source.masters.size(); ++m) {
    const double weight = m == 0 ? 400 : 700;
    const Master* master = master_at(font, weight);
    ASSERT_TRUE(master) << weight;
    // The static font has no axis to set, so its location stays empty.
    const std::vector<AxisSetting> location = GetParam() ? std::vector<AxisSetting>{{"wght", float(weight)}}
                                                         : std::vector<AxisSetting>{};
    for (const std::string& a : kKerned) {
      for (const std::string& b : kKerned) {
        // All 36 ordered pairs are tried, including unkerned ones such as V T, so kerning invented
        // by the import fails as well.
        const double expected = pair_kerning(source, source.masters[m].id, a, b);
        EXPECT_EQ(pair_kerning(font, master->id, a, b), expected) << a << " " << b << " at " << weight;
        EXPECT_EQ(shaped_kerning(*loaded, text_of(font, a) + text_of(font, b), location), expected)
            << a << " " << b << " at " << weight;
      }
    }
    const Layer& a_layer = glyph_by_name(font, "A")->layers.at(master->id);
    ASSERT_EQ(a_layer.anchors.size(), 1u);
    EXPECT_EQ(a_layer.anchors[0], (Anchor{"top", 250, 700 + 20.0 * m}));
    EXPECT_EQ(glyph_by_name(font, "acute")->layers.at(master->id).anchors, (std::vector<Anchor>{{"_top", 100, 500}}));
  }
  EXPECT_NE(font.features.find("    sub f i by f_i;"), std::string::npos) << font.features;
  EXPECT_EQ(font.import_report->gsub_feature_tags, std::vector<std::string>{"liga"});

  // Built again from the import, the font still makes its ligature.
  const Bytes rebuilt = built(font);
  ASSERT_FALSE(rebuilt.empty());
  auto reloaded = load_binary_font(rebuilt, Lang::Fr);
  ASSERT_TRUE(reloaded.ok());
  const Font again = imported_font(rebuilt);
  // No feature is requested: liga is on by default in the shaper, so the two letters must merge
  // into one glyph.
  const auto shaped = shape_run(*reloaded, "fi", {}, {});
  ASSERT_EQ(shaped.size(), 1u);
  EXPECT_EQ(again.glyphs.at(shaped[0].glyph_id)->name, "f_i");
  // Ids are not carried across: the imported font is asked by its own first master's id, the
  // source by "m01".
  EXPECT_EQ(pair_kerning(again, again.masters[0].id, "A", "V"), pair_kerning(source, "m01", "A", "V"));
}

INSTANTIATE_TEST_SUITE_P(StaticAndVariable, LayoutRoundTrip, ::testing::Values(false, true));

}  // namespace
}  // namespace quillora::testing
