#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ufo/parallel.h"

using quillora::ufo::for_each_index;

namespace {

// Every index once, whether the pass gets the shared helpers, runs nested in
// another pass, or runs beside a pass started on another thread.
TEST(ParallelPasses, EveryIndexOnceInNestedAndConcurrentPasses) {
  constexpr size_t kOuter = 64, kInner = 300;
  std::vector<std::atomic<int>> outer(kOuter), inner(kOuter * kInner), side(5000);
  std::thread beside([&] {
    for (int round = 0; round < 20; ++round) for_each_index(side.size(), 8, [&](size_t i) { ++side[i]; });
  });
  for_each_index(kOuter, 2, [&](size_t i) {
    ++outer[i];
    for_each_index(kInner, 8, [&](size_t j) { ++inner[i * kInner + j]; });
  });
  beside.join();
  for (auto& v : outer) EXPECT_EQ(v, 1);
  for (auto& v : inner) EXPECT_EQ(v, 1);
  for (auto& v : side) EXPECT_EQ(v, 20);
}

TEST(ParallelPasses, AFailureReachesTheCallerAndThePoolServesOn) {
  for (int round = 0; round < 3; ++round) {
    EXPECT_THROW(for_each_index(10000, 8,
                                [&](size_t i) {
                                  if (i == 17) throw std::runtime_error("glyph 17");
                                }),
                 std::runtime_error);
    // The pool serves the next pass as before.
    std::atomic<size_t> sum{0};
    for_each_index(1000, 8, [&](size_t i) { sum += i; });
    EXPECT_EQ(sum.load(), 999u * 1000u / 2u);
  }
}

}  // namespace
