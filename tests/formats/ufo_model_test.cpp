// The font model written as UFO sources with a designspace and read back:
// names, the mapping of every record, the safety of the writes, and reading
// the MutatorSans sources.
#include <gtest/gtest.h>

#include "base/lang_text.h"

#include <algorithm>
#include <cstdlib>

#include "core/formats/ufo/ascii_fold.h"
#include "core/formats/ufo/ufo_convert.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"
#include "test_support.h"
#include "ufo/designspace.h"
#include "ufo/ufo.h"
#include "ufo_model_fixture.h"

using namespace quillora;
using namespace quillora::ufo_model_test;
namespace fs = std::filesystem;

namespace {

const fs::path kMutatorDir = fs::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans";

// Parent folders are made first, so a test can drop a file inside a package that does not exist
// yet. Binary mode keeps line ends as given, and the temporary stream closes at the end of its
// statement, so the text is on disk before the next read.
void put_text(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Directory iteration has no fixed order, so the names are sorted to compare with literal lists.
// The sort is by byte value: '-' comes before '.', which puts "Sanstitre-Regular-m02.ufo" ahead of
// "Sanstitre-Regular.ufo" in the expectations, and capitals come before small letters.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Both folds drop spaces and underscores and spell ligatures out; they differ only in hyphens, so
// "Ma-Fonte_2" gives "MaFonte2" from one and "Ma-Fonte2" from the other. A letter the folding does
// not know vanishes without a substitute, as the whole of "Ğğ ţ" does.
TEST(UfoModelNames, FoldingTable) {
  struct Case {
    const char* in;
    const char* dropped;  // hyphens dropped
    const char* kept;     // hyphens kept
  };
  const Case cases[] = {
      {"Sans titre", "Sanstitre", "Sanstitre"},
      {"Éléphant Gras", "ElephantGras", "ElephantGras"},
      {"Œuvre", "Oeuvre", "Oeuvre"},
      {"Straße", "Strasse", "Strasse"},
      {"Łódź", "Lodz", "Lodz"},
      {"Ma-Fonte_2", "MaFonte2", "Ma-Fonte2"},
      {"Ma-Fonte 2", "MaFonte2", "Ma-Fonte2"},
      {"ÆÞ æþ", "AeThaeth", "AeThaeth"},
      {"Ğğ ţ", "", ""},
      {"Кириллица αβγ 漢字", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ascii_fold_name(c.in), c.dropped) << c.in;
    EXPECT_EQ(fold_name_chars(c.in), c.kept) << c.in;
  }
  EXPECT_EQ(ufo_file_stem("Édition spéciale"), "Editionspeciale");
  // A stem must never be empty, or the file name would begin at its hyphen or extension; when no
  // character survives the folding, the fixed word "Fonte" stands in.
  EXPECT_EQ(ufo_file_stem("Ελληνικά"), "Fonte");
  EXPECT_EQ(ufo_file_stem(""), "Fonte");
  // Export file names: each part between hyphens folded, empty parts kept.
  for (auto [in, out] : {std::pair{"Demi Gras", "DemiGras"}, {"Extra-Léger", "Extra-Leger"}, {"Straße", "Strasse"},
                         {"Œuvre", "Oeuvre"}, {"A--B", "A--B"}, {"-Ελ-", "--"}, {"", ""}}) {
    // "-Ελ-" has three parts, an empty one, "Ελ" and another empty one; the middle folds to
    // nothing and the two hyphens remain, hence "--". Unlike ufo_file_stem, an empty input stays
    // empty here.
    EXPECT_EQ(ascii_file_stem(in), out) << in;
  }
}

// A master takes the plain family-style name if it is free, then the name with its identifier,
// then that with a counter. Three masters sharing both name and identifier walk through all three
// steps: "Regular", "Regular-m01", "Regular-m01-2".
TEST(UfoModelNames, PackageNames) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> masters;  // (id, name)
    // Expected folder content in the byte order of entries(), not in the order of the masters.
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{{"m01", "Regular"}, {"m02", "Regular"}}, {"Sanstitre-Regular-m02.ufo", "Sanstitre-Regular.ufo"}},
      // Case-only differences are one folder on a case-insensitive file system.
      {{{"m01", "Bold"}, {"m02", "bold"}}, {"Sanstitre-Bold.ufo", "Sanstitre-bold-m02.ufo"}},
      // An identifier from a file never steers the path.
      {{{"m01", "Regular"}, {"../../x", "Regular"}}, {"Sanstitre-Regular-x.ufo", "Sanstitre-Regular.ufo"}},
      {{{"m01", "Regular"}, {"m01", "Regular"}, {"m01", "Regular"}},
       {"Sanstitre-Regular-m01-2.ufo", "Sanstitre-Regular-m01.ufo", "Sanstitre-Regular.ufo"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Font f = new_font();
    // The masters of the new font are cleared so that the table alone decides which names compete.
    f.masters.clear();
    for (const auto& [id, name] : c.masters) f.masters.push_back({.id = id, .name = name});
    auto r = write_ufo_sources(f, dir.path() / "out");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(entries(dir.path() / "out"), c.files);
    // The first master is named before there is anything to clash with, so in each case it holds
    // the plain name.
    const std::string first = "Sanstitre-" + c.masters[0].second + ".ufo";
    EXPECT_EQ(*r, dir.path() / "out" / first) << "no axis: the first package";
    // The parent of the output folder must hold nothing but "out": an identifier such as "../../x"
    // used as it stands would have put a package beside or above it, and leftover working files
    // would show here too.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out"});
  }
}

TEST(UfoModelWriter, OneMasterGivesOnePackage) {
  TempDir dir;
  Font f = new_font();
  f.info.family = "Ελληνικά";
  auto r = write_ufo_sources(f, dir.path());
  ASSERT_TRUE(r) << r.error();
  // The whole folder is listed, so this also proves that no designspace is written for a single
  // master without axes.
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Fonte-Regular.ufo"});
}

// Picks the reader by extension, as write_ufo_sources returns either a designspace or a package. A
// failed read is recorded and an empty font returned, so callers guard their indexing with ASSERT
// on the sizes. The streamed r.error() is evaluated only when the expectation fails.
Font read_back(const fs::path& path) {
  auto r = path.extension() == ".designspace" ? read_ufo_or_designspace(path, Lang::Fr) : read_single_ufo(path, Lang::Fr);
  EXPECT_TRUE(r) << r.error();
  return r ? std::move(*r) : Font{};
}

// The model goes to disk and back and is compared part by part, so a failure names the part that
// was lost; the second half looks at the records before they are written, then exports the font
// that was read.
TEST(UfoModelRoundTrip, TwoMasterFontReadsBackWhole) {
  TempDir dir;
  Font f = two_master_font();
  // Four characters, the full length of the field: a shorter identifier is written padded with
  // spaces, as "AB  " in a later test, and the padding would take part in the comparison.
  f.info.vendor_id = "ABCD";
  edit_glyph(f, 0).category = "mark";  // public.openTypeCategories
  // Written with width 0 and its drawn widths beside, intermediate layer included.
  edit_glyph(f, *glyph_index(f, "O")).built_without_advance = true;
  auto path = write_ufo_sources(f, dir.path() / "src");
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(path->filename(), "Sanstitre.designspace");
  Font g = read_back(*path);
  EXPECT_EQ(g.info, f.info);
  EXPECT_EQ(g.features, f.features);
  EXPECT_EQ(g.axes, f.axes);
  ASSERT_EQ(g.masters.size(), 2u);
  EXPECT_EQ(g.masters, f.masters);
  EXPECT_EQ(g.instances, f.instances);
  EXPECT_EQ(g.rules, f.rules);
  EXPECT_EQ(g.groups, f.groups);
  // Stops the test here if the counts differ, since the loop below indexes both lists with one
  // counter.
  ASSERT_EQ(g.glyphs.size(), f.glyphs.size());
  // The glyphs are held through pointers, so they are dereferenced to compare contents rather than
  // addresses. Comparing by position checks the glyph order as well.
  for (size_t i = 0; i < f.glyphs.size(); ++i) EXPECT_EQ(*g.glyphs[i], *f.glyphs[i]) << f.glyphs[i]->name;
  auto records = build_ufo_sources(f, false, Lang::Fr);
  ASSERT_TRUE(records) << records.error();
  for (const ufo::UfoLayer& layer : records->fonts.front().layers)
    if (auto o = layer.glyphs.find("O"); o != layer.glyphs.end() && layer.name != kBackgroundLayerName) {
      EXPECT_EQ(o->second.width, 0) << layer.name;
      // value_or(0) folds a missing record into a zero one, so both fail: a glyph written with
      // width 0 must keep its drawn width beside, or reading back could not restore it.
      EXPECT_NE(glif_original_width(o->second).value_or(0), 0) << layer.name;
    }

  // What we read writes the same files again, byte for byte.
  auto again = write_ufo_sources(g, dir.path() / "again");
  // This second export starts from g, the font that was read, not from f; equal trees therefore
  // mean that neither reading nor writing lost or reordered something that reaches the files.
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(file_tree(dir.path() / "again"), file_tree(dir.path() / "src"));
}

// Identifiers come from the position in the source list, layer sources included. With the layer
// source moved to second place, the masters stand first and third and become "m01" and "m03";
// there is no "m02".
TEST(UfoModelReader, MasterIdentifiersCountEverySource) {
  TempDir dir;
  auto path = write_ufo_sources(two_master_font(), dir.path());
  ASSERT_TRUE(path) << path.error();
  auto doc = ufo::read_designspace(*path, Lang::Fr);
  ASSERT_TRUE(doc);
  std::swap(doc->sources[1], doc->sources[2]);  // the layer source between the masters
  ASSERT_TRUE(ufo::write_designspace(*path, *doc, Lang::Fr));
  Font f = read_back(*path);
  ASSERT_EQ(f.masters.size(), 2u);
  EXPECT_EQ(f.masters[0].id, "m01");
  EXPECT_EQ(f.masters[1].id, "m03");
  // The layer source takes no identifier: its layer is keyed by its location in user values, while
  // a master's layer is keyed by the master's identifier.
  EXPECT_TRUE(glyph_by_name(f, "O")->layers.count("{wght=450}"));
  EXPECT_TRUE(glyph_by_name(f, "O")->layers.count("m03"));
}

TEST(UfoModelWriter, DesignspaceContent) {
  TempDir dir;
  Font f = two_master_font();
  auto path = write_ufo_sources(f, dir.path());
  ASSERT_TRUE(path) << path.error();
  auto doc = ufo::read_designspace(*path, Lang::Fr);
  ASSERT_TRUE(doc);
  // rfind with start position 0 can match at the very beginning only, which makes it a test for a
  // prefix; the header and the first element are thus fixed to the byte.
  EXPECT_EQ(slurp(*path).rfind("<?xml version='1.0' encoding='UTF-8'?>\n<designspace format=\"4.1\">\n  <axes>", 0), 0u);
  ASSERT_EQ(doc->sources.size(), 3u);
  EXPECT_EQ(doc->sources[0].filename, "Sanstitre-Light.ufo");
  EXPECT_EQ(doc->sources[0].name, "Sans titre Light");
  EXPECT_EQ(doc->sources[0].location[0].xvalue, 30.0f);  // design coordinates
  // The masters come first and the intermediate layer last; it names the package of the Light
  // master again and selects a layer within it.
  EXPECT_EQ(doc->sources[2].layer, "{wght=450}");
  EXPECT_EQ(doc->sources[2].filename, "Sanstitre-Light.ufo");
  // User weight 450 lies three quarters of the way from 300 to 500, whose design values are 30 and
  // 80: 30 + 0.75 × 50 = 67.5.
  EXPECT_EQ(doc->sources[2].location[0].xvalue, 67.5f);
  // The rule's user bounds 500..700 are conditions in design space.
  ASSERT_EQ(doc->rules.size(), 1u);
  // Conditions refer to the axis by its name, not by its tag "wght"; the model does the opposite,
  // so the writer translates one to the other.
  EXPECT_EQ(doc->rules[0].conditionsets[0].conditions[0].name, "Weight");
  EXPECT_EQ(doc->rules[0].conditionsets[0].conditions[0].minimum, 80.0f);
  EXPECT_EQ(doc->rules[0].conditionsets[0].conditions[0].maximum, 120.0f);
  ASSERT_EQ(doc->instances.size(), 3u);
  EXPECT_EQ(doc->instances[1].stylename, "Medium");
  EXPECT_EQ(doc->instances[1].name, "Sans titre Medium");
  // The Medium instance sits at user weight 500, which the axis map turns into 80.
  EXPECT_EQ(doc->instances[1].location[0].xvalue, 80.0f);

  // A rule on an axis the font lacks, an instance without a value for the
  // axis (its default, in design space), and an unmapped one-point map.
  f.rules.push_back({.name = "x", .axis = "opsz", .min = 0, .max = 1});
  f.instances.push_back({.name = "Default"});
  // Exporting again into the same folder is allowed here because the packages in it come from the
  // earlier export of this test.
  path = write_ufo_sources(f, dir.path());
  ASSERT_TRUE(path) << path.error();
  doc = ufo::read_designspace(*path, Lang::Fr);
  // The instance gives no weight, so it takes the axis default, 300, which maps to 30.
  EXPECT_EQ(doc->instances.back().location[0].xvalue, 30.0f);
  f.axes[0].map = {{300, 30}};
  path = write_ufo_sources(f, dir.path());
  ASSERT_TRUE(path) << path.error();
  doc = ufo::read_designspace(*path, Lang::Fr);
  // Still one rule although the font now has two: the one on "opsz" has no axis to refer to and is
  // not written.
  EXPECT_EQ(doc->rules.size(), 1u);
  // A single point gives nothing to interpolate between, so the axis is written without a map.
  EXPECT_TRUE(doc->axes[0].map.empty());
}

// Every condition of every set reaches the designspace in design values
// (the weight's map), and comes back from it; a set naming an axis the font
// no longer has is left out whole rather than written without its condition.
TEST(UfoModelRoundTrip, RulesKeepEveryConditionOfEverySet) {
  TempDir dir;
  Font f = two_master_font();
  // This axis has no map, so its user and design values are equal and the expectations below show
  // 100 to 125 unchanged, while the weights are converted.
  f.axes.push_back(new_axis("wdth", "Width", 75, 100, 125));
  // The first condition of a rule lives in axis, min and max, and further conditions of the same
  // set go into conditions. This rule therefore needs heavy and wide together.
  Rule several{.name = "heavy_wide", .axis = "wght", .min = 500, .max = 700, .subs = {{"O", "O.alt"}}};
  several.conditions = {{"wdth", 100, 125}};
  Rule two_sets{.name = "light_or_narrow", .axis = "wght", .min = 300, .max = 400, .subs = {{"A", "O"}}};
  // Each entry of other_sets is a whole set of its own, an alternative to the first one: this rule
  // applies when the font is light or when it is narrow.
  two_sets.other_sets = {{{"wdth", 75, 90}}};
  f.rules = {several, two_sets};
  auto path = write_ufo_sources(f, dir.path() / "src");
  ASSERT_TRUE(path) << path.error();
  auto doc = ufo::read_designspace(*path, Lang::Fr);
  ASSERT_TRUE(doc);
  // Flattens a rule into plain tuples, one list per condition set, so whole rules compare in one
  // expectation. A missing bound becomes -1, which no expected value uses, so it cannot pass for a
  // real bound.
  auto sets_of = [](const ufo::DsRule& r) {
    std::vector<std::vector<std::tuple<std::string, float, float>>> out;
    for (const auto& set : r.conditionsets) {
      auto& o = out.emplace_back();
      for (const auto& c : set.conditions) o.emplace_back(c.name, c.minimum.value_or(-1), c.maximum.value_or(-1));
    }
    return out;
  };
  ASSERT_EQ(doc->rules.size(), 2u);
  using Sets = std::vector<std::vector<std::tuple<std::string, float, float>>>;
  EXPECT_EQ(sets_of(doc->rules[0]), (Sets{{{"Weight", 80.f, 120.f}, {"Width", 100.f, 125.f}}}));
  // User weights 300 to 400 become 30 to 55, since 400 is halfway from 300 to 500 and so halfway
  // from 30 to 80. The width stays in a second set and does not join the first.
  EXPECT_EQ(sets_of(doc->rules[1]), (Sets{{{"Weight", 30.f, 55.f}}, {{"Width", 75.f, 90.f}}}));
  EXPECT_EQ(read_back(*path).rules, f.rules);

  // Writing this set without its "opsz" condition would leave the width alone to decide, and the
  // substitution would apply in more places than the rule says.
  f.rules[1].other_sets = {{{"wdth", 75, 90}, {"opsz", 8, 12}}};
  path = write_ufo_sources(f, dir.path() / "src");
  ASSERT_TRUE(path) << path.error();
  doc = ufo::read_designspace(*path, Lang::Fr);
  ASSERT_TRUE(doc);
  // The first set of the same rule is still written: leaving a set out does not take the rule with
  // it.
  EXPECT_EQ(sets_of(doc->rules[1]), (Sets{{{"Weight", 30.f, 55.f}}}));
}

// One altered font is written for editing and its two packages are inspected in detail; then a
// fresh font is written for building, to compare what that option leaves out.
TEST(UfoModelWriter, PackagesHoldWhatTheModelSays) {
  TempDir dir;
  Font f = two_master_font();
  // Gone glyphs: a pair to a deleted glyph, a group whose members all vanished.
  f.masters[0].kerning["A"]["Gone"] = -10;
  f.masters[0].kerning["public.kern1.Empty"]["A"] = -10;
  f.groups["public.kern1.Empty"] = {"Gone"};
  // A glyph in two groups of one side stays in the first only.
  f.groups["public.kern1.P"] = {"O", "V"};
  f.glyphs.emplace_back(new_glyph("onlylight"));
  // The glyph has a layer for the Light master and none for Bold, so the Bold package must leave
  // it out of its glyph order too, not only out of its outlines.
  edit_glyph(f, f.glyphs.size() - 1).layers["m01"].width = 10;
  reindex_glyphs(f);
  ASSERT_TRUE(write_ufo_sources(f, dir.path()));
  auto light = ufo::read_ufo(dir.path() / "Sanstitre-Light.ufo", Lang::Fr);
  auto bold = ufo::read_ufo(dir.path() / "Sanstitre-Bold.ufo", Lang::Fr);
  ASSERT_TRUE(light && bold);
  EXPECT_FALSE(light->kerning["A"].count("Gone"));
  EXPECT_FALSE(light->kerning.count("public.kern1.Empty"));
  EXPECT_FALSE(light->groups.count("public.kern1.Empty"));
  EXPECT_EQ(light->groups["public.kern1.P"], std::vector<std::string>{"V"});
  // Removing dead pairs and overlapping members must not disturb the valid pair of the group that
  // kept "O".
  EXPECT_EQ(light->kerning["public.kern1.O"]["A"], -30);
  auto order = ufo::lib_string_list(bold->lib, "public.glyphOrder");
  ASSERT_TRUE(order);
  EXPECT_EQ(std::count(order->begin(), order->end(), "onlylight"), 0);
  EXPECT_EQ(ufo::lib_string_list(light->lib, "public.skipExportGlyphs"), std::vector<std::string>{"acutecomb"});
  // The three layers are the default one, the background and the intermediate master.
  ASSERT_EQ(light->layers.size(), 3u);
  EXPECT_EQ(light->layers[1].name, "public.background");
  EXPECT_EQ(light->layers[2].name, "{wght=450}");
  EXPECT_EQ(bold->layers.size(), 2u) << "the intermediate layer belongs to the nearer master";
  const ufo::Glif& aacute = light->layers[0].glyphs.at("Aacute");
  ASSERT_TRUE(aacute.lib.find(kComponentInfoKey));
  // Index 6 is the place of Aacute in the fixture's glyph list; a glyph inserted before it there
  // would shift this expectation.
  EXPECT_EQ(*aacute.lib.find(kComponentInfoKey), ufo::PlistValue(component_info_records(f.glyphs[6]->layers.at("m01").components)));
  EXPECT_EQ(*aacute.lib.find(kGlyphsWidthKey)->string(), "A");
  // The font information.
  EXPECT_EQ(light->info.styleMapStyleName, "regular");
  EXPECT_EQ(bold->info.styleMapStyleName, "bold");
  EXPECT_EQ(light->info.postscriptFontName, "Sanstitre-Light");
  EXPECT_EQ(light->info.openTypeOS2VendorID, "AB  ");
  // Taken from the master's place on the weight axis, in user values: 300, not the design value
  // 30.
  EXPECT_EQ(light->info.openTypeOS2WeightClass, 300);
  // The composite reaches 820 through its mark; the mark glyph itself does not export.
  EXPECT_EQ(light->info.openTypeOS2WinAscent, 820);

  // Build sources: no background layer, no component records, no open contours.
  Font b = two_master_font();
  Contour open;
  open.nodes = {{.x = 0, .y = 0, .kind = NodeKind::Move}, {.x = 10, .y = 10}, {.x = 20, .y = 0}};
  edit_glyph(b, 0).layers["m01"].contours.push_back(open);
  ASSERT_TRUE(write_ufo_sources(b, dir.path() / "build", {.for_build = true}));
  auto built = ufo::read_ufo(dir.path() / "build" / "Sanstitre-Light.ufo", Lang::Fr);
  ASSERT_TRUE(built);
  // The default layer and the intermediate one; the latter stays because it is a source for
  // interpolation, not a drawing aid.
  EXPECT_EQ(built->layers.size(), 2u);
  EXPECT_FALSE(built->layers[0].glyphs.at("Aacute").lib.find(kComponentInfoKey));
  // Build sources drop the component records but keep the width key.
  EXPECT_TRUE(built->layers[0].glyphs.at("Aacute").lib.find(kWidthKey));
  // The two contours of the drawn "A" remain; the open contour added above is gone.
  EXPECT_EQ(built->layers[0].glyphs.at("A").contours.size(), 2u);
}

// Two refusals are tested, a foreign package in the way and the open document's own sources,
// followed by the one replacement that is allowed.
TEST(UfoModelWriter, NeverReplacesWhatItDidNotWrite) {
  TempDir dir;
  Font f = two_master_font();
  // A package of another program where ours would go stays as it is.
  const fs::path theirs = dir.path() / "Sanstitre-Light.ufo";
  // The creator entry is what marks this package as another program's; its folder name is the one
  // the Light master would use.
  put_text(theirs / "metainfo.plist",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>creator</key><string>org.other</string>"
      "<key>formatVersion</key><integer>3</integer></dict></plist>");
  auto r = write_ufo_sources(f, dir.path());
  EXPECT_FALSE(r);
  EXPECT_TRUE(fs::exists(theirs / "metainfo.plist"));
  // Cleared away so the next export can succeed and leave packages of our own to protect.
  fs::remove_all(theirs);

  // The open document's own sources are refused before anything is written.
  auto first = write_ufo_sources(f, dir.path());
  ASSERT_TRUE(first) << first.error();
  const auto before = file_tree(dir.path());
  // The font must differ from what is on disk. Otherwise a forbidden rewrite would produce the
  // same bytes and the comparison of trees could not notice it.
  edit_glyph(f, 0).layers["m01"].width = 1;
  // The document may be the designspace, one of its packages, or a package spelled through ".";
  // the last shows that paths are not compared as raw text.
  for (const fs::path& source : {*first, dir.path() / "Sanstitre-Bold.ufo", dir.path() / "." / "Sanstitre-Light.ufo"}) {
    // The empty path stands in the list beside the real source, so the check must get past such an
    // entry and still find the match.
    auto again = write_ufo_sources(f, dir.path(), {.document_sources = {fs::path(), source}});
    EXPECT_FALSE(again) << source;
    if (!again) {
      EXPECT_NE(again.error().find("Sanstitre"), std::string::npos);
    }
  }
  EXPECT_EQ(file_tree(dir.path()), before);
  // A package we wrote earlier is replaced.
  ASSERT_TRUE(write_ufo_sources(f, dir.path()));
  // The changed width reaches the disk this time, which also confirms that the edit above was able
  // to alter the tree.
  EXPECT_NE(file_tree(dir.path()), before);
}

// A failed export of sources (a full disk at any file) takes away what it
// wrote, and only that: the folders it made and the packages that were not
// there; what was there stays.
TEST(UfoModelWriter, AFailedExportLeavesNothingItWrote) {
  TempDir dir;
  const Font f = two_master_font();
  // Lists files at all depths by their path relative to the folder, sorted. Folders are not
  // listed, so an empty one left behind is invisible here and is checked separately at the end.
  auto regular_files = [](const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file()) names.push_back(fs::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_TRUE(write_ufo_sources(f, dir.path() / "whole"));
  // A complete export is made first to learn how many files there are; the points of failure below
  // are placed from that count.
  const int files = static_cast<int>(regular_files(dir.path() / "whole").size());
  // With four files, files / 2 + 1 and files - 1 would both be 3. From five on the three points of
  // failure are distinct: 0, 3 and 4.
  ASSERT_GT(files, 4);
  const fs::path there = dir.path() / "there";
  put_text(there / "notes.txt", "mine");
  // The first file, one inside the second package, the designspace (the last).
  for (const int after : {0, files / 2 + 1, files - 1}) {
    // One target does not exist at any of its three levels, the other already holds a file of the
    // user's; the clean-up has to remove the first entirely and the second not at all.
    for (const fs::path& folder : {dir.path() / "new" / "deep" / "src", there}) {
      // The fault is a setting shared by all writes, not an argument: the given number of writes
      // succeed and the next one fails. It is reset right after the export, so nothing later in
      // the test inherits it.
      set_safe_write_fault(SafeWriteFault::Write, after);
      auto r = write_ufo_sources(f, folder);
      set_safe_write_fault(SafeWriteFault::None);
      EXPECT_FALSE(r) << after << " " << folder;
    }
    // The topmost folder is checked, not just "src": each level the export created has to go.
    EXPECT_FALSE(fs::exists(dir.path() / "new")) << after;
    EXPECT_EQ(regular_files(there), std::vector<std::string>{"notes.txt"}) << after;
    // Counts the direct entries, folders included, so an emptied package folder left in place
    // would give 2 and fail.
    EXPECT_EQ(std::distance(fs::directory_iterator(there), fs::directory_iterator()), 1) << after;
  }
}

// The point type is decided by the handles that precede a node and not by the node's own kind, so
// the model may hold kinds that a UFO contour cannot express as they stand.
TEST(UfoModelGlyphs, PointTypesFollowSegments) {
  Contour c;
  c.closed = true;
  // A line node after handles, a segment of three handles, handles wrapping to the start.
  c.nodes = {{.x = 0, .y = 0, .kind = NodeKind::Move},
             {.x = 10, .y = 10, .kind = NodeKind::Off},
             {.x = 20, .y = 10, .kind = NodeKind::Line},
             {.x = 30, .y = 10, .kind = NodeKind::Off},
             {.x = 40, .y = 20, .kind = NodeKind::Off},
             {.x = 50, .y = 20, .kind = NodeKind::Off},
             {.x = 60, .y = 0, .kind = NodeKind::Curve, .smooth = true},
             {.x = 30, .y = -20, .kind = NodeKind::Off}};
  Contour open;
  open.nodes = {{.x = 5, .y = 5, .kind = NodeKind::Off}, {.x = 0, .y = 0, .kind = NodeKind::Line},
                {.x = 9, .y = 9, .kind = NodeKind::Line}, {.x = 12, .y = 12, .kind = NodeKind::Off}};
  // Three contours go in and two come out: the empty one has no points to write.
  auto out = ufo_contours({c, open, Contour{}}, false);
  ASSERT_EQ(out.size(), 2u);
  using T = ufo::PointType;
  std::vector<std::pair<T, double>> got;
  for (const auto& p : out[0].points) got.emplace_back(p.type, p.x);
  // The start becomes a curve because the last handle wraps round to it, and the node at 20
  // because a handle precedes it. Of the three handles at 30, 40 and 50 the outer two remain,
  // since a cubic segment has room for two.
  const std::vector<std::pair<T, double>> want = {{T::Curve, 0},    {T::OffCurve, 10}, {T::Curve, 20},
                                                  {T::OffCurve, 30}, {T::OffCurve, 50}, {T::Curve, 60},
                                                  {T::OffCurve, 30}};
  EXPECT_EQ(got, want);
  // Index 5 is the node at 60: the handle dropped at 40 moved it up by one, and its smooth flag
  // has to move with it.
  EXPECT_TRUE(out[0].points[5].smooth);
  // Four nodes give three points: an open contour must begin on the curve, so the handle in front
  // of the first node is dropped and the node at 0 becomes the starting move.
  ASSERT_EQ(out[1].points.size(), 3u);
  EXPECT_EQ(out[1].points[0].type, T::Move);
  EXPECT_EQ(out[1].points[0].x, 0);
  ufo::Glif glif;
  glif.name = "x";
  glif.contours = out;
  EXPECT_TRUE(ufo::write_glif(glif, Lang::Fr)) << "a validating reader takes it";
  // The same geometry comes back.
  Layer l = layer_from_glif(glif);
  ASSERT_EQ(l.contours.size(), 2u);
  EXPECT_TRUE(l.contours[0].closed);
  EXPECT_FALSE(l.contours[1].closed);
  // Build sources leave out open contours and lone points.
  Contour lone = box(0, 0, 1, 1);
  lone.nodes.resize(1);
  // The closed contour c is the one that stays; the open one and the box cut down to a single node
  // are left out.
  EXPECT_EQ(ufo_contours({c, open, lone}, true).size(), 1u);
}

TEST(UfoModelGlyphs, GlyphRecords) {
  Glyph g = new_glyph("A");
  // One valid code followed by a surrogate, a repeat of the first and a value beyond the last code
  // point 0x10FFFF; a single 0x41 is left.
  g.unicodes = {0x41, 0xD800, 0x41, 0x110000};
  Layer l;
  // The component without a base has nothing to refer to and is not written as a component, but it
  // still counts in the records, which follow the model's list.
  l.components = {{.base = ""}, {.base = "acutecomb", .aligned = true}};
  l.lsb_key = "=H";
  std::vector<std::string> fallbacks;
  auto glif = ufo_glyph(g, l, false, false, fallbacks);
  EXPECT_EQ(glif.unicodes, std::vector<uint32_t>{0x41});
  ASSERT_EQ(glif.components.size(), 1u);
  const auto* info = glif.lib.find(kComponentInfoKey)->array();
  ASSERT_EQ(info->size(), 2u);
  // The record keeps the position in the model, 1, although the component is the first and sole
  // one written. The alignment is 0 for an aligned component and -1 for one that is not.
  EXPECT_EQ(*(*info)[1].dict()->find("index")->integer(), 1);
  EXPECT_EQ(*(*info)[1].dict()->find("alignment")->integer(), 0);
  EXPECT_EQ(*(*info)[0].dict()->find("alignment")->integer(), -1);
  // The left key is written twice, under the program's own key and under the com.schriftgestaltung
  // one, which with the component records makes three entries.
  EXPECT_EQ(glif.lib.size(), 3u) << "component records and the lsb pair";
  // With the build flag set the component records go and the two metric entries stay.
  EXPECT_EQ(ufo_glyph(g, l, true, false, fallbacks).lib.size(), 2u);
}

TEST(UfoModelGlyphs, ReadingGlifs) {
  // The XML declaration has to be the very first thing in the text, so the raw string starts right
  // after its parenthesis.
  auto glif = ufo::read_glif(R"(<?xml version="1.0"?>
<glyph name="a" format="2">
  <advance width="500"/>
  <anchor x="1" y="2"/><anchor name="top" x="3" y="4"/><anchor name="top" x="5" y="6"/>
  <outline>
    <contour><point x="0" y="0" type="offcurve"/><point x="10" y="0" type="offcurve"/>
      <point x="10" y="10" type="curve" smooth="yes"/><point x="0" y="10" type="line"/></contour>
    <contour><point x="0" y="0" type="move"/><point x="5" y="5" type="line"/></contour>
    <contour><point x="0" y="0" type="qcurve"/><point x="50" y="50"/><point x="100" y="0" type="qcurve"/></contour>
    <component base="b"/><component base="c"/>
  </outline>
  <lib><dict>
    <key>com.schriftgestaltung.Glyphs.ComponentInfo</key>
    <array><dict><key>alignment</key><integer>-1</integer><key>index</key><integer>1</integer></dict></array>
    <key>com.brambleway.quillora.lsbKey</key><string>n</string>
    <key>com.schriftgestaltung.Glyphs.glyph.leftMetricsKey</key><string>o</string>
    <key>com.brambleway.quillora.rsbKey</key><string></string>
    <key>com.schriftgestaltung.Glyphs.glyph.rightMetricsKey</key><string>o</string>
    <key>com.schriftgestaltung.Glyphs.glyph.widthMetricsKey</key><string>w</string>
  </dict></lib>
</glyph>)", Lang::Fr);
  ASSERT_TRUE(glif) << glif.error();
  Layer l = layer_from_glif(*glif);
  EXPECT_EQ(l.width, 500);
  ASSERT_EQ(l.contours.size(), 3u);
  // The file begins this contour with two handles; reading turns it so that the curve point at 10,
  // 10 comes first and the handles end up at indexes 2 and 3.
  EXPECT_EQ(l.contours[0].nodes[0].kind, NodeKind::Curve) << "closed contours start on-curve";
  EXPECT_TRUE(l.contours[0].nodes[0].smooth);
  EXPECT_EQ(l.contours[0].nodes[3].kind, NodeKind::Off);
  EXPECT_FALSE(l.contours[1].closed);
  // The quadratic contour comes back as cubic segments.
  bool cubic = std::count_if(l.contours[2].nodes.begin(), l.contours[2].nodes.end(),
                             [](const Node& n) { return n.kind == NodeKind::Off; }) == 2;
  // The single quadratic handle becomes the two handles of a cubic segment, and the straight side
  // closing the contour adds none.
  EXPECT_TRUE(cubic);
  ASSERT_EQ(l.components.size(), 2u);
  // The file has one record, for index 1, with alignment -1. Once records exist, a component
  // without one, here index 0, counts as aligned.
  EXPECT_TRUE(l.components[0].aligned);
  EXPECT_FALSE(l.components[1].aligned);
  // The nameless anchor is dropped; the two called "top" are both kept, as reading does not merge
  // duplicates.
  EXPECT_EQ(l.anchors.size(), 2u);
  // Both keys are present with different values and the program's own wins over the
  // com.schriftgestaltung one.
  EXPECT_EQ(l.lsb_key, std::string("n"));
  EXPECT_EQ(l.rsb_key, std::nullopt) << "the program's empty key decides";
  // There is no width key of the program's own here, so the com.schriftgestaltung one is used.
  EXPECT_EQ(l.width_key, std::string("w"));
  glif->lib = {};
  // Without any records the default is the reverse: the same component is now read as not aligned.
  EXPECT_FALSE(layer_from_glif(*glif).components[0].aligned);
}

TEST(UfoModelReader, GlyphOrderSkipListAndGroups) {
  ufo::UfoFont u;
  u.layers.push_back({.name = "public.default"});
  for (const char* n : {"a", "b", "c", "B"}) u.layers[0].glyphs[n] = ufo::Glif{.name = n};
  // "zz" names no glyph of the font and must not create one; "c" and "B" are left unlisted to see
  // where they go.
  u.lib.set("public.glyphOrder", ufo::PlistValue(ufo::PlistArray{"b", "a", "zz"}));
  // The number 3 is not a glyph name and has to be passed over without spoiling the rest of the
  // list.
  u.lib.set("public.skipExportGlyphs", ufo::PlistValue(ufo::PlistArray{"c", 3}));
  ufo::PlistDict categories;
  categories.set("a", ufo::PlistValue("ligature"));
  categories.set("b", ufo::PlistValue("unassigned"));  // no class: as if unlisted
  u.lib.set("public.openTypeCategories", ufo::PlistValue(std::move(categories)));
  u.groups["public.kern1.x"] = {"a", "b"};
  Font f = new_font();
  f.glyphs.clear();
  read_ufo_glyphs(f, u, "m01");
  std::vector<std::string> names;
  for (const auto& g : f.glyphs) names.push_back(g->name);
  // The listed glyphs come first in their listed order, then the others sorted by byte value,
  // where "B" comes before "c".
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "B", "c"}));
  EXPECT_FALSE(f.glyphs[3]->export_);
  EXPECT_EQ(f.glyphs[1]->category, "ligature");
  EXPECT_EQ(f.glyphs[0]->category, "");
  // Lookup by name has to agree with the final order, not with the order in the package.
  EXPECT_EQ(glyph_index(f, "c"), 3u);
  // A second source neither changes the groups nor the flags the first decided.
  u.groups["public.kern1.x"] = {"a", "c"};
  u.lib.set("public.skipExportGlyphs", ufo::PlistValue(ufo::PlistArray{"a"}));
  read_ufo_glyphs(f, u, "m02");
  EXPECT_EQ(f.groups["public.kern1.x"], (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(f.glyphs[1]->export_);
  // What the second source does add is its own layer in the glyphs that already exist.
  EXPECT_TRUE(f.glyphs[1]->layers.count("m02"));
}

TEST(UfoModelReader, FontInfoDefaultsAndRanges) {
  ufo::UfoFont u;
  Font f = new_font();
  info_from_fontinfo(f, u);
  Master m = master_from_ufo(u, "m01");
  // Font information without a single field must leave the defaults in place and not overwrite
  // them with zeros.
  EXPECT_EQ(f.info, Info{});
  EXPECT_EQ(m, default_master());
  u.info.unitsPerEm = 70000;
  u.info.versionMajor = 65538;
  u.info.versionMinor = 3;
  info_from_fontinfo(f, u);
  // The two excessive values are treated differently: the units are clamped to 65535, while the
  // version keeps its low 16 bits, 65538 - 65536 = 2.
  EXPECT_EQ(f.info.upm, 65535);
  EXPECT_EQ(f.info.version_major, 2);
  // The missing ascender defaults to 0.8 of the units as the file states them, 0.8 × 70000 =
  // 56000; from the clamped value it would be 52428.
  EXPECT_EQ(master_from_ufo(u, "m01").ascender, 56000);
  u.info.unitsPerEm = 2048;
  u.info.versionMajor = -3;
  info_from_fontinfo(f, u);
  // A negative version gives 0; keeping the low 16 bits of -3 would have given 65533.
  EXPECT_EQ(f.info.version_major, 0);
  m = master_from_ufo(u, "m01");
  // The defaults scale with the units and are not rounded: -0.2 × 2048 = -409.6 and 0.7 × 2048 =
  // 1433.6.
  EXPECT_DOUBLE_EQ(m.descender, -409.6);
  EXPECT_DOUBLE_EQ(m.cap_height, 1433.6);
}

TEST(UfoModelFontInfo, NamesClassesAndClamps) {
  struct Style {
    const char* style;
    const char* family;
    const char* map;
  };
  // Style linking knows four styles: regular, italic, bold and bold italic. The words outside them
  // move into the family name, so "Light Italic" becomes family "F Light" with style "italic". A
  // blank style counts as regular.
  for (const Style& s : {Style{"Bold Italic", "F", "bold italic"}, Style{"Semi Bold", "F Semi Bold", "regular"},
                         Style{"Light Italic", "F Light", "italic"}, Style{"SemiBold", "F SemiBold", "regular"},
                         Style{"  ", "F", "regular"}, Style{"Regular", "F", "regular"}}) {
    auto r = style_map_names("F", s.style);
    EXPECT_EQ(r.family, s.family) << s.style;
    EXPECT_EQ(r.style, s.map) << s.style;
  }
  EXPECT_EQ(postscript_font_name("Sans titre", "Regular"), "Sanstitre-Regular");
  // A style made of spaces folds to nothing, and the hyphen goes with it.
  EXPECT_EQ(postscript_font_name("Sans titre", "   "), "Sanstitre");
  EXPECT_EQ(postscript_font_name("Ελληνικά", "Regular"), "Fonte-Regular");
  // Eighty letters, the hyphen and "B" make 82 characters, cut to the 63 allowed here.
  EXPECT_EQ(postscript_font_name(std::string(80, 'a'), "B").size(), 63u);
  struct Weight {
    // When absent, the master has no place on the weight axis and its name decides the class.
    std::optional<double> wght;
    const char* name;
    uint32_t cls;
  };
  // A location is rounded and held between 1 and 1000, and it outranks the name. Names are matched
  // with or without a space, the longer word has to win over "Black" or "Bold" inside it, and an
  // unknown one such as "Book" gives 400.
  for (const Weight& w : {Weight{350.4, "x", 350}, Weight{0, "x", 1}, Weight{-5, "x", 1}, Weight{1200, "x", 1000},
                          Weight{{}, "Semibold", 600}, Weight{{}, "Extra Light", 200}, Weight{{}, "ExtraBlack", 900},
                          Weight{{}, "Bold", 700}, Weight{{}, "Book", 400}}) {
    Master m;
    m.name = w.name;
    if (w.wght) m.location["wght"] = *w.wght;
    EXPECT_EQ(ufo_weight_class(m), w.cls) << w.name;
  }
  EXPECT_EQ(normalize_vendor_id("AB"), "AB  ");
  EXPECT_EQ(normalize_vendor_id("   "), "");
  // The first escape stands for a control character and is dropped, as is the space. The second
  // has too many digits to be an escape, so its characters count as text, and the fourth place
  // falls on its "0".
  EXPECT_EQ(normalize_vendor_id("{0x01}Q R{0x1234567}"), "QR{0");

  // Metrics beyond what the 16-bit fields hold are clamped, not wrapped.
  Font f = new_font();
  f.masters[0].ascender = 40000;
  f.masters[0].descender = -90000;
  f.masters[0].line_gap = std::nan("");
  auto fi = ufo_font_info(f, f.masters[0]);
  // The same ascender of 40000 meets two kinds of field: the signed ones stop at 32767, the
  // unsigned Windows one takes it whole. The descender -90000 likewise stops at -32768, and as a
  // positive depth at 65535.
  EXPECT_EQ(fi.openTypeHheaAscender, 32767);
  EXPECT_EQ(fi.openTypeOS2TypoDescender, -32768);
  // A value that is not a number cannot be clamped by comparison, so it is turned into 0.
  EXPECT_EQ(fi.openTypeHheaLineGap, 0);
  EXPECT_EQ(fi.openTypeOS2WinAscent, 40000);
  EXPECT_EQ(fi.openTypeOS2WinDescent, 65535);
  // An empty text in the model is left out of the record, not written as an empty string.
  EXPECT_FALSE(fi.copyright);
  EXPECT_TRUE(ufo::validate_fontinfo(fi, Lang::Fr));

  // Windows metrics from the tallest glyph and from a mark stacked on a base.
  f = new_font();
  Glyph tall = new_glyph("T");
  tall.layers["m01"].contours = {box(0, -150, 10, 920)};
  tall.layers["m01"].anchors = {{.name = "top", .x = 0, .y = 700}};
  Glyph mark = new_glyph("m");
  mark.layers["m01"].contours = {box(0, 500, 10, 760)};
  mark.layers["m01"].anchors = {{.name = "_top", .x = 0, .y = 500}};
  f.glyphs = {tall};
  fi = ufo_font_info(f, f.masters[0]);
  EXPECT_EQ(fi.openTypeOS2WinAscent, 920);
  // The drawing goes down to -150 only, so the 200 comes from the master's descender, the deeper
  // of the two.
  EXPECT_EQ(fi.openTypeOS2WinDescent, 200);
  f.glyphs.push_back(mark);
  // The mark hangs from "_top" at 500 onto "top" at 700, so it rises by 200 and its upper edge
  // goes from 760 to 960, above the 920 of the base.
  EXPECT_EQ(ufo_font_info(f, f.masters[0]).openTypeOS2WinAscent, 960);
}

TEST(UfoModelDesignspace, AxesLocationsInstances) {
  ufo::DsAxis only_default{.name = "Weight", .tag = "wght", .default_value = 400};
  Axis a = designspace_axis_to_model(only_default);
  // An axis that states nothing but its default collapses to that one value at both ends.
  EXPECT_EQ(a.min, 400);
  EXPECT_EQ(a.max, 400);
  EXPECT_TRUE(a.map.empty());
  // The map is given out of order on purpose: design values can be turned back into user values
  // only once the points are sorted.
  ufo::DsAxis mapped{.name = "Weight", .tag = "wght", .minimum = 100, .maximum = 900, .default_value = 100,
                     .map = {{900, 200}, {100, 20}, {400, 80}}};
  struct Case {
    ufo::DsDimension dim;
    std::optional<double> user;
  };
  // Design 50 is halfway from 20 to 80, so the user value is halfway from 100 to 400, that is 250.
  // Values outside the map, 10 and 300, stop at its ends. An explicit user value wins over the
  // design value.
  for (const Case& c : {Case{{.name = "Weight", .xvalue = 50}, 250}, Case{{.name = "Weight", .xvalue = 10}, 100},
                        Case{{.name = "Weight", .xvalue = 300}, 900},
                        Case{{.name = "Weight", .xvalue = 1, .uservalue = 700}, 700}, Case{{.name = "Weight"}, {}},
                        Case{{.name = "Other", .xvalue = 1}, {}}}) {
    Location loc = location_from_designspace({mapped}, {c.dim});
    if (c.user) {
      EXPECT_DOUBLE_EQ(loc.at("wght"), *c.user);
    } else {
      // A dimension without a value, or one naming an axis the document does not have, adds
      // nothing to the location and is not an error.
      EXPECT_TRUE(loc.empty());
    }
  }
  ufo::DsInstance i{.stylename = "Bold"};
  // The name field is still absent here; below it is present but empty, and the style name wins in
  // both cases.
  EXPECT_EQ(designspace_instance_to_model(i, {}).name, "Bold");
  i.name = "";
  EXPECT_EQ(designspace_instance_to_model(i, {}).name, "Bold") << "the style name comes first";
  i.stylename.reset();
  EXPECT_EQ(designspace_instance_to_model(i, {}).name, "");
  Axis one = new_axis("wght", "Weight", 0, 0, 1);
  one.map = {{0, 0}};
  // A map of one point is dropped, and a second point is enough to keep it.
  EXPECT_TRUE(model_axis_to_designspace(one).map.empty());
  one.map.push_back({1, 10});
  EXPECT_EQ(model_axis_to_designspace(one).map.size(), 2u);
  OrderedMap<std::vector<std::string>> groups = {
      {"public.kern1.O", {"O", "D"}}, {"public.kern2.V", {"V"}}, {"other", {"x"}}};
  // Each member points to its group's name with the prefix removed. A group without a kerning
  // prefix, "other", appears on neither side.
  EXPECT_EQ(first_side_group_members(groups), (GroupMembers{{"O", "O"}, {"D", "O"}}));
  EXPECT_EQ(second_side_group_members(groups), (GroupMembers{{"V", "V"}}));
}

// An axis no font can vary over is refused at opening, named with the file
// and the place, in both languages: never opened as 0 or left to the export.
TEST(UfoModelReader, DesignspaceAxesWithoutARangeAreRefusedWhereTheyStand) {
  TempDir dir;
  // Column 34 is the first letter of the axis tag in the document put together below: the two
  // opening tags take 32 characters and the angle bracket is the 33rd.
  const struct {
    const char* attributes;
    const char* fr;
    const char* en;
  } cases[] = {
      {R"(minimum="400" default="400" maximum="nan")",
       "l’attribut maximum de <axis> vaut nan, qui n’est pas un nombre fini à la ligne 1, colonne 34",
       "<axis> attribute maximum is nan, not a finite number at line 1, column 34"},
      {R"(minimum="-inf" default="400" maximum="700")",
       "l’attribut minimum de <axis> vaut -inf, qui n’est pas un nombre fini à la ligne 1, colonne 34",
       "<axis> attribute minimum is -inf, not a finite number at line 1, column 34"},
      {R"(minimum="700" default="700" maximum="400")",
       "l’axe « Weight » a un minimum (700) plus grand que son maximum (400) à la ligne 1, colonne 34",
       "the axis \"Weight\" has a minimum (700) greater than its maximum (400) at line 1, column 34"},
      {R"(minimum="100" default="950" maximum="900")",
       "le défaut (950) de l’axe « Weight » est hors de ses bornes (100 à 900) à la ligne 1, colonne 34",
       "the default (950) of the axis \"Weight\" lies outside its bounds (100 to 900) at line 1, column 34"},
  };
  for (const auto& c : cases) {
    const fs::path path = dir.path() / "Axis.designspace";
    // The package "a.ufo" does not exist, yet the error speaks of the axis: the axes are judged
    // before any package is opened.
    put_text(path, std::string(R"(<designspace format="5.0"><axes><axis tag="wght" name="Weight" )") + c.attributes +
                       R"(/></axes><sources><source filename="a.ufo"/></sources></designspace>)");
    auto fr = read_ufo_or_designspace(path, Lang::Fr);
    ASSERT_FALSE(fr) << c.attributes;
    EXPECT_EQ(fr.error(), std::string("impossible de décoder le designspace : Axis.designspace : ") + c.fr);
    auto en = read_ufo_or_designspace(path, Lang::En);
    ASSERT_FALSE(en);
    EXPECT_EQ(en.error(), std::string("failed to deserialize designspace: Axis.designspace: ") + c.en);
  }
}

TEST(UfoModelReader, DesignspaceFailures) {
  TempDir dir;
  // The elements are left unclosed, so the file can be read but not parsed; the path
  // "none.designspace" used below covers the other failure.
  put_text(dir.path() / "bad.designspace", "<designspace><axes>");
  {
    // The two failures of the document itself, in each language.
    struct Case {
      bool english;
      const char* missing;
      const char* bad;
    } cases[] = {
        {true, "failed to read designspace file: ", "failed to deserialize designspace: "},
        {false, "impossible de lire le fichier designspace : ", "impossible de décoder le designspace : "},
    };
    for (const Case& c : cases) {
      auto missing = read_ufo_or_designspace(dir.path() / "none.designspace", lang_of(c.english));
      ASSERT_FALSE(missing);
      EXPECT_EQ(missing.error().rfind(c.missing, 0), 0u) << missing.error();
      auto bad = read_ufo_or_designspace(dir.path() / "bad.designspace", lang_of(c.english));
      ASSERT_FALSE(bad);
      EXPECT_EQ(bad.error().rfind(c.bad, 0), 0u) << bad.error();
    }
  }
  // The one source listed is a layer source. It gives no master, so the document counts as having
  // no source at all.
  put_text(dir.path() / "layers.designspace",
      "<designspace format=\"4.1\"><sources><source filename=\"a.ufo\" layer=\"x\"/></sources></designspace>");
  auto layers = read_ufo_or_designspace(dir.path() / "layers.designspace", Lang::Fr);
  ASSERT_FALSE(layers);
  EXPECT_EQ(layers.error(), "designspace sans source");
  std::string many = "<designspace format=\"4.1\"><sources>";
  // One more than the limit of 4096. The package named does not exist, so the message about the
  // count also shows that the limit is applied before a missing package is reported.
  for (int i = 0; i < 4097; ++i) many += "<source filename=\"a.ufo\"/>";
  put_text(dir.path() / "many.designspace", many + "</sources></designspace>");
  auto too_many = read_ufo_or_designspace(dir.path() / "many.designspace", Lang::Fr);
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error(), "designspace : trop de sources (4097, au plus 4096)");
  auto gone = read_ufo_or_designspace(kMutatorDir / "MutatorSans_missing.designspace", Lang::Fr);
  ASSERT_FALSE(gone);
  EXPECT_NE(gone.error().find(".ufo : "), std::string::npos) << gone.error();
  // The packages are read side by side; the failure told is the first in the
  // document's order, a master's before a layer's.
  put_text(dir.path() / "two-gone.designspace",
      "<designspace format=\"4.1\"><sources><source filename=\"layer-gone.ufo\" layer=\"x\"/>"
      "<source filename=\"first-gone.ufo\"/><source filename=\"second-gone.ufo\"/></sources></designspace>");
  // Parallel reads may finish in a different order each time, so the case is repeated; a single
  // pass could give the expected answer by luck. The layer source stands first in the document,
  // yet it is not the one reported.
  for (int round = 0; round < 5; ++round) {
    auto two_gone = read_ufo_or_designspace(dir.path() / "two-gone.designspace", Lang::Fr);
    ASSERT_FALSE(two_gone);
    EXPECT_EQ(two_gone.error().rfind("first-gone.ufo : ", 0), 0u) << two_gone.error();
  }
}

