#pragma once
// Big-endian byte output for table writers, and the checked conversions of
// the values they write.
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/lang_text.h"

namespace quillora::compiler {

// A value that its field of a table cannot hold. The message names the value,
// the field and, when there is one, the glyph, in the build's language; the
// build turns it into its error rather than write a wrapped number.
class FieldRangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "glyphe G : FIELD VALUE hors des limites du format (LO à HI)".
[[noreturn]] void throw_field_range(Lang lang, double value, int64_t lo, int64_t hi, std::string_view field,
                                    std::string_view glyph = {});
// The same for a 16.16 number, whose range stops short of 32768:
// "… hors des limites du format (-32768 à moins de 32768)".
[[noreturn]] void throw_fixed_range(Lang lang, double value, std::string_view field, std::string_view glyph = {});

// The integer nearest to `v` (halves up, as OpenType rounds) when it lies in
// [lo, hi]; a value that is not finite or falls outside is a FieldRangeError.
// The range is tested on the double, before any conversion to an integer.
inline int64_t checked_round(Lang lang, double v, int64_t lo, int64_t hi, std::string_view field, std::string_view glyph = {}) {
  const double r = std::floor(v + 0.5);
  if (!(r >= static_cast<double>(lo) && r <= static_cast<double>(hi))) throw_field_range(lang, v, lo, hi, field, glyph);
  return static_cast<int64_t>(r);
}

// An integer checked against [lo, hi] in the same way.
inline int64_t checked_int(Lang lang, int64_t v, int64_t lo, int64_t hi, std::string_view field, std::string_view glyph = {}) {
  if (v < lo || v > hi) throw_field_range(lang, static_cast<double>(v), lo, hi, field, glyph);
  return v;
}

inline int16_t checked_i16(Lang lang, int64_t v, std::string_view field, std::string_view glyph = {}) {
  return static_cast<int16_t>(checked_int(lang, v, INT16_MIN, INT16_MAX, field, glyph));
}
inline uint16_t checked_u16(Lang lang, int64_t v, std::string_view field, std::string_view glyph = {}) {
  return static_cast<uint16_t>(checked_int(lang, v, 0, UINT16_MAX, field, glyph));
}
inline int16_t round_i16(Lang lang, double v, std::string_view field, std::string_view glyph = {}) {
  return static_cast<int16_t>(checked_round(lang, v, INT16_MIN, INT16_MAX, field, glyph));
}
inline uint16_t round_u16(Lang lang, double v, std::string_view field, std::string_view glyph = {}) {
  return static_cast<uint16_t>(checked_round(lang, v, 0, UINT16_MAX, field, glyph));
}
// A 2.14 number's bits, rounded as OpenType rounds: [-2, 2).
inline int16_t checked_f2dot14(Lang lang, double v, std::string_view field, std::string_view glyph = {}) {
  if (!std::isfinite(v)) throw_field_range(lang, v, -2, 2, field, glyph);
  const double r = std::floor(v * 16384.0 + 0.5);
  if (!(r >= INT16_MIN && r <= INT16_MAX)) throw_field_range(lang, v, -2, 2, field, glyph);
  return static_cast<int16_t>(r);
}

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
  // A 16.16 number, halves away from zero; [-32768, 32768) or a FieldRangeError.
  void fixed(Lang lang, double v, std::string_view field, std::string_view glyph = {}) {
    const double r = std::trunc(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw_fixed_range(lang, v, field, glyph);
    u32(static_cast<uint32_t>(static_cast<int32_t>(r)));
  }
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

// OpenType rounding: halves go up (towards positive infinity). Defined for
// every double: beyond the 64-bit range the result saturates and NaN gives 0,
// so a value meant for a table field goes through checked_round instead.
inline int64_t ot_round(double v) {
  const double r = std::floor(v + 0.5);
  if (!(r == r)) return 0;
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

}  // namespace quillora::compiler
