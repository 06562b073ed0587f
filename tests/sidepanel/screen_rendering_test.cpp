// The screen-rendering driver: its text, sizes, wrap widths and cache key,
// and the hint job run on the hint worker against stand-in autohinters.
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/ui/preview/screen_rendering.h"
#include "platform/files.h"
#include "test_support.h"

using namespace quillora;

TEST(ScreenRendering, SizesKeepNeighboursOnceAndAtMostEight) {
  struct Case {
    const char* text;
    std::vector<uint32_t> sizes;
  };
  const Case cases[] = {
      {"9, 9, 11 x 11", {9, 11}},
      {"", {9, 11, 13, 16}},
      {"px", {9, 11, 13, 16}},
      {"9 11 9", {9, 11, 9}},  // only neighbours are compared
      {"4 5 6 7 8 9 10 11 12 13", {4, 5, 6, 7, 8, 9, 10, 11}},
      {"12,12 100 3 14", {12, 14}},  // outside 4 … 96 dropped
      {"12 3 12", {12}},             // dropped before neighbours are compared
      {"99999999999 12", {12}},  // past 32 bits
  };
  for (const auto& c : cases) EXPECT_EQ(screen_sizes(c.text), c.sizes) << c.text;
}

TEST(ScreenRendering, TextKeepsTwelveLinesAndWrapWidthFollowsTheColumn) {
  std::string text;
  for (int i = 0; i < 14; ++i) text += "l" + std::to_string(i) + "\r\n";
  const std::string kept = screen_text(text);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 11);
  EXPECT_EQ(kept.find('\r'), std::string::npos);
  EXPECT_EQ(screen_text("a\nb\n"), "a\nb");
  EXPECT_FLOAT_EQ(screen_column_width(100), 60);
  EXPECT_FLOAT_EQ(screen_column_width(600), 552);
  // Column 552 at 1 pixel per point: each copy takes (552 − 16) / 2 = 268,
  // less a size of margin each side and 2 pixels.
  EXPECT_TRUE(screen_copies_side_by_side(552, 1, 9));
  EXPECT_DOUBLE_EQ(screen_wrap_width(552, 1, 9), (268 - 18 - 2) * 0.96);
  // At 2 pixels per point the copy enlarged four times bounds the raster: 268 × 2 / 4.
  EXPECT_DOUBLE_EQ(screen_wrap_width(552, 2, 9), (134 - 18 - 2) * 0.96);
  // Half of a narrow column would wrap 16 px at fewer than eight sizes: the
  // copies stand one above the other, each the whole column wide.
  EXPECT_FALSE(screen_copies_side_by_side(200, 1, 16));
  EXPECT_DOUBLE_EQ(screen_wrap_width(200, 1, 16), (200 - 32 - 2) * 0.96);
  EXPECT_DOUBLE_EQ(screen_wrap_width(60, 1, 16), 32);  // at least two sizes
  EXPECT_EQ(screen_cache_key(7, "wght=400", {"liga", "kern"}, 0, TextDirection::Rtl, 402, "Ho"),
            "7|wght=400|liga,kern|0|rtl|402|Ho");
}

namespace {

class HintJobRun : public ::testing::Test {
 protected:
  // A stand-in autohinter: it writes its arguments to "args" beside it, then
  // runs `body` with the font to hint in $in and the file to write in $out.
  std::filesystem::path fake(const std::string& name, const std::string& body) {
    const auto path = dir.path() / name;
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << (dir.path() / "args").string() << "\"\n"
                        << "for a; do in=$out; out=$a; done\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  Bytes font() {
    auto bytes = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes{};
  }
  // Steps the job until its result for the generation is in (thirty seconds at most).
  void settle(HintJob& job, AutohinterLookup& lookup, const Bytes& bytes, uint64_t generation,
              std::chrono::milliseconds limit = kAutohintTimeLimit) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      hint_job_step(job, lookup, ByteView(bytes), generation, Lang::Fr, limit);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (!(job.result_ready && job.result_generation == generation) && std::chrono::steady_clock::now() < until);
  }
  AutohinterLookup lookup_of(const std::filesystem::path& program, int& lookups) {
    return AutohinterLookup([&lookups, program]() -> std::optional<std::filesystem::path> {
      ++lookups;
      return program;
    });
  }
  TempDir dir;
};

}  // namespace

