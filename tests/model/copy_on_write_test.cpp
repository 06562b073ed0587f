#include <gtest/gtest.h>

#include <thread>

#include <fmt/format.h>

#include "core/model/glyph_set.h"
#include "core/model/kept.h"
#include "core/model/location.h"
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

// Boards travel with every copy of the font (every undo step): copies share
// them, and their pictures' file bytes, until one is written.
TEST(CopyOnWrite, CopiesShareBoardsAndPictureBytesUntilOneIsEdited) {
  Font font = font_with({new_glyph("a")});
  Picture picture;
  picture.image.png = std::vector<std::uint8_t>{1, 2, 3};
  font.boards.edit().push_back(Board{});
  font.boards.edit()[0].items.push_back(picture);
  Font copy = font;
  EXPECT_TRUE(copy.boards.shares_with(font.boards));
  // Writing the copy's boards copies them; the pictures' bytes stay shared.
  auto& ours = std::get<Picture>(copy.boards.edit()[0].items[0]).image.png;
  const auto& theirs = std::get<Picture>(font.boards[0].items[0]).image.png;
  EXPECT_FALSE(copy.boards.shares_with(font.boards));
  EXPECT_TRUE(ours.shares_with(theirs));
  EXPECT_EQ(copy.boards, font.boards);
  ours.edit().push_back(4);
  EXPECT_FALSE(ours.shares_with(theirs));
  EXPECT_EQ(theirs, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(ours, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_NE(copy.boards, font.boards);
  // Held once, boards and bytes are edited in place; empty ones compare equal
  // however made.
  const Board* held = &copy.boards[0];
  copy.boards.edit()[0].name = "Planche 2";
  EXPECT_EQ(&copy.boards[0], held);
  EXPECT_EQ(font.boards[0].name, Board{}.name);
  const std::uint8_t* before = ours.data();
  ours.edit()[0] = 9;
  EXPECT_EQ(ours.data(), before);
  EXPECT_EQ(SharedBytes{}, SharedBytes(std::vector<std::uint8_t>{}));
  EXPECT_TRUE(SharedBytes{}.empty());
  EXPECT_EQ(SharedBoards{}, SharedBoards(std::vector<Board>{}));
}

// Caches kept between frames compare the boards' settled version in place of
// their contents: a write asked for leaves no version until the frame settles
// the boards, and no two contents ever get one number.
TEST(CopyOnWrite, BoardVersionsStandForContents) {
  Font font = font_with({new_glyph("a")});
  font.boards.edit().push_back(Board{});
  EXPECT_FALSE(font.boards.settled_version());
  font.boards.settle();
  const auto first = font.boards.settled_version();
  ASSERT_TRUE(first);
  font.boards.settle();
  EXPECT_EQ(font.boards.settled_version(), first);  // nothing written in between
  Font copy = font;
  EXPECT_EQ(copy.boards.settled_version(), first);
  // Written through a reference taken before the settle that follows.
  Board& held = copy.boards.edit()[0];
  EXPECT_FALSE(copy.boards.settled_version());
  held.name = "Planche 2";
  copy.boards.settle();
  ASSERT_TRUE(copy.boards.settled_version());
  EXPECT_NE(copy.boards.settled_version(), first);
  EXPECT_EQ(font.boards.settled_version(), first);
  // Boards made alike apart from each other, and boards put in place of
  // others, keep numbers of their own.
  Font other = font_with({new_glyph("a")});
  other.boards.edit().push_back(Board{});
  other.boards.settle();
  EXPECT_NE(other.boards.settled_version(), first);
  EXPECT_NE(other.boards.settled_version(), copy.boards.settled_version());
  font = copy;
  EXPECT_EQ(font.boards.settled_version(), copy.boards.settled_version());
  EXPECT_NE(SharedBoards(std::vector<Board>(1)).settled_version(),
            SharedBoards(std::vector<Board>(1)).settled_version());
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
  Font older = new_font();
  older.cross = make_cross_source(new_font(), new_font());
  Font font = new_font();
  font.cross = make_cross_source(older, font_with({new_glyph("x")}));
  EXPECT_FALSE(font.cross->a.cross);  // sources do not nest
  Font copy = font;
  EXPECT_EQ(copy.cross.get(), font.cross.get());
  EXPECT_TRUE(same_saved_fields(copy, font));
  copy.glyphs.emplace_back(new_glyph("y"));
  EXPECT_FALSE(same_saved_fields(copy, font));
  Font other = font;
  other.cross = make_cross_source(new_font(), font_with({new_glyph("x")}));
  EXPECT_TRUE(same_saved_fields(other, font));  // equal content, another pointer
  other.cross = make_cross_source(new_font(), new_font());
  EXPECT_FALSE(same_saved_fields(other, font));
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

TEST(CopyOnWrite, EditingWhileAnotherThreadReadsAndDropsItsCopy) {
  Font font = font_with({new_glyph("a")});
  for (int round = 0; round < 50; ++round) {
    Font copy = font;  // shared with the reader until it drops it
    std::thread reader([copy = std::move(copy)]() mutable {
      std::size_t total = 0;
      for (int i = 0; i < 100; ++i) total += copy.glyphs[0]->note.size();
      Font gone = std::move(copy);
      EXPECT_GE(total, 0u);
    });
    for (int i = 0; i < 100; ++i) {
      edit_glyph(font, 0).note = std::string(static_cast<std::size_t>(i % 7), 'x');
      insert_glyph(font, new_glyph(fmt::format("n{}_{}", round, i)));
    }
    reader.join();
  }
  EXPECT_EQ(font.glyphs.size(), 1u + 50 * 100);
  EXPECT_EQ(glyph_index(font, "n49_99"), font.glyphs.size() - 1);
}

// A kept store is changed in place only while no copy shares it: every change
// through set, set_entry and erase leaves an earlier copy as it was, in
// either direction.
TEST(CopyOnWrite, KeptStoresOfCopiesChangeOnTheirOwn) {
  Kept kept;
  KeptValue lib = KeptValue::dict();
  lib.set(KeptValue::string("one", "a"));
  kept.set("lib", lib);
  const Kept before = kept;
  kept.set_entry("lib", KeptValue::string("two", "b"));
  kept.set("other", lib);
  Kept later = kept;
  later.erase("other");
  later.set_entry("lib", KeptValue::string("three", "a"));
  ASSERT_EQ(before.sections().size(), 1u);
  EXPECT_EQ(before.find("lib")->items.size(), 1u);
  EXPECT_EQ(*before.find("lib")->find("a")->as_text(), "one");
  ASSERT_EQ(kept.sections().size(), 2u);
  EXPECT_EQ(*kept.find("lib")->find("a")->as_text(), "one");
  EXPECT_EQ(*kept.find("lib")->find("b")->as_text(), "two");
  EXPECT_EQ(later.sections().size(), 1u);
  EXPECT_EQ(*later.find("lib")->find("a")->as_text(), "three");
  // An emptied store is empty; a section set empty goes.
  later.erase("lib");
  EXPECT_TRUE(later.empty());
  kept.set("other", KeptValue::dict());
  EXPECT_EQ(kept.sections().size(), 1u);
  EXPECT_EQ(before.sections().size(), 1u);
}