// Every master, glyph, kerning pair and rule of a designspace read as a font,
// checked against the records of its files.
void expect_designspace_read_whole(const fs::path& path) {
  SCOPED_TRACE(path.string());
  auto doc = ufo::read_designspace(path, Lang::Fr);
  ASSERT_TRUE(doc);
  auto font = read_ufo_or_designspace(path, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  size_t masters = 0;
  for (size_t i = 0; i < doc->sources.size(); ++i) {
    const auto& s = doc->sources[i];
    auto u = ufo::read_ufo(path.parent_path() / s.filename, Lang::Fr);
    ASSERT_TRUE(u);
    char id[32];
    // Identifiers count from one over all sources, layer sources included, and have at least two
    // digits: the first source is "m01".
    std::snprintf(id, sizeof id, "m%02zu", i + 1);
    // A layer source is looked up by its location in user values, a master by its identifier, just
    // as the reader stores them.
    std::string key = s.layer ? format_location_key(location_from_designspace(doc->axes, s.location)) : id;
    const ufo::UfoLayer* layer = s.layer ? ufo::find_layer(*u, *s.layer) : &u->layers.front();
    // A source may name a layer its package does not have; there are then no glyphs to compare.
    if (!layer) continue;
    if (!s.layer) {
      const Master* m = master_by_id(*font, id);
      ASSERT_TRUE(m) << id;
      ++masters;
      size_t pairs = 0, ufo_pairs = 0;
      for (const auto& [a, seconds] : m->kerning) pairs += seconds.size();
      for (const auto& [a, seconds] : u->kerning) {
        ufo_pairs += seconds.size();
        // The values are compared from the package's side, which would miss a surplus pair in the
        // model; the equal totals below rule that out.
        for (const auto& [b, v] : seconds) EXPECT_EQ(m->kerning.at(a).at(b), v);
      }
      EXPECT_EQ(pairs, ufo_pairs);
    }
    for (const auto& [name, glif] : layer->glyphs) {
      const Glyph* g = glyph_by_name(*font, name);
      ASSERT_TRUE(g) << name;
      ASSERT_TRUE(g->layers.count(key)) << name << " " << key;
      const Layer& l = g->layers.at(key);
      EXPECT_EQ(l.width, glif.width) << name;
      EXPECT_EQ(l.components.size(), glif.components.size()) << name;
      // Anchors without a name are not taken into the model, so they are left out of the expected
      // count.
      EXPECT_EQ(l.anchors.size(), size_t(std::count_if(glif.anchors.begin(), glif.anchors.end(),
                                                       [](const auto& a) { return a.name.has_value(); })));
      size_t points = 0, nodes = 0;
      for (const auto& c : glif.contours) points += c.points.size();
      for (const auto& c : l.contours) nodes += c.nodes.size();
      bool quadratic = false;
      for (const auto& c : glif.contours)
        for (const auto& p : c.points) quadratic |= p.type == ufo::PointType::QCurve;
      // Turning quadratic segments into cubic ones changes the number of points, so the counts are
      // compared only for glyphs without such segments.
      if (!quadratic) {
        EXPECT_EQ(nodes, points) << name;
      }
    }
  }
  EXPECT_EQ(font->masters.size(), masters);
  size_t rules = 0;
  // Each comparison adds 0 or 1. A rule whose first set holds no condition has nothing to switch
  // on and is not expected in the model.
  for (const auto& r : doc->rules) rules += !r.conditionsets.empty() && !r.conditionsets[0].conditions.empty();
  EXPECT_EQ(font->rules.size(), rules);
  EXPECT_EQ(font->instances.size(), doc->instances.size());
}

TEST(UfoModelReader, MutatorSans) {
  expect_designspace_read_whole(kMutatorDir / "MutatorSans.designspace");
  auto font = read_ufo_or_designspace(kMutatorDir / "MutatorSans.designspace", Lang::Fr);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->info.family, "MutatorSans") << "from the first master's package, not the designspace";
  ASSERT_EQ(font->masters.size(), 4u);
  EXPECT_EQ(font->masters[0].id, "m01");
  EXPECT_EQ(font->masters[1].name, "BoldCondensed");
  ASSERT_EQ(font->axes.size(), 2u);
  EXPECT_EQ(font->axes[0].tag, "wdth");
  ASSERT_EQ(font->rules.size(), 2u);
  // The bounds are user values on the axis tag, whatever the conditions in the file are expressed
  // in.
  EXPECT_EQ(font->rules[0], (Rule{.name = "fold_I_serifs", .axis = "wdth", .min = 0, .max = 328, .subs = {{"I", "I.narrow"}}}));
  // The flat first condition and the additional ones are gathered into one list of sets, which
  // shows that the two conditions belong to the same set.
  EXPECT_EQ(rule_condition_sets(font->rules[1]),
            (std::vector<std::vector<RuleCondition>>{{{"wdth", 0, 1000}, {"wght", 0, 500}}}))
      << "both conditions of the set";
  // Glyphs of the second master lacking in the first get an empty layer.
  for (const auto& g : font->glyphs)
    for (const auto& m : font->masters) EXPECT_TRUE(g->layers.count(m.id)) << g->name;
  expect_designspace_read_whole(kMutatorDir / "MutatorSans-weight-only.designspace");

  // The single-package reader and adding a master.
  auto single = read_single_ufo(kMutatorDir / "MutatorSansLightWide.ufo", Lang::Fr);
  ASSERT_TRUE(single) << single.error();
  EXPECT_EQ(single->masters.size(), 1u);
  Font f = *single;
  // The location is changed first so that the check below can tell a copied location from one left
  // at its default.
  f.masters[0].location["wght"] = 400;
  auto id = add_master_from_ufo(f, kMutatorDir / "MutatorSansBoldWide.ufo", Lang::Fr);
  ASSERT_TRUE(id) << id.error();
  EXPECT_EQ(*id, "m02");
  // A package says nothing of its place on the axes, so the new master starts where the first one
  // stands.
  EXPECT_EQ(f.masters[1].location, f.masters[0].location);
  EXPECT_EQ(f.masters[1].name, "BoldWide");
  // Glyphs the added package lacks must get a layer too, so that each glyph has one for the new
  // master.
  for (const auto& g : f.glyphs) EXPECT_TRUE(g->layers.count("m02")) << g->name;
  const Font untouched = f;
  EXPECT_FALSE(add_master_from_ufo(f, kMutatorDir / "Nothing.ufo", Lang::Fr));
  // A failed addition must leave the font as it was, with no half-added master or layers.
  EXPECT_TRUE(same_saved_fields(f, untouched));
}

