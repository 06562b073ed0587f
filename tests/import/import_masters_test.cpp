// Axes, instances and masters of imported variable fonts, and their layers.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/binary/compiled_glyph.h"
#include "core/formats/import/import_axes.h"
#include "import_fixtures.h"
#include "core/model/outline.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// An fvar table with `count` axes 0…0…1 and no instance.
Bytes fvar_with_axes(uint16_t count) {
  Bytes t;
  for (int v : {1, 0, 16, 2, int{count}, 20, 0, 4 + 4 * count}) put_u16(t, static_cast<uint16_t>(v));
  for (uint16_t i = 0; i < count; ++i) {
    const std::string tag = fmt::format("a{:03}", i);
    t.insert(t.end(), tag.begin(), tag.end());
    for (uint32_t v : {0u, 0u, 0x10000u}) put_u32(t, v);
    put_u16(t, 0);
    put_u16(t, 0);
  }
  return t;
}

std::vector<std::string> master_names(const Font& font) {
  std::vector<std::string> out;
  for (const Master& m : font.masters) out.push_back(m.name);
  return out;
}

}  // namespace

TEST(ImportMasters, StaticFontHasOneMaster) {
  Font font = imported(import_fixture("post3.ttf"));
  ASSERT_EQ(font.masters.size(), 1u);
  EXPECT_EQ(font.masters[0].id, "m01");
  EXPECT_TRUE(font.masters[0].location.empty());
  EXPECT_TRUE(font.axes.empty());
  EXPECT_EQ(font.import_report->master_count, 1u);
  EXPECT_EQ(initial_master_id(font), "m01");
}

TEST(ImportMasters, PeaksBeyondSixteenMastersAreDropped) {
  Font font = imported(import_fixture("peaks.ttf"));
  ASSERT_EQ(font.axes.size(), 1u);
  const Axis& wght = font.axes[0];
  EXPECT_EQ(wght.tag, "wght");
  EXPECT_EQ(wght.name, "Weight");
  EXPECT_EQ(wght.min, 100);
  EXPECT_EQ(wght.default_, 400);
  EXPECT_EQ(wght.max, 900);
  EXPECT_TRUE(wght.map.empty());  // an identity avar gives no map
  // Three seeds (100, 400, 900) and the 13 most used of 20 intermediate peaks;
  // the +1 peak, used by every glyph, is the seed at 900.
  ASSERT_EQ(font.masters.size(), 16u);
  ASSERT_EQ(font.import_report->notes.size(), 1u);
  EXPECT_EQ(font.import_report->notes[0].first,
            "7 positions intermédiaires de gvar au-delà de 16 masters (rendues par interpolation, approchées)");
  EXPECT_EQ(font.import_report->notes[0].second,
            "7 intermediate gvar positions beyond 16 masters (approximated by interpolation)");
  // Peaks are 2.14 values: 0.6 is 9830 / 16384, user 699.988.
  const double weights[] = {100, 250, 400, 600, 625, 650, 675, 700, 725, 750, 775, 800, 825, 850, 875, 900};
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(font.masters[i].location.at("wght"), weights[i], 0.02) << i;
  EXPECT_EQ(font.masters[0].id, "m01");
  EXPECT_EQ(font.masters[15].id, "m16");
  // The default (and the master shown first) is the third; a master on a
  // named instance takes its name, the others are named from their axes.
  EXPECT_EQ(initial_master_id(font), "m03");
  EXPECT_EQ(font.masters[2].name, "Regular");
  EXPECT_EQ(font.masters[7].name, "Bold");
  EXPECT_EQ(font.masters[5].name, "wght 650");
  EXPECT_EQ(font.masters[0].name, "wght 100");
  EXPECT_EQ(font.masters[2].x_height, 480);
  ASSERT_EQ(font.instances.size(), 2u);
  EXPECT_EQ(font.instances[0].name, "Bold");
  EXPECT_EQ(font.instances[0].location.at("wght"), 700);
  // Every glyph has a layer per master, its width moved by the +1 tuple's phantom point.
  const Glyph& g = *font.glyphs[1];
  EXPECT_EQ(g.layers.size(), 16u);
  EXPECT_EQ(g.layers.at("m03").width, 500);
  EXPECT_EQ(g.layers.at("m16").width, 510);
}