TEST_F(HintJobRun, TheWorkerHintsAtScreenSizesOrItsMessageIsKept) {
  const Bytes bytes = font();
  if (bytes.empty()) GTEST_SKIP() << "DejaVu Sans is not installed (Debian package fonts-dejavu-core)";
  struct Case {
    const char* name;
    const char* body;
    const char* error;  // empty: the hinted font is kept
    std::chrono::milliseconds limit;
  };
  const Case cases[] = {
      {"hangs", "exec sleep 30", "ttfautohint : délai dépassé", std::chrono::milliseconds(1500)},
      {"fails", "echo 'no such option' >&2; exit 1", "ttfautohint : no such option", kAutohintTimeLimit},
      {"garbage", "echo not a font > \"$out\"", "ttfautohint : sortie illisible", kAutohintTimeLimit},
      {"copies", "cp \"$in\" \"$out\"", "", kAutohintTimeLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int lookups = 0;
    AutohinterLookup lookup = lookup_of(fake(c.name, c.body), lookups);
    HintJob job;
    settle(job, lookup, bytes, 3, c.limit);
    ASSERT_TRUE(job.result_ready);
    EXPECT_EQ(job.result_generation, 3u);
    if (*c.error) {
      EXPECT_FALSE(job.hinted);
      EXPECT_EQ(job.error, std::optional<std::string>(c.error));
    } else {
      ASSERT_TRUE(job.hinted);
      EXPECT_EQ(*job.hinted, bytes);
      EXPECT_FALSE(job.error);
    }
    // The program found is the one run, with the screen settings.
    auto args = read_file(dir.path() / "args");
    ASSERT_TRUE(args);
    const std::string text(args->begin(), args->end());
    EXPECT_EQ(text.substr(0, text.find("/")), "--no-info\n--hinting-range-min=8\n--hinting-range-max=50\n");
    // The same generation starts nothing more; the program was looked up once.
    hint_job_step(job, lookup, ByteView(bytes), 3, Lang::Fr);
    EXPECT_FALSE(job.running);
    EXPECT_EQ(lookups, 1);
  }
}

TEST_F(HintJobRun, AnEditDuringAJobKeepsItsResultAndStartsTheNextInTheSameFrame) {
  const Bytes bytes = font();
  if (bytes.empty()) GTEST_SKIP() << "DejaVu Sans is not installed (Debian package fonts-dejavu-core)";
  // The stand-in waits for the gate before it hands back the font.
  const auto gate = dir.path() / "gate";
  int lookups = 0;
  AutohinterLookup lookup =
      lookup_of(fake("gated", "while [ ! -e \"" + gate.string() + "\" ]; do sleep 0.01; done; cp \"$in\" \"$out\""),
                lookups);
  HintJob job;
  hint_job_step(job, lookup, ByteView(bytes), 1, Lang::Fr);
  ASSERT_TRUE(job.running);
  hint_job_step(job, lookup, ByteView(bytes), 2, Lang::Fr);  // the font changed: the running job goes on
  EXPECT_EQ(job.running_generation, 1u);
  EXPECT_FALSE(job.result_ready);
  std::ofstream(gate) << "";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!job.result_ready && std::chrono::steady_clock::now() < until) {
    hint_job_step(job, lookup, ByteView(bytes), 2, Lang::Fr);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(job.result_ready);
  EXPECT_EQ(job.result_generation, 1u);
  EXPECT_TRUE(job.hinted);
  ASSERT_TRUE(job.running);  // started in the frame that took the result
  EXPECT_EQ(job.running_generation, 2u);
  settle(job, lookup, bytes, 2);
  EXPECT_EQ(job.result_generation, 2u);
  EXPECT_EQ(lookups, 1);
}

TEST_F(HintJobRun, AMissingProgramIsLookedUpOnce) {
  int lookups = 0;
  AutohinterLookup lookup([&]() -> std::optional<std::filesystem::path> {
    ++lookups;
    return std::nullopt;
  });
  HintJob job;
  const Bytes bytes(16, 0);
  for (int frame = 0; frame < 5; ++frame) hint_job_step(job, lookup, ByteView(bytes), 1, Lang::Fr);
  EXPECT_FALSE(job.running);
  EXPECT_FALSE(job.result_ready);
  EXPECT_EQ(lookups, 1);
}

TEST(ScreenRendering, CaptionsNotesAndMessagesInBothLanguages) {
  EXPECT_EQ(raster_caption(9, false, Lang::Fr), "9\xC2\xA0px \xC2\xB7 sans hinting");
  EXPECT_EQ(raster_caption(16, true, Lang::En), "16\xC2\xA0px \xC2\xB7 hinted");
  EXPECT_EQ(hinted_status_text(false, std::nullopt, Lang::Fr), "ttfautohint introuvable");
  EXPECT_EQ(hinted_status_text(true, std::nullopt, Lang::En), "hinting\xE2\x80\xA6");
  EXPECT_EQ(hinted_status_text(true, std::string("ttfautohint : délai dépassé"), Lang::En), "ttfautohint : délai dépassé");
  EXPECT_EQ(raster_note_text(1, Lang::En), "1 font pixel = 1 screen pixel.");
  EXPECT_NE(raster_note_text(2, Lang::En).find("\xC3\x97" "4"), std::string::npos);
  EXPECT_EQ(raster_empty_text({}, Lang::En), "Nothing to rasterise: the preview text is empty.");
  ShapedParagraph one;
  one.glyphs.push_back({});
  EXPECT_EQ(raster_empty_text({one}, Lang::Fr).rfind("Rien à rastériser\xC2\xA0: les glyphes", 0), 0u);
  EXPECT_NE(raster_empty_text({one}, Lang::En).find("no outline yet"), std::string::npos);
  EXPECT_EQ(coverage_pixels({0.f, 0.5f, 1.f, 2.f, -1.f}), (std::vector<uint8_t>{0, 128, 255, 255, 0}));
}

namespace {

std::optional<LoadedFont> dejavu() {
  auto bytes = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!bytes) return std::nullopt;
  auto font = load_binary_font(Bytes(bytes->begin(), bytes->end()), Lang::Fr);
  if (!font) return std::nullopt;
  return std::move(*font);
}

}  // namespace

