#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "compiler/tables/standard_data.h"
#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"
#include "compiler/wording.h"

namespace quillora::compiler {
namespace {

// A PostScript glyph name: letters, digits, "." and "_", at most 63
// characters, not starting with a digit. A leading period marks the special
// glyphs (.notdef, .null), which keep their names.
bool valid_postscript_name(const std::string& n) {
  if (n.empty() || n.size() > 63 || n == ".") return false;
  if (n[0] >= '0' && n[0] <= '9') return false;
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_')) return false;
  return true;
}

}  // namespace

std::vector<std::string> post_glyph_names(const std::vector<TtGlyph>& glyphs, const StaticFontInput& in,
                                          bool production_names) {
  std::unordered_map<std::string, std::string> production;
  if (production_names)
    for (const auto& [source, prod] : in.production_names) production.emplace(source, prod);
  std::vector<std::string> out;
  std::set<std::string> used;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const TtGlyph& g = glyphs[i];
    std::string name = g.name;
    if (auto it = production.find(name); it != production.end()) name = it->second;
    if (!valid_postscript_name(name)) {
      // A name PostScript cannot carry becomes uniXXXX (or uXXXXX) of its first code point, else glyphN.
      if (!g.unicodes.empty())
        name = g.unicodes[0] <= 0xFFFF ? fmt::format("uni{:04X}", g.unicodes[0]) : fmt::format("u{:05X}", g.unicodes[0]);
      else
        name = fmt::format("glyph{}", i);
    }
    std::string unique = name;
    for (int k = 1; used.count(unique); ++k) unique = fmt::format("{}.{}", name, k);
    used.insert(unique);
    out.push_back(unique);
  }
  return out;
}

PostTable build_post(const StaticFontInput& in, const std::vector<std::string>& names, Lang lang) {
  // Names not among the 258 standard Macintosh ones are stored after them,
  // each numbered by a 16-bit index.
  std::unordered_map<std::string_view, uint16_t> standard;
  for (size_t i = 0; i < kStandardMacGlyphNames.size(); ++i) standard.emplace(kStandardMacGlyphNames[i], static_cast<uint16_t>(i));
  std::vector<int32_t> indices;
  indices.reserve(names.size());
  std::vector<const std::string*> extra;
  for (const auto& n : names) {
    if (auto it = standard.find(n); it != standard.end()) {
      indices.push_back(it->second);
    } else {
      indices.push_back(static_cast<int32_t>(258 + extra.size()));
      extra.push_back(&n);
    }
  }
  // More names than those indices reach: the table is written without names
  // (format 3), as the glyphs stay usable by their character codes.
  const bool fits = 258 + extra.size() <= UINT16_MAX;
  ByteWriter w;
  w.u32(fits ? 0x00020000 : 0x00030000);
  w.fixed(lang, in.italic_angle, "post italicAngle");
  const double upm = in.units_per_em;
  w.i16(round_i16(lang, in.underline_position.value_or(-0.075 * upm), "post underlinePosition"));
  w.i16(round_i16(lang, in.underline_thickness.value_or(0.05 * upm), "post underlineThickness"));
  w.u32(in.is_fixed_pitch ? 1 : 0);
  for (int i = 0; i < 4; ++i) w.u32(0);
  if (!fits) return {w.take(), false};
  w.u16(static_cast<uint16_t>(names.size()));
  for (int32_t index : indices) w.u16(static_cast<uint16_t>(index));
  for (const auto* n : extra) {
    w.u8(static_cast<uint8_t>(checked_int(lang, static_cast<int64_t>(n->size()), 0, 255, tr(lang, "post : longueur du nom",
                                                                                              "post: name length"), *n)));
    for (char c : *n) w.u8(static_cast<uint8_t>(c));
  }
  return {w.take(), true};
}

}  // namespace quillora::compiler