TEST(ImportMasters, DefaultsAtTheMinimumGiveNoLowerMaster) {
  Font font = imported(mutator_font(true));
  ASSERT_EQ(font.axes.size(), 2u);
  EXPECT_EQ(font.masters.size(), 7u);
  EXPECT_EQ(font.masters[0].location, (Location{{"wdth", 0}, {"wght", 0}}));
  EXPECT_EQ(initial_master_id(font), "m01");
  EXPECT_EQ(master_names(font)[0], "LightCondensed");
  EXPECT_EQ(master_names(font)[6], "BoldWide");
  EXPECT_EQ(font.import_report->axis_tags, (std::vector<std::string>{"wdth", "wght"}));
  EXPECT_EQ(font.import_report->instance_count, font.instances.size());
}

TEST(ImportMasters, MasterLayersAreTheOutlinesAtTheirLocations) {
  const Bytes bytes = mutator_font(true);
  Font font = imported(bytes);
  for (const Master& m : font.masters) {
    std::vector<AxisSetting> location;
    for (const auto& [tag, value] : m.location) location.push_back({tag, static_cast<float>(value)});
    for (uint32_t g : {1u, 4u, 20u}) {
      std::vector<Contour> expected = contours_from_path(compiled_glyph_path(bytes, g, location), SmoothDetection::Off);
      for (Contour& c : expected) reverse_contour(c);
      const Layer& layer = font.glyphs[g]->layers.at(m.id);
      ASSERT_EQ(layer.contours.size(), expected.size()) << m.id << " glyph " << g;
      for (size_t c = 0; c < expected.size(); ++c) {
        ASSERT_EQ(layer.contours[c].nodes.size(), expected[c].nodes.size());
        for (size_t n = 0; n < expected[c].nodes.size(); ++n) {
          // The user locations are rounded to three decimals; the outlines are drawn at the exact peak.
          EXPECT_NEAR(layer.contours[c].nodes[n].x, expected[c].nodes[n].x, 0.05) << m.id << " glyph " << g;
          EXPECT_NEAR(layer.contours[c].nodes[n].y, expected[c].nodes[n].y, 0.05) << m.id << " glyph " << g;
        }
      }
    }
  }
  // Composite glyphs get components at every master.
  const Glyph& aacute = glyph_named(font, "Aacute");
  for (const Master& m : font.masters) {
    EXPECT_EQ(aacute.layers.at(m.id).components.size(), 2u) << m.id;
    EXPECT_TRUE(aacute.layers.at(m.id).contours.empty());
  }
  EXPECT_NE(aacute.layers.at("m01").components[1].xform.dx, aacute.layers.at("m07").components[1].xform.dx);
}

TEST(ImportMasters, VariationsWithoutGvarKeepOnlyTheDefault) {
  Font font = imported(without_table(mutator_font(true), "gvar"));
  EXPECT_EQ(font.masters.size(), 3u);  // the default and the two maxima
  ASSERT_FALSE(font.import_report->notes.empty());
  EXPECT_EQ(font.import_report->notes[0].first,
            "variations sans gvar ni CFF2 : seuls les métriques et le défaut sont relus");
}

TEST(ImportMasters, AxisCountsAreCheckedAndBounded) {
  const Bytes base = mutator_font(false);
  auto with_fvar = [&](Bytes fvar) {
    return with_table(base, "fvar", [&](std::optional<Bytes>& t) { t = std::move(fvar); });
  };
  const Bytes too_many = with_fvar(fvar_with_axes(65));
  EXPECT_EQ(message_of(import_binary_font(too_many, Lang::Fr)), "fonte variable à plus de 64 axes : non prise en charge");
  EXPECT_EQ(message_of(import_binary_font(too_many, Lang::En)), "variable font of more than 64 axes: not supported");
  EXPECT_EQ(imported(with_fvar(fvar_with_axes(64))).axes.size(), 64u);
  // An axis count the table cannot hold reads as no axes.
  Bytes lying = fvar_with_axes(2);
  store_u16(lying.data() + 8, 5000);
  Font font = imported(with_fvar(lying));
  EXPECT_TRUE(font.axes.empty());
  EXPECT_EQ(font.masters.size(), 1u);
}

