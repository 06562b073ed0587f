// The texts and rules of the Font info window that need no interface: maps,
// tags, key forms, the card, the report texts, instances and feature code.
#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/ui/info/info_texts.h"
#include "core/formats/load_font_file.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"

using namespace quillora;

namespace {

// The one axis runs from 100 to 900 with its default at 400, and the first master sits on that
// default. Tests add further axes after it, so "wght" keeps index 0.
Font font_with_axis() {
  Font f = new_font();
  f.axes = {new_axis("wght", "Weight", 100, 400, 900)};
  f.masters[0].location["wght"] = 400;
  return f;
}

}  // namespace

TEST(AxisMap, FormatAndParse) {
  // The value 399.9999995 comes out as 400: tiny rounding errors do not reach the field, while
  // 350.5 below keeps its decimal.
  EXPECT_EQ(axis_map_text({{100, 120}, {400, 399.9999995}}), "100:120 400:400");
  EXPECT_EQ(axis_map_text({{350.5, 400}}), "350.5:400");
  struct Case {
    const char* text;
    std::vector<AxisMapPair> pairs;
  };
  // A piece that is no pair, such as "x:5", is skipped and its neighbours stay. A no-break space
  // separates pairs like a plain one. Pairs keep the typed order here, since sorting belongs to
  // judge_axis_map. Hexadecimal "0x10" is refused, but "1e2:+3" reads as 100 and 3.
  const Case cases[] = {{"100:120 200:230", {{100, 120}, {200, 230}}},
                        {"100:120 x:5 200:230", {{100, 120}, {200, 230}}},
                        {"400:300\xC2\xA0" "100:50", {{400, 300}, {100, 50}}},
                        {"abc", {}},
                        {"0x10:5 1e2:+3", {{100, 3}}}};
  for (const Case& c : cases) EXPECT_EQ(parse_axis_map(c.text), c.pairs) << c.text;
}

TEST(AxisMap, JudgementKeepsClearsReplacesOrRefuses) {
  // A lone pair and a text with no readable pair both leave the stored map as it is. Clearing
  // takes a blank text, which gives Replace with an empty map.
  EXPECT_EQ(judge_axis_map("100:120").kind, MapJudgement::Keep);
  EXPECT_EQ(judge_axis_map("abc").kind, MapJudgement::Keep);
  const MapJudgement blank = judge_axis_map("   ");
  EXPECT_EQ(blank.kind, MapJudgement::Replace);
  EXPECT_TRUE(blank.map.empty());
  // Pairs typed out of order are sorted by their left value before they are judged, so this input
  // is accepted.
  const MapJudgement sorted = judge_axis_map("200:230 100:120");
  ASSERT_EQ(sorted.kind, MapJudgement::Replace);
  EXPECT_EQ(sorted.map, (std::vector<AxisMapPair>{{100, 120}, {200, 230}}));
  // In turn: the left value 100 appears twice, the right values fall from 300 to 100, and the last
  // two hold a value that is not finite.
  for (const char* refused : {"100:120 100:130", "100:300 200:100", "100:120 inf:300", "nan:1 2:3"})
    EXPECT_EQ(judge_axis_map(refused).kind, MapJudgement::Refuse) << refused;
  EXPECT_EQ(map_refused_text(Lang::Fr), "Correspondance refusée\xC2\xA0: valeurs croissantes et finies attendues.");
}

