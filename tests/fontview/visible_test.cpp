/*
 * Checks which glyphs the Font view lists and in what order, using small fonts built in memory
 * and, where present, one installed CJK font. A filter is a pair of group and entry within the
 * group; it is combined with a search, and the result is a list of glyph indices in font order,
 * which sorting then rearranges. Expectations are written as names, through the two helpers below,
 * so that a failure reads without counting indices. The last test covers the small functions that
 * turn names and code points into display text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/fontview/visible.h"
#include "core/formats/import/import_outlines.h"
#include "core/glyphdata/glyph_names.h"
#include "../binary/font_corpus.h"
#include "fontview_fixtures.h"

namespace quillora {
namespace {

using test::drawn_glyph;
using test::font_of;

std::vector<std::string> names(const Font& f, const std::vector<size_t>& idx) {
  std::vector<std::string> out;
  for (size_t i : idx) out.push_back(f.glyphs[i]->name);
  return out;
}

// Runs filter and search together as one query. The memberships start empty at each call, so
// nothing worked out for one font or master can carry over to the next.
std::vector<std::string> visible(const Font& f, GlyphFilter filter, std::string_view search,
                                 std::string master = "m01") {
  FilterMemberships m;
  FilterContext ctx{f, master, m};
  return names(f, visible_glyphs(ctx, filter, make_glyph_search(search)));
}

TEST(FontViewSearch, SingleCharacterMatchesCodePointsAndNames) {
  // Each glyph matches "a" for its own reason: alpha and Bravo contain the letter, uni0061 carries
  // the code point U+0061 without an a in its name, and CAB matches in the other case.
  Font f = font_of({drawn_glyph("alpha", 0x3B1, 500), drawn_glyph("uni0061", 0x61, 500),
                    drawn_glyph("Bravo", 0x42, 500), drawn_glyph("CAB", std::nullopt, 500)});
  EXPECT_EQ(visible(f, {}, "a"), (std::vector<std::string>{"alpha", "uni0061", "Bravo", "CAB"}));
  // Two characters after trimming: names only, in either case.
  EXPECT_EQ(visible(f, {}, "  Ab "), (std::vector<std::string>{"CAB"}));
  // The name alpha holds no Greek letter, so this match can come from the code point U+03B1 alone.
  // The next search shows that ignoring case also works beyond ASCII, é finding É.
  EXPECT_EQ(visible(f, {}, "α"), (std::vector<std::string>{"alpha"}));
  Font accented = font_of({drawn_glyph("Éclair", std::nullopt, 500), drawn_glyph("e", 0x65, 500)});
  EXPECT_EQ(visible(accented, {}, "éc"), (std::vector<std::string>{"Éclair"}));
}

// A code in the forms Add glyphs reads finds the glyph carrying it, whatever
// its name; a code of no character finds nothing by code.
TEST(FontViewSearch, CodesFindTheirGlyph) {
  Font f = font_of({drawn_glyph("eacute", 0xE9, 500), drawn_glyph("glyph12", 0x1F600, 500),
                    drawn_glyph("e", 0x65, 500)});
  // Prefix case, leading zeros and surrounding spaces make no difference. None of these strings
  // occurs in a glyph name, so the match must come from the code.
  for (const char* code : {"U+00E9", " u+e9 ", "0xE9", "U+E9"})
    EXPECT_EQ(visible(f, {}, code), (std::vector<std::string>{"eacute"})) << code;
  EXPECT_EQ(visible(f, {}, "U+1F600"), (std::vector<std::string>{"glyph12"}));
  // U+D800 is a surrogate, which stands for no character.
  EXPECT_EQ(visible(f, {}, "U+D800"), std::vector<std::string>{});
}

// Drawn means having contours or components in the master asked for. B has both and so counts as a
// composite too, while C has contours in m02 alone and is a ghost in m01. The space has a width
// but no outline, which leaves it among the ghosts.
TEST(FontViewFilters, DrawingStatesFollowTheCurrentMaster) {
  Glyph component_only = new_glyph("Aacute", 0xC1);
  component_only.layers["m01"].components.push_back(new_component_at("A", 0, 0));
  Glyph both = drawn_glyph("B", 0x42, 600, 50, 500);
  both.layers["m01"].components.push_back(new_component_at("A", 0, 0));
  Glyph other_master = new_glyph("C", 0x43);
  other_master.layers["m02"].contours.push_back(test::box_contour(0, 0, 10, 10));
  Font f = font_of({drawn_glyph("A", 0x41, 600, 50, 550), component_only, both, other_master,
                    drawn_glyph("space", 0x20, 250)});
  const GlyphFilter ghosts{3, 0}, drawn{4, 0}, composites{5, 0};
  EXPECT_EQ(visible(f, drawn, ""), (std::vector<std::string>{"A", "Aacute", "B"}));
  EXPECT_EQ(visible(f, composites, ""), (std::vector<std::string>{"Aacute", "B"}));
  EXPECT_EQ(visible(f, ghosts, ""), (std::vector<std::string>{"C", "space"}));
  // Another master, no edit: C is drawn there, the others have no layer.
  EXPECT_EQ(visible(f, drawn, "", "m02"), (std::vector<std::string>{"C"}));
  // The search never widens the filter.
  EXPECT_EQ(visible(f, drawn, "space"), std::vector<std::string>{});
}

TEST(FontViewFilters, ScriptsCategoriesAndColourLayers) {
  Glyph colour = drawn_glyph("heart", std::nullopt, 500, 0, 400);
  // The first colour layer names heart itself, the second another glyph. That separates the two
  // colour filters below: {7, 0} finds the glyph that carries layers, {8, 0} also finds
  // heart.layer1, which carries none but is named by one.
  colour.color_layers.push_back({"heart", 0});
  colour.color_layers.push_back({"heart.layer1", 1});
  Font f = font_of({drawn_glyph("a.sc", std::nullopt, 500), drawn_glyph("alpha_beta", std::nullopt, 500),
                    drawn_glyph("xyzzy", std::nullopt, 500), drawn_glyph("A", 0x41, 500), colour,
                    drawn_glyph("heart.layer1", std::nullopt, 500)});
  // Glyphs without a code point are placed by name: a.sc by the part before the dot, alpha_beta by
  // its Greek components. Names that give no script, such as xyzzy, fall under {2, 4}.
  EXPECT_EQ(visible(f, {2, 0}, ""), (std::vector<std::string>{"a.sc", "A"}));
  EXPECT_EQ(visible(f, {2, 1}, ""), (std::vector<std::string>{"alpha_beta"}));
  EXPECT_EQ(visible(f, {2, 4}, ""), (std::vector<std::string>{"xyzzy", "heart", "heart.layer1"}));
  EXPECT_EQ(visible(f, {1, 0}, ""), (std::vector<std::string>{"A"}));
  EXPECT_EQ(visible(f, {7, 0}, ""), (std::vector<std::string>{"heart"}));
  EXPECT_EQ(visible(f, {8, 0}, ""), (std::vector<std::string>{"heart", "heart.layer1"}));
  EXPECT_EQ(glyph_filter_name({2, 3}, Lang::Fr), "Signes communs");
  EXPECT_EQ(glyph_filter_name({6, 0}, Lang::En), "Not interpolable");
}

TEST(FontViewFilters, CaselessLettersAndMarksOfEveryScript) {
  // Neither a code point nor the name says this glyph is a mark, so the category stored on it has
  // to decide.
  Glyph compiled_mark = drawn_glyph("glyph00009", std::nullopt, 0);
  compiled_mark.category = "mark";
  Font f = font_of({drawn_glyph("a", 0x61, 500), drawn_glyph("uni4E00", 0x4E00, 1000),
                    drawn_glyph("uni3042", 0x3042, 1000), drawn_glyph("uniAC00", 0xAC00, 1000),
                    drawn_glyph("alef-hb", 0x05D0, 600), drawn_glyph("uni05C1", std::nullopt, 0),
                    drawn_glyph("uni0488", 0x0488, 0), compiled_mark});
  // Ideographs, kana, Hangul and Hebrew have letters without case, which belong under other and
  // not under lowercase. Of the marks, uni05C1 has no code point and is recognised by its name,
  // while U+0488 is an enclosing mark rather than a nonspacing one.
  const GlyphFilter lower{1, 1}, marks{1, 5}, other{1, 7};
  EXPECT_EQ(visible(f, lower, ""), (std::vector<std::string>{"a"}));
  EXPECT_EQ(visible(f, other, ""), (std::vector<std::string>{"uni4E00", "uni3042", "uniAC00", "alef-hb"}));
  EXPECT_EQ(visible(f, marks, ""), (std::vector<std::string>{"uni05C1", "uni0488", "glyph00009"}));
}

TEST(FontViewFilters, InstalledCjkFontHasNoLowercaseIdeographs) {
  const char* path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  // The result depends on a font of the system, so a machine without it skips the test instead of
  // failing.
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "Noto Sans CJK (fonts-noto-cjk) is not installed";
  const Bytes bytes = testing::read_bytes(path);
  auto loader = OutlineLoader::open(bytes, Lang::Fr);
  ASSERT_TRUE(loader.ok()) << loader.error();
  Font f;
  // Each character becomes an empty glyph with exactly one code point, which is what lets the loop
  // below call front() on the list.
  for (auto [cp, g] : (*loader)->character_map()) f.glyphs.emplace_back(new_glyph(glyph_name_for_char(cp), cp));
  reindex_glyphs(f);
  FilterMemberships m;
  FilterContext ctx{f, "m01", m};
  size_t ideographs = 0;
  for (size_t i = 0; i < f.glyphs.size(); ++i) {
    const uint32_t cp = f.glyphs[i]->unicodes.front();
    if (cp < 0x4E00 || cp > 0x9FFF) continue;
    ++ideographs;
    if (glyph_matches_filter(ctx, i, {1, 1})) {
      ADD_FAILURE() << "lowercase U+" << std::hex << cp;
      // One failure is enough; going on could report thousands of ideographs.
      break;
    }
  }
  // The block U+4E00 to U+9FFF has room for 20,992 characters. Without this count the loop would
  // also pass on a font holding no ideographs, having checked nothing.
  EXPECT_GT(ideographs, 20000u);
  EXPECT_LT(filter_member_count(ctx, {1, 1}), 2000u);  // the Latin, Greek and Cyrillic lower case only
}

TEST(FontViewFilters, NotInterpolableAcrossMasters) {
  Font f;
  Master bold;
  bold.id = "m02";
  bold.name = "Bold";
  f.masters.push_back(bold);
  Glyph same = drawn_glyph("a", 0x61, 500, 50, 450);
  // Glyph a has identical layers in both masters and is the one that interpolates. Glyph b lacks
  // the m02 layer, and c differs in the kind of a single node with the node count unchanged; both
  // are listed. Glyph d, given just an m02 layer here, is not listed.
  same.layers["m02"] = same.layers["m01"];
  Glyph missing = drawn_glyph("b", 0x62, 500, 50, 450);
  Glyph differs = drawn_glyph("c", 0x63, 500, 50, 450);
  differs.layers["m02"] = differs.layers["m01"];
  differs.layers["m02"].contours[0].nodes[2].kind = NodeKind::Curve;
  Glyph no_reference = new_glyph("d", 0x64);
  no_reference.layers["m02"].width = 10;
  for (Glyph* g : {&same, &missing, &differs, &no_reference}) f.glyphs.emplace_back(*g);
  reindex_glyphs(f);
  EXPECT_EQ(visible(f, {6, 0}, ""), (std::vector<std::string>{"b", "c"}));
}

TEST(FontViewSort, TextKeysAndNumericKeys) {
  Glyph marked = drawn_glyph("B", 0x42, 600);
  marked.mark = 3;
  Glyph hidden = drawn_glyph("tilde", 0x7E, 500);
  hidden.export_ = false;
  Font f = font_of({drawn_glyph("a.alt", std::nullopt, 500), marked, hidden, drawn_glyph("A", 0x41, 600),
                    drawn_glyph("c", 0x63, 500)});
  std::vector<size_t> all{0, 1, 2, 3, 4};
  // Sorts a fresh copy of the glyph order each time, so no result depends on the sort before it.
  // The default lookup is empty, and the calls that sort by Lsb pass their own.
  auto sorted = [&](ListColumn c, SortDirection d, SidebearingLookup sb = {}) {
    std::vector<size_t> v = all;
    sort_visible_glyphs(f, "m01", {c, d}, v, sb);
    return names(f, v);
  };
  // Codes are padded to eight hex digits so that comparing text gives numeric order. A glyph
  // without a code gets "~", which sorts after the hex digits: last when ascending and, unlike an
  // unmeasured sidebearing, first when descending.
  EXPECT_EQ(glyph_sort_key(f, ListColumn::Unicode, 1), "00000042");
  EXPECT_EQ(glyph_sort_key(f, ListColumn::Unicode, 0), "~");
  EXPECT_EQ(sorted(ListColumn::Unicode, SortDirection::Ascending),
            (std::vector<std::string>{"A", "B", "c", "tilde", "a.alt"}));
  EXPECT_EQ(sorted(ListColumn::Unicode, SortDirection::Descending),
            (std::vector<std::string>{"a.alt", "tilde", "c", "B", "A"}));
  EXPECT_EQ(sorted(ListColumn::Export, SortDirection::Ascending),
            (std::vector<std::string>{"a.alt", "B", "A", "c", "tilde"}));
  // B is the one marked glyph, and unmarked glyphs come after it.
  EXPECT_EQ(sorted(ListColumn::Mark, SortDirection::Ascending).front(), "B");
  // Equal widths keep glyph order in both directions.
  EXPECT_EQ(sorted(ListColumn::Width, SortDirection::Ascending),
            (std::vector<std::string>{"a.alt", "tilde", "c", "B", "A"}));
  // Descending is not the ascending list reversed: B and A at 600 keep their font order, as do the
  // three glyphs at 500.
  EXPECT_EQ(sorted(ListColumn::Width, SortDirection::Descending),
            (std::vector<std::string>{"B", "A", "a.alt", "tilde", "c"}));
  EXPECT_EQ(sorted(ListColumn::Width, SortDirection::None), (std::vector<std::string>{"a.alt", "B", "tilde", "A", "c"}));
  // Unmeasured sidebearings come last in both directions.
  SidebearingLookup sb = [](size_t g) -> std::optional<double> {
    if (g == 1) return 30;
    if (g == 3) return 10;
    return std::nullopt;
  };
  EXPECT_EQ(sorted(ListColumn::Lsb, SortDirection::Ascending, sb),
            (std::vector<std::string>{"A", "B", "a.alt", "tilde", "c"}));
  EXPECT_EQ(sorted(ListColumn::Lsb, SortDirection::Descending, sb),
            (std::vector<std::string>{"B", "A", "a.alt", "tilde", "c"}));
}

TEST(FontViewLists, DisplayTextsAndSelections) {
  // The suffix comb is removed as often as it occurs at the end, so combcomb becomes empty, and
  // dotaccent stays as it is. The second argument caps how many names are returned.
  EXPECT_EQ(mark_names_for_display({"acutecomb", "combcomb", "dotaccent"}, 8),
            (std::vector<std::string>{"acute", "", "dotaccent"}));
  EXPECT_EQ(mark_names_for_display({"a", "b", "c"}, 2).size(), 2u);
  // The surrogate 0xD800 and 0x110000, one past the last Unicode code point, are dropped without
  // leaving a gap.
  EXPECT_EQ(characters_of_code_points({0x41, 0xD800, 0x110000, 0xE9}), (std::vector<std::string>{"A", "é"}));
  EXPECT_EQ(ligature_names_for_display({"f_f_i"}), std::vector<std::string>{"ffi"});
  // The glyph name zero is shown as its character; a name that gives no character is shown
  // unchanged.
  EXPECT_EQ(doubled_characters_for_display({"l", "zero", "nothing.at.all"}),
            (std::vector<std::string>{"l", "0", "nothing.at.all"}));
  EXPECT_EQ(code_points_text({0x61, 0xDFFF, 0x62}), "ab");
  // Index 9 is out of range in a font of 5 glyphs and is dropped.
  EXPECT_EQ(selected_glyph_list({0, 4, 9}, 5), (std::vector<size_t>{0, 4}));
  // The statuses are indexed by glyph: glyph 1 has status 0 and is left out, and glyph 7 lies past
  // the end of the three statuses, so it is left out too.
  EXPECT_EQ(statused_glyphs({0, 1, 2, 7}, {2, 0, 2}), (std::vector<size_t>{0, 2}));
}

}  // namespace
}  // namespace quillora
