#pragma once
// The JSON pull reader. It reads one value at a time straight from the whole
// text in memory and knows the forms records take: an object of keys (any
// order, unknown keys skipped, a repeated key refused, required keys checked at
// the closing brace) or an array of the values in key order; enumerations as a
// name string or a one-key object; tagged unions as a one-key object.
//
// Every read returns false on the first fault and leaves one error in the
// reader, worded with the fixed messages and placed at a line and column:
// the character at which the fault was found for syntax faults, the last
// character read for faults found after a key or a value, the closing bracket
// for missing keys and short arrays.
//
// The text must be UTF-8 (callers check it); nesting is limited to 127 levels.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// The deepest nesting the reader reads (objects and arrays, one level each).
inline constexpr int kMaxJsonDepth = 127;

// What a missing key means.
enum class JsonNeed : uint8_t {
  Optional,   // keeps the value the record had before the read (its reading default)
  Required,   // "missing field `key`"; in the array form the element must be there
  InArray,    // optional in the object form, but its element is needed in the array form
};

struct JsonField {
  std::string_view key;
  JsonNeed need = JsonNeed::Optional;
};

// A record's keys in declaration order with the texts its errors use.
struct JsonRecordSpec {
  // "struct Node", "struct variant BoardItem::Drawing": the expected part of
  // type errors; the array-length text adds " with N elements".
  std::string_view type_text;
  std::span<const JsonField> fields;
  // Also read from an array of the values in key order.
  bool array_form = true;
  // Keys of a nested record written inline among the record's own keys. Such a
  // record is read from an object only; members that are not its own keys are
  // kept and searched for these keys after the closing brace (their fields
  // are numbered after the own fields).
  std::span<const JsonField> group = {};
};

// One variant of an enumeration or tagged union, in declaration order.
enum class JsonVariantKind : uint8_t { Unit, Newtype, Struct };
struct JsonVariant {
  std::string_view name;
  JsonVariantKind kind = JsonVariantKind::Unit;
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text);

  bool failed() const { return failed_; }
  // The error as "<message> at line L column C".
  std::string error_text() const;

  // Skips white space; the next byte, or -1 at the end of the text.
  int peek() {
    if (p_ < end_ && static_cast<unsigned char>(*p_) > ' ') return static_cast<unsigned char>(*p_);
    return peek_after_space();
  }
  // After the one value of a text: only white space may follow.
  bool finish();

  bool read_bool(bool& value);
  bool read_f64(double& value);
  // As read_f64, with null read as not-a-number.
  bool read_f64_or_nan(double& value);
  bool read_f32(float& value);
  // A JSON integer from 0 to max; `type_name` ("u8", "u32", ...) names it in errors.
  bool read_unsigned(uint64_t& value, uint64_t max, std::string_view type_name);
  bool read_string(std::string& value);
  // null; anything else is a type error (expected part "unit").
  bool read_unit();
  // Tells whether the next value is null, and consumes it when it is.
  bool read_null_if_present(bool& was_null);
  // Reads any value and drops it (still well formed and within the nesting limit).
  bool skip_value();

  // A JSON array of any length; `element()` reads one element at the reader.
  template <class F>
  bool read_array(std::string_view expected, F&& element);
  // Exactly n elements, `element(i)` reading the i-th; `expected` is "an
  // array of length N" or "a tuple of size 2".
  template <class F>
  bool read_fixed_array(size_t n, std::string_view expected, F&& element);
  // A JSON object read as a map: `entry(std::string_view key)` reads the
  // value of each member (a repeated key is the caller's to replace). The key
  // may live in the reader's buffer: copy it before reading the value.
  template <class F>
  bool read_map(F&& entry);
  // A record: `field(i)` reads the value of field i (own fields, then group).
  // Fields that do not occur keep what the record held before the read.
  template <class F>
  bool read_record(const JsonRecordSpec& spec, F&& field);
  // An enumeration without data: the variant's index.
  bool read_enum(std::span<const JsonVariant> variants, size_t& index);
  // A tagged union: the variant's index, and `data(i)` reads the value of
  // variant i (not called for unit variants).
  template <class F>
  bool read_union(std::span<const JsonVariant> variants, size_t& index, F&& data);
  // Any JSON number (an integer that fits 64 bits stays one); any other value
  // is a type error naming `expected`.
  struct Number {
    enum Kind { U64, I64, F64 } kind;
    uint64_t u;
    int64_t i;
    double f;
    double as_double() const { return kind == U64 ? double(u) : kind == I64 ? double(i) : f; }
  };
  bool read_number(std::string_view expected, Number& out);

  // A failure of the mapping itself, such as a decoder's message. It is placed
  // where the enclosing array or object stops reading.
  bool fail(std::string message);
  // A value read in full that its field does not admit (out of the field's
  // range): placed at the last character of the value.
  bool fail_here(std::string_view message) { return error_here(message); }

  // The largest magnitude a coordinate read through read_coordinate may have;
  // no bound unless the reader of an enclosing record sets one.
  double coordinate_limit() const { return coordinate_limit_; }
  void set_coordinate_limit(double limit) { coordinate_limit_ = limit; }
  // As read_f64_or_nan; a number beyond coordinate_limit() is an invalid value.
  bool read_coordinate(double& value);

 private:
  int peek_after_space();
  struct Kept {
    std::string key;
    size_t value;  // offset of the value
  };
  struct RecordState {
    const JsonRecordSpec* spec;
    bool object;
    bool first = true;
    size_t count = 0;  // array form: elements read
    std::bitset<128> seen;
    std::vector<Kept> kept;
  };

  bool error_peek(std::string_view message);   // placed at the peeked character
  bool error_here(std::string_view message);   // placed after the last character read
  bool error_unplaced(std::string message);    // placed by the enclosing container
  void place_error();
  bool invalid_type(std::string_view expected);  // names the value at the reader
  bool parse_ident(std::string_view rest);
  bool parse_number(bool positive, Number& out);
  bool parse_string(std::string_view& out);  // after the opening quote
  bool parse_escape();
  bool parse_hex4(unsigned& out);
  bool enter();
  void leave() { ++remaining_depth_; }
  int next_member(bool& first, char close, std::string_view comma_or_end, std::string_view eof);
  int next_element(bool& first);
  int next_key(bool& first, std::string_view& key);
  bool parse_colon();
  bool end_seq(bool ok);
  bool end_map(bool ok);
  bool variant_name(std::span<const JsonVariant> variants, size_t& index);
  // Reads the start of an enumeration or union value up to its data: the
  // variant, and whether the data follows (object form) or not (string form).
  bool begin_variant(std::span<const JsonVariant> variants, size_t& index, bool& object_form);
  bool end_variant(bool object_form);
  bool begin_record(RecordState& state);
  int next_field(RecordState& state);
  bool check_missing(RecordState& state);
  bool end_record(RecordState& state, bool ok);
  int match_group_key(const RecordState& state, size_t kept_index, std::bitset<128>& seen);
  bool check_required(std::span<const JsonField> fields, const std::bitset<128>& seen);

  const char* begin_;
  const char* p_;
  const char* end_;
  int remaining_depth_ = kMaxJsonDepth + 1;
  // Rereading kept members: enumerations take the forms of a buffered value.
  bool buffered_ = false;
  double coordinate_limit_ = std::numeric_limits<double>::infinity();
  bool failed_ = false;
  std::string message_;
  size_t error_offset_ = 0;
  bool error_placed_ = false;
  std::string scratch_;
};

