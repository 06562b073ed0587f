// The substitutions of a compiled font back to feature code: the feature map
// of a layout table, the generated blocks, the language systems and the
// check of the blocks by the feature parser.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/formats/import/feature_block_check.h"
#include "core/formats/import/gsub_import.h"
#include "core/formats/import/layout_feature_map.h"
#include "core/glyphdata/fea_glyph_name.h"
#include "layout_fixtures.h"

namespace quillora::testing {
namespace {

// ---- Feature map --------------------------------------------------------

struct FeatureRecordSpec {
  std::string tag;
  std::vector<uint16_t> lookups;
  bool null_offset = false;
  uint16_t claimed_count = 0;  // 0: the true count
};

// A ScriptList with latn (a default LangSys listing `indices`, required
// feature 3) and a FeatureList of the records; both end at the buffer's end.
struct MapBytes {
  Bytes scripts, features;
};

MapBytes map_bytes(const std::vector<uint16_t>& indices, const std::vector<FeatureRecordSpec>& records) {
  MapBytes out;
  put_u16(out.scripts, 1);
  out.scripts.insert(out.scripts.end(), {'l', 'a', 't', 'n'});
  put_u16(out.scripts, 8);  // Script table right after the record
  put_u16(out.scripts, 4);  // defaultLangSys
  put_u16(out.scripts, 0);  // no other language
  put_u16(out.scripts, 0);  // lookupOrder
  put_u16(out.scripts, 3);  // requiredFeatureIndex
  put_u16(out.scripts, static_cast<uint16_t>(indices.size()));
  for (uint16_t i : indices) put_u16(out.scripts, i);

  put_u16(out.features, static_cast<uint16_t>(records.size()));
  Bytes tables;
  const size_t first = 2 + 6 * records.size();
  for (const FeatureRecordSpec& r : records) {
    out.features.insert(out.features.end(), r.tag.begin(), r.tag.end());
    put_u16(out.features, r.null_offset ? 0 : static_cast<uint16_t>(first + tables.size()));
    put_u16(tables, 0);
    put_u16(tables, r.claimed_count ? r.claimed_count : static_cast<uint16_t>(r.lookups.size()));
    for (uint16_t l : r.lookups) put_u16(tables, l);
  }
  put_bytes(out.features, tables);
  return out;
}

TEST(LayoutFeatureMap, RecordsMergeAndBadEntriesAreSkipped) {
  // Two liga records (4, 2 and 2) merge; index 4 = featureCount and the record
  // with offset 0 are ignored; a claimed count beyond the table keeps the key.
  const MapBytes bytes = map_bytes({0, 1, 2, 3, 4}, {{"liga", {4, 2}}, {"liga", {2}}, {"smcp", {1}, true},
                                                      {"c2sc", {7}, false, 40}});
  const FeatureMap map = build_feature_map(ByteView(bytes.scripts), ByteView(bytes.features));
  const LangSys latn{"latn", "dflt"};
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("liga").at(latn), (std::vector<uint16_t>{2, 4}));
  EXPECT_TRUE(map.at("c2sc").at(latn).empty());
  // The required feature alone contributes nothing; no script list, nothing.
  EXPECT_TRUE(build_feature_map(ByteView(map_bytes({}, {{"liga", {1}}}).scripts),
                                ByteView(map_bytes({}, {{"liga", {1}}}).features))
                  .empty());
  EXPECT_TRUE(build_feature_map(std::nullopt, ByteView(bytes.features)).empty());
}

TEST(LayoutFeatureMap, TagTextAndLanguageSystemOrder) {
  const uint8_t tag[4] = {'T', 'R', 'K', 0x01};
  EXPECT_EQ(layout_tag_text(tag), "TRK{0x01}");
  std::vector<LangSys> systems = {{"latn", "TRK "}, {"DFLT", "dflt"}, {"latn", "dflt"}, {"cyrl", "dflt"}};
  std::sort(systems.begin(), systems.end(), langsys_order);
  EXPECT_EQ(systems, (std::vector<LangSys>{{"DFLT", "dflt"}, {"cyrl", "dflt"}, {"latn", "dflt"}, {"latn", "TRK "}}));
}

// ---- Names ---------------------------------------------------------------

TEST(FeaGlyphName, KeywordsEscapedUnusableNamesRefused) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"A.sc", "A.sc"},       {"sub", "\\sub"},       {"NULL", "\\NULL"},       {"1st", "1st"},
      {"a:b", std::nullopt},  {"-a", std::nullopt},   {std::string(63, 'a'), std::string(63, 'a')},
      {std::string(64, 'a'), std::nullopt},            {"", std::nullopt},       {"Sub", "Sub"}};
  for (const auto& c : cases) EXPECT_EQ(fea_glyph_name(c.first), c.second) << c.first;
}

