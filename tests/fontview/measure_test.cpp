/*
 * Checks how sidebearings are measured, from the parts to the whole: splitting the glyphs into
 * chunks for worker threads, storing the records in a cache, measuring within a time budget per
 * frame, and a background task that is polled for its records. Each record carries its glyph
 * index, which ties it to its place in the cache. The cache is refreshed for a font and master
 * before records are stored in it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/fontview/measure.h"
#include "fontview_fixtures.h"

namespace quillora {
namespace {

using test::drawn_glyph;
using test::font_of;

// Glyph i has its box from 10 + i to 500 in a width of 600, so each left sidebearing is different
// and shows a record in the wrong place; the right one is 100 throughout.
Font seventeen() {
  std::vector<Glyph> glyphs;
  for (int i = 0; i < 17; ++i) glyphs.push_back(drawn_glyph("g" + std::to_string(i), std::nullopt, 600, 10 + i, 500));
  return font_of(std::move(glyphs));
}

TEST(SidebearingMeasure, WorkersAndChunks) {
  // std::thread::hardware_concurrency may return 0 when the number of cores is unknown; 0 becomes
  // 4 workers here, and 64 is held to 8.
  EXPECT_EQ(measure_worker_count(0), 4u);
  EXPECT_EQ(measure_worker_count(3), 3u);
  EXPECT_EQ(measure_worker_count(64), 8u);
  // Rounded up, 17 / 8 gives 3. The size stays at 1 even for no glyphs, so it can be divided by.
  EXPECT_EQ(measure_chunk_size(17, 8), 3u);
  EXPECT_EQ(measure_chunk_size(0, 8), 1u);
  EXPECT_EQ(measure_chunk_size(5, 8), 1u);
}

TEST(SidebearingMeasure, SeventeenGlyphsOnEightWorkersComeBackInOrder) {
  const Font f = seventeen();
  std::vector<size_t> glyphs;
  // The test runs before the decrement, so the body sees 16 down to 0 and the unsigned index is
  // never used after it wraps.
  for (size_t i = 17; i-- > 0;) glyphs.push_back(i);  // the result follows the input order
  MeasureProgress progress;
  ChunkedMeasure m = measure_glyphs_in_chunks(glyphs, measure_chunk_size(17, 8), f, "m01", progress);
  // Chunks of 3 make five full ones and one of 2, with a thread each: six threads, although eight
  // were allowed for.
  EXPECT_EQ(m.threads, 6u);
  ASSERT_EQ(m.records.size(), 17u);
  for (size_t i = 0; i < 17; ++i) {
    EXPECT_EQ(m.records[i].glyph, glyphs[i]);
    ASSERT_TRUE(m.records[i].sidebearings);
    EXPECT_DOUBLE_EQ(m.records[i].sidebearings->first, 10.0 + double(glyphs[i]));
    EXPECT_DOUBLE_EQ(m.records[i].sidebearings->second, 100);
  }
  EXPECT_EQ(progress.done.load(), 17u);

  MeasureProgress none;
  ChunkedMeasure empty = measure_glyphs_in_chunks({}, 1, f, "m01", none);
  EXPECT_EQ(empty.threads, 0u);
  EXPECT_TRUE(empty.records.empty());
}

TEST(SidebearingMeasure, CancelLeavesAPrefixOfEachChunk) {
  const Font f = seventeen();
  std::vector<size_t> glyphs(17);
  for (size_t i = 0; i < 17; ++i) glyphs[i] = i;
  MeasureProgress progress;
  // Set before the start, so no chunk measures even its first glyph.
  progress.cancel.store(true);
  EXPECT_TRUE(measure_glyphs_in_chunks(glyphs, 3, f, "m01", progress).records.empty());
  // A chunk cancelled after its second glyph keeps exactly those two.
  MeasureProgress later;
  // The chunk is cut by hand around the cancellation, so the result doesn't depend on how threads
  // are timed.
  auto part = std::span<const size_t>(glyphs).subspan(0, 2);
  auto first_two = measure_glyph_chunk(part, f, "m01", later);
  later.cancel.store(true);
  auto rest = measure_glyph_chunk(std::span<const size_t>(glyphs).subspan(2, 1), f, "m01", later);
  EXPECT_EQ(first_two.size(), 2u);
  EXPECT_TRUE(rest.empty());
}

TEST(SidebearingMeasure, NothingToMeasureIsARecordToo) {
  // Neither this glyph nor "empty" has sidebearings; the record's source tells them apart, as it
  // is set only for the one that has a layer.
  Glyph no_layer = new_glyph("n");
  Font f = font_of({no_layer, drawn_glyph("empty", std::nullopt, 300), drawn_glyph("o", 0x6F, 500, 40, 460)});
  MeasureProgress p;
  auto records = measure_glyph_chunk(std::vector<size_t>{0, 1, 2}, f, "m01", p);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_FALSE(records[0].sidebearings);
  EXPECT_FALSE(records[0].source);
  EXPECT_FALSE(records[1].sidebearings);
  EXPECT_TRUE(records[1].source);
  SidebearingCache cache;
  refresh_sidebearing_cache(cache, f, "m01", 1, 7);
  for (auto& r : records) store_sidebearing_record(cache, std::move(r));
  EXPECT_EQ(cache.results[1].state, MeasureState::NothingToMeasure);
  EXPECT_EQ(cache.results[2].state, MeasureState::Measured);
}

// A clock the test moves by hand.
MeasureClock::time_point fake_now_value;
// MeasureContext is given the address of a plain function, so the time it returns has to live in a
// variable outside it.
MeasureClock::time_point fake_now() { return fake_now_value; }

TEST(GlyphMeasures, SixtyMillisecondBudgetPerFrame) {
  std::vector<Glyph> glyphs;
  for (int i = 0; i < 4; ++i) glyphs.push_back(drawn_glyph("g" + std::to_string(i), std::nullopt, 600, 20, 500));
  Glyph comp = new_glyph("comp");
  comp.layers["m01"].width = 700;
  comp.layers["m01"].components.push_back(new_component_at("g0", 100, 0));
  glyphs.push_back(comp);
  Font f = font_of(std::move(glyphs));
  SidebearingCache cache;
  MeasureBudget budget;
  MeasureContext ctx{f, "m01", 1, 1, cache, budget, &fake_now};
  fake_now_value = MeasureClock::time_point{} + std::chrono::seconds(5);
  // The first measurement starts the budget at the clock's present value, so the limit falls 60 ms
  // after this call.
  GlyphMeasures a = glyph_measures(ctx, 0);
  ASSERT_TRUE(a.lsb);
  EXPECT_EQ(a.nodes, 4u);
  EXPECT_EQ(a.contours, 1u);
  fake_now_value += std::chrono::milliseconds(60);
  EXPECT_TRUE(glyph_measures(ctx, 1).lsb);  // at the budget's end: still measured
  fake_now_value += std::chrono::milliseconds(1);
  GlyphMeasures late = glyph_measures(ctx, 2);
  EXPECT_FALSE(late.lsb);
  EXPECT_TRUE(budget.left_for_later);
  // The width is read from the layer and needs no measuring, so it is there even when the budget
  // is spent.
  EXPECT_DOUBLE_EQ(late.width, 600);
  EXPECT_TRUE(glyph_measures(ctx, 0).lsb);  // cached values need no budget
  // The next frame starts a new budget.
  budget = MeasureBudget{};
  GlyphMeasures c = glyph_measures(ctx, 4);
  ASSERT_TRUE(c.lsb);
  // The left sidebearing of g0, 20, moved by the component's offset of 100. The node count below
  // stays 0, as it leaves out the nodes of components.
  EXPECT_DOUBLE_EQ(*c.lsb, 120);
  EXPECT_EQ(c.components, 1u);
  EXPECT_EQ(c.nodes, 0u);
}

TEST(SidebearingCacheRefresh, OnlyChangedGlyphsAndCompositesAreMeasuredAgain) {
  Glyph comp = new_glyph("comp");
  comp.layers["m01"].components.push_back(new_component_at("a", 0, 0));
  Font f = font_of({drawn_glyph("a", 0x61, 500, 40, 460), drawn_glyph("b", 0x62, 500, 40, 460), comp});
  SidebearingCache cache;
  refresh_sidebearing_cache(cache, f, "m01", 1, 1);
  MeasureProgress p;
  for (auto& r : measure_glyph_chunk(std::vector<size_t>{0, 1, 2}, f, "m01", p))
    store_sidebearing_record(cache, std::move(r));
  edit_glyph(f, 0).layers["m01"].width = 520;
  // The generation goes from 1 to 2 with the edit. Glyph 0 has changed and glyph 2 uses it as a
  // component, so both lose their values; glyph 1 keeps its own.
  refresh_sidebearing_cache(cache, f, "m01", 2, 1);
  EXPECT_EQ(cache.results[0].state, MeasureState::NotMeasured);
  EXPECT_EQ(cache.results[1].state, MeasureState::Measured);
  EXPECT_EQ(cache.results[2].state, MeasureState::NotMeasured);
  // Another master rebuilds the cache.
  refresh_sidebearing_cache(cache, f, "m02", 2, 1);
  // Glyph 1 was not edited, but its value belongs to m01.
  EXPECT_EQ(cache.results[1].state, MeasureState::NotMeasured);
}

TEST(MeasuringTask, RunsOnAThreadOfItsOwn) {
  auto font = std::make_shared<const Font>(seventeen());
  std::vector<size_t> glyphs{3, 1, 2};
  auto task = start_sidebearing_measure(font, "m01", glyphs, 4, 9);
  std::vector<SidebearingRecord> records;
  MeasurePoll poll = MeasurePoll::Pending;
  // Bounded to 2000 tries, so a task that never finishes fails the assertion below instead of
  // hanging the test.
  for (int i = 0; i < 2000 && poll == MeasurePoll::Pending; ++i) {
    poll = poll_measuring_task(*task, records);
    if (poll == MeasurePoll::Pending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(poll, MeasurePoll::Done);
  ASSERT_EQ(records.size(), 3u);
  // The records follow the order asked for, 3, 1, 2, not the order of the indexes.
  EXPECT_EQ(records[0].glyph, 3u);
  EXPECT_EQ(task->progress->total.load(), 3u);
}

}  // namespace
}  // namespace quillora