TEST(ScreenRendering, LayoutPerSizeIsKeptWhileItsInputsStay) {
  const auto font = dejavu();
  if (!font) GTEST_SKIP() << "DejaVu Sans is not installed (Debian package fonts-dejavu-core)";
  ScreenRenderingState st;
  ScreenInputs in;
  in.font = &*font;
  in.generation = 4;
  in.text = "Hamburgefonstiv quick brown fox\nsecond line";
  in.sizes_text = "9 16";
  in.available = 600;  // column 552
  in.features = {{"liga", true}, {"kern", false}};
  const ScreenLayout first = screen_layout_step(st, in);
  ASSERT_EQ(first.layouts.size(), 2u);
  EXPECT_EQ(first.layouts[0].size, 9u);
  EXPECT_EQ(first.key, "4||liga|0|auto|552|Hamburgefonstiv quick brown fox\nsecond line");
  EXPECT_TRUE(first.drawable);
  ASSERT_EQ(first.shaped.size(), first.layouts[0].lines.size());
  // The larger size wraps its narrower column (in ems) onto more lines; no
  // line is wider than its wrap width unless it is one word.
  EXPECT_GT(first.layouts[1].lines.size(), first.layouts[0].lines.size());
  for (const SizeLayout& size : first.layouts) {
    const double wrap = screen_wrap_width(552, 1, size.size) * font->units_per_em / size.size;
    for (const PreviewLine& line : size.lines)
      if (line.text.find(' ') != std::string::npos) EXPECT_LE(measure_text_width(st, in, line.text), wrap) << line.text;
  }
  // Unchanged inputs: the same layout, nothing shaped for widths.
  const uint64_t measured = st.measured;
  const ScreenLayout& again = screen_layout_step(st, in);
  EXPECT_EQ(st.measured, measured);
  EXPECT_EQ(again.key, first.key);
  // Tracking widens every measure and changes the key.
  in.tracking = 50;
  const double plain = [&] {
    ScreenInputs flat = in;
    flat.tracking = 0;
    ScreenRenderingState other;
    return measure_text_width(other, flat, "Ho");
  }();
  EXPECT_DOUBLE_EQ(measure_text_width(st, in, "Ho"), plain + 100);
  EXPECT_NE(screen_layout_step(st, in).key, first.key);
  // A text of spaces shapes to no outline: nothing to rasterise.
  in.text = "   ";
  EXPECT_FALSE(screen_layout_step(st, in).drawable);
}

TEST(ScreenRendering, TheRasterCacheIsEmptiedPastSixtyFourEntries) {
  ScreenRenderingState st;
  for (uint64_t i = 0; i < 64; ++i) st.rasters["k" + std::to_string(i)] = RasterEntry{i + 1, 1, 1};
  std::vector<uint64_t> released;
  auto release = [&released](uint64_t t) { released.push_back(t); };
  screen_layout_step(st, ScreenInputs{}, release);
  EXPECT_EQ(st.rasters.size(), 64u);  // at the bound: kept
  st.rasters["one more"] = RasterEntry{std::nullopt, 0, 0};
  screen_layout_step(st, ScreenInputs{}, release);
  EXPECT_TRUE(st.rasters.empty());
  EXPECT_EQ(released.size(), 64u);  // every texture given back, the empty entry had none
}