template <class F>
bool JsonReader::read_array(std::string_view expected, F&& element) {
  int c = peek();
  if (c != '[') return c < 0 ? error_peek("EOF while parsing a value") : invalid_type(expected);
  if (!enter()) return false;
  bool first = true, ok = true;
  for (;;) {
    int s = next_element(first);
    if (s == 0) break;
    if (s < 0 || !element()) {
      ok = false;
      break;
    }
  }
  leave();
  return end_seq(ok);
}

template <class F>
bool JsonReader::read_fixed_array(size_t n, std::string_view expected, F&& element) {
  int c = peek();
  if (c != '[') return c < 0 ? error_peek("EOF while parsing a value") : invalid_type(expected);
  if (!enter()) return false;
  bool first = true, ok = true;
  for (size_t i = 0; i < n && ok; ++i) {
    int s = next_element(first);
    if (s == 0) ok = error_unplaced("invalid length " + std::to_string(i) + ", expected " + std::string(expected));
    else ok = s > 0 && element(i);
  }
  leave();
  return end_seq(ok);
}

template <class F>
bool JsonReader::read_map(F&& entry) {
  int c = peek();
  if (c != '{') return c < 0 ? error_peek("EOF while parsing a value") : invalid_type("a map");
  if (!enter()) return false;
  bool first = true, ok = true;
  for (;;) {
    std::string_view key;
    int s = next_key(first, key);
    if (s == 0) break;
    if (s < 0 || !parse_colon()) {
      ok = false;
      break;
    }
    if (!entry(key)) {
      ok = false;
      break;
    }
  }
  leave();
  return end_map(ok);
}

template <class F>
bool JsonReader::read_record(const JsonRecordSpec& spec, F&& field) {
  RecordState state{&spec, false};
  if (!begin_record(state)) return false;
  bool ok = true;
  for (;;) {
    int i = next_field(state);
    if (i == -1) break;
    if (i < -1 || !field(size_t(i))) {
      ok = false;
      break;
    }
    state.seen.set(size_t(i));
  }
  ok = ok && check_missing(state);
  if (ok && !spec.group.empty()) {
    // The kept members are read again from their offsets; their errors are
    // placed at the end of the record, where the group is read.
    const char* resume = p_;
    std::bitset<128> seen;
    for (size_t k = 0; ok && k < state.kept.size(); ++k) {
      int j = match_group_key(state, k, seen);
      if (j == -1) continue;
      if (j < -1) {
        ok = false;
        break;
      }
      p_ = begin_ + state.kept[k].value;
      buffered_ = true;
      ok = field(spec.fields.size() + size_t(j));
      buffered_ = false;
      seen.set(size_t(j));
    }
    if (!ok) error_placed_ = false;
    p_ = resume;
    ok = ok && check_required(spec.group, seen);
  }
  return end_record(state, ok);
}

template <class F>
bool JsonReader::read_union(std::span<const JsonVariant> variants, size_t& index, F&& data) {
  bool object_form = false;
  if (!begin_variant(variants, index, object_form)) return false;
  if (!object_form) {
    switch (variants[index].kind) {
      case JsonVariantKind::Unit: return true;
      case JsonVariantKind::Newtype: return error_unplaced("invalid type: unit variant, expected newtype variant");
      case JsonVariantKind::Struct: return error_unplaced("invalid type: unit variant, expected struct variant");
    }
  }
  bool ok = variants[index].kind == JsonVariantKind::Unit ? read_unit() : data(index);
  if (!ok) {
    leave();
    return false;
  }
  return end_variant(object_form);
}

}  // namespace quillora
