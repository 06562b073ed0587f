#include "core/json/number.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace quillora {
namespace {

// Lays out the shortest digits d1..dn with decimal exponent E (the value being
// d1.d2...dn x 10^E) in the positional or exponent form.
void append_digits(std::string& out, bool negative, const char* digits, int n, int exponent,
                   int lowest_positional, int highest_positional) {
  char buf[64];
  char* p = buf;
  if (negative) *p++ = '-';
  if (exponent >= lowest_positional && exponent <= highest_positional) {
    if (exponent >= n - 1) {
      std::memcpy(p, digits, n);
      p += n;
      for (int i = 0; i < exponent - n + 1; ++i) *p++ = '0';
      *p++ = '.';
      *p++ = '0';
    } else if (exponent >= 0) {
      std::memcpy(p, digits, exponent + 1);
      p += exponent + 1;
      *p++ = '.';
      std::memcpy(p, digits + exponent + 1, n - exponent - 1);
      p += n - exponent - 1;
    } else {
      *p++ = '0';
      *p++ = '.';
      for (int i = 0; i < -exponent - 1; ++i) *p++ = '0';
      std::memcpy(p, digits, n);
      p += n;
    }
  } else {
    *p++ = digits[0];
    if (n > 1) {
      *p++ = '.';
      std::memcpy(p, digits + 1, n - 1);
      p += n - 1;
    }
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    p = std::to_chars(p, buf + sizeof buf, exponent < 0 ? -exponent : exponent).ptr;
  }
  out.append(buf, size_t(p - buf));
}

// Splits the shortest scientific form of to_chars ("-1.25e+20") into its
// digits and exponent, then lays them out.
template <class F>
void append_float(std::string& out, F value, int lowest_positional, int highest_positional) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char sci[48];
  char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* p = sci;
  bool negative = *p == '-';
  if (negative) ++p;
  char digits[24];
  int n = 0;
  digits[n++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p != 'e') digits[n++] = *p++;
  }
  ++p;  // 'e'
  bool negative_exponent = *p == '-';
  ++p;
  int exponent = 0;
  std::from_chars(p, end, exponent);
  if (negative_exponent) exponent = -exponent;
  append_digits(out, negative, digits, n, exponent, lowest_positional, highest_positional);
}

}  // namespace

void append_json_f64(std::string& out, double value) {
  // Whole numbers below 2^53 (most coordinates) have their integer digits as
  // shortest form: written directly, without the digit search.
  if (value > -9007199254740992.0 && value < 9007199254740992.0 && value != 0 &&
      double(int64_t(value)) == value) {
    char buf[24];
    char* p = std::to_chars(buf, buf + sizeof buf, int64_t(value)).ptr;
    *p++ = '.';
    *p++ = '0';
    out.append(buf, size_t(p - buf));
    return;
  }
  append_float(out, value, -5, 15);
}
void append_json_f32(std::string& out, float value) { append_float(out, value, -6, 12); }

void append_json_u64(std::string& out, uint64_t value) {
  char buf[24];
  out.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, value).ptr - buf));
}

void append_json_i64(std::string& out, int64_t value) {
  char buf[24];
  out.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, value).ptr - buf));
}

std::string json_f64_text(double value) {
  std::string s;
  append_json_f64(s, value);
  return s;
}


}  // namespace quillora
