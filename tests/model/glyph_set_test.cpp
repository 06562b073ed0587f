/*
 * Checks the operations that keep a font's glyphs, masters, kerning and component references
 * consistent with each other. Glyphs live in a vector, and name_index maps names to positions in
 * it; lookups treat that index as a hint, so tests disturb the vector directly and still expect
 * the answer of a scan. Masters and glyph layers are tied together by id, so adding or deleting a
 * master also touches the layers of the glyphs. Renaming and deleting reach into components,
 * groups, fixes and scans, but deliberately not into everything that can hold a name, and the
 * tests pin down both sides.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "model_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

namespace {

// Keeps the given order and any duplicates, so a name's place in the list is the index that the
// tests expect.
Font letters(std::vector<std::string> names) {
  std::vector<Glyph> glyphs;
  for (auto& n : names) glyphs.push_back(new_glyph(n));
  return font_with(std::move(glyphs));
}

}  // namespace

TEST(GlyphLookup, StaleIndexNeverGivesAWrongAnswer) {
  Font font = letters({"a", "b", "c", "d"});
  // The index still says 3 for "d" and 0 for "a" after this.
  std::swap(font.glyphs[0], font.glyphs[3]);  // reordered without reindexing
  font.glyphs.erase(font.glyphs.begin() + 1);  // and shortened: "b" is gone
  EXPECT_EQ(names_of(font), (std::vector<std::string>{"d", "c", "a"}));
  // The entry for "d" is 3, which is past the end of the three glyphs left, so an entry has to be
  // checked against the size before it is used.
  EXPECT_EQ(glyph_index(font, "d"), 0u);
  EXPECT_EQ(glyph_index(font, "c"), 1u);
  EXPECT_EQ(glyph_index(font, "a"), 2u);  // its entry (0) names another glyph now
  // The entry for "b" is 1, where "c" now stands; the scan that follows finds no "b" either.
  EXPECT_EQ(glyph_index(font, "b"), std::nullopt);
  EXPECT_EQ(glyph_index(font, "zz"), std::nullopt);
  font.glyphs.emplace_back(new_glyph("late"));  // not in the index at all
  EXPECT_EQ(glyph_index(font, "late"), 3u);
}

TEST(GlyphLookup, IndexAndScanAgreeOnDuplicateNames) {
  // Two glyphs "a" at positions 3 and 7: every route gives the first.
  Font font = letters({"g0", "g1", "g2", "a", "g4", "g5", "g6", "a"});
  EXPECT_EQ(glyph_index(font, "a"), 3u);  // current index
  font.name_index.clear();
  EXPECT_EQ(glyph_index(font, "a"), 3u);  // empty index: the scan
  // Rebuilding must keep the first position of a repeated name; letting later glyphs overwrite the
  // entry would give 7.
  reindex_glyphs(font);
  EXPECT_EQ(glyph_index(font, "a"), 3u);
  // The name is listed once, although two glyphs carry it.
  EXPECT_EQ(duplicate_glyph_names(font), std::vector<std::string>{"a"});
  EXPECT_TRUE(duplicate_glyph_names(letters({"a", "b"})).empty());
}

TEST(GlyphLookup, ByUnicodeTakesTheFirstGlyph) {
  Font font = font_with({new_glyph("a", 0x61), new_glyph("a.alt", 0x61), new_glyph("b", 0x62)});
  EXPECT_EQ(glyph_index_by_unicode(font, 0x61), 0u);
  EXPECT_EQ(glyph_index_by_unicode(font, 0x62), 2u);
  EXPECT_EQ(glyph_index_by_unicode(font, 0x63), std::nullopt);
  ASSERT_NE(glyph_by_name(font, "b"), nullptr);
  EXPECT_EQ(glyph_by_name(font, "b")->unicodes[0], 0x62u);
}

TEST(GlyphLookup, CodePointIndexAnswersAsTheScan) {
  // Many glyphs, several code points each, shared ones, and values that land
  // in the same slots: the index gives the scan's glyph for every one.
  std::vector<Glyph> glyphs;
  for (uint32_t i = 0; i < 300; ++i) {
    // Glyphs 200 to 299 repeat the code points 0x41 to 0xA4 of the first hundred, and the earlier
    // glyph has to win.
    Glyph g = new_glyph("g" + std::to_string(i), 0x41 + i % 200);
    // Multiples of 0x10000 have the same low 16 bits, which makes them likely to collide in a
    // table that picks slots by low bits.
    g.unicodes.push_back(0x10000 * (1 + i % 16));
    // The largest uint32_t value must be found like any other key, even if a table would like to
    // reserve it.
    if (i % 7 == 0) g.unicodes.push_back(0xFFFFFFFFu);
    glyphs.push_back(std::move(g));
  }
  const Font font = font_with(std::move(glyphs));
  const CodePointIndex index(font);
  // 0x108 is the last value of the run (0x41 + 199) and 0x109 the first one past it; 0x0, 0x110000
  // and 0xFFFFFFFE belong to no glyph, so misses are compared too.
  for (uint32_t cp : {0x0u, 0x41u, 0x108u, 0x109u, 0x10000u, 0x100000u, 0x110000u, 0xFFFFFFFFu, 0xFFFFFFFEu})
    EXPECT_EQ(index.find(cp), glyph_index_by_unicode(font, cp)) << cp;
  for (uint32_t cp = 0x30; cp < 0x120; ++cp) EXPECT_EQ(index.find(cp), glyph_index_by_unicode(font, cp)) << cp;
  EXPECT_EQ(CodePointIndex(Font{}).find(0x41), std::nullopt);
}

TEST(GlyphLookup, ReindexGivesScannedGlyphsAnIdentityScanTransform) {
  Font font = letters({"a", "b"});
  // Indexing with operator[] creates the layer, here without a scan transform.
  edit_glyph(font, 0).layers["m01"];
  edit_glyph(font, 0).layers["m02"].scan_xform = Affine{2, 0, 0, 2, 0, 0};
  edit_glyph(font, 1).layers["m01"];
  font.scans.push_back({"a", Layer{}, ScanImage{}});
  font.scans.push_back({"b", Layer{}, std::nullopt});  // no image: skipped
  // A scan whose name matches no glyph must be passed over without failing.
  font.scans.push_back({"nobody", Layer{}, ScanImage{}});
  reindex_glyphs(font);
  EXPECT_EQ(font.glyphs[0]->layers.at("m01").scan_xform, Affine{});
  // A transform that is already there is kept; only layers without one get the identity.
  EXPECT_EQ(font.glyphs[0]->layers.at("m02").scan_xform, (Affine{2, 0, 0, 2, 0, 0}));
  EXPECT_FALSE(font.glyphs[1]->layers.at("m01").scan_xform);
}

TEST(GlyphSet, InsertGlyph) {
  Font font = new_font();
  font.info.upm = 2048;
  // Added before the glyph, so the insertion has two masters to provide layers for.
  create_master(font, "Bold", "m01");
  std::size_t at = insert_glyph(font, new_glyph("a", 0x61));
  EXPECT_EQ(at, 0u);
  const Glyph& a = *font.glyphs[0];
  ASSERT_EQ(a.layers.size(), 2u);
  EXPECT_EQ(a.layers.at("m01").width, 1229);  // 0.6 × 2048 = 1228.8
  EXPECT_EQ(a.layers.at("m02").width, 1229);

  Glyph again = new_glyph("a", 0x62);
  // Inserting a name that exists returns the index of the glyph already there and drops the new
  // one, so the code point stays 0x61 and not 0x62.
  EXPECT_EQ(insert_glyph(font, again), 0u);
  EXPECT_EQ(font.glyphs.size(), 1u);
  EXPECT_EQ(font.glyphs[0]->unicodes, std::vector<std::uint32_t>{0x61});

  Glyph with_layer = new_glyph("b");
  with_layer.layers["m01"].width = 300;
  // This key belongs to no master. It survives the insertion, which is why three layers are
  // expected below.
  with_layer.layers["{wght=700}"].width = 10;
  EXPECT_EQ(insert_glyph(font, with_layer), 1u);
  EXPECT_EQ(font.glyphs[1]->layers.at("m01").width, 300);
  // Only the layers missing for a master are filled in with the default width; the one for "m01"
  // keeps its 300.
  EXPECT_EQ(font.glyphs[1]->layers.at("m02").width, 1229);
  EXPECT_EQ(font.glyphs[1]->layers.size(), 3u);
  EXPECT_EQ(font.name_index.size(), 2u);  // extended, not rebuilt from nothing
  EXPECT_EQ(glyph_index(font, "b"), 1u);
}

// The expected ids follow from starting at the number of masters plus one and counting up past ids
// in use. With m01 and m03 the start is m03, which is taken, so m04 results; with m02 and m05 the
// start m03 is free, although a higher id exists.
TEST(Masters, CreateMasterIds) {
  struct Case {
    std::vector<std::string> ids;
    std::string expected;
  };
  const Case cases[] = {
      {{"m01"}, "m02"},
      {{"m01", "m03"}, "m04"},
      {{"m02", "m05"}, "m03"},
      {{"m01", "m02", "m03", "m04", "m05", "m06", "m07", "m08", "m09"}, "m10"},
  };
  for (const Case& c : cases) {
    Font font = new_font();
    // Removes the master that a new font starts with, so that only the listed ids are in use.
    font.masters.clear();
    for (const std::string& id : c.ids) {
      Master m;
      m.id = id;
      font.masters.push_back(m);
    }
    EXPECT_EQ(create_master(font, "New", c.ids[0]), c.expected);
    EXPECT_EQ(font.masters.back().id, c.expected);
    EXPECT_EQ(font.masters.back().name, "New");
  }
}

TEST(Masters, CreateMasterCopiesTheSource) {
  Font font = new_font();
  font.masters[0].ascender = 900;
  font.masters[0].location["wght"] = 400;
  font.masters[0].kerning["A"]["V"] = -50;
  Glyph a = new_glyph("a");
  a.layers["m01"].width = 512;
  insert_glyph(font, a);
  insert_glyph(font, new_glyph("b"));
  // Leaves "b" without a layer for the source master, the case checked through its width of 0
  // below.
  edit_glyph(font, 1).layers.clear();

  std::string id = create_master(font, "Bold", "m01");
  // A reference into the masters vector, so it must not be used after the next create_master,
  // which may reallocate the storage.
  const Master& bold = font.masters.back();
  EXPECT_EQ(bold.ascender, 900);
  EXPECT_EQ(bold.kerning.at("A").at("V"), -50);
  EXPECT_EQ(font.glyphs[0]->layers.at(id).width, 512);
  // Without a source layer the new one is an empty Layer; it does not get the default advance that
  // insert_glyph gives.
  EXPECT_EQ(font.glyphs[1]->layers.at(id).width, 0);

  // An unknown source is no error: the master gets default metrics, no location and empty layers,
  // even where glyphs have layers to copy.
  std::string other = create_master(font, "Other", "missing");
  const Master& fresh = font.masters.back();
  EXPECT_EQ(other, "m03");
  EXPECT_EQ(fresh.ascender, 800);
  EXPECT_TRUE(fresh.location.empty());
  EXPECT_EQ(font.glyphs[0]->layers.at(other), Layer{});

  // The source id and the name may be the font's own strings, which adding a
  // master can move.
  std::string again = create_master(font, font.masters[0].name, font.masters[0].id);
  EXPECT_EQ(font.masters.back().name, "Regular");
  EXPECT_EQ(font.glyphs[0]->layers.at(again).width, 512);
}

TEST(Masters, DefaultLocationMaster) {
  Font font = new_font();
  font.axes.push_back(new_axis("wght", "Weight", 100, 400, 900));
  font.masters[0].location["wght"] = 100;
  Master regular;
  regular.id = "m02";
  // Off the axis default by 1e-10, so the match has to allow a small tolerance.
  regular.location["wght"] = 400.0000000001;
  regular.location["XXXX"] = 5;  // not an axis of the font: ignored
  font.masters.push_back(regular);
  EXPECT_EQ(default_location_master(font).id, "m02");
  font.masters[1].location["wght"] = 700;
  EXPECT_EQ(default_location_master(font).id, "m01");  // none matches: the first
  // With no axes there is nothing to tell the masters apart by, and the first one is returned.
  font.axes.clear();
  EXPECT_EQ(default_location_master(font).id, "m01");
}

TEST(Masters, DeleteMaster) {
  Font font = new_font();
  delete_master(font, "m01");
  EXPECT_EQ(font.masters.size(), 1u);  // never the last master

  create_master(font, "Bold", "m01");
  Glyph a = new_glyph("a");
  // Adds a layer that belongs to no master, which deleting a master must leave in place.
  a.layers["{wght=700}"];
  insert_glyph(font, a);
  font.liquid_masters["m02"] = LiquidStyle{};
  delete_master(font, "m02");
  ASSERT_EQ(font.masters.size(), 1u);
  // The glyph had three layers, for m01, m02 and the location; only the one for m02 goes.
  EXPECT_EQ(font.glyphs[0]->layers.size(), 2u);
  EXPECT_TRUE(font.glyphs[0]->layers.contains("m01"));
  EXPECT_TRUE(font.glyphs[0]->layers.contains("{wght=700}"));
  // The entry in liquid_masters outlives its master, so code reading that map can meet ids that no
  // master has.
  EXPECT_TRUE(font.liquid_masters.contains("m02"));
}

TEST(Masters, DeleteMasterWithASharedIdKeepsAMasterAndItsLayers) {
  // Two masters read from "{}" both carry "m01".
  Font font = new_font();
  font.masters.push_back(Master{});
  font.masters[1].name = "Second";
  insert_glyph(font, new_glyph("a"));
  // Only the first master with the id goes. Its layers have to stay, because the second master
  // still finds its outlines under the same id.
  delete_master(font, "m01");
  ASSERT_EQ(font.masters.size(), 1u);
  EXPECT_EQ(font.masters[0].name, "Second");
  EXPECT_TRUE(font.glyphs[0]->layers.contains("m01"));
  // One master is left by now, so this call changes nothing.
  delete_master(font, "m01");
  EXPECT_EQ(font.masters.size(), 1u);
}

TEST(Rename, RewritesEveryReference) {
  Font font = letters({"A", "Aacute", "V", "Alpha0"});
  // Replaces the whole glyph in its slot under the same name, so the name index remains valid. The
  // base appears twice to show that a rename does not stop at the first match.
  edit_glyph(font, 1) = composite("Aacute", {"A", "acutecomb", "A"});
  edit_glyph(font, 1).color_layers = {{"A", 0}, {"V", 1}};
  font.groups["public.kern1.A"] = {"A", "Aacute"};
  font.scans.push_back({"A", Layer{}, std::nullopt});
  font.fixes.push_back({"A", "V", FixKind::Ligature});
  font.fixes.push_back({"V", "A", FixKind::Alternate});
  font.masters[0].kerning["A"]["V"] = -40;
  font.masters[0].kerning["V"]["A"] = -30;
  font.features = "sub A by V;";
  font.rules.push_back({"r", "wght", 0, 1, {{"A", "V"}}});

  // A rename is refused when the new name is the old one, is taken by another glyph or is empty,
  // and when no glyph has the old name.
  EXPECT_FALSE(rename_glyph_and_refs(font, "A", "A"));
  EXPECT_FALSE(rename_glyph_and_refs(font, "A", "V"));
  EXPECT_FALSE(rename_glyph_and_refs(font, "A", ""));
  EXPECT_FALSE(rename_glyph_and_refs(font, "nothing", "x"));

  ASSERT_TRUE(rename_glyph_and_refs(font, "A", "Alpha"));
  EXPECT_EQ(font.glyphs[0]->name, "Alpha");
  const Layer& aacute = font.glyphs[1]->layers.at("m01");
  EXPECT_EQ(aacute.components[0].base, "Alpha");
  EXPECT_EQ(aacute.components[1].base, "acutecomb");
  EXPECT_EQ(aacute.components[2].base, "Alpha");
  EXPECT_EQ(font.glyphs[1]->color_layers[0].glyph, "Alpha");
  // Only the members change; the group's key keeps the old letter, as kerning refers to groups by
  // that key.
  EXPECT_EQ(font.groups.at("public.kern1.A"), (std::vector<std::string>{"Alpha", "Aacute"}));
  EXPECT_EQ(font.scans[0].name, "Alpha");
  EXPECT_EQ(font.fixes[0].first, "Alpha");
  EXPECT_EQ(font.fixes[1].second, "Alpha");
  // Both sides of a pair are renamed: the outer key here and the inner key in the next line.
  EXPECT_EQ(font.masters[0].kerning.at("Alpha").at("V"), -40);
  EXPECT_EQ(font.masters[0].kerning.at("V").at("Alpha"), -30);
  EXPECT_FALSE(font.masters[0].kerning.contains("A"));
  EXPECT_EQ(font.features, "sub A by V;");  // left alone
  // Substitution rules keep the old name just as the feature text does, so they no longer match
  // the renamed glyph.
  EXPECT_EQ(font.rules[0].subs[0].first, "A");
  EXPECT_EQ(glyph_index(font, "Alpha"), 0u);
  EXPECT_EQ(glyph_index(font, "A"), std::nullopt);
}

TEST(Rename, KerningEntryOfTheOldNameReplacesTheNewOne) {
  Font font = letters({"a"});
  font.masters[0].kerning["a"]["x"] = -10;
  // No glyph is called "b", so the rename is allowed even though its kerning row meets this one.
  font.masters[0].kerning["b"]["y"] = -20;  // a kerning key without glyph
  font.masters[0].kerning["z"]["a"] = -5;
  font.masters[0].kerning["z"]["b"] = -6;
  ASSERT_TRUE(rename_glyph_and_refs(font, "a", "b"));
  const KerningMap& k = font.masters[0].kerning;
  // The row is replaced as a whole and not merged: the pair with "y" is gone.
  EXPECT_EQ(k.at("b"), (OrderedMap<double>{{"x", -10}}));
  // On the second side the same holds for a single value: -5 from "a" replaces the -6 stored for
  // "b".
  EXPECT_EQ(k.at("z"), (OrderedMap<double>{{"b", -5}}));
}

TEST(DeleteGlyphs, RemovesReferencesButKeepsPairsAndEmptyGroups) {
  Font font = letters({"A", "B", "C"});
  edit_glyph(font, 0) = composite("A", {"B", "C"});
  edit_glyph(font, 0).color_layers = {{"B", 0}};
  font.groups["public.kern2.B"] = {"B"};
  font.fixes.push_back({"A", "B", FixKind::Ligature});
  font.fixes.push_back({"A", "C", FixKind::Ligature});
  font.scans.push_back({"B", Layer{}, std::nullopt});
  font.masters[0].kerning["A"]["B"] = -10;
  delete_glyphs(font, {"B"});
  EXPECT_EQ(names_of(font), (std::vector<std::string>{"A", "C"}));
  const Layer& a = font.glyphs[0]->layers.at("m01");
  ASSERT_EQ(a.components.size(), 1u);
  EXPECT_EQ(a.components[0].base, "C");
  EXPECT_TRUE(font.glyphs[0]->color_layers.empty());
  // The group loses its member but stays as an empty entry.
  EXPECT_TRUE(font.groups.at("public.kern2.B").empty());
  // A fix goes when either of its names is deleted, so only the one between "A" and "C" remains.
  ASSERT_EQ(font.fixes.size(), 1u);
  EXPECT_EQ(font.fixes[0].second, "C");
  EXPECT_TRUE(font.scans.empty());
  // Kerning still names the deleted glyph, so readers of the pairs must cope with names that have
  // no glyph.
  EXPECT_EQ(font.masters[0].kerning.at("A").at("B"), -10);
  // "C" moved from position 2 to 1, and the lookup follows.
  EXPECT_EQ(glyph_index(font, "C"), 1u);
  delete_glyphs(font, {});
  EXPECT_EQ(font.glyphs.size(), 2u);
}

TEST(Kerning, SetKerningPair) {
  Font font = new_font();
  EXPECT_TRUE(set_kerning_pair(font, "m01", "A", "V", -40));
  EXPECT_TRUE(set_kerning_pair(font, "m01", "A", "W", -30));
  EXPECT_TRUE(set_kerning_pair(font, "m01", "A", "V", -45));
  EXPECT_EQ(font.masters[0].kerning.at("A").at("V"), -45);
  EXPECT_FALSE(set_kerning_pair(font, "m09", "A", "V", -10));
  // Not a number: refused, the stored pair stays.
  EXPECT_FALSE(set_kerning_pair(font, "m01", "A", "V", std::nan("")));
  // Infinity is refused as well, and the refusal must not leave an empty row for "T".
  EXPECT_FALSE(set_kerning_pair(font, "m01", "A", "T", std::numeric_limits<double>::infinity()));
  EXPECT_EQ(font.masters[0].kerning.at("A").size(), 2u);
  set_kerning_pair(font, "m01", "A", "X", 0);  // absent pair: nothing else changes
  EXPECT_EQ(font.masters[0].kerning.at("A").size(), 2u);
  // A value of zero removes the pair instead of storing it. Negative zero compares equal to zero
  // and does the same, and with its last pair the row "A" goes too.
  set_kerning_pair(font, "m01", "A", "V", 0);
  set_kerning_pair(font, "m01", "A", "W", -0.0);
  EXPECT_FALSE(font.masters[0].kerning.contains("A"));
  font.masters[0].kerning["T"];  // an empty first side is removed by a removal
  set_kerning_pair(font, "m01", "T", "o", 0);
  EXPECT_TRUE(font.masters[0].kerning.empty());
}

TEST(Kerning, GroupsAndContext) {
  Font font = new_font();
  font.groups["public.kern1.Agrave"] = {"A", "Agrave"};
  // "A" is now in two first-side groups; this one is expected for it, although it was added
  // second.
  font.groups["public.kern1.A"] = {"A"};
  font.groups["public.kern2.V"] = {"V"};
  font.groups["other"] = {"V"};
  EXPECT_EQ(kerning_group_of(font, "A", kKern1Prefix), "public.kern1.A");
  // "V" is in groups, but none of them has the first-side prefix.
  EXPECT_EQ(kerning_group_of(font, "V", kKern1Prefix), std::nullopt);
  EXPECT_EQ(kerning_group_of(font, "V", kKern2Prefix), "public.kern2.V");

  font.masters[0].kerning["public.kern1.A"]["public.kern2.V"] = -80;
  // Every comparison with NaN is false, so this value must not end up as the minimum or hide the
  // -80.
  font.masters[0].kerning["T"]["o"] = std::nan("");
  font.masters[0].kerning["T"]["a"] = 15;
  KerningContext context = kerning_context(font, "m01");
  EXPECT_EQ(context.left.at("A"), "public.kern1.A");
  EXPECT_EQ(context.left.at("Agrave"), "public.kern1.Agrave");
  EXPECT_EQ(context.right.at("V"), "public.kern2.V");
  EXPECT_FALSE(context.left.contains("V"));
  ASSERT_NE(context.pairs, nullptr);
  EXPECT_EQ(context.most_negative, -80);
  // An unknown master gives a null pairs pointer, which callers have to check before looking up a
  // pair.
  KerningContext none = kerning_context(font, "m07");
  EXPECT_EQ(none.pairs, nullptr);
  EXPECT_EQ(none.most_negative, 0);
}

TEST(ComponentCycles, FoundAndBroken) {
  struct Case {
    std::vector<Glyph> glyphs;
    std::vector<std::string> cycle;
    std::string text;
  };
  std::vector<Case> cases;
  // The name that closes the cycle is listed again at the end, so a glyph that uses itself gives
  // two entries.
  cases.push_back({{composite("A", {"A"})}, {"A", "A"}, "A \xE2\x86\x92 A"});
  cases.push_back({{composite("A", {"B"}), composite("B", {"C"}), composite("C", {"A"})},
                   {"A", "B", "C", "A"},
                   "A \xE2\x86\x92 B \xE2\x86\x92 C \xE2\x86\x92 A"});
  // "X" leads into the cycle without being part of it, so it is left out of the path. "A" also
  // uses itself, but its first base "B" is followed first, so the longer cycle is the one
  // reported.
  cases.push_back({{composite("X", {"Y"}), composite("A", {"B", "A"}), composite("B", {"A"})},
                   {"A", "B", "A"},
                   "A \xE2\x86\x92 B \xE2\x86\x92 A"});
  for (Case& c : cases) {
    Font font = font_with(c.glyphs);
    auto cycle = find_component_cycle(font);
    ASSERT_TRUE(cycle) << c.text;
    EXPECT_EQ(*cycle, c.cycle);
    std::vector<std::string> broken = break_component_cycles(font);
    ASSERT_FALSE(broken.empty());
    EXPECT_EQ(broken[0], c.text);
    // Breaking must go on until no cycle is left: in the last case "A" still uses itself after the
    // first one is broken.
    EXPECT_FALSE(find_component_cycle(font));
  }
}

TEST(ComponentCycles, BreakingRemovesEveryComponentOfTheLastStep) {
  Glyph a = composite("A", {"A", "B", "A"});
  // A reference in another layer counts as well, so breaking has to clean every layer of the glyph
  // and not just the first.
  a.layers["m02"].components.push_back(new_component_at("A", 5, 5));
  Font font = font_with({a, new_glyph("B")});
  // Three components go, two in "m01" and one in "m02", but they are one step of one cycle and are
  // reported once.
  EXPECT_EQ(break_component_cycles(font), std::vector<std::string>{"A \xE2\x86\x92 A"});
  const Glyph& fixed = *font.glyphs[0];
  ASSERT_EQ(fixed.layers.at("m01").components.size(), 1u);
  EXPECT_EQ(fixed.layers.at("m01").components[0].base, "B");
  EXPECT_TRUE(fixed.layers.at("m02").components.empty());
  EXPECT_EQ(component_bases(font, "missing"), std::vector<std::string>{});
}

TEST(ComponentCycles, AcyclicFontsAndBasesOrder) {
  Glyph g = composite("G", {"c", "a"});
  // "m00" is added after "m01" but comes first by key, so its bases lead the list: b and c, then a
  // from "m01", with the repeated c dropped.
  g.layers["m00"].components.push_back(new_component_at("b", 0, 0));
  g.layers["m00"].components.push_back(new_component_at("c", 0, 0));
  // "c" has no glyph in this font; a base that is missing ends the search there and makes no
  // cycle.
  Font font = font_with({g, composite("a", {"b"}), new_glyph("b")});
  EXPECT_EQ(component_bases(font, "G"), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_FALSE(find_component_cycle(font));
  EXPECT_TRUE(break_component_cycles(font).empty());
}
