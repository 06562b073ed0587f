#pragma once
// The text property-list syntax of Glyphs files: dictionaries { key = value; },
// arrays ( a, b ), quoted and bare strings, and <hex> data. Bare tokens keep
// their text; whether one is a number is decided when it is read as one, since
// format 2 writes code points as bare hexadecimal ("0041").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace quillora::glyphs {

struct PlistValue {
  enum class Kind { String, Token, Dict, Array, Data };
  Kind kind = Kind::String;
  std::string text;  // String: decoded text; Token: the bare text; Data: the bytes
  std::string key;   // the key of a dictionary entry
  std::vector<PlistValue> dict;   // entries in file order, each with its key
  std::vector<PlistValue> array;

  bool is_dict() const { return kind == Kind::Dict; }
  bool is_array() const { return kind == Kind::Array; }
  // Quoted or bare text.
  bool is_text() const { return kind == Kind::String || kind == Kind::Token; }
  std::optional<std::string_view> as_text() const;
  // A bare token (or a quoted string) that reads whole as a decimal integer.
  std::optional<int64_t> as_int() const;
  // A bare token (or a quoted string) that reads whole as a number.
  std::optional<double> as_number() const;

  // The value under `key` in a dictionary (the last one when repeated), or null.
  const PlistValue* get(std::string_view key) const;
  const PlistValue* get_array(std::string_view key) const;
  const PlistValue* get_dict(std::string_view key) const;
  std::optional<std::string_view> get_text(std::string_view key) const;
  std::optional<int64_t> get_int(std::string_view key) const;
  std::optional<double> get_number(std::string_view key) const;
};

// Parses one value; white space and comments may surround it. The message of a
// failure gives the line and column of the fault. Nesting deeper than
// kMaxPlistDepth is refused.
inline constexpr int kMaxPlistDepth = 256;
Result<PlistValue> parse_plist_text(std::string_view text);

}  // namespace quillora::glyphs
