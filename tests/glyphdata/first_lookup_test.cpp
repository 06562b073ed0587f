// Eight threads make the first lookup of the name maps at once. Each test runs
// in a process of its own, so the maps are built here; run under
// ThreadSanitizer to check the once-only build.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/glyphdata/glyph_names.h"

using namespace quillora;

TEST(NameMaps, FirstLookupFromEightThreads) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<int> wrong(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      // Half start with the name-to-code-point map, half with the other one.
      if (t % 2 == 0) wrong[t] += char_of_glyph_name("Adieresis") != 0xC4u;
      wrong[t] += glyph_name_for_char(0x0416) != "Zhe-cy";
      wrong[t] += char_of_glyph_name("Zhe-cy") != 0x416u;
      wrong[t] += suggest_glyph_names("Acute", 6).size() != 6;
    });
  while (ready.load() < 8) std::this_thread::yield();
  go.store(true);
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}
