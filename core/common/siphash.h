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
  // Eight bytes, little-endian.
  void write_u64(std::uint64_t v);
  // The bit pattern of the double, little-endian.
  void write_f64(double v);
  void write_bytes(std::string_view bytes) { write(bytes.data(), bytes.size()); }

  // The hash of everything written so far; the state is left as it was.
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);
  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;   // bytes not yet compressed, little-endian
  std::size_t ntail_ = 0;
  std::uint64_t length_ = 0;
};

// SipHash-1-3 of one byte string.
std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace quillora