// Runs over a folder of real sources given by an environment variable and is skipped without it.
// Folders that may not be opened are passed over and do not end the walk.
TEST(UfoModelReader, Corpus) {
  const char* corpus = std::getenv("QUILLORA_UFO_CORPUS");
  if (!corpus) GTEST_SKIP() << "QUILLORA_UFO_CORPUS is not set";
  size_t read = 0;
  for (const auto& e : fs::recursive_directory_iterator(corpus, fs::directory_options::skip_permission_denied)) {
    if (e.path().extension() == ".designspace") {
      auto r = read_ufo_or_designspace(e.path(), Lang::Fr);
      if (!r) {
        // Only a source that is not there may stop the reading.
        auto doc = ufo::read_designspace(e.path(), Lang::Fr);
        // If the document itself cannot be decoded, doc is empty and missing stays false, so the
        // failure is reported and not excused.
        bool missing = doc && std::any_of(doc->sources.begin(), doc->sources.end(), [&](const auto& s) {
          return !fs::exists(e.path().parent_path() / s.filename);
        });
        EXPECT_TRUE(missing) << e.path() << ": " << r.error();
      }
      // Counts the sources tried, failed ones included; the total printed at the end shows that
      // the folder was not empty.
      ++read;
    } else if (e.path().extension() == ".ufo" && e.is_directory()) {
      auto r = read_single_ufo(e.path(), Lang::Fr);
      EXPECT_TRUE(r) << e.path() << ": " << r.error();
      ++read;
    }
  }
  std::printf("%zu sources read\n", read);
}

}  // namespace

