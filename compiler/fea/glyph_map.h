#pragma once
// The glyph set a feature file is checked against, and the expansion of
// glyph ranges such as a-z or \100-\120.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillora::compiler::fea {

// Glyph names in glyph id order. A font has at most 65 535 glyphs.
struct GlyphMap {
  std::vector<std::string> names;
  std::unordered_map<std::string, std::uint16_t> ids;
};

constexpr std::size_t kMaxGlyphs = 65535;

// Fails (with a message in `error`) on 65 536 names or more, an empty name or
// a name given twice.
std::optional<GlyphMap> make_glyph_map(std::vector<std::string> names, std::string* error = nullptr);

bool contains(const GlyphMap& map, const std::string& name);

// "cid00042" for 42: the name a CID stands for.
std::string cid_glyph_name(int cid);

// The names of the range first-last: both of one length, differing in one
// letter of one case (a-z) or in one run of digits (a.001-a.120); without a
// map the names are generated, with a map they are generated all the same
// (presence is the validator's concern). nullopt with a message when the two
// names make no range or the range holds more than 65 535 names.
std::optional<std::vector<std::string>> expand_glyph_range(std::string_view first, std::string_view last,
                                                           std::string& error);
std::optional<std::vector<std::string>> expand_cid_range(int first, int last, std::string& error);
// The number of names expand_glyph_range gives, without making them.
std::optional<std::size_t> glyph_range_size(std::string_view first, std::string_view last);

}  // namespace quillora::compiler::fea