// ---- Generated feature code ---------------------------------------------

struct GsubRun {
  Font font;
  ImportReport report;
};

GsubRun run_gsub(const std::string& fea, const std::set<LangSys>& positioning = {},
                 const std::vector<std::string>& names = layout_glyph_names(), std::string existing = {}) {
  GsubRun run{named_font(names), {}};
  run.font.features = std::move(existing);
  run.font.auto_features = true;
  const auto tables = layout_from(fea, names);
  import_gsub_features(bytes_or_empty(tables.gsub), run.font, names, positioning, run.report);
  return run;
}

const std::string kComment =
    "# Substitutions reprises de la fonte importée (simples, multiples, alternatives et ligatures ; les règles "
    "contextuelles ne sont pas reprises)";

TEST(GsubImport, LatinOnlyGetsTheDefaultScriptWithoutLookups) {
  GsubRun run = run_gsub("languagesystem latn dflt;\nfeature liga { sub f i by f_i; } liga;");
  EXPECT_EQ(run.font.features, kComment +
                                   "\n\nlanguagesystem DFLT dflt;\nlanguagesystem latn dflt;\n\n"
                                   "lookup import0 {\n    sub f i by f_i;\n} import0;\n\n"
                                   "feature liga {\n    script DFLT;\n    script latn;\n    lookup import0;\n} liga;");
  EXPECT_FALSE(run.font.auto_features);
  EXPECT_EQ(run.report.gsub_feature_tags, std::vector<std::string>{"liga"});
  EXPECT_EQ(run.report.gsub_lookup_count, 1u);
}

TEST(GsubImport, DefaultScriptOnlyWritesNoLanguageSystem) {
  GsubRun run = run_gsub(
      "feature liga { sub f i by f_i; sub f l by f_l; } liga;\n"
      "feature smcp { sub A by A.sc; sub T by T.sc; } smcp;\n"
      "feature salt { sub A from [A.alt A.alt2]; } salt;\n"
      "feature ccmp { sub Aacute by A acute; } ccmp;\n");
  const std::string& f = run.font.features;
  EXPECT_EQ(f.find("languagesystem"), std::string::npos);
  for (const char* line : {"    sub f i by f_i;", "    sub f l by f_l;", "    sub A by A.sc;", "    sub T by T.sc;",
                           "    sub A from [A.alt A.alt2];", "    sub Aacute by A acute;"}) {
    EXPECT_NE(f.find(line), std::string::npos) << line;
  }
  EXPECT_NE(f.find("feature smcp {\n    lookup import"), std::string::npos);
  EXPECT_EQ(run.report.gsub_feature_tags, (std::vector<std::string>{"ccmp", "liga", "salt", "smcp"}));
}

TEST(GsubImport, PositioningScriptsWithoutGsubGiveTheLanguageSystemsAlone) {
  GsubRun run = run_gsub("", {{"latn", "dflt"}, {"cyrl", "dflt"}}, layout_glyph_names(), "  \n\n");
  EXPECT_EQ(run.font.features,
            "# Systèmes d’écriture de la fonte importée : le crénage et les ancres jouent pour chacun\n"
            "languagesystem DFLT dflt;\nlanguagesystem cyrl dflt;\nlanguagesystem latn dflt;");
  EXPECT_TRUE(run.font.auto_features);
}

TEST(GsubImport, ScriptsAddedByPositioningGetScriptLines) {
  GsubRun run = run_gsub("languagesystem latn dflt;\nfeature liga { sub f i by f_i; } liga;", {{"cyrl", "dflt"}});
  EXPECT_NE(run.font.features.find("feature liga {\n    script DFLT;\n    script cyrl;\n    script latn;\n"
                                   "    lookup import0;\n} liga;"),
            std::string::npos)
      << run.font.features;
}

TEST(GsubImport, ExistingCodeComesFirstWithoutTrailingBlankLines) {
  GsubRun run = run_gsub("feature liga { sub f i by f_i; } liga;", {}, layout_glyph_names(), "# mine\n\n\n");
  EXPECT_EQ(run.font.features.rfind("# mine\n\n" + kComment + "\n\nlookup import0", 0), 0u) << run.font.features;
}

