// The screen-rendering driver: its text, sizes, wrap widths and cache key,
// and the hint job run against stand-in autohinters.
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
      {"1 2 3 4 5 6 7 8 9 10", {1, 2, 3, 4, 5, 6, 7, 8}},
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
  EXPECT_FLOAT_EQ(screen_column_width(600), 402);
  // Column 402 at 1 pixel per point: half column (402 − 16) × 0.5 = 193.
  EXPECT_DOUBLE_EQ(screen_wrap_width(402, 1, 9), (193 - 18 - 2) * 0.96);
  // At 2 pixels per point the quarter column (201) is smaller than the half (386).
  EXPECT_DOUBLE_EQ(screen_wrap_width(402, 2, 9), (201 - 18 - 2) * 0.96);
  EXPECT_DOUBLE_EQ(screen_wrap_width(60, 1, 16), 64);  // at least four sizes
  EXPECT_EQ(screen_cache_key(7, "wght=400", {"liga", "kern"}, 0, TextDirection::Rtl, 402, "Ho"),
            "7|wght=400|liga,kern|0|rtl|402|Ho");
}

namespace {

class HintJobRun : public ::testing::Test {
 protected:
  std::filesystem::path fake(const std::string& name, const std::string& body) {
    const auto path = dir.path() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  Bytes font() {
    auto bytes = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes{};
  }
  // Steps the job until its result for the generation is in (thirty seconds at most).
  void settle(HintJob& job, AutohinterLookup& lookup, const Bytes& bytes, uint64_t generation,
              std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      hint_job_step(job, lookup, ByteView(bytes), generation, {}, limit);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (!(job.result_ready && job.result_generation == generation) && std::chrono::steady_clock::now() < until);
  }
  TempDir dir;
};

}  // namespace

TEST_F(HintJobRun, FailuresAreReportedAndACopyIsTaken) {
  const Bytes bytes = font();
  if (bytes.empty()) GTEST_SKIP() << "DejaVu Sans is not installed (Debian package fonts-dejavu-core)";
  struct Case {
    const char* name;
    const char* body;
    bool ok;
    std::chrono::milliseconds limit;
  };
  const Case cases[] = {
      {"hangs", "exec sleep 30", false, std::chrono::milliseconds(1500)},
      {"fails", "echo 'no such option' >&2; exit 1", false, kScreenHintLimit},
      {"garbage", "cat > /dev/null; echo not a font", false, kScreenHintLimit},
      {"copies", "exec cat", true, kScreenHintLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto program = fake(c.name, c.body);
    int lookups = 0;
    AutohinterLookup lookup([&]() -> std::optional<std::filesystem::path> {
      ++lookups;
      return program;
    });
    HintJob job;
    settle(job, lookup, bytes, 3, c.limit);
    ASSERT_TRUE(job.result_ready);
    EXPECT_EQ(job.hinted.has_value(), c.ok);
    EXPECT_EQ(job.error.has_value(), !c.ok);
    if (c.ok) EXPECT_EQ(*job.hinted, bytes);
    // The same generation starts nothing more; the program was looked up once.
    hint_job_step(job, lookup, ByteView(bytes), 3, {});
    EXPECT_FALSE(job.running);
    EXPECT_EQ(lookups, 1);
  }
}

TEST_F(HintJobRun, AMissingProgramIsLookedUpOnce) {
  int lookups = 0;
  AutohinterLookup lookup([&]() -> std::optional<std::filesystem::path> {
    ++lookups;
    return std::nullopt;
  });
  HintJob job;
  const Bytes bytes(16, 0);
  for (int frame = 0; frame < 5; ++frame) hint_job_step(job, lookup, ByteView(bytes), 1, {});
  EXPECT_FALSE(job.running);
  EXPECT_EQ(lookups, 1);
}
