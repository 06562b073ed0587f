#pragma once
// The text property-list syntax of Glyphs files: dictionaries { key = value; },
// arrays ( a, b ), quoted and bare strings, and <hex> data. Bare tokens keep
// their text; whether one is a number is decided when it is read as one, since
// format 2 writes code points as bare hexadecimal ("0041").
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"

namespace quillora::glyphs {

// A value views its texts in the document it was parsed from (the file's own
// text, or the decoded copy of an escaped string): keep the document while
// its values are read, and copy what must outlive it.
struct PlistValue {
  // Deferred: a dictionary not read yet, `text` viewing its text (see
  // parse_deferred).
  enum class Kind : std::uint8_t { String, Token, Dict, Array, Data, Deferred };
  Kind kind = Kind::String;
  std::string_view text;  // String: decoded text; Token: the bare text; Data: the bytes
  std::string_view key;   // the key of a dictionary entry
  // A dictionary's entries in file order, each with its key, or an array's items.
  std::vector<PlistValue> items;

  bool is_dict() const { return kind == Kind::Dict; }
  bool is_array() const { return kind == Kind::Array; }
  // The entries of a dictionary, the items of an array; empty for other kinds.
  const std::vector<PlistValue>& dict() const;
  const std::vector<PlistValue>& array() const;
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

// A parsed text: its top value and the texts its values view. Moving a
// document keeps its values valid (taking its top value alone does not); the
// texts of other documents may be adopted along with values moved in from them.
struct PlistTexts;
// The decoded copies of escaped strings and data that a parse of deferred
// values made apart from its document (see parse_deferred); made on first need.
using PlistDecoded = std::shared_ptr<PlistTexts>;
struct PlistDocument : PlistValue {
  std::vector<std::shared_ptr<const PlistTexts>> texts;
  std::shared_ptr<PlistTexts> main;  // the text parsed, where deferred values are read
  void adopt_texts(PlistDocument& other);
  // Keeps the copies a parse made apart, so the values that view them stay valid.
  void adopt_decoded(PlistDecoded decoded);
};

// Parses one value; white space and comments may surround it. The message of a
// failure, in `lang`, gives the line and column of the fault. Nesting deeper than
// kMaxPlistDepth is refused.
inline constexpr int kMaxPlistDepth = 256;
// The depth of a deferred value: an item of an array in the top dictionary.
inline constexpr int kDeferredDepth = 2;
// With `deferred_key`, the dictionaries of the array under that key of the top
// dictionary are left unread (Kind::Deferred) once their end is found, so a
// caller can read them one at a time and let each go. Parsing them may then
// fail: the message is the first fault of the whole text, as a parse without
// deferral gives.
Result<PlistDocument> parse_plist_text(std::string text, Lang lang, std::string_view deferred_key = {});
// A deferred value parsed; any other value as it is. Escaped strings are
// decoded into the document, so one document is read on one thread at a time;
// with `into`, they are decoded there instead and the document is only read,
// so that several threads may each parse values of one document into a store
// of their own (which the document adopts after, see adopt_decoded).
Result<PlistValue> parse_deferred(const PlistDocument& document, const PlistValue& item, Lang lang);
Result<PlistValue> parse_deferred(const PlistDocument& document, const PlistValue& item, Lang lang, PlistDecoded& into);
// A deferred dictionary parsed with each dictionary of its list under
// `list_key` read for its plain values only: the lists and dictionaries among
// that dictionary's entries are left unread (Kind::Deferred), and its `text`
// views its whole text, which a caller may parse after as a deferred value.
// A quick look at those dictionaries, to read only the ones wanted.
Result<PlistValue> parse_deferred_glance(const PlistDocument& document, const PlistValue& item, std::string_view list_key,
                                         Lang lang);
Result<PlistValue> parse_deferred_glance(const PlistDocument& document, const PlistValue& item, std::string_view list_key,
                                         Lang lang, PlistDecoded& into);

// Whether `text` reads whole as a number that is not finite ("nan", "inf")
// or that no double holds ("1e400"): as_number gives nothing for it, where a
// reader taking a default would hold another value than the file's.
bool is_unusable_number(std::string_view text);

// The line and column (from 1) at which `view`, the text of a value of
// `document`, starts in a text the document parsed; none for a text that is
// not part of one (a decoded copy of an escaped string).
std::optional<std::pair<size_t, size_t>> place_in_document(const PlistDocument& document, std::string_view view);

}  // namespace quillora::glyphs
