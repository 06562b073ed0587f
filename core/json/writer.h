#pragma once
// The JSON writer: appends tokens to one growing text, in the compact form (no
// white space at all) or the indented form (each member on its own line, two
// spaces per level, ": " after keys, empty containers as "{}" and "[]").
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

enum class JsonStyle { Compact, Indented };

inline bool json_needs_escape(std::string_view text) {
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == '"' || c == '\\') return true;
  }
  return false;
}

// Appends a quoted text that needs no escape, with `tail` after it, in one step.
inline void append_json_plain_string(std::string& out, std::string_view text, std::string_view tail) {
  char buf[64];
  if (text.size() + tail.size() + 2 > sizeof buf) {
    out += '"';
    out.append(text.data(), text.size());
    out += '"';
    out.append(tail.data(), tail.size());
    return;
  }
  char* d = buf;
  *d++ = '"';
  for (char c : text) *d++ = c;
  *d++ = '"';
  for (char c : tail) *d++ = c;
  out.append(buf, size_t(d - buf));
}

class JsonWriter {
 public:
  explicit JsonWriter(JsonStyle style = JsonStyle::Compact) : indented_(style == JsonStyle::Indented) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // The key of the next member; its value follows with one of the calls below.
  void key(std::string_view name) {
    before_value();
    after_key_ = true;
    if (json_needs_escape(name)) key_with_escapes(name);
    else append_json_plain_string(out_, name, indented_ ? ": " : ":");
  }

  void null();
  void boolean(bool value);
  void f64(double value);  // not finite: null
  void f32(float value);   // not finite: null
  void u64(uint64_t value);
  void i64(int64_t value);
  void string(std::string_view text);

  // A number that must read back where null is refused: a value that is not
  // finite is replaced by `fallback` and counted (see repaired_count).
  void f64_finite(double value, double fallback);
  void f32_finite(float value, float fallback);
  void field_finite(std::string_view name, double value, double fallback) {
    key(name);
    f64_finite(value, fallback);
  }
  int repaired_count() const { return repaired_; }

  // A member in one call: key, then the value through write_json (json/mapping.h).
  template <class T>
  void field(std::string_view name, const T& value);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }
  // Starts a new text in the same buffer, keeping its capacity: a caller that
  // writes large texts again and again (rescue copies) pays for the memory once.
  void clear() {
    out_.clear();
    has_member_.clear();
    after_key_ = false;
    repaired_ = 0;
  }

 private:
  // The separator and line break that come before a value or a key.
  void before_value() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (has_member_.empty()) return;
    if (has_member_.back()) out_ += ',';
    has_member_.back() = 1;
    if (indented_) newline_indent();
  }
  template <class F>
  F finite_or(F value, F fallback) {
    if (std::isfinite(value)) return value;
    ++repaired_;
    return fallback;
  }
  void key_with_escapes(std::string_view name);
  void open(char bracket);
  void close(char bracket);
  void newline_indent();

  std::string out_;
  std::vector<uint8_t> has_member_;  // one entry per open container
  bool indented_;
  bool after_key_ = false;
  int repaired_ = 0;
};

// Appends `text` as a JSON string: quotation mark and backslash escaped with a
// backslash, U+0008/09/0A/0C/0D as \b \t \n \f \r, other characters below
// U+0020 as \u00XX (lower-case hex); everything else as its own bytes.
void append_json_string(std::string& out, std::string_view text);

}  // namespace quillora
