// The COLR and CPAL writers, and the colour layers and palettes of a lib
// matched to the font's glyphs.
#include "compiler/tables/color.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "compiler/wording.h"

namespace quillora::compiler {
namespace {

// High byte first, since font tables are big-endian: 0x0102 goes out as 01 02.
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  put_u16(out, static_cast<uint16_t>(v >> 16));
  put_u16(out, static_cast<uint16_t>(v));
}

// A colour channel of the lib (0 to 1) as a byte.
uint8_t channel(const ufo::PlistValue& v) {
  // A value that is not a number counts as 0.
  const double x = v.number().value_or(0);
  // Clamped before the cast, because converting an out-of-range double to uint8_t is undefined.
  // 0.5 gives 127.5, which rounds to 128; 1.2 gives 306 and ends at 255.
  return static_cast<uint8_t>(std::clamp(std::round(x * 255), 0.0, 255.0));
}

}  // namespace

Result<std::vector<uint8_t>> write_colr_table(const std::vector<ColrBaseGlyph>& records, Lang lang) {
  // Pointers into `records`: the caller's order is left alone and no layer stack is copied.
  std::vector<const ColrBaseGlyph*> kept;
  for (const auto& r : records) {
    if (!r.layers.empty()) kept.push_back(&r);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const ColrBaseGlyph* a, const ColrBaseGlyph* b) { return a->glyph_id < b->glyph_id; });
  // std::unique drops only neighbours, so it needs the sort above; the sort being stable is what
  // makes the first listed record of an id the survivor.
  kept.erase(std::unique(kept.begin(), kept.end(),
                         [](const ColrBaseGlyph* a, const ColrBaseGlyph* b) { return a->glyph_id == b->glyph_id; }),
             kept.end());
  // Counted after duplicates are gone, so that the limit, the reserve and the header speak of the
  // layers really written.
  size_t total_layers = 0;
  for (const ColrBaseGlyph* r : kept) total_layers += r->layers.size();
  // Glyph ids are 16-bit, so at most 65536 distinct records; every count and
  // first-layer index in the table is 16-bit too.
  if (kept.size() > 0xFFFF)
    return fail(said(lang, {"COLR : trop de glyphes en couleur ({}, au plus 65535)", "COLR: too many colour glyphs ({}, at most 65535)"},
                     kept.size()));
  if (total_layers > 0xFFFF)
    return fail(said(lang, {"COLR : trop de calques ({}, au plus 65535)", "COLR: too many layers ({}, at most 65535)"}, total_layers));

  const size_t n = kept.size();
  std::vector<uint8_t> out;
  out.reserve(14 + 6 * n + 4 * total_layers);
  put_u16(out, 0);
  put_u16(out, static_cast<uint16_t>(n));
  put_u32(out, 14);
  // The layer records follow the 14-byte header and the 6-byte base records. With two glyphs of 2
  // and 3 layers they start at 14 + 12 = 26, and the table ends at 26 + 4 * 5 = 46.
  put_u32(out, static_cast<uint32_t>(14 + 6 * n));
  put_u16(out, static_cast<uint16_t>(total_layers));
  // Running index of a glyph's first layer: stacks of 2 and 3 layers get 0 and 2. It cannot wrap,
  // since the total was checked against 0xFFFF.
  uint16_t first = 0;
  for (const ColrBaseGlyph* r : kept) {
    put_u16(out, r->glyph_id);
    put_u16(out, first);
    put_u16(out, static_cast<uint16_t>(r->layers.size()));
    first = static_cast<uint16_t>(first + r->layers.size());
  }
  // Must walk `kept` in the same order as the loop above, or the first-layer indices would point
  // into another glyph's stack.
  for (const ColrBaseGlyph* r : kept) {
    for (const ColrLayer& l : r->layers) {
      put_u16(out, l.glyph_id);
      put_u16(out, l.palette_index);
    }
  }
  return out;
}