TEST(GsubImport, FirstRuleForAnInputWinsAndFlagsAreWritten) {
  // sub [A B] by [A.sc A.alt] with B turned into A in the coverage: two rules
  // for A, of which the first is kept.
  auto tables = layout_from(
      "lookup one { lookupflag RightToLeft IgnoreMarks; sub [A B] by [A.sc A.alt]; } one;\n"
      "feature smcp { lookup one; } smcp;");
  Bytes gsub = *tables.gsub;
  const size_t list = load_u16(gsub.data() + 8);
  const size_t lookup = list + load_u16(gsub.data() + list + 2);
  const size_t sub = lookup + load_u16(gsub.data() + lookup + 6);
  const size_t coverage = sub + load_u16(gsub.data() + sub + 2);
  ASSERT_EQ(load_u16(gsub.data() + coverage), 1);
  ASSERT_EQ(load_u16(gsub.data() + coverage + 6), 2);  // B
  store_u16(gsub.data() + coverage + 6, 1);
  Font font = named_font(layout_glyph_names());
  ImportReport report;
  import_gsub_features(ByteView(gsub), font, layout_glyph_names(), {}, report);
  EXPECT_NE(font.features.find("lookup import0 {\n    lookupflag RightToLeft IgnoreMarks;\n    sub A by A.sc;\n"
                               "} import0;"),
            std::string::npos)
      << font.features;
  EXPECT_EQ(font.features.find("A.alt"), std::string::npos);
}

TEST(GsubImport, KeywordNamesEscapedUnusableNamesCounted) {
  std::vector<std::string> names = layout_glyph_names();
  GsubRun run = run_gsub("feature smcp { sub A by sub; sub B by T.sc; sub C by A.sc; } smcp;", {}, names);
  EXPECT_NE(run.font.features.find("    sub A by \\sub;"), std::string::npos);
  // The same table imported into a font whose T.sc has a name FEA cannot carry.
  std::vector<std::string> renamed = names;
  *std::find(renamed.begin(), renamed.end(), "T.sc") = "T:sc";
  Font font = named_font(renamed);
  ImportReport report;
  const auto tables = layout_from("feature smcp { sub A by sub; sub B by T.sc; sub C by A.sc; } smcp;", names);
  import_gsub_features(bytes_or_empty(tables.gsub), font, renamed, {}, report);
  EXPECT_EQ(font.features.find("T:sc"), std::string::npos);
  EXPECT_NE(font.features.find("    sub C by A.sc;"), std::string::npos);
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_EQ(report.notes[0].first, "1 substitution aux noms de glyphes hors syntaxe FEA");
  EXPECT_EQ(report.notes[0].second, "1 substitution with glyph names outside FEA syntax");
}

TEST(GsubImport, ContextualLookupsAreNotedNotWritten) {
  GsubRun run = run_gsub(
      "lookup one { sub A by A.sc; } one;\n"
      "feature calt { sub A' lookup one B; } calt;\n"
      "feature rlig { sub A' lookup one C; } rlig;\n");
  EXPECT_EQ(run.font.features, "");
  ASSERT_EQ(run.report.notes.size(), 1u);
  EXPECT_EQ(run.report.notes[0].first, "GSUB contextuel chaîné : 2 lookups (calt, rlig)");
  EXPECT_EQ(run.report.notes[0].second, "GSUB chained contextual: 2 lookups (calt, rlig)");
}

TEST(GsubImport, AaltListsTheFeaturesOfSingleAndAlternateLookups) {
  GsubRun run = run_gsub(
      "feature aalt { feature smcp; feature salt; } aalt;\n"
      "feature smcp { sub A by A.sc; } smcp;\n"
      "feature salt { sub A from [A.alt A.alt2]; } salt;\n"
      "feature liga { sub f i by f_i; } liga;\n");
  EXPECT_NE(run.font.features.find("feature aalt {\n    feature salt;\n    feature smcp;\n} aalt;"), std::string::npos)
      << run.font.features;
}

