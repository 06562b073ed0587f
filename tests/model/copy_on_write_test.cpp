#include <gtest/gtest.h>

#include <thread>

#include "model/glyph_set.h"
#include "model/location.h"
#include "model_fixtures.h"

using namespace quillora;
using namespace quillora::testing;

TEST(CopyOnWrite, CopiesShareGlyphsUntilOneIsEdited) {
  Font font = font_with({new_glyph("a"), new_glyph("b")});
  Font copy = font;
  EXPECT_TRUE(copy.glyphs[0].shares_with(font.glyphs[0]));
  edit_glyph(copy, 0).note = "changed";
  EXPECT_FALSE(copy.glyphs[0].shares_with(font.glyphs[0]));
  EXPECT_TRUE(copy.glyphs[1].shares_with(font.glyphs[1]));
  EXPECT_EQ(font.glyphs[0]->note, "");
  EXPECT_EQ(copy.glyphs[0]->note, "changed");
  // A glyph held once is edited in place.
  const Glyph* before = &copy.glyphs[0].get();
  edit_glyph(copy, 0).note = "again";
  EXPECT_EQ(&copy.glyphs[0].get(), before);
}

TEST(CopyOnWrite, OperationsLeaveTheOriginalAlone) {
  Font font = font_with({composite("Aacute", {"A"}), new_glyph("A"), new_glyph("Z")});
  font.masters[0].kerning["A"]["Z"] = -10;
  Font copy = font;
  ASSERT_TRUE(rename_glyph_and_refs(copy, "A", "Alpha"));
  delete_glyphs(copy, {"Z"});
  create_master(copy, "Bold", "m01");
  EXPECT_EQ(names_of(font), (std::vector<std::string>{"Aacute", "A", "Z"}));
  EXPECT_EQ(font.glyphs[0]->layers.at("m01").components[0].base, "A");
  EXPECT_EQ(font.glyphs[0]->layers.size(), 1u);
  EXPECT_EQ(font.masters.size(), 1u);
  EXPECT_TRUE(font.masters[0].kerning.at("A").contains("Z"));
  EXPECT_EQ(glyph_index(font, "A"), 1u);
  EXPECT_EQ(glyph_index(copy, "Alpha"), 1u);
}

TEST(CopyOnWrite, RenameKeepsUnrelatedGlyphsShared) {
  Font font = font_with({new_glyph("A"), composite("Aacute", {"A"}), new_glyph("B")});
  Font copy = font;
  ASSERT_TRUE(rename_glyph_and_refs(copy, "A", "Alpha"));
  EXPECT_FALSE(copy.glyphs[0].shares_with(font.glyphs[0]));
  EXPECT_FALSE(copy.glyphs[1].shares_with(font.glyphs[1]));
  EXPECT_TRUE(copy.glyphs[2].shares_with(font.glyphs[2]));
}

TEST(CopyOnWrite, NameIndexOfACopyGrowsOnItsOwn) {
  Font font = font_with({new_glyph("a")});
  Font copy = font;
  insert_glyph(copy, new_glyph("b"));
  EXPECT_EQ(copy.name_index.size(), 2u);
  EXPECT_EQ(font.name_index.size(), 1u);
  EXPECT_EQ(glyph_index(font, "b"), std::nullopt);
}

TEST(CopyOnWrite, CrossSourcesAreSharedNotCopied) {
  Font font = new_font();
  auto cross = std::make_shared<CrossSource>();
  cross->a = font_with({new_glyph("x")});
  font.cross = cross;
  Font copy = font;
  EXPECT_EQ(copy.cross.get(), font.cross.get());
}

TEST(CopyOnWrite, CopiesOnOtherThreadsEditIndependently) {
  Font font = font_with({new_glyph("a"), new_glyph("b")});
  std::vector<std::thread> workers;
  std::vector<Font> results(4);
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t, copy = font]() mutable {
      for (int i = 0; i < 200; ++i) edit_glyph(copy, i % 2).note = std::to_string(t);
      results[t] = std::move(copy);
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(font.glyphs[0]->note, "");
  for (int t = 0; t < 4; ++t) EXPECT_EQ(results[t].glyphs[1]->note, std::to_string(t));
}