Result<std::vector<uint8_t>> write_cpal_table(const std::vector<CpalPalette>& palettes, Lang lang) {
  // Both counts start at one, so an empty list still gives a table with one palette of one colour.
  size_t e = 1;
  for (const auto& p : palettes) e = std::max(e, p.size());
  const size_t p = std::max<size_t>(1, palettes.size());
  // numPaletteEntries, numPalettes, numColorRecords and every index are 16-bit.
  if (e * p > 0xFFFF) {
    return fail(said(lang, {"CPAL : trop de couleurs ({} palettes de {} couleurs, au plus 65535 en tout)",
                     "CPAL: too many colours ({} palettes of {} colours, at most 65535 in all)"},
                     p, e));
  }
  std::vector<uint8_t> out;
  out.reserve(12 + 2 * p + 4 * e * p);
  put_u16(out, 0);
  put_u16(out, static_cast<uint16_t>(e));
  put_u16(out, static_cast<uint16_t>(p));
  put_u16(out, static_cast<uint16_t>(e * p));
  put_u32(out, static_cast<uint32_t>(12 + 2 * p));
  // Index of each palette's first colour record. Palettes of 3 and 1 colours give e = 3 and p = 2,
  // so the indices are 0 and 3, and the records start at byte 12 + 4 = 16.
  for (size_t i = 0; i < p; ++i) put_u16(out, static_cast<uint16_t>(i * e));
  for (size_t i = 0; i < p; ++i) {
    const CpalPalette empty;
    const CpalPalette& palette = i < palettes.size() ? palettes[i] : empty;
    for (size_t k = 0; k < e; ++k) {
      const CpalColor c = palette.empty() ? CpalColor{0, 0, 0, 255} : palette[std::min(k, palette.size() - 1)];
      // CPAL stores a colour as blue, green, red, alpha, not in the order of the struct's fields.
      out.insert(out.end(), {c.blue, c.green, c.red, c.alpha});
    }
  }
  return out;
}

Result<ColorTables> color_tables(const ufo::PlistDict& lib, const std::vector<std::string>& glyph_order, Lang lang) {
  ColorTables out;
  const ufo::PlistValue* layers = lib.find(kColorLayersKey);
  if (!layers || !layers->dict() || layers->dict()->empty()) return out;
  // The keys are views into `glyph_order`, which must stay unchanged while the map is in use. When
  // a name occurs twice, emplace keeps its first glyph id.
  std::unordered_map<std::string_view, uint16_t> ids;
  ids.reserve(glyph_order.size());
  for (std::size_t gid = 0; gid < glyph_order.size() && gid <= 0xFFFF; ++gid)
    ids.emplace(glyph_order[gid], static_cast<uint16_t>(gid));
  std::vector<ColrBaseGlyph> records;
  std::set<std::string> missing;
  for (const ufo::PlistEntry& entry : layers->dict()->entries) {
    const ufo::PlistArray* stack = entry.value.array();
    if (!stack) continue;
    const auto base = ids.find(entry.key);
    if (base == ids.end()) {
      missing.insert(entry.key);
      continue;
    }
    // The record is added even if none of its layers resolve; write_colr_table drops it then.
    ColrBaseGlyph& record = records.emplace_back();
    record.glyph_id = base->second;
    for (const ufo::PlistValue& layer : *stack) {
      const ufo::PlistArray* pair = layer.array();
      if (!pair || pair->size() != 2 || !(*pair)[0].string()) continue;
      const std::string& name = *(*pair)[0].string();
      const auto id = ids.find(name);
      if (id == ids.end()) {
        missing.insert(name);
        continue;
      }
      // An entry that is not a number means the text colour. The cast cuts fractions, and the
      // clamp keeps negative or huge values within 16 bits.
      const double entry_index = (*pair)[1].number().value_or(kTextColorEntry);
      record.layers.push_back({id->second, static_cast<uint16_t>(std::clamp(entry_index, 0.0, 65535.0))});
    }
  }
  // Filled before the early return below, so the caller learns of the missing glyphs even when no
  // table is built.
  out.missing_glyphs.assign(missing.begin(), missing.end());
  if (std::none_of(records.begin(), records.end(), [](const ColrBaseGlyph& r) { return !r.layers.empty(); })) return out;
  std::vector<CpalPalette> palettes;
  if (const ufo::PlistValue* listed = lib.find(kColorPalettesKey); listed && listed->array()) {
    for (const ufo::PlistValue& palette : *listed->array()) {
      // Added before the type check: a palette that is not a list keeps its place as an empty one,
      // so later palettes keep their numbers.
      CpalPalette& converted = palettes.emplace_back();
      if (!palette.array()) continue;
      for (const ufo::PlistValue& colour : *palette.array()) {
        const ufo::PlistArray* c = colour.array();
        if (!c || c->size() < 3) continue;
        converted.push_back({channel((*c)[0]), channel((*c)[1]), channel((*c)[2]), c->size() > 3 ? channel((*c)[3]) : uint8_t{255}});
      }
    }
  }
  if (palettes.empty()) palettes.emplace_back();
  auto colr = write_colr_table(records, lang);
  if (!colr) return fail(colr.error());
  auto cpal = write_cpal_table(palettes, lang);
  if (!cpal) return fail(cpal.error());
  out.colr = std::move(*colr);
  out.cpal = std::move(*cpal);
  return out;
}

}  // namespace quillora::compiler
