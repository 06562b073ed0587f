#include "core/glyphdata/glyph_list.h"

#include <algorithm>
#include <unordered_set>

#include "core/glyphdata/glyph_names.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

bool is_control(uint32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

// A glyph list under construction, with the names and code points it holds so
// that long lists (a range gives up to 2,001 entries) stay linear.
class GlyphListBuilder {
 public:
  void push(std::string name, std::optional<uint32_t> cp) {
    if (names_.count(name) || (cp && code_points_.count(*cp))) return;
    names_.insert(name);
    if (cp) code_points_.insert(*cp);
    specs_.push_back({std::move(name), cp});
  }
  // The name is only made for a code point not yet listed: repeated ranges
  // cost a lookup per code point.
  void push_char(uint32_t cp) {
    if (!code_points_.count(cp)) push(glyph_name_for_char(cp), cp);
  }
  std::vector<GlyphSpec> take() { return std::move(specs_); }

 private:
  std::vector<GlyphSpec> specs_;
  std::unordered_set<std::string> names_;
  std::unordered_set<uint32_t> code_points_;
};

// "U+00C4", "u+41", "0x1F600": 4 to 8 bytes, hexadecimal digits naming a scalar.
std::optional<uint32_t> read_code(std::string_view token) {
  if (token.size() < 4 || token.size() > 8) return std::nullopt;
  const std::string_view prefix = token.substr(0, 2);
  if (prefix != "U+" && prefix != "u+" && prefix != "0x") return std::nullopt;
  auto cp = parse_hex_digits(token.substr(2));
  if (cp && is_scalar_value(*cp)) return cp;
  return std::nullopt;
}

void read_token(GlyphListBuilder& out, const std::u32string& chars) {
  if (chars.size() == 3 && chars[1] == U'-' && chars[0] != U'-' && chars[2] != U'-') {
    const uint32_t low = std::min(chars[0], chars[2]), high = std::max(chars[0], chars[2]);
    const uint32_t last = std::min(low + 2000, high);
    for (uint32_t cp = low; cp <= last; ++cp)
      if (cp >= 32 && is_scalar_value(cp) && !is_control(cp)) out.push_char(cp);
    return;
  }
  const std::string token = unicode::utf32_to_utf8(chars);
  if (auto cp = read_code(token)) return out.push_char(*cp);
  if (token.find('.') != std::string::npos) return out.push(token, std::nullopt);
  if (token.find('_') != std::string::npos) return out.push(token, char_of_glyph_name(token));
  if (chars.size() >= 2) {
    const auto cp = char_of_glyph_name(token);
    if (cp) return is_uni_name(token) ? out.push_char(*cp) : out.push(token, cp);
    // A fallback form of a value that is no character ("uniD800", "u110000") stays one plain name.
    if (is_uni_name(token)) return out.push(token, std::nullopt);
  }
  for (char32_t c : chars)
    if (!is_control(c)) out.push_char(c);
}

}  // namespace

std::vector<GlyphSpec> parse_glyph_list(std::string_view text) {
  GlyphListBuilder out;
  std::u32string token;
  for (char32_t c : unicode::utf8_to_utf32(text)) {
    if (!unicode::is_white_space(c)) {
      token.push_back(c);
      continue;
    }
    if (!token.empty()) read_token(out, token);
    token.clear();
  }
  if (!token.empty()) read_token(out, token);
  return out.take();
}

std::vector<GlyphSpec> new_glyphs_for_code_points(std::span<const GlyphFacts> glyphs,
                                                  std::span<const uint32_t> code_points) {
  std::unordered_set<uint32_t> carried;
  std::unordered_set<std::string> names;
  for (const GlyphFacts& g : glyphs) {
    names.emplace(g.name);
    carried.insert(g.unicodes.begin(), g.unicodes.end());
  }
  std::vector<GlyphSpec> added;
  added.reserve(code_points.size());
  for (uint32_t cp : code_points) {
    // A surrogate or a value past U+10FFFF is no character: no glyph carries it.
    if (!is_scalar_value(cp) || carried.count(cp)) continue;
    std::string name = glyph_name_for_char(cp);
    if (names.count(name)) continue;
    carried.insert(cp);
    names.insert(name);
    added.push_back({std::move(name), cp});
  }
  return added;
}

}  // namespace quillora
