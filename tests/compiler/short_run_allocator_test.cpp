#include "compiler/driver/short_run_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace quillora::compiler {
namespace {

// A block filled with a pattern of its own, checked before it is let go: a
// block handed out twice, or overlapping another, shows as a broken pattern.
struct Filled {
  unsigned char* data;
  std::size_t size;
  unsigned char mark;
};

Filled take(std::size_t size, unsigned char mark) {
  auto* data = static_cast<unsigned char*>(short_run_allocate(size));
  if (data) std::memset(data, mark, size);
  return {data, size, mark};
}

bool intact(const Filled& f) {
  return std::all_of(f.data, f.data + f.size, [&](unsigned char c) { return c == f.mark; });
}

TEST(ShortRunAllocator, BlocksOfEverySizeAreAlignedAndKeepTheirBytes) {
  // Small sizes around the steps of the size classes, the last small size and
  // the first large ones, a parser's page, a block too large to be kept.
  const std::vector<std::size_t> sizes{0, 1, 15, 16, 17, 31, 100, 1000, 1023, 1024, 1025, 4096, 32768, 5u << 20};
  std::vector<Filled> blocks;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    for (int copy = 0; copy < 3; ++copy) {
      blocks.push_back(take(sizes[i], static_cast<unsigned char>(blocks.size() + 1)));
      ASSERT_NE(blocks.back().data, nullptr) << sizes[i];
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().data) % 16, 0u) << sizes[i];
    }
  for (const auto& b : blocks) EXPECT_TRUE(intact(b)) << b.size;
  // Zero-byte blocks are distinct, as operator new wants them.
  EXPECT_NE(blocks[0].data, blocks[1].data);
  for (const auto& b : blocks) short_run_release(b.data);
  short_run_release(nullptr);
}

TEST(ShortRunAllocator, FreedBlocksServeLaterAllocationsOfTheirSize) {
  for (std::size_t size : {24u, 1024u, 32768u}) {
    void* first = short_run_allocate(size);
    short_run_release(first);
    void* again = short_run_allocate(size);
    EXPECT_EQ(again, first) << size;
    short_run_release(again);
  }
  // A kept large block is not spent on a request of far less than its size.
  void* page = short_run_allocate(65536);
  short_run_release(page);
  void* small = short_run_allocate(2000);
  EXPECT_NE(small, page);
  short_run_release(small);
}

TEST(ShortRunAllocator, ThreadsAllocateAndFreeEachOthersBlocksAtOnce) {
  // Each thread allocates blocks of mixed sizes, frees some of its own and
  // hands the rest to the next thread, which frees them among its own work.
  constexpr int kThreads = 4, kRounds = 3000;
  std::vector<std::vector<Filled>> handed(kThreads);
  std::vector<std::thread> threads;
  std::vector<int> broken(kThreads, 0);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &handed, &broken] {
      std::mt19937 random(static_cast<unsigned>(t) + 1);
      std::vector<Filled> own;
      for (int round = 0; round < kRounds; ++round) {
        const std::size_t size = random() % 4 == 0 ? 1025 + random() % 40000 : random() % 1025;
        own.push_back(take(size, static_cast<unsigned char>(t * 50 + round % 50 + 1)));
        if (!own.back().data) {
          ++broken[t];
          own.pop_back();
        }
        if (own.size() > 64) {
          const std::size_t at = random() % own.size();
          if (!intact(own[at])) ++broken[t];
          short_run_release(own[at].data);
          own.erase(own.begin() + static_cast<std::ptrdiff_t>(at));
        }
      }
      handed[t] = std::move(own);
    });
  for (auto& th : threads) th.join();
  threads.clear();
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &handed, &broken] {
      for (const auto& f : handed[(t + 1) % kThreads]) {
        if (!intact(f)) ++broken[t];
        short_run_release(f.data);
      }
      // The freed blocks now serve this thread's allocations.
      std::vector<Filled> fresh;
      for (int i = 0; i < 200; ++i) fresh.push_back(take(static_cast<std::size_t>(i * 7), static_cast<unsigned char>(i + 1)));
      for (const auto& f : fresh) {
        if (!intact(f)) ++broken[t];
        short_run_release(f.data);
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(broken[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace quillora::compiler
