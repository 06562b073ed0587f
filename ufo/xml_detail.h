#pragma once
// Shared pieces of the XML readers and writers of this library; pugixml stays
// inside the library's sources.
#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/lang_text.h"
#include "base/number_text.h"
#include "base/result.h"
#include "platform/files.h"
#include "ufo/plist.h"

namespace quillora::ufo::detail {

// Parses a document held in memory: no doctype processing, no entities beyond
// the five predefined and character references. The message, in `lang`, gives
// line and column. Every function here that may fail words its message in `lang`.
Status parse_xml(pugi::xml_document& doc, std::string_view xml, Lang lang);

bool is_valid_utf8(std::string_view text);

// "line L, column C" of a byte offset in a text.
std::string text_position(std::string_view text, size_t offset, Lang lang);

// A failure about an element, with its position in the parsed `source`.
Failure<std::string> node_fault(const pugi::xml_node& node, std::string_view source, std::string what, Lang lang);

// Returns the failure of a Status or Result expression from the enclosing function.
#define QUILLORA_UFO_TRY(expr)                           \
  do {                                                   \
    if (auto s_ = (expr); !s_) return fail(s_.error()); \
  } while (0)

// Numbers as XML attributes and plist values spell them: integral values without
// a fraction, others in the shortest form that reads back exactly.
inline std::string format_number(double v) { return number_text(v); }
inline std::string format_float(float v) { return number_text(v); }
// Reads a number written by any tool: surrounding blanks and a leading plus
// allowed; nothing else may follow.
std::optional<double> parse_double(std::string_view text);
std::optional<float> parse_float(std::string_view text);
std::optional<int64_t> parse_integer(std::string_view text);

// Appends `text` escaped for element content or for a double-quoted attribute.
// Fails on invalid UTF-8 and on characters XML 1.0 cannot carry.
Status append_escaped(std::string& out, std::string_view text, bool attribute, Lang lang);

// A value converted from an element of a property list (<dict>, <array>, <string>, ...);
// `source` is the parsed text, for the positions in messages.
Result<PlistValue> plist_from_element(const pugi::xml_node& node, std::string_view source, Lang lang, int depth = 0);

// Appends a value as plist elements, starting at `level` indents of `indent`.
Status append_plist_value(std::string& out, const PlistValue& value, std::string_view indent, int level, Lang lang);
Status append_plist_key(std::string& out, std::string_view key, std::string_view indent, int level, Lang lang);

// The whole texts of an element (text and CDATA children).
std::string element_text(const pugi::xml_node& node);

// Reads a regular file (never through a symbolic link) of at most `limit` bytes.
Result<std::string> read_limited(const std::filesystem::path& path, size_t limit, Lang lang);
Result<std::string> read_limited(const OpenFolder& folder, const std::string& name, size_t limit, Lang lang);

}  // namespace quillora::ufo::detail
