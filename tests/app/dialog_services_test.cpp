// Two small services the dialogs and the crossing lists lean on: putting a
// filter's live preview back, and which glyphs of a crossing swap.
#include <gtest/gtest.h>

#include "app/shell/filter_preview.h"
#include "app_fixture.h"
#include "core/interpolation/morph_glyph.h"

namespace quillora {
namespace {

class FilterPreview : public AppFixture {
 protected:
  // A two-glyph document, not modified, with a preview of g1's layer shown:
  // the layer in the font holds the "filtered" outline, the snapshot the
  // drawing as it was.
  void show_preview() {
    make_active_document(s(), drawn_font(2), std::nullopt);
    doc(s()).modified = false;
    const std::string key = doc(s()).font->masters[0].id;
    Glyph& g = edit_glyph(*doc(s()).font, 1);
    FilterPreviewSnapshot snapshot{.glyph = g.name, .layer_key = key, .layer = g.layers[key],
                                   .selection = {{0, 1}}, .modified = false};
    s().filter_preview = std::move(snapshot);
    g.layers[key].contours.clear();
    doc(s()).editor.node_selection = {{0, 0}, {0, 2}};
    doc(s()).modified = true;
    generation = s().edit_generation;
  }
  const Layer& previewed_layer() { return doc(s()).font->glyphs[1]->layers.at(doc(s()).font->masters[0].id); }
  uint64_t generation = 0;
};

TEST_F(FilterPreview, RevertPutsTheLayerSelectionAndModifiedFlagBackOnce) {
  show_preview();
  revert_filter_preview(s());
  EXPECT_FALSE(s().filter_preview);
  EXPECT_EQ(previewed_layer().contours.size(), 1u);
  EXPECT_EQ(doc(s()).editor.node_selection, (NodeSelection{{0, 1}}));
  EXPECT_FALSE(doc(s()).modified);
  EXPECT_EQ(s().edit_generation, generation + 1);
  EXPECT_TRUE(doc(s()).undo.empty());
  // A second revert has nothing to put back.
  doc(s()).modified = true;
  revert_filter_preview(s());
  EXPECT_TRUE(doc(s()).modified);
  EXPECT_EQ(s().edit_generation, generation + 1);
}

TEST_F(FilterPreview, AGlyphGoneMeanwhileGetsNoLayerButTheRestIsRestored) {
  show_preview();
  // The previewed glyph removed, another glyph now at its index.
  doc(s()).font->glyphs.erase(doc(s()).font->glyphs.begin() + 1);
  doc(s()).font->glyphs.emplace_back(new_glyph("other", 0));
  reindex_glyphs(*doc(s()).font);
  revert_filter_preview(s());
  EXPECT_TRUE(doc(s()).font->glyphs[1]->layers.empty());
  EXPECT_EQ(doc(s()).editor.node_selection, (NodeSelection{{0, 1}}));
  EXPECT_FALSE(doc(s()).modified);
  EXPECT_EQ(s().edit_generation, generation + 1);
}

TEST_F(FilterPreview, TheRescueCopySeesTheDrawingWithoutCuttingThePreview) {
  show_preview();
  auto copy = font_without_filter_preview(s());
  EXPECT_EQ(copy->glyphs[1]->layers.at(doc(s()).font->masters[0].id).contours.size(), 1u);
  EXPECT_TRUE(previewed_layer().contours.empty());
  EXPECT_TRUE(s().filter_preview);
}

TEST(SwappedGlyphs, OnlyTheReplacedGlyphOfAMorphRuleSwaps) {
  Font font;
  font.rules.push_back({.name = "Morph", .subs = {{"b", "b.morph"}}});
  font.rules.push_back({.name = "morph", .subs = {{"a", "a.morph"}}});
  font.rules.push_back({.name = "morphs", .subs = {{"c", "c.morph"}}});
  font.rules.push_back({.name = "morph", .subs = {{"d", "d.morph"}}});
  struct Case {
    const char* name;
    bool swapped;
  };
  const Case cases[] = {
      {"a", true},         // first morph rule
      {"d", true},         // only in the second rule named morph
      {"b", false},        // rule name in another case
      {"c", false},        // rule name with a further character
      {"A", false},        // glyph names compare by case
      {"a.morph", false},  // the replacement never swaps
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_swapped(font, c.name), c.swapped) << c.name;
  EXPECT_FALSE(is_swapped(Font{}, "a"));
}

}  // namespace
}  // namespace quillora
