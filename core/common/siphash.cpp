/*
 * Hashes bytes fed in pieces of whatever size; the pieces gather into 64-bit words, so where one
 * write ends and the next begins does not change the result.
 */
#include "core/common/siphash.h"

#include <bit>
#include <cstring>

namespace quillora {

SipHash13::SipHash13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHash13::write(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  length_ += size;
  for (std::size_t i = 0; i < size; ++i) {
    tail_ |= std::uint64_t(p[i]) << (8 * ntail_);
    if (++ntail_ == 8) {
      compress(tail_);
      tail_ = 0;
      ntail_ = 0;
    }
  }
}

void SipHash13::write_f64(double v) { write_u64(std::bit_cast<std::uint64_t>(v)); }

std::uint64_t SipHash13::finish() const {
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // At most seven bytes are pending here, so the top byte is free for the length modulo 256.
  const std::uint64_t b = ((length_ & 0xff) << 56) | tail_;
  v3 ^= b;
  sip_round(v0, v1, v2, v3);
  v0 ^= b;
  v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace quillora
