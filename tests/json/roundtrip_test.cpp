// Numbers and records come back exactly from what the writer wrote.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

#include "core/json/mapping.h"
#include "records.h"

namespace quillora::json_test {
namespace {

// Random bit patterns reach every exponent and subnormals; every third value
// is a short decimal such as a coordinate.
template <class F, class Bits>
std::vector<F> random_values(size_t n, uint64_t seed) {
  // A fixed seed makes the engine deliver the same sequence on every run, so a failing value can
  // be produced again.
  std::mt19937_64 rng(seed);
  std::vector<F> values;
  values.reserve(n);
  while (values.size() < n) {
    F v;
    if (values.size() % 3 == 2) {
      // Integers from -1000000 to 1000000 are divided by 1 up to 100000: 123456 with exponent 3
      // gives 123.456.
      v = F(double(int64_t(rng() % 2000001) - 1000000) / std::pow(10.0, double(rng() % 6)));
    } else {
      v = std::bit_cast<F>(Bits(rng()));
    }
    // Infinity and NaN have no JSON number. Dropping one leaves the size unchanged, so the loop
    // draws again for the same slot.
    if (std::isfinite(v)) values.push_back(v);
  }
  return values;
}

template <class F, class Bits>
void expect_bit_exact_round_trip(uint64_t seed) {
  // The total is a multiple of the chunk size, so the iterators below stay in range: 1000 texts of
  // 1000 values.
  constexpr size_t kTotal = 1000000, kChunk = 1000;
  auto values = random_values<F, Bits>(kTotal, seed);
  size_t mismatches = 0;
  for (size_t start = 0; start < kTotal; start += kChunk) {
    std::vector<F> chunk(values.begin() + long(start), values.begin() + long(start + kChunk));
    auto back = read_json_text<std::vector<F>>(write_json_text(chunk));
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back->size(), chunk.size());
    for (size_t i = 0; i < chunk.size(); ++i) {
      // Bits are compared because == would accept 0.0 for -0.0.
      if (std::bit_cast<Bits>((*back)[i]) != std::bit_cast<Bits>(chunk[i])) {
        // The first four mismatches are printed; later ones are only counted, which keeps a broken
        // writer from flooding the log.
        if (++mismatches < 5) ADD_FAILURE() << "value " << chunk[i] << " came back as " << (*back)[i];
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(JsonRoundTrip, MillionDoublesBitExact) { expect_bit_exact_round_trip<double, uint64_t>(1); }
TEST(JsonRoundTrip, MillionFloatsBitExact) { expect_bit_exact_round_trip<float, uint32_t>(2); }

TEST(JsonRoundTrip, IntegersAndExtremes) {
  std::vector<double> doubles{0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 1e16,
                              1e-5, 9007199254740993.0, 0.1 + 0.2};
  EXPECT_EQ(*read_json_text<std::vector<double>>(write_json_text(doubles)), doubles);
  std::vector<uint64_t> ints{0, 1, 255, 65535, 4294967295u, UINT64_MAX};
  // UINT64_MAX needs more digits than a double holds, so its exact text shows that integers do not
  // pass through one.
  EXPECT_EQ(write_json_text(ints), "[0,1,255,65535,4294967295,18446744073709551615]");
  EXPECT_EQ(*read_json_text<std::vector<uint64_t>>(write_json_text(ints)), ints);
}

}  // namespace
}  // namespace quillora::json_test