TEST(GsubImport, MultipleSubstitutionToNothingAndDeltaWraps) {
  // A hand-made single substitution with deltaGlyphID 65535 maps glyph 5 to
  // glyph 4; an empty sequence writes NULL.
  auto tables = layout_from("feature ccmp { sub E by D; } ccmp;\nfeature locl { sub Aacute by A acute; } locl;");
  Bytes gsub = *tables.gsub;
  // Find the single substitution subtable (format 2 or 1) and rewrite it as
  // format 1 with delta -1 over the same coverage.
  const uint16_t lookup_list = load_u16(gsub.data() + 8);
  bool rewritten = false;
  for (uint16_t l = 0; l < load_u16(gsub.data() + lookup_list); ++l) {
    const size_t lookup = lookup_list + load_u16(gsub.data() + lookup_list + 2 + 2 * l);
    const size_t sub = lookup + load_u16(gsub.data() + lookup + 6);
    if (load_u16(gsub.data() + lookup) == 1) {
      store_u16(gsub.data() + sub, 1);
      store_u16(gsub.data() + sub + 4, 0xFFFF);
      rewritten = true;
    } else if (load_u16(gsub.data() + lookup) == 2) {
      const size_t sequence = sub + load_u16(gsub.data() + sub + 6);
      store_u16(gsub.data() + sequence, 0);
    }
  }
  ASSERT_TRUE(rewritten);
  Font font = named_font(layout_glyph_names());
  ImportReport report;
  import_gsub_features(ByteView(gsub), font, layout_glyph_names(), {}, report);
  EXPECT_NE(font.features.find("    sub E by D;"), std::string::npos) << font.features;
  EXPECT_NE(font.features.find("    sub Aacute by NULL;"), std::string::npos) << font.features;
}

// ---- The parser check -----------------------------------------------------

TEST(FeatureBlockCheck, BlocksWithErrorsGoWithTheirReferences) {
  const std::vector<std::string> names = {".notdef", "a", "b"};
  std::vector<FeatureBlock> blocks = {
      {0, "lookup import0 {\n    sub a by b;\n} import0;"},
      {1, "lookup import1 {\n    sub a by missing;\n} import1;"},
      {std::nullopt, "feature liga {\n    lookup import1;\n} liga;"},
      {std::nullopt, "feature smcp {\n    lookup import0;\n    lookup import1;\n} smcp;"},
  };
  FeatureBlockCheck check = check_feature_blocks("", blocks, names);
  EXPECT_EQ(check.rejected, std::vector<std::string>{"lookup 1"});
  ASSERT_EQ(check.blocks.size(), 2u);
  EXPECT_EQ(check.blocks[1].text, "feature smcp {\n    lookup import0;\n} smcp;");
  EXPECT_NE(check.first_error.find("missing"), std::string::npos) << check.first_error;
  EXPECT_NE(check.first_error_en.find("is not in the glyph set"), std::string::npos) << check.first_error_en;
  EXPECT_NE(check.first_error.find("n’est pas dans le jeu de glyphes"), std::string::npos) << check.first_error;
  // Two refused in one pass are named from the later to the earlier.
  blocks[0].text = "lookup import0 {\n    sub a by gone;\n} import0;";
  check = check_feature_blocks("", blocks, names);
  EXPECT_EQ(check.rejected, (std::vector<std::string>{"lookup 1", "lookup 0"}));
  EXPECT_TRUE(check.blocks.empty());
}

TEST(FeatureBlockCheck, BrokenLanguageSystemsRefuseEverything) {
  const std::vector<std::string> names = {".notdef", "a", "b"};
  FeatureBlockCheck check = check_feature_blocks(
      "languagesystem latn;", {{0, "lookup import0 {\n    sub a by b;\n} import0;"}}, names);
  EXPECT_EQ(check.rejected, std::vector<std::string>{"languagesystem"});
  EXPECT_TRUE(check.blocks.empty());
}

TEST(FeatureBlockCheck, AParseFaultIsWordedInBothLanguages) {
  const std::vector<std::string> names = {".notdef", "a", "b"};
  const std::vector<FeatureBlock> blocks = {{0, "lookup import0 {\n    sub a by b\n} import0;"}};
  const FeatureBlockCheck check = check_feature_blocks("", blocks, names);
  EXPECT_EQ(check.rejected, std::vector<std::string>{"lookup 0"});
  EXPECT_FALSE(check.first_error.empty());
  EXPECT_FALSE(check.first_error_en.empty());
  EXPECT_NE(check.first_error, check.first_error_en);
  ImportReport report;
  push_block_check_note(report, check);
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_NE(report.notes[0].first.find(check.first_error), std::string::npos) << report.notes[0].first;
  EXPECT_NE(report.notes[0].second.find(check.first_error_en), std::string::npos) << report.notes[0].second;
}

TEST(FeatureBlockCheck, NoteCutsTheErrorAtEightyCharacters) {
  ImportReport report;
  FeatureBlockCheck check;
  check.rejected = {"lookup 2", "liga"};
  check.first_error = std::string(20, 'e') + "é" + std::string(79, 'x');
  push_block_check_note(report, check);
  ASSERT_EQ(report.notes.size(), 1u);
  const std::string cut = std::string(20, 'e') + "é" + std::string(59, 'x');
  EXPECT_EQ(report.notes[0].first,
            "GSUB : 2 blocs refusés par l’analyseur de features (lookup 2, liga) : « " + cut + " »");
  EXPECT_EQ(report.notes[0].second, "GSUB: 2 blocks rejected by the feature parser (lookup 2, liga): “" + cut + "”");
}

