#pragma once
// SipHash-1-3 (one compression round, three finalisation rounds), 64-bit
// output, fed incrementally. Used where a stable 64-bit fingerprint of some
// bytes is needed (stroke caches, solve fingerprints); not a secret-keyed MAC
// unless the caller keeps its keys secret.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillora {

class SipHash13 {
 public:
  explicit SipHash13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

  void write(const void* data, std::size_t size);
  void write_u8(std::uint8_t v) {
    tail_ |= std::uint64_t(v) << (8 * ntail_);
    ++length_;
    if (++ntail_ == 8) {
      compress(tail_);
      tail_ = 0;
      ntail_ = 0;
    }
  }
  // Eight bytes, little-endian. Inline: the solve fingerprints that run
  // after every edit are made of whole words.
  void write_u64(std::uint64_t v) {
    length_ += 8;
    if (ntail_ == 0) {
      compress(v);
      return;
    }
    const unsigned shift = unsigned(8 * ntail_);
    compress(tail_ | (v << shift));
    tail_ = v >> (64 - shift);
  }
  // The bit pattern of the double, little-endian.
  void write_f64(double v);
  void write_bytes(std::string_view bytes) { write(bytes.data(), bytes.size()); }

  // The hash of everything written so far; the state is left as it was.
  std::uint64_t finish() const;

 private:
  static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
  static void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  void compress(std::uint64_t m) {
    v3_ ^= m;
    sip_round(v0_, v1_, v2_, v3_);
    v0_ ^= m;
  }
  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;   // bytes not yet compressed, little-endian
  std::size_t ntail_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace quillora
