// The positioning of a compiled font back to the model: kerning groups,
// pairs and exceptions from the kern feature, the legacy kern table, anchors
// from mark attachments, and the notes of what is left behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/formats/import/gpos_import.h"
#include "core/formats/import/kerning_groups.h"
#include "core/formats/import/layout_read.h"
#include "import_fixtures.h"
#include "layout_fixtures.h"
#include "core/model/kerning.h"

namespace quillora::testing {
namespace {

const std::string kGroups = "@A = [A Aacute Agrave];\n@V = [V W];\n";

struct KernRun {
  Font font;
  ImportReport report;
};

KernRun run_gpos(const std::string& fea, ByteView kern = {}) {
  KernRun run{named_font(layout_glyph_names()), {}};
  run.report = import_layout(run.font, layout_from(fea), kern);
  return run;
}

double kerning_of(const Font& font, const std::string& first, const std::string& second) {
  return pair_kerning(font, "m01", first, second);
}

TEST(KerningGroups, ClassKerningBecomesGroupsAndOnePair) {
  KernRun run = run_gpos(kGroups + "feature kern { pos @A @V -80; } kern;");
  EXPECT_EQ(run.font.groups.at("public.kern1.A"), (std::vector<std::string>{"A", "Aacute", "Agrave"}));
  EXPECT_EQ(run.font.groups.at("public.kern2.V"), (std::vector<std::string>{"V", "W"}));
  const KerningMap& k = run.font.masters[0].kerning;
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k.at("public.kern1.A").size(), 1u);
  EXPECT_EQ(k.at("public.kern1.A").at("public.kern2.V"), -80);
  EXPECT_EQ(run.report.kerning_pairs, 1u);
  EXPECT_EQ(run.report.kerning_groups, 2u);
  EXPECT_TRUE(run.report.notes.empty());
}

TEST(KerningGroups, GlyphPairsBeforeTheClassesAreExceptions) {
  // Each row: the feature code, then the expected value of every pair.
  struct Case {
    std::string fea;
    std::vector<std::tuple<std::string, std::string, double>> pairs;
    size_t glyph_pairs;  // entries whose first key is a glyph name
  };
  const std::vector<Case> cases = {
      {kGroups + "feature kern { pos A V -100; pos @A @V -80; } kern;",
       {{"A", "V", -100}, {"A", "W", -80}, {"Aacute", "V", -80}},
       1},
      {kGroups + "feature kern { pos A V -80; pos @A @V -80; } kern;",
       {{"A", "V", -80}, {"Agrave", "W", -80}},
       0},
      {"lookup k1 { pos A V -50; } k1;\nlookup k2 { pos A V -30; } k2;\nfeature kern { lookup k1; lookup k2; } kern;",
       {{"A", "V", -80}, {"A", "W", 0}},
       1},
      {"@T = [T];\n@V = [V W];\nfeature kern { pos @T @V -40; } kern;", {{"T", "V", -40}, {"T", "W", -40}}, 1},
  };
  for (const Case& c : cases) {
    KernRun run = run_gpos(c.fea);
    for (const auto& [first, second, value] : c.pairs) {
      EXPECT_EQ(kerning_of(run.font, first, second), value) << c.fea << "\n" << first << " " << second;
    }
    const KerningMap& k = run.font.masters[0].kerning;
    EXPECT_EQ(static_cast<size_t>(std::count_if(k.begin(), k.end(),
                                                [](const auto& e) { return !is_group_key(e.first); })),
              c.glyph_pairs)
        << c.fea;
  }
}

TEST(KerningGroups, LookupsThatPartGlyphsSplitTheirGroups) {
  KernRun run = run_gpos(kGroups +
                         "@AA = [A Aacute];\n@VV = [V];\n"
                         "lookup k1 { pos @A @V -10; } k1;\nlookup k2 { pos @AA @VV -5; } k2;\n"
                         "feature kern { lookup k1; lookup k2; } kern;");
  EXPECT_EQ(run.font.groups.at("public.kern1.A"), (std::vector<std::string>{"A", "Aacute"}));
  EXPECT_EQ(run.font.groups.count("public.kern1.Agrave"), 0u);  // a lone glyph keys by its name
  for (const auto& [first, second, value] : std::vector<std::tuple<std::string, std::string, double>>{
           {"A", "V", -15}, {"Aacute", "V", -15}, {"Agrave", "V", -10}, {"A", "W", -10}, {"Agrave", "W", -10}}) {
    EXPECT_EQ(kerning_of(run.font, first, second), value) << first << " " << second;
  }
}

TEST(KerningGroups, GlyphsBeyondTheFontTakeNoPart) {
  std::vector<std::string> names = layout_glyph_names();
  const auto tables = layout_from(kGroups + "feature kern { pos @A @V -80; pos Z V -20; } kern;", names);
  // The same tables imported into a font that stops before Aacute: the class
  // members beyond it and the pairs naming them are dropped.
  names.resize(27);  // .notdef, A-Z
  Font font = named_font(names);
  ImportReport report;
  const LayoutTableBytes bytes{{}, bytes_or_empty(tables.gpos), {}, {}};
  import_gpos_features(bytes, font, imported_masters_of(font), 0, report);
  EXPECT_EQ(font.groups.count("public.kern1.A"), 0u);
  EXPECT_EQ(kerning_of(font, "A", "V"), -80);
  EXPECT_EQ(kerning_of(font, "Z", "W"), 0);
  EXPECT_EQ(kerning_of(font, "Z", "V"), -20);
}

TEST(KerningGroups, ClassDefinitionsReadAsTheirLaterEntries) {
  // Format 2 ranges 1-5 class 1 then 3-4 class 2: the later entry wins; an
  // inverted range gives nothing; the glyph limit cuts the map.
  Bytes def;
  for (uint16_t v : {2, 3, 1, 5, 1, 3, 4, 2, 9, 8, 3}) put_u16(def, v);
  auto map = class_def_map(ByteView(def), 5);
  ASSERT_TRUE(map);
  EXPECT_EQ(*map, (ClassMap{{1, 1}, {2, 1}, {3, 2}, {4, 2}}));
  EXPECT_EQ(class_of(*map, 3), 2);
  EXPECT_EQ(class_of(*map, 7), 0);
}

TEST(LegacyKern, PairsInEveryMasterWhenGposHasNone) {
  // Version 0, two subtables: a format 0 one with A V -60, A W 0 and a pair
  // naming glyph 999; then a vertical one, counted as skipped.
  Bytes kern;
  put_u16(kern, 0);
  put_u16(kern, 2);
  put_u16(kern, 0);
  put_u16(kern, 14 + 18);
  put_u16(kern, 0x0001);
  for (uint16_t v : {3, 0, 0, 0}) put_u16(kern, static_cast<uint16_t>(v));
  for (int v : {1, 22, -60, 1, 23, 0, 1, 999, 10}) put_u16(kern, static_cast<uint16_t>(v));
  put_u16(kern, 0);
  put_u16(kern, 14);
  put_u16(kern, 0x0000);
  for (uint16_t v : {0, 0, 0, 0}) put_u16(kern, static_cast<uint16_t>(v));
  Font font = named_font(layout_glyph_names(), 2);
  ImportReport report;
  const LayoutTableBytes bytes{{}, {}, ByteView(kern), {}};
  import_gpos_features(bytes, font, imported_masters_of(font), 0, report);
  for (const char* master : {"m01", "m02"}) EXPECT_EQ(pair_kerning(font, master, "A", "V"), -60);
  EXPECT_EQ(font.masters[0].kerning.at("A").size(), 1u);
  EXPECT_EQ(report.kerning_pairs, 1u);
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_EQ(report.notes[0].first, "table kern : 1 sous-table hors format 0");
  // A kern feature with pairs of its own leaves the table aside.
  Font with_gpos = named_font(layout_glyph_names());
  import_layout(with_gpos, layout_from("feature kern { pos T V -10; } kern;"), ByteView(kern));
  EXPECT_EQ(pair_kerning(with_gpos, "m01", "A", "V"), 0);
  EXPECT_EQ(pair_kerning(with_gpos, "m01", "T", "V"), -10);
  // A kern feature whose only lookup is contextual gives no pair data: the
  // table is read.
  Font contextual = named_font(layout_glyph_names());
  import_layout(contextual, layout_from("lookup one { pos A 10; } one;\nfeature kern { pos A' lookup one V; } kern;"),
                ByteView(kern));
  EXPECT_EQ(pair_kerning(contextual, "m01", "A", "V"), -60);
}

TEST(GposNotes, LookupsLeftBehindAreCountedByKind) {
  KernRun run = run_gpos(
      "feature dist { pos A V -20; } dist;\n"
      "lookup one { pos A 10; } one;\n"
      "feature kern { pos A' lookup one V; } kern;\n"
      "feature mark { pos B' lookup one W; } mark;\n"
      "lookup unused { pos C 5; } unused;\n");
  std::vector<ImportNote> expected = {
      {"GPOS PairPos hors kern : 1 lookup (dist)", "GPOS PairPos outside kern: 1 lookup (dist)"},
      {"GPOS contextuel : 2 lookups (kern, mark)", "GPOS contextual: 2 lookups (kern, mark)"},
  };
  EXPECT_EQ(run.report.notes, expected);
  EXPECT_TRUE(run.font.masters[0].kerning.empty());
}

// ---- Anchors ----------------------------------------------------------------

const std::string kMarks =
    "markClass acute <anchor 250 500> @TOP;\nmarkClass dotbelow <anchor 250 0> @BOTTOM;\n"
    "feature mark { pos base [A B] <anchor 250 700> mark @TOP <anchor 250 -10> mark @BOTTOM; } mark;\n";

std::vector<Anchor> anchors_of(const Font& font, const std::string& glyph, const std::string& master = "m01") {
  return glyph_by_name(font, glyph)->layers.at(master).anchors;
}

TEST(AnchorImport, ClassesAreNamedTopAndBottom) {
  KernRun run = run_gpos(kMarks);
  EXPECT_EQ(anchors_of(run.font, "A"), (std::vector<Anchor>{{"top", 250, 700}, {"bottom", 250, -10}}));
  EXPECT_EQ(anchors_of(run.font, "acute"), (std::vector<Anchor>{{"_top", 250, 500}}));
  EXPECT_EQ(anchors_of(run.font, "dotbelow"), (std::vector<Anchor>{{"_bottom", 250, 0}}));
  EXPECT_EQ(run.report.anchor_count, 6u);
}

TEST(AnchorImport, SameMarksReuseANameOtherMarksNumberIt) {
  KernRun run = run_gpos(
      "markClass acute <anchor 250 500> @TOP;\nmarkClass acute <anchor 300 600> @HIGH;\n"
      "lookup m1 { pos base A <anchor 250 700> mark @TOP; } m1;\n"
      "lookup m2 { pos base B <anchor 200 710> mark @TOP; } m2;\n"
      "lookup m3 { pos base C <anchor 260 720> mark @HIGH; } m3;\n"
      "feature mark { lookup m1; lookup m2; lookup m3; } mark;\n");
  EXPECT_EQ(anchors_of(run.font, "B"), (std::vector<Anchor>{{"top", 200, 710}}));
  EXPECT_EQ(anchors_of(run.font, "C"), (std::vector<Anchor>{{"top2", 260, 720}}));
  EXPECT_EQ(anchors_of(run.font, "acute"), (std::vector<Anchor>{{"_top", 250, 500}, {"_top2", 300, 600}}));
}

TEST(AnchorImport, AnAnchorAlreadyThereIsKept) {
  Font font = named_font(layout_glyph_names(), 2);
  edit_glyph(font, *glyph_index(font, "A")).layers["m02"].anchors.push_back({"top", 1, 2});
  ImportReport report = import_layout(font, layout_from(kMarks));
  EXPECT_EQ(anchors_of(font, "A", "m02"), (std::vector<Anchor>{{"top", 1, 2}, {"bottom", 250, -10}}));
  EXPECT_EQ(anchors_of(font, "A", "m01"), (std::vector<Anchor>{{"top", 250, 700}, {"bottom", 250, -10}}));
}

// ---- Outside bytes ------------------------------------------------------------

TEST(LayoutImportBounds, EveryCutOfTheTablesReadsWithinThem) {
  // Every prefix of the GSUB, GPOS and GDEF of a font that uses all the
  // converted lookup kinds, each copied to a buffer of its own size so that a
  // read past the end is caught by the address sanitizer.
  const auto tables = layout_from(kGroups + kMarks +
                                  "feature kern { pos A V -100; pos @A @V -80; } kern;\n"
                                  "feature liga { sub f i by f_i; } liga;\n"
                                  "feature salt { sub A from [A.alt A.alt2]; } salt;\n"
                                  "feature ccmp { sub Aacute by A acute; } ccmp;\n");
  for (const auto* source : {&tables.gpos, &tables.gsub}) {
    ASSERT_TRUE(*source);
    for (size_t n = 0; n < (*source)->size(); ++n) {
      const std::unique_ptr<uint8_t[]> cut(new uint8_t[std::max<size_t>(n, 1)]);
      std::copy_n((*source)->data(), n, cut.get());
      Font font = named_font(layout_glyph_names());
      ImportReport report;
      const ByteView bytes(cut.get(), n);
      const LayoutTableBytes layout{{}, source == &tables.gpos ? bytes : ByteView{}, {},
                                    source == &tables.gsub ? bytes : ByteView{}};
      import_gpos_features(layout, font, imported_masters_of(font), 0, report);
    }
  }
}

}  // namespace
}  // namespace quillora::testing

