/*
 * Appends tokens to one string, putting separators before a token, not after it. One flag per open
 * container tells before_value whether a comma is due; right after a key it adds nothing. Callers
 * must pair begin and end calls and follow each key with one value, as nothing here checks it.
 */
#include "core/json/writer.h"

#include <cmath>
#include <cstring>

#include "core/json/number.h"

namespace quillora {

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (!json_needs_escape(text)) {
    append_json_plain_string(out, text, {});
    return;
  }
  out += '"';
  const char* p = text.data();
  const char* end = p + text.size();
  // `run` starts the stretch not yet copied. For a"b, the quote makes the loop copy a and append
  // the escape; b is copied after the loop.
  const char* run = p;
  for (; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(run, size_t(p - run));
    run = p + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default: {
        char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(esc, 6);
      }
    }
  }
  out.append(run, size_t(end - run));
  out += '"';
}

void JsonWriter::newline_indent() {
  out_ += '\n';
  out_.append(2 * has_member_.size(), ' ');
}

void JsonWriter::open(char bracket) {
  // Has to come before the push, so that the comma and flag belong to the parent container.
  before_value();
  out_ += bracket;
  has_member_.push_back(0);
}

void JsonWriter::close(char bracket) {
  bool had_members = has_member_.back();
  // Popped before the line break, so the bracket is indented one level less than the members.
  has_member_.pop_back();
  if (indented_ && had_members) newline_indent();
  out_ += bracket;
}

void JsonWriter::key_with_escapes(std::string_view name) {
  append_json_string(out_, name);
  out_ += indented_ ? ": " : ":";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::f64(double value) {
  before_value();
  append_json_f64(out_, value);
}

void JsonWriter::f32(float value) {
  before_value();
  append_json_f32(out_, value);
}

void JsonWriter::f64_finite(double value, double fallback) { f64(finite_or(value, fallback)); }

void JsonWriter::f32_finite(float value, float fallback) { f32(finite_or(value, fallback)); }

void JsonWriter::u64(uint64_t value) {
  before_value();
  append_json_u64(out_, value);
}

void JsonWriter::i64(int64_t value) {
  before_value();
  append_json_i64(out_, value);
}

void JsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}


}  // namespace quillora
