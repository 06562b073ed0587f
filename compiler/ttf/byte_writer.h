#pragma once
// Big-endian byte output for table writers.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillora::compiler {

class ByteWriter {
 public:
  void u8(uint8_t v) { b_.push_back(v); }
  void u16(uint16_t v) {
    b_.push_back(static_cast<uint8_t>(v >> 8));
    b_.push_back(static_cast<uint8_t>(v));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v >> 16));
    u16(static_cast<uint16_t>(v));
  }
  void i64(int64_t v) {
    u32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    u32(static_cast<uint32_t>(v));
  }
  void fixed(double v) { u32(static_cast<uint32_t>(static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)))); }
  void tag(std::string_view t) {
    for (size_t i = 0; i < 4; ++i) u8(i < t.size() ? static_cast<uint8_t>(t[i]) : ' ');
  }
  void bytes(const std::vector<uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
  void pad4() {
    while (b_.size() % 4) b_.push_back(0);
  }
  void put_u16_at(size_t at, uint16_t v) {
    b_[at] = static_cast<uint8_t>(v >> 8);
    b_[at + 1] = static_cast<uint8_t>(v);
  }
  void put_u32_at(size_t at, uint32_t v) {
    put_u16_at(at, static_cast<uint16_t>(v >> 16));
    put_u16_at(at + 2, static_cast<uint16_t>(v));
  }
  size_t size() const { return b_.size(); }
  std::vector<uint8_t>& data() { return b_; }
  const std::vector<uint8_t>& data() const { return b_; }
  std::vector<uint8_t> take() { return std::move(b_); }

 private:
  std::vector<uint8_t> b_;
};

// OpenType rounding: halves go up (towards positive infinity).
inline int64_t ot_round(double v) { return static_cast<int64_t>(std::floor(v + 0.5)); }

}  // namespace quillora::compiler
