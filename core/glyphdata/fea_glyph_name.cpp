/*
 * Checks whether a glyph name can be written in feature code and, if so, gives its text. The byte
 * and length test comes first, so the keyword lookup only sees names that passed it.
 */
#include "core/glyphdata/fea_glyph_name.h"

#include <algorithm>
#include <array>

namespace quillora {
namespace {

constexpr std::array<std::string_view, 40> kKeywords = {
    "sub",         "substitute",   "by",          "from",         "pos",         "position",
    "rsub",        "reversesub",   "enum",        "ignore",       "lookup",      "lookupflag",
    "feature",     "script",       "language",    "languagesystem", "table",     "include",
    "markClass",   "anchor",       "NULL",        "exclude_dflt", "include_dflt", "excludeDFLT",
    "includeDFLT", "useExtension", "contourpoint", "device",      "cursive",     "base",
    "ligature",    "mark",         "ligComponent", "nameid",      "parameters",  "subtable",
    "valueRecordDef", "anon",      "anonymous",   "required"};

// Explicit ranges keep the result independent of the locale, and every byte of a non-ASCII UTF-8
// character fails.
bool is_name_byte(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("._-*+^~|").find(c) != std::string_view::npos;
}

}  // namespace

bool is_fea_glyph_name(std::string_view name) {
  // The empty test must precede front(), which is undefined on an empty view.
  return !name.empty() && name.size() <= 63 && name.front() != '-' && std::all_of(name.begin(), name.end(), is_name_byte);
}

std::optional<std::string> fea_glyph_name(std::string_view name) {
  if (!is_fea_glyph_name(name)) return std::nullopt;
  // The match is exact and case-sensitive: "mark" gets a backslash, while "Mark" and "mark.alt"
  // stay plain.
  if (std::find(kKeywords.begin(), kKeywords.end(), name) != kKeywords.end()) return "\\" + std::string(name);
  return std::string(name);
}

}  // namespace quillora
