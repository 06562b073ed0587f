#pragma once
// XML property lists: the value tree, reading any well-formed property list and
// writing one with one tab per indentation level.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"

namespace quillora::ufo {

struct PlistValue;
struct PlistEntry;

using PlistArray = std::vector<PlistValue>;

// A dictionary keeps its entries in file order (or in the order they were set),
// and is written in that order.
struct PlistDict {
  std::vector<PlistEntry> entries;

  const PlistValue* find(std::string_view key) const;
  PlistValue* find(std::string_view key);
  // Replaces the value of an existing key in place, otherwise appends.
  void set(std::string key, PlistValue value);
  bool erase(std::string_view key);
  bool empty() const;
  size_t size() const;
};

// <data> keeps its Base64 text with the blanks removed (no decoding is needed
// to carry it through); <date> keeps its text (ISO 8601, as written).
struct PlistData {
  std::string base64;
};
struct PlistDate {
  std::string text;
};

struct PlistValue {
  std::variant<std::string, int64_t, double, bool, PlistData, PlistDate, PlistArray, PlistDict> v;

  // Defined below, where every alternative is a complete type.
  PlistValue();
  PlistValue(std::string s);
  PlistValue(const char* s);
  PlistValue(int64_t i);
  PlistValue(int i);
  PlistValue(double d);
  PlistValue(bool b);
  PlistValue(PlistData d);
  PlistValue(PlistDate d);
  PlistValue(PlistArray a);
  PlistValue(PlistDict d);

  const std::string* string() const { return std::get_if<std::string>(&v); }
  const int64_t* integer() const { return std::get_if<int64_t>(&v); }
  const double* real() const { return std::get_if<double>(&v); }
  const bool* boolean() const { return std::get_if<bool>(&v); }
  const PlistArray* array() const { return std::get_if<PlistArray>(&v); }
  const PlistDict* dict() const { return std::get_if<PlistDict>(&v); }
  PlistArray* array() { return std::get_if<PlistArray>(&v); }
  PlistDict* dict() { return std::get_if<PlistDict>(&v); }
  // An <integer> or a <real>, as a double.
  std::optional<double> number() const;
};

struct PlistEntry {
  std::string key;
  PlistValue value;
};

inline bool PlistDict::empty() const { return entries.empty(); }
inline size_t PlistDict::size() const { return entries.size(); }
inline PlistValue::PlistValue() : v(std::string()) {}
inline PlistValue::PlistValue(std::string s) : v(std::move(s)) {}
inline PlistValue::PlistValue(const char* s) : v(std::string(s)) {}
inline PlistValue::PlistValue(int64_t i) : v(i) {}
inline PlistValue::PlistValue(int i) : v(int64_t{i}) {}
inline PlistValue::PlistValue(double d) : v(d) {}
inline PlistValue::PlistValue(bool b) : v(b) {}
inline PlistValue::PlistValue(PlistData d) : v(std::move(d)) {}
inline PlistValue::PlistValue(PlistDate d) : v(std::move(d)) {}
inline PlistValue::PlistValue(PlistArray a) : v(std::move(a)) {}
inline PlistValue::PlistValue(PlistDict d) : v(std::move(d)) {}

bool operator==(const PlistValue& a, const PlistValue& b);
bool operator==(const PlistDict& a, const PlistDict& b);
bool operator==(const PlistEntry& a, const PlistEntry& b);
inline bool operator==(const PlistData& a, const PlistData& b) { return a.base64 == b.base64; }
inline bool operator==(const PlistDate& a, const PlistDate& b) { return a.text == b.text; }

// Nesting deeper than this is refused when reading (arrays and dictionaries
// count one level each).
inline constexpr int kMaxPlistDepth = 100;

// Reads a whole property-list document. The message, in `lang`, names the line
// and column of the fault.
Result<PlistValue> read_plist(std::string_view xml, Lang lang);

// The whole document: XML declaration, doctype, <plist version="1.0">, the
// value at column 0 and its children one tab deeper per level, final newline.
// Fails on texts that XML cannot carry (invalid UTF-8, control characters),
// with a message in `lang`.
Result<std::string> write_plist(const PlistValue& value, Lang lang);

}  // namespace quillora::ufo