namespace {

// A stroke drawing's UFO glyph is its inked outline, drawn from the nodes'
// stroke values: a copy of the glyph writes the same file, and a changed
// width changes it.
TEST(UfoModelWriter, AStrokeDrawingsCopyWritesTheSameGlyph) {
  Glyph g = new_glyph("s");
  Layer& layer = g.layers["m01"];
  layer.width = 600;
  // The brush makes this layer a stroke drawing: its open stroke is then written as an inked
  // outline and not as the bare line of its nodes.
  layer.ink = default_brush();
  Contour stroke;
  stroke.nodes = {Node{100, 100, NodeKind::Move}, Node{300, 400}, Node{500, 100}};
  stroke.nodes[0].set_w(0.2);
  stroke.nodes[1].set_w(1);
  stroke.nodes[1].set_a(30);
  stroke.nodes[2].set_cap(10);
  layer.contours.push_back(stroke);

  // Copied before anything is written, and written below through its own layer, so that nothing is
  // borrowed from the original.
  const Glyph copy = g;
  std::vector<std::string> fallbacks;
  auto written = ufo::write_glif(ufo_glyph(g, g.layers.at("m01"), false, false, fallbacks), Lang::Fr);
  auto copied = ufo::write_glif(ufo_glyph(copy, copy.layers.at("m01"), false, false, fallbacks), Lang::Fr);
  ASSERT_TRUE(written && copied);
  EXPECT_EQ(*copied, *written);
  // Without this, two glyphs written with no outline at all would compare equal and the test would
  // prove nothing.
  EXPECT_NE(written->find("<contour>"), std::string::npos);

  Glyph wider = g;
  wider.layers["m01"].contours[0].nodes[0].set_w(0.9);
  auto changed = ufo::write_glif(ufo_glyph(wider, wider.layers.at("m01"), false, false, fallbacks), Lang::Fr);
  ASSERT_TRUE(changed);
  // The counterpart of the equality above: the stroke values do reach the outline, so equal files
  // mean equal values.
  EXPECT_NE(*changed, *written);
  EXPECT_EQ(g.layers.at("m01").contours[0].nodes[0].w(), 0.2) << "the copy's change stays in the copy";
}

}  // namespace
