// The chunked parallel passes, the scale and the summary of skeletonising.
#include <atomic>
#include <stdexcept>

#include "app/commands/skeleton.h"
#include "command_fixture.h"

namespace quillora {
namespace {

TEST(SkeletonChunks, ChunksAreAsLongAsTheThreadsAllow) {
  struct Case {
    std::size_t items, threads, length;
  };
  for (const Case& k : {Case{9, 4, 3}, Case{1, 16, 1}, Case{0, 4, 1}, Case{8, 8, 1}, Case{10, 4, 3}, Case{200, 1, 200}})
    EXPECT_EQ(chunk_length(k.items, k.threads), k.length) << k.items << " on " << k.threads;
  EXPECT_GE(skeleton_worker_count(), 1u);
}

TEST(SkeletonChunks, ResultsComeBackInOrderAndAFailedChunkGivesNone) {
  std::vector<int> items(9);
  for (int i = 0; i < 9; ++i) items[std::size_t(i)] = i;
  std::atomic<int> threads_seen = 0;
  const auto squares = run_in_chunks(items, 4, [&](int v) {
    if (v % 3 == 0) ++threads_seen;  // the first item of each chunk of 3
    return v * v;
  });
  EXPECT_EQ(squares, (std::vector<int>{0, 1, 4, 9, 16, 25, 36, 49, 64}));
  EXPECT_EQ(threads_seen, 3);
  for (std::size_t workers : {1u, 8u}) {
    const auto kept = run_in_chunks(items, workers, [](int v) {
      if (v == 4) throw std::runtime_error("internal");
      return v;
    });
    // One worker: its only chunk fails; eight: chunks of two, {4, 5} fails.
    EXPECT_EQ(kept, (workers == 1 ? std::vector<int>{} : std::vector<int>{0, 1, 2, 3, 6, 7, 8})) << workers;
  }
}

class Skeleton : public CommandTest {};

TEST_F(Skeleton, TheScaleFollowsTheCurrentMastersHeight) {
  font_->masters[0].ascender = 800;
  font_->masters[0].descender = -200;
  EXPECT_DOUBLE_EQ(skeleton_scale(*font_, "m01"), 0.2);
  font_->masters[0].ascender = 50;
  font_->masters[0].descender = 0;
  EXPECT_DOUBLE_EQ(skeleton_scale(*font_, "m01"), 2);
  EXPECT_DOUBLE_EQ(skeleton_scale(*font_, "absent"), 0.2);
}

TEST_F(Skeleton, TheSummaryReadsInBothLanguages) {
  const SkeletonSummary one{1, 1, 20.4, 61.6, 0.912, std::pair{0.912, std::string("a")}};
  EXPECT_EQ(skeleton_summary_text(one, true), "1" + kNbsp + "glyph skeletonised, 1" + kNbsp +
                                                  "stroke \xC2\xB7 brush 20\xE2\x80\x93" "62 \xC2\xB7 overlap 91% "
                                                  "(lowest 91% a) \xC2\xB7 the former drawing is in the background");
  const SkeletonSummary two{2, 3, 10, 30, 0.8, std::pair{0.7, std::string("b")}};
  EXPECT_EQ(skeleton_summary_text(two, false), "2" + kNbsp + "glyphes squelettisés, 3" + kNbsp +
                                                   "traits \xC2\xB7 pinceau 10\xE2\x80\x93" "30 \xC2\xB7 recouvrement 80" +
                                                   kNbsp + "% (au plus bas 70" + kNbsp + "% b) \xC2\xB7 l\xE2\x80\x99"
                                                   "ancien dessin est en arri\xC3\xA8re-plan");
}

TEST_F(Skeleton, TargetsBecomeStrokesInOneUndoableStep) {
  add("a", layer_of({box_contour(0, 0, 60, 500)}));
  add("b", layer_of({}));
  add("c", layer_of({box_contour(0, 0, 400, 60)}));
  open(View::Font);
  english();
  s().font_view.selection = {0, 1, 2};
  expect_one_undoable_step([&] { skeletonise(s()); },
                           [&] {
                             EXPECT_EQ(s().status_text.rfind("2" + kNbsp + "glyphs skeletonised, 2" + kNbsp + "strokes", 0), 0u)
                                 << s().status_text;
                             EXPECT_NE(s().status_text.find("lowest"), std::string::npos);
                             EXPECT_TRUE(layer("a").ink);
                             EXPECT_FALSE(layer("b").ink);
                             EXPECT_EQ(layer("c").background.size(), 1u);
                           });
}

TEST_F(Skeleton, NothingToSkeletoniseLeavesNoTrace) {
  Layer inked = layer_of({open_stroke({{0, 0}, {100, 0}})});
  inked.ink = Brush{};
  add("a", inked);
  add("b", layer_of({}));
  open(View::Font);
  english();
  s().font_view.selection = {0, 1};
  expect_no_trace([&] { skeletonise(s()); });
  EXPECT_EQ(s().status_text, "Nothing to skeletonise: empty drawing, composite or already inked.");
}

TEST_F(Skeleton, BakeIsStillWaiting) {
  add("a", layer_of({box_contour(0, 0, 100, 100)}));
  open(View::Edit, "a");
  english();
  expect_no_trace([&] { apply_brush(s()); });
  EXPECT_EQ(s().status_text, "Bake: not available yet in this version.");
}

}  // namespace
}  // namespace quillora