TEST(AxisTags, RefusalRenameAndDeletion) {
  Font f = font_with_axis();
  f.axes.push_back(new_axis("wdth", "Width", 75, 100, 125));
  f.instances = {{"Regular", {{"wght", 400}}}};
  f.rules = {{"heavy", "wght", 600, 900, {}}};
  const size_t g = insert_glyph(f, new_glyph("a", 'a'));
  // The layer's name spells out the axis tag, so a rename has to rewrite the key of the layer as
  // well as the locations.
  edit_glyph(f, g).layers["{wght=600}"] = Layer{};
  // The refused tags are an empty one, one of six characters, the tag of the second axis, one with
  // a letter outside ASCII, and one with a control character. All get the same message.
  for (const char* bad : {"", "weight", "wdth", "w\xC3\xA9", "a\tb"})
    EXPECT_EQ(axis_tag_refusal(f, 0, bad, Lang::En), "Empty or taken tag.") << bad;
  EXPECT_FALSE(axis_tag_refusal(f, 0, "WGHT", Lang::En));
  EXPECT_FALSE(axis_tag_refusal(f, 0, "wght", Lang::En));  // its own tag

  rename_axis_tag(f, 0, "WGHT");
  // A rename must reach each place that names the tag: master and instance locations, rules and
  // layer names. One left behind would point to an axis that no longer exists.
  EXPECT_EQ(f.masters[0].location, (Location{{"WGHT", 400}}));
  EXPECT_EQ(f.instances[0].location, (Location{{"WGHT", 400}}));
  EXPECT_EQ(f.rules[0].axis, "WGHT");
  EXPECT_TRUE(f.glyphs[g]->layers.count("{WGHT=600}"));

  // The two counts are the layers and rules that still name the deleted axis. Master locations
  // lose it, but the drawing in the layer is kept, and the counts feed the message below.
  const auto [layers, rules] = delete_axis(f, 0);
  EXPECT_EQ(layers, 1u);
  EXPECT_EQ(rules, 1u);
  EXPECT_TRUE(f.masters[0].location.empty());
  EXPECT_TRUE(f.glyphs[g]->layers.count("{WGHT=600}"));  // kept, and said so
  EXPECT_EQ(axis_still_named_text(Lang::Fr, 1, 1, "WGHT"), "1\u00a0calque et 1\u00a0règle nomment encore WGHT");
}

TEST(AxisBounds, TheDefaultNeverMoves) {
  struct Case {
    double min, def, max, want_min, want_max;
  };
  // The bounds give way to the default. With 100, 950, 900 the maximum rises to 950; with 500,
  // 400, 900 the minimum drops to 400. A bound that is not a number takes the default's value.
  const Case cases[] = {{100, 950, 900, 100, 950}, {500, 400, 900, 400, 900}, {100, 400, 300, 100, 400},
                        {NAN, 400, NAN, 400, 400}};
  for (const Case& c : cases) {
    Axis a = new_axis("wght", "Weight", c.min, c.def, c.max);
    clamp_axis_bounds(a);
    EXPECT_EQ(a.min, c.want_min);
    EXPECT_EQ(a.default_, c.def);
    EXPECT_EQ(a.max, c.want_max);
  }
}

TEST(AxisPresets, AddGivesMastersTheDefaultAndLeavesInstances) {
  Font f = new_font();
  // The second master starts without a location, so the loop below shows that masters other than
  // the first are given the default too.
  f.masters.push_back(Master{});
  f.masters[1].id = "m02";
  f.instances = {{"Bold", {}}};
  add_preset_axis(f, axis_presets()[0]);
  for (const Master& m : f.masters) EXPECT_EQ(m.location.at("wght"), 400);
  EXPECT_TRUE(f.instances[0].location.empty());
}

TEST(KerningKeys, DisplayTypedFormsAndFilter) {
  // A full group prefix with its side number becomes "@", even when no group name follows.
  // "public.kern" has no side and is shown unchanged, as is a plain glyph name.
  EXPECT_EQ(kerning_key_display("public.kern1.O"), "@O");
  EXPECT_EQ(kerning_key_display("public.kern2."), "@");
  EXPECT_EQ(kerning_key_display("public.kern"), "public.kern");
  EXPECT_EQ(kerning_key_display("A"), "A");
  // The flag picks the side that "@" stands for: true gives public.kern1, false public.kern2.
  // Blanks around the key are dropped, and blanks alone give an empty key.
  EXPECT_EQ(typed_kerning_key(" @O ", true), "public.kern1.O");
  EXPECT_EQ(typed_kerning_key("@O", false), "public.kern2.O");
  EXPECT_EQ(typed_kerning_key("@", true), "public.kern1.");
  EXPECT_EQ(typed_kerning_key("  A ", true), "A");
  EXPECT_EQ(typed_kerning_key("   ", true), "");
  // The filter is trimmed and matched whatever its case, against the stored key: "kern2" finds
  // public.kern2.O although the screen shows "@O". An empty filter lets the pair through.
  const std::string f = normalized_filter(" KERN2 ");
  EXPECT_TRUE(pair_passes_filter(f, "A", "public.kern2.O"));
  EXPECT_FALSE(pair_passes_filter(f, "public.kern1.O", "H"));
  EXPECT_TRUE(pair_passes_filter("", "A", "V"));
}

