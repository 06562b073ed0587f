#pragma once
// Passes over rows of grey bytes that every page read makes: their sum, their
// histogram (whole, or in four tables), the darkest of each 4 × 4 block, the search for the next ink
// or paper byte, and a row added to the row above it. On x86 they take 16 bytes at a time; elsewhere one by one,
// with the same results.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillora {

// The sum of n bytes.
inline std::uint64_t grey_sum(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t sum = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sums of absolute differences from zero: two 64-bit partial sums a load.
  __m128i acc = _mm_setzero_si128();
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16)
    acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), zero));
  alignas(16) std::uint64_t parts[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(parts), acc);
  sum = parts[0] + parts[1];
#endif
  for (; i < n; ++i) sum += bytes[i];
  return sum;
}

// out[x] = in[x] + above[x], modulo 256, for x < n. `out` may start before
// `in` in one buffer, as a row moved down over the bytes it came from: each
// 16 bytes are read before any byte in front of them is written.
inline void add_row_above(std::uint8_t* out, const std::uint8_t* in, const std::uint8_t* above, std::size_t n) {
  std::size_t x = 0;
#if defined(__SSE2__)
  for (; x + 16 <= n; x += 16) {
    const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), sum);
  }
#endif
  for (; x < n; ++x) out[x] = std::uint8_t(in[x] + above[x]);
}

// Adds the n bytes to four tables of 32-bit counts taken in turn, whose sum
// is their histogram: runs of one grey do not wait on one counter. A stretch
// of 16 white bytes (255, a page's paper) is counted at once.
inline void add_grey_counts4(const std::uint8_t* bytes, std::size_t n, std::uint32_t counts[4][256]) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i white = _mm_set1_epi8(char(0xFF));
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, white)) == 0xFFFF) {
      counts[0][255] += 16;
      continue;
    }
    for (std::size_t k = i; k < i + 16; k += 4) {
      ++counts[0][bytes[k]];
      ++counts[1][bytes[k + 1]];
      ++counts[2][bytes[k + 2]];
      ++counts[3][bytes[k + 3]];
    }
  }
#endif
  for (; i + 4 <= n; i += 4) {
    ++counts[0][bytes[i]];
    ++counts[1][bytes[i + 1]];
    ++counts[2][bytes[i + 2]];
    ++counts[3][bytes[i + 3]];
  }
  for (; i < n; ++i) ++counts[0][bytes[i]];
}

// Adds the n bytes to the 256 counts.
inline void add_grey_histogram(const std::uint8_t* bytes, std::size_t n, std::uint64_t counts[256]) {
  // Four tables of 32-bit counts, folded in at least every 2^30 bytes.
  std::uint32_t part[4][256] = {};
  for (std::size_t i = 0; i < n;) {
    const std::size_t end = std::min(n, i + (std::size_t(1) << 30));
    add_grey_counts4(bytes + i, end - i, part);
    i = end;
    for (int v = 0; v < 256; ++v) {
      counts[v] += std::uint64_t(part[0][v]) + part[1][v] + part[2][v] + part[3][v];
      part[0][v] = part[1][v] = part[2][v] = part[3][v] = 0;
    }
  }
}

// out[x] = the smallest byte of rows[0 .. 3][4x .. 4x + 3] for x < count, the
// four rows being `stride` bytes apart from `rows`.
inline void darkest_of_blocks(const std::uint8_t* rows, std::size_t stride, std::size_t count, std::uint8_t* out) {
  const std::uint8_t* r0 = rows;
  const std::uint8_t* r1 = rows + stride;
  const std::uint8_t* r2 = rows + 2 * stride;
  const std::uint8_t* r3 = rows + 3 * stride;
  std::size_t x = 0;
#if defined(__SSE2__)
  // 64 bytes of each row give 16 blocks: the rows folded, then each group of
  // four bytes folded into the low byte of its 32-bit lane and the lanes packed.
  const __m128i low = _mm_set1_epi32(0xFF);
  auto lane_min = [&](std::size_t at) {
    auto load = [at](const std::uint8_t* r) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + at)); };
    __m128i m = _mm_min_epu8(_mm_min_epu8(load(r0), load(r1)), _mm_min_epu8(load(r2), load(r3)));
    m = _mm_min_epu8(m, _mm_srli_epi32(m, 8));
    m = _mm_min_epu8(m, _mm_srli_epi32(m, 16));
    return _mm_and_si128(m, low);
  };
  for (; x + 16 <= count; x += 16) {
    const std::size_t at = 4 * x;
    const __m128i a = _mm_packs_epi32(lane_min(at), lane_min(at + 16));
    const __m128i b = _mm_packs_epi32(lane_min(at + 32), lane_min(at + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(a, b));
  }
#endif
  for (; x < count; ++x) {
    std::uint8_t m = 255;
    for (std::size_t k = 4 * x; k < 4 * x + 4; ++k) m = std::min({m, r0[k], r1[k], r2[k], r3[k]});
    out[x] = m;
  }
}

// Bit i set when byte i of the 64 at `bytes` is at or below the threshold.
inline std::uint64_t dark_bits64(const std::uint8_t* bytes, std::uint8_t threshold) {
#if defined(__SSE2__)
  const __m128i t = _mm_set1_epi8(char(threshold));
  auto part = [&](int k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    return std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, t), v))));
  };
  return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
#else
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i) bits |= std::uint64_t(bytes[i] <= threshold) << i;
  return bits;
#endif
}

}  // namespace quillora