namespace quillora::testing {
namespace {

// A variable font made by feaLib and varLib: kerning and anchors vary on
// wght through VariationIndex devices; its legacy kern table is left aside.
TEST(LayoutImportFixture, EachMasterGetsItsOwnValues) {
  const Font font = imported(import_fixture("layout.ttf"));
  ASSERT_EQ(font.masters.size(), 2u);
  for (const Master& master : font.masters) {
    const bool bold = master.location.count("wght") && master.location.at("wght") == 700;
    EXPECT_EQ(pair_kerning(font, master.id, "T", "V"), bold ? -60 : -40) << master.name;
    EXPECT_EQ(pair_kerning(font, master.id, "Aacute", "W"), bold ? -120 : -80) << master.name;
    EXPECT_EQ(pair_kerning(font, master.id, "A", "T"), 0) << master.name;
    EXPECT_EQ(glyph_named(font, "T").layers.at(master.id).anchors, (std::vector<Anchor>{{"top", 250, bold ? 740.0 : 700.0}}));
    EXPECT_EQ(glyph_named(font, "acute").layers.at(master.id).anchors,
              (std::vector<Anchor>{{"_top", 100, bold ? 520.0 : 500.0}}));
  }
  EXPECT_EQ(font.groups.at("public.kern1.A"), (std::vector<std::string>{"A", "Aacute"}));
  for (const char* rule : {"    sub f i by f_i;", "    sub A from [Aacute A];", "    sub Aacute by A acute;",
                           "languagesystem latn dflt;"}) {
    EXPECT_NE(font.features.find(rule), std::string::npos) << rule << "\n" << font.features;
  }
  EXPECT_EQ(font.import_report->gsub_feature_tags, (std::vector<std::string>{"ccmp", "liga", "salt"}));
}

}  // namespace
}  // namespace quillora::testing