TEST(KerningTexts, CleanUpMessageAndProposalLines) {
  EXPECT_EQ(clean_up_message(Lang::Fr, {}),
            "0\u00a0paire retirée\u00a0: 0 à zéro, 0 sans glyphe, 0\u00a0redondante, 0 sous le seuil");
  // The total is the sum 1 + 2 + 3 + 4 = 10. The third count is the pairs below the threshold and
  // the fourth the redundant ones, and the message prints those two the other way round.
  EXPECT_EQ(clean_up_message(Lang::En, {1, 2, 3, 4}),
            "10\u00a0pairs removed: 1 zero, 2 missing, 4 redundant, 3 below threshold");
  KernGroupProposal g;
  g.name = "public.kern2.O";
  g.existing_members = {"O"};
  // One existing member and 29 new ones make 30 labels. The existing member comes first with a
  // star, and the line shows 24 labels, O* and g0 to g22, before the ellipsis and the full count.
  for (int i = 0; i < 29; ++i) g.members.push_back("g" + std::to_string(i));
  const auto labels = proposal_member_labels(g);
  ASSERT_EQ(labels.size(), 30u);
  EXPECT_EQ(labels[0], "O*");
  // The first letter depends on the side and the language: public.kern2 gives L in English, and
  // public.kern1 gives D in French.
  const std::string line = proposal_line(Lang::En, g);
  EXPECT_EQ(line.substr(0, 11), "L @O  O* g0");
  EXPECT_NE(line.find(" g22 \xE2\x80\xA6 (30)"), std::string::npos) << line;
  EXPECT_EQ(line.find("g23"), std::string::npos);
  g.name = "public.kern1.O";
  EXPECT_EQ(proposal_line(Lang::Fr, g).substr(0, 4), "D @O");
}

TEST(FontCard, VersionAxesAndGlyphs) {
  // The minor number is padded to three digits, so 5 becomes 005. A longer one, such as 1234, is
  // not cut.
  EXPECT_EQ(card_version_text(1, 0), "1.000");
  EXPECT_EQ(card_version_text(1, 5), "1.005");
  EXPECT_EQ(card_version_text(2, 15), "2.015");
  EXPECT_EQ(card_version_text(1, 1234), "1.1234");
  // Bounds are rounded to whole numbers, 75.5 to 76, and the axes keep the order of the font.
  EXPECT_EQ(card_axes_text({new_axis("wdth", "Width", 75.5, 100, 125), new_axis("wght", "Weight", 100, 400, 900)}),
            "wdth 76\xE2\x80\x93" "125, wght 100\xE2\x80\x93" "900");
  Font f = new_font();
  EXPECT_EQ(card_glyphs_text(Lang::En, f), "0 \xC2\xB7 0\xC2\xA0" "exported");
  insert_glyph(f, new_glyph("a", 'a'));
  Glyph hidden = new_glyph("b", 'b');
  // A glyph that is not exported counts in the first number but not in the second, hence 2 and 1.
  hidden.export_ = false;
  insert_glyph(f, hidden);
  EXPECT_EQ(card_glyphs_text(Lang::Fr, f), "2 \xC2\xB7 1\xC2\xA0" "exporté");
  EXPECT_EQ(card_glyphs_text(Lang::En, f), "2 \xC2\xB7 1\xC2\xA0" "exported");
  // 1233 more glyphs give 1235 in all and 1234 exported. That is enough to need a thousands
  // separator, a comma in English and a no-break space in French, and the French plural.
  for (int i = 0; i < 1233; ++i) insert_glyph(f, new_glyph(fmt::format("g{}", i)));
  EXPECT_EQ(card_glyphs_text(Lang::En, f), "1,235 \xC2\xB7 1,234\xC2\xA0" "exported");
  EXPECT_EQ(card_glyphs_text(Lang::Fr, f), "1\xC2\xA0" "235 \xC2\xB7 1\xC2\xA0" "234\xC2\xA0" "exportés");
}