TEST(GsubImport, RefusedBlocksAreLeftOutAndNoted) {
  // A glyph that the GSUB names but the font's names lack: the lookup block
  // and the feature that only used it go, with the note.
  std::vector<std::string> names = layout_glyph_names();
  const auto tables = layout_from("feature liga { sub f i by f_i; } liga;\nfeature smcp { sub A by A.sc; } smcp;", names);
  std::vector<std::string> renamed = names;
  *std::find(renamed.begin(), renamed.end(), "f_i") = "1fi";  // usable, but the parser reads a number
  Font font = named_font(renamed);
  ImportReport report;
  import_gsub_features(bytes_or_empty(tables.gsub), font, renamed, {}, report);
  EXPECT_EQ(font.features.find("feature liga"), std::string::npos) << font.features;
  EXPECT_NE(font.features.find("feature smcp"), std::string::npos);
  EXPECT_EQ(report.gsub_feature_tags, std::vector<std::string>{"smcp"});
  ASSERT_FALSE(report.notes.empty());
  EXPECT_NE(report.notes.back().first.find("GSUB : 1 bloc refusé"), std::string::npos) << report.notes.back().first;
}

}  // namespace
}  // namespace quillora::testing

namespace quillora::testing {
namespace {

// A GSUB of a few kilobytes whose 2 000 lookups all point at one lookup of
// 1 000 subtables, each of them the same single substitution over a coverage
// of every glyph: billions of rules by its offsets. The import reads a
// bounded part of it and ends.
TEST(GsubImportBounds, SharedOffsetsDoNotMultiplyTheWork) {
  constexpr uint16_t kLookups = 2000, kSubtables = 1000;
  Bytes gsub;
  put_u32(gsub, 0x00010000);
  put_u16(gsub, 10);  // ScriptList
  put_u16(gsub, 30);  // FeatureList
  put_u16(gsub, 0);   // LookupList, set below
  // ScriptList: DFLT with a default LangSys listing feature 0.
  put_u16(gsub, 1);
  gsub.insert(gsub.end(), {'D', 'F', 'L', 'T'});
  put_u16(gsub, 8);
  put_u16(gsub, 4);
  put_u16(gsub, 0);
  put_u16(gsub, 0);
  put_u16(gsub, 0xFFFF);
  put_u16(gsub, 1);
  put_u16(gsub, 0);
  // FeatureList at 30: liga listing every lookup.
  put_u16(gsub, 1);
  gsub.insert(gsub.end(), {'l', 'i', 'g', 'a'});
  put_u16(gsub, 8);
  put_u16(gsub, 0);
  put_u16(gsub, kLookups);
  for (uint16_t l = 0; l < kLookups; ++l) put_u16(gsub, l);
  const size_t lookup_list = gsub.size();
  store_u16(gsub.data() + 8, static_cast<uint16_t>(lookup_list));
  put_u16(gsub, kLookups);
  const size_t lookup = 2 + 2 * size_t{kLookups};
  for (uint16_t l = 0; l < kLookups; ++l) put_u16(gsub, static_cast<uint16_t>(lookup));
  // The one Lookup: type 1, its subtables all at the same offset.
  put_u16(gsub, 1);
  put_u16(gsub, 0);
  put_u16(gsub, kSubtables);
  const uint16_t subtable = static_cast<uint16_t>(6 + 2 * kSubtables);
  for (uint16_t s = 0; s < kSubtables; ++s) put_u16(gsub, subtable);
  // Single substitution format 1, delta 1, coverage of glyphs 0-65535.
  put_u16(gsub, 1);
  put_u16(gsub, 6);
  put_u16(gsub, 1);
  put_u16(gsub, 2);
  put_u16(gsub, 1);
  put_u16(gsub, 0);
  put_u16(gsub, 0xFFFF);
  put_u16(gsub, 0);

  std::vector<std::string> names;
  for (int g = 0; g < 300; ++g) names.push_back(g == 0 ? ".notdef" : "g" + std::to_string(g));
  Font font = named_font(names);
  ImportReport report;
  import_gsub_features(ByteView(gsub), font, names, {}, report);
  // What was read is still feature code the parser took: the first lookup's
  // rules, each other lookup a repeat of them.
  EXPECT_NE(font.features.find("    sub g1 by g2;"), std::string::npos);
  EXPECT_EQ(report.gsub_feature_tags, std::vector<std::string>{"liga"});
}

}  // namespace
}  // namespace quillora::testing