TEST(ImportMasters, HostileGvarCountsAreIgnored) {
  const Bytes base = mutator_font(true);
  for (uint32_t field : {6u, 8u, 12u, 16u}) {  // shared tuple count and offset, glyph count, data offset
    Bytes bytes = with_table(base, "gvar", [&](std::optional<Bytes>& t) {
      if (field == 8 || field == 16) store_u32(t->data() + field, 0xFFFFFFF0);
      else store_u16(t->data() + field, 0xFFFF);
    });
    Font font = imported(bytes);
    EXPECT_GE(font.masters.size(), 3u) << field;
    EXPECT_LE(font.masters.size(), 16u) << field;
  }
}

TEST(ImportAxes, AxisValueTextsAndNames) {
  EXPECT_EQ(axis_value_text(700), "700");
  EXPECT_EQ(axis_value_text(699.9999999), "700");
  EXPECT_EQ(axis_value_text(12.5), "12.5");
  EXPECT_EQ(axis_value_text(0.333), "0.33");
  EXPECT_EQ(axis_value_text(-3.1), "-3.1");
  std::vector<Axis> axes = {new_axis("wght", "Weight", 100, 400, 900), new_axis("wdth", "Width", 50, 100, 100)};
  EXPECT_EQ(master_name_from_axes(axes, {{"wght", 700}, {"wdth", 75}}), "wght 700 wdth 75");
  EXPECT_EQ(master_name_from_axes(axes, {{"wdth", 75}}), "wdth 75");
  // User locations: extremes without the map, values between through it.
  axes[0].map = {{100, 20}, {400, 80}, {900, 200}};
  axes[0].min = 20;
  axes[0].default_ = 80;
  axes[0].max = 200;
  EXPECT_EQ(user_location(axes, {-1, 0}).at("wght"), 20);
  EXPECT_EQ(user_location(axes, {0.5, 0}).at("wght"), 650);  // design 140 → user 650
  EXPECT_EQ(user_location(axes, {0, -0.5}).at("wdth"), 75);
}

TEST(ImportAxes, AvarSegmentMapsStopAtTheEndOfTheTable) {
  Bytes avar;
  for (int v : {1, 0, 0, 2, 3, 0xC000, 0xC000, 0, 0, 0x4000, 0x2000, 5}) put_u16(avar, static_cast<uint16_t>(v));
  const auto maps = read_avar_segment_maps(avar);
  ASSERT_EQ(maps.size(), 1u);  // the second map claims 5 pairs that are not there
  EXPECT_EQ(maps[0], (AvarSegmentMap{{-1, -1}, {0, 0}, {1, 0.5}}));
}

TEST(ImportMasters, Cff2FontsHaveMastersAtTheExtremes) {
  Font font = imported(import_fixture("cff2.otf"));
  ASSERT_EQ(font.masters.size(), 3u);
  EXPECT_EQ(font.masters[0].location.at("wght"), 100);
  EXPECT_EQ(font.masters[2].location.at("wght"), 900);
  // The only note is on the PostScript hints: CFF2 carries the variations.
  ASSERT_EQ(font.import_report->notes.size(), 1u);
  EXPECT_EQ(font.import_report->notes[0].second, "PostScript hints (recomputed on export)");
  const Glyph& bar = glyph_named(font, "bar");
  const double widths[] = {200, 300, 500}, right[] = {100, 200, 400};
  for (size_t m = 0; m < 3; ++m) {
    const Layer& layer = bar.layers.at(font.masters[m].id);
    EXPECT_EQ(layer.width, widths[m]) << m;  // HVAR
    ASSERT_EQ(layer.contours.size(), 1u);
    double max_x = 0;
    for (const Node& n : layer.contours[0].nodes) max_x = std::max(max_x, n.x);
    EXPECT_EQ(max_x, right[m]) << m;
  }
}