TEST(MetricsTexts, NumbersEmAndDisplayLabels) {
  // Negative numbers are written with the true minus sign U+2212, not a hyphen, which the longer
  // texts below rely on too.
  EXPECT_EQ(metrics_number(-200), "\xE2\x88\x92" "200");
  EXPECT_EQ(metrics_number(812.5), "812.5");
  EXPECT_EQ(format_em_value(1250, 1000, Lang::Fr), "1,25 em");
  EXPECT_EQ(format_em_value(1250, 1000, Lang::En), "1.25 em");
  Font f = new_font();
  struct Case {
    const char* name;
    uint32_t cp;
    const char* label;
  };
  // A label shows the character before the name where there is one to show. Ayb, space and nbsp
  // are expected with their name alone.
  const Case cases[] = {{"ldot", 0x140, "\xC5\x80 (ldot)"}, {"quotesingle", 0x27, "' (quotesingle)"},
                        {"Ayb", 0x531, "Ayb"},              {"space", 0x20, "space"},
                        {"nbsp", 0xA0, "nbsp"},             {"Euro", 0x20AC, "\xE2\x82\xAC (Euro)"}};
  for (const Case& c : cases) insert_glyph(f, new_glyph(c.name, c.cp));
  reindex_glyphs(f);
  for (const Case& c : cases) EXPECT_EQ(glyph_display_label(f, c.name), c.label) << c.name;
  // A master name in brackets after the glyph name is set aside to find the character, then kept
  // in the label.
  EXPECT_EQ(glyph_display_label(f, "Euro (Bold)"), "\xE2\x82\xAC (Euro (Bold))");
  EXPECT_EQ(glyph_display_label(f, "missing"), "missing");
}

TEST(MetricsTexts, MasterLineAndAdvice) {
  Font f = new_font();
  insert_glyph(f, new_glyph("Aring", 0xC5));
  reindex_glyphs(f);
  MasterVerticalMetrics m{"m01", "Regular", "Aring", "Aring", 900, -250, 800, -200, 0};
  EXPECT_EQ(master_metrics_line(f, m, 1000, Lang::En),
            "Regular: ascender 800, descender \xE2\x88\x92" "200, line gap 0 → 1.00 em; top 900 \xC3\x85 (Aring), "
            "bottom \xE2\x88\x92" "250 \xC3\x85 (Aring); 150 units of overlap between two lines");
  // Here the drawing fills the line exactly, 1000 units each. The border case counts as air of 0
  // units, not as overlap.
  MasterVerticalMetrics zero{"m01", "Regular", "Aring", "Aring", 800, -200, 800, -200, 0};
  EXPECT_NE(master_metrics_line(f, zero, 1000, Lang::En).find("; 0 units of air"), std::string::npos);
  VerticalMetricsAnalysis r;
  r.masters = {m};
  r.upm = 1000;
  r.recommended_ascender = 900;
  r.recommended_descender = -250;
  // The recommended values add up to 900 + 250 + 100 = 1250 units, which the advice gives as 1.25
  // em.
  r.recommended_line_gap = 100;
  const std::string advice = vertical_metrics_check(f, r, Lang::En);
  EXPECT_EQ(advice,
            "At the default line height (1.00 em), \xC3\x85 (Aring) on one line overlaps \xC3\x85 (Aring) on the line "
            "above by 150 units: the declared ascender (800) is below the top of the drawing (900). Recommended for "
            "every master: ascender 900, descender \xE2\x88\x92" "250, line gap 100 (1.25 em).");
}

