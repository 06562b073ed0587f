// The chunked parallel passes, the scale and the summary of skeletonising.
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>

#include "app/commands/skeleton.h"
#include "app/ui/menu_bodies.h"
#include "command_fixture.h"
#include "core/stroke/skeletonize.h"

namespace quillora {
namespace {

// The length is items divided by threads, rounded up and never below 1: 10 items on 4 threads give
// 3, while 0 items still give 1.
TEST(SkeletonChunks, ChunksAreAsLongAsTheThreadsAllow) {
  struct Case {
    std::size_t items, threads, length;
  };
  for (const Case& k : {Case{9, 4, 3}, Case{1, 16, 1}, Case{0, 4, 1}, Case{8, 8, 1}, Case{10, 4, 3}, Case{200, 1, 200}})
    EXPECT_EQ(chunk_length(k.items, k.threads), k.length) << k.items << " on " << k.threads;
  // At least one worker on whatever machine runs this, since a count of zero would leave nobody to
  // do the work.
  EXPECT_GE(skeleton_worker_count(), 1u);
}

// Nine items on four threads make chunks of three, {0, 1, 2}, {3, 4, 5} and {6, 7, 8}, so three
// chunks are enough.
TEST(SkeletonChunks, ResultsComeBackInOrderAndAFailedChunkGivesNone) {
  std::vector<int> items(9);
  for (int i = 0; i < 9; ++i) items[std::size_t(i)] = i;
  // Atomic because the function passed in runs on several threads at once. It counts the chunk
  // starts 0, 3 and 6, whichever thread takes them.
  std::atomic<int> threads_seen = 0;
  const auto squares = run_in_chunks(items, 4, [&](int v) {
    if (v % 3 == 0) ++threads_seen;  // the first item of each chunk of 3
    return v * v;
  });
  EXPECT_EQ(squares, (std::vector<int>{0, 1, 4, 9, 16, 25, 36, 49, 64}));
  EXPECT_EQ(threads_seen, 3);
  // The exception does not reach the caller. It costs the whole chunk, including the 5 that
  // follows the failing 4 and any results already obtained before it, as the single-worker case
  // shows.
  for (std::size_t workers : {1u, 8u}) {
    const auto kept = run_in_chunks(items, workers, [](int v) {
      if (v == 4) throw std::runtime_error("internal");
      return v;
    });
    // One worker: its only chunk fails; eight: chunks of two, {4, 5} fails.
    EXPECT_EQ(kept, (workers == 1 ? std::vector<int>{} : std::vector<int>{0, 1, 2, 3, 6, 7, 8})) << workers;
  }
}

TEST(SkeletonChunks, AThreadDoneWithItsChunkTakesOverTheRestOfAnother) {
  // Two chunks, {0, 1} and {2, 3}: item 0 waits until item 1 is done, which
  // only the other thread, once through its own chunk, can do.
  std::mutex m;
  // Wakes the thread held on item 0; the flag below carries the actual condition, so wake-ups
  // caused by items 2 and 3 do not release it early.
  std::condition_variable cv;
  bool one_done = false;
  const auto results = run_in_chunks(std::vector<int>{0, 1, 2, 3}, 2, [&](int v) {
    std::unique_lock lock(m);
    // Waiting gives the mutex back, which lets the other thread through the same function. The
    // 30-second limit turns a missing takeover into a -1 and a failed comparison instead of a test
    // that hangs.
    if (v == 0) return cv.wait_for(lock, std::chrono::seconds(30), [&] { return one_done; }) ? 0 : -1;
    // Set while the mutex is held, so the waiting thread cannot miss the change between testing
    // the flag and going to sleep.
    if (v == 1) one_done = true;
    cv.notify_all();
    return v;
  });
  // Item 1 finishes before item 0 and on another thread, yet the results keep the order of the
  // input.
  EXPECT_EQ(results, (std::vector<int>{0, 1, 2, 3}));
}

class Skeleton : public CommandTest {};

// A height of 800 + 200 = 1000 gives 0.2. A height of 50 gives 2, ten times the scale for a
// twentieth of the height, so the scale is not simply inverse to the height.
TEST_F(Skeleton, TheScaleFollowsTheCurrentMastersHeight) {
  font_->masters[0].ascender = 800;
  font_->masters[0].descender = -200;
  EXPECT_DOUBLE_EQ(skeleton_scale(*font_, "m01"), 0.2);
  font_->masters[0].ascender = 50;
  font_->masters[0].descender = 0;
  EXPECT_DOUBLE_EQ(skeleton_scale(*font_, "m01"), 2);
  // An unknown master gets 0.2 and does not borrow the first master's height, which is 50 at this
  // point and would give 2.
  EXPECT_DOUBLE_EQ(skeleton_scale(*font_, "absent"), 0.2);
}

TEST_F(Skeleton, TheSummaryReadsInBothLanguages) {
  // In order: glyphs, strokes, thinnest and thickest brush, mean overlap, then the lowest overlap
  // with its glyph. The text rounds them: 20.4 to 20, 61.6 to 62 and 0.912 to 91%.
  const SkeletonSummary one{1, 1, 20.4, 61.6, 0.912, std::pair{0.912, std::string("a")}};
  EXPECT_EQ(skeleton_summary_text(one, Lang::En), "1" + kNbsp + "glyph skeletonised, 1" + kNbsp +
                                                  "stroke \xC2\xB7 brush 20\xE2\x80\x93" "62 \xC2\xB7 overlap 91% "
                                                  "(lowest 91% a) \xC2\xB7 the former drawing is in the background");
  // Different counts for glyphs and strokes show which number goes where, and the plurals with
  // them.
  const SkeletonSummary two{2, 3, 10, 30, 0.8, std::pair{0.7, std::string("b")}};
  EXPECT_EQ(skeleton_summary_text(two, Lang::Fr), "2" + kNbsp + "glyphes squelettisés, 3" + kNbsp +
                                                   "traits \xC2\xB7 pinceau 10\xE2\x80\x93" "30 \xC2\xB7 recouvrement 80" +
                                                   kNbsp + "% (au plus bas 70" + kNbsp + "% b) \xC2\xB7 l\xE2\x80\x99"
                                                   "ancien dessin est en arri\xC3\xA8re-plan");
}

TEST_F(Skeleton, TargetsBecomeStrokesInOneUndoableStep) {
  add("a", layer_of({box_contour(0, 0, 60, 500)}));
  // An empty glyph among the targets is passed over: it gets no brush and does not count in the
  // message's 2 glyphs.
  add("b", layer_of({}));
  add("c", layer_of({box_contour(0, 0, 400, 60)}));
  open(View::Font);
  english();
  doc(s()).font_view.selection = {0, 1, 2};
  expect_one_undoable_step([&] { skeletonise(s()); },
                           [&] {
                             // rfind with position 0 tests the start of the text alone; the brush
                             // and overlap figures after it are left free to vary.
                             EXPECT_EQ(s().status_text.rfind("2" + kNbsp + "glyphs skeletonised, 2" + kNbsp + "strokes", 0), 0u)
                                 << s().status_text;
                             EXPECT_NE(s().status_text.find("lowest"), std::string::npos);
                             EXPECT_TRUE(layer("a").ink);
                             EXPECT_FALSE(layer("b").ink);
                             // The outline replaced by the stroke is kept in the layer's
                             // background, so it can still be traced over.
                             EXPECT_EQ(layer("c").background.size(), 1u);
                           });
}

TEST_F(Skeleton, NothingToSkeletoniseLeavesNoTrace) {
  // Contours that already carry a brush at layer level are skeletons, so this glyph is no target;
  // the empty one beside it is none either.
  Layer inked = layer_of({open_stroke({{0, 0}, {100, 0}})});
  inked.ink = Brush{};
  add("a", inked);
  add("b", layer_of({}));
  open(View::Font);
  english();
  doc(s()).font_view.selection = {0, 1};
  expect_no_trace([&] { skeletonise(s()); });
  EXPECT_EQ(s().status_text, "Nothing to skeletonise: empty drawing, composite or already inked.");
}

// A ring thicker on its sides than at its top and bottom, the hole drawn the
// other way round: thicks and thins the presets follow differently.
Contour ellipse(double rx, double ry, bool clockwise) {
  std::vector<std::pair<double, double>> points;
  constexpr int kSteps = 48;
  // The end point is not repeated, since the contour closes itself. Clockwise runs the steps from
  // 48 down to 1, starting at the same place as the other direction.
  for (int i = 0; i < kSteps; ++i) {
    const double t = 2 * M_PI * (clockwise ? kSteps - i : i) / kSteps;
    // Centred on (250, 350) and rounded to whole units, which gives both ellipses the same kind of
    // coordinates as a drawn glyph.
    points.emplace_back(std::round(250 + rx * std::cos(t)), std::round(350 + ry * std::sin(t)));
  }
  return closed_contour(points);
}
Layer ring() {
  Layer l;
  l.width = 500;
  // The radii differ by 80 across and 40 up and down, so the sides are twice as thick as the top
  // and bottom.
  l.contours = {ellipse(220, 320, false), ellipse(140, 280, true)};
  return l;
}

TEST_F(Skeleton, EachPresetOfTheSubmenuHandsItsValuesToTheCommand) {
  add("o", ring());
  open(View::Edit, "o");
  english();
  // The reference each undo must return to, so that the menu and the direct call start from the
  // same drawing.
  const std::string drawn = json();
  struct Case {
    const char* label;
    SkeletonPreset preset;
  };
  std::set<std::string> results;
  for (const Case& c : {Case{"Editable (few nodes)", SkeletonPreset::Editable}, Case{"Faithful", SkeletonPreset::Faithful},
                        Case{"Exact", SkeletonPreset::Exact}}) {
    expect_one_undoable_step([&] { EXPECT_TRUE(invoke_entry(s(), ui::skeleton_submenu, c.label)) << c.label; });
    const std::string by_menu = json();
    undo_command(s());
    skeletonise(s(), skeleton_preset(c.preset));
    EXPECT_EQ(json(), by_menu) << c.label;
    undo_command(s());
    // Stops the test here, because a drawing not fully restored would spoil the comparisons for
    // the next preset.
    ASSERT_EQ(json(), drawn);
    // A set drops duplicates: two presets giving the same font would leave fewer than three
    // entries. This catches a menu entry wired to the wrong values when the comparison above
    // cannot.
    results.insert(by_menu);
  }
  EXPECT_EQ(results.size(), 3u) << "the presets should give three different skeletons";
}

TEST_F(Skeleton, OneWorkerAndEightGiveTheSameFont) {
  add("o", ring());
  add("i", layer_of({box_contour(200, 0, 270, 520)}));
  add("space", layer_of({}));
  add("minus", layer_of({box_contour(40, 250, 460, 310)}));
  add("l", layer_of({box_contour(100, 0, 160, 700)}));
  open(View::Font);
  doc(s()).font_view.selection = {0, 1, 2, 3, 4};
  std::vector<std::string> fonts, messages;
  // The number of workers may change the speed but not the result: font and message must match to
  // the character.
  for (std::size_t workers : {1u, 8u}) {
    skeletonise_on_workers(s(), SkeletonParams{}, workers);
    fonts.push_back(json());
    messages.push_back(s().status_text);
    // Without this the second run would find brushes already in place and have nothing to do.
    undo_command(s());
  }
  EXPECT_EQ(fonts[0], fonts[1]);
  EXPECT_EQ(messages[0], messages[1]);
  // Four out of five: the empty space does not count. The text is in French because this test
  // never switches the language.
  EXPECT_EQ(messages[0].rfind("4" + kNbsp + "glyphes squelettisés", 0), 0u) << messages[0];
}

class Bake : public CommandTest {
 protected:
  // Glyph "a": an open stroke under the brush in both masters.
  void SetUp() override {
    // The base set-up has to run first, since the lines below already write to font_.
    CommandTest::SetUp();
    font_->masters.push_back(Master{"m02", "Bold"});
    Layer inked = layer_of({open_stroke({{100, 100}, {100, 600}})});
    // The ink is optional, and a default Brush is enough to mark the layer as inked.
    inked.ink = Brush{};
    const std::size_t g = add("a", inked);
    edit_glyph(*font_, g).layers["m02"] = inked;
  }
};

TEST_F(Bake, TheEditedLayersSkeletonsBecomeFilledContoursInOneStep) {
  open(View::Edit, "a");
  english();
  // Baking replaces the nodes, so a selection kept by index would point at unrelated ones; the
  // check below wants it empty.
  select({{0, 0}});
  expect_one_undoable_step([&] { apply_brush(s()); },
                           [&] {
                             const Layer& l = layer("a");
                             EXPECT_FALSE(l.ink);
                             // Guards the loop that follows, which would pass without testing
                             // anything if there were no contours.
                             ASSERT_FALSE(l.contours.empty());
                             for (const Contour& c : l.contours) EXPECT_TRUE(c.closed);
                             EXPECT_TRUE(doc(s()).editor.node_selection.empty());
                             EXPECT_TRUE(doc(s()).font->glyphs[0]->layers.at("m02").ink) << "other masters keep their brush";
                             EXPECT_EQ(doc(s()).undo.back().label, "Bake \u00b7 a");
                           });
  // Baked once, a second bake finds no brush and leaves no trace.
  expect_no_trace([&] { apply_brush(s()); });
}

TEST_F(Bake, PathMenuBakesLikeTheBrushButton) {
  open(View::Edit, "a");
  english();
  apply_brush(s());
  const std::string by_button = json();
  // The menu entry needs the brush back: a layer already baked gives it nothing to do.
  undo_command(s());
  expect_one_undoable_step([&] { EXPECT_TRUE(invoke_entry(s(), ui::path_menu, "Bake the ink")); });
  EXPECT_EQ(json(), by_button);
  EXPECT_EQ(doc(s()).undo.back().label, "Bake the ink \u00b7 a");  // the entry names the step
}

TEST_F(Bake, NothingToBakeLeavesNoTrace) {
  // A layer without a brush, though one of its contours carries its own.
  Layer own = layer_of({open_stroke({{0, 0}, {0, 300}})});
  // The command looks at the layer's brush, not at the contour's, so this contour must keep its
  // own and stay a skeleton.
  own.contours[0].ink = Brush{};
  add("b", own);
  open(View::Edit, "b");
  expect_no_trace([&] { apply_brush(s()); });
  expect_no_trace([&] { invoke_entry(s(), ui::path_menu, "Figer l\u2019encrage"); });
  EXPECT_TRUE(layer("b").contours[0].ink);
  // No target glyph: the Font view with nothing selected.
  doc(s()).view = View::Font;
  // The same document is switched over by hand. With the Font view and an empty selection there is
  // no glyph to bake, and the command must simply return.
  doc(s()).font_view.selection.clear();
  expect_no_trace([&] { apply_brush(s()); });
}

}  // namespace
}  // namespace quillora