TEST(Instances, AddButtonsAndSameNameWarning) {
  Font f = font_with_axis();
  f.axes.push_back(new_axis("wdth", "Width", 75, 100, 125));
  add_default_instance(f);
  // Adding twice gives two instances at the same place: this button does not look for duplicates.
  // The location names every axis at its default.
  add_default_instance(f);
  ASSERT_EQ(f.instances.size(), 2u);
  EXPECT_EQ(f.instances[0].location, (Location{{"wdth", 100}, {"wght", 400}}));
  f.instances = {{"Bold", {}}};
  f.masters.push_back(Master{});
  f.masters[1].id = "m02";
  f.masters[1].name = "Bold";
  // A master whose name an instance already bears is skipped. Bold is there, so Regular alone is
  // added, and the second call adds nothing.
  add_instance_per_master(f);
  ASSERT_EQ(f.instances.size(), 2u);
  EXPECT_EQ(f.instances[1].name, "Regular");
  add_instance_per_master(f);
  EXPECT_EQ(f.instances.size(), 2u);
  // The names come in the order of the masters, not of the instances, which now stand as Bold,
  // Regular.
  EXPECT_EQ(masters_named_like_instances(f), (std::vector<std::string>{"Regular", "Bold"}));
  EXPECT_EQ(same_name_warning(Lang::En, {"Bold"}),
            "Instance and master with the same name Bold: if you export both, the master's file gets the -Master "
            "suffix.");
  // The length 51 counts bytes: the accented letter and the no-break space take two each.
  EXPECT_EQ(same_name_warning(Lang::Fr, {"Regular", "Bold"}).substr(0, 51),
            "Instance et master de même nom Regular, Bold\xC2\xA0: si");
}

// Instances of a second family write files of that family's name: a master
// named like one of them keeps its file name, and the warning leaves it out.
TEST(Instances, SameNameWarningLeavesOutTheInstancesOfASecondFamily) {
  auto font = load_font_file(std::filesystem::path(QUILLORA_TEST_DATA) / "glyphs" / "SecondFamily.glyphs", Lang::En);
  ASSERT_TRUE(font) << font.error();
  Font& f = *font;
  ASSERT_EQ(f.instances.size(), 5u);
  EXPECT_EQ(masters_named_like_instances(f), (std::vector<std::string>{"Regular", "Bold"}));
  // The three instances left belong to the second family, so no master counts as sharing a name
  // with them.
  f.instances.erase(f.instances.begin(), f.instances.begin() + 2);  // the first family's Regular and Bold
  EXPECT_TRUE(masters_named_like_instances(f).empty());
}

TEST(FeatureCode, ExamplesTitlesAndErrorLines) {
  std::string code;
  append_feature_example(code, "liga");
  EXPECT_EQ(code, "feature liga {\n    sub f i by fi;\n} liga;\n");
  // This code has no line break at its end, so one is put in before the example. Empty code, as
  // above, gets none.
  code = "# mine";
  append_feature_example(code, "smcp");
  EXPECT_EQ(code, "# mine\nfeature smcp {\n    sub a by a.sc;\n} smcp;\n");
  // The lines are counted by content, so a text without a line break is one line and takes the
  // singular.
  EXPECT_EQ(generated_block_title(Lang::Fr, "one"), "Bloc généré (1\xC2\xA0ligne)");
  EXPECT_EQ(generated_block_title(Lang::En, "one"), "Generated block (1\xC2\xA0line)");
  EXPECT_EQ(generated_block_title(Lang::En, "a\nb"), "Generated block (2\xC2\xA0lines)");
  // Blank lines are dropped first and the first four of the rest are kept, so the blank second
  // line uses up no place.
  EXPECT_EQ(first_error_lines("1\n  \n3\n4\n5\n6\n7\n8\n9\n10"), "1\n3\n4\n5");
}
