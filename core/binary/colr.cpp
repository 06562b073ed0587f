#include "core/binary/colr.h"

#include <algorithm>
#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/binary/sfnt.h"

namespace quillora {

Result<Bytes> write_colr_table(const std::vector<ColrBaseGlyph>& records, Lang lang) {
  std::vector<const ColrBaseGlyph*> kept;
  for (const auto& r : records) {
    if (!r.layers.empty()) kept.push_back(&r);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const ColrBaseGlyph* a, const ColrBaseGlyph* b) { return a->glyph_id < b->glyph_id; });
  kept.erase(std::unique(kept.begin(), kept.end(),
                         [](const ColrBaseGlyph* a, const ColrBaseGlyph* b) { return a->glyph_id == b->glyph_id; }),
             kept.end());
  size_t total_layers = 0;
  for (const ColrBaseGlyph* r : kept) total_layers += r->layers.size();
  // Glyph ids are 16-bit, so at most 65536 distinct records; every count and
  // first-layer index in the table is 16-bit too.
  if (kept.size() > 0xFFFF)
    return fail(fmt::format(fmt::runtime(tr(lang, "COLR : trop de glyphes en couleur ({}, au plus 65535)",
                                            "COLR: too many colour glyphs ({}, at most 65535)")),
                            kept.size()));
  if (total_layers > 0xFFFF)
    return fail(fmt::format(
        fmt::runtime(tr(lang, "COLR : trop de calques ({}, au plus 65535)", "COLR: too many layers ({}, at most 65535)")),
        total_layers));

  const size_t n = kept.size();
  Bytes out;
  out.reserve(14 + 6 * n + 4 * total_layers);
  put_u16(out, 0);
  put_u16(out, static_cast<uint16_t>(n));
  put_u32(out, 14);
  put_u32(out, static_cast<uint32_t>(14 + 6 * n));
  put_u16(out, static_cast<uint16_t>(total_layers));
  uint16_t first = 0;
  for (const ColrBaseGlyph* r : kept) {
    put_u16(out, r->glyph_id);
    put_u16(out, first);
    put_u16(out, static_cast<uint16_t>(r->layers.size()));
    first = static_cast<uint16_t>(first + r->layers.size());
  }
  for (const ColrBaseGlyph* r : kept) {
    for (const ColrLayer& l : r->layers) {
      put_u16(out, l.glyph_id);
      put_u16(out, l.palette_index);
    }
  }
  return out;
}

std::optional<std::vector<ColrLayer>> read_colr_table_layers(ByteView colr, uint16_t glyph_id) {
  if (colr.size() <= 13) return std::nullopt;
  const uint16_t num_base = load_u16(colr.data() + 2);
  const uint32_t base_offset = load_u32(colr.data() + 4);
  const uint32_t layer_offset = load_u32(colr.data() + 8);
  const uint16_t num_layers = load_u16(colr.data() + 12);
  // Base records are sorted by glyph id; those outside the table are not read.
  if (!range_inside(base_offset, 6 * uint64_t{num_base}, colr.size())) return std::nullopt;
  uint32_t lo = 0, hi = num_base;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    const uint8_t* r = colr.data() + base_offset + 6 * mid;
    const uint16_t id = load_u16(r);
    if (id < glyph_id) {
      lo = mid + 1;
    } else if (id > glyph_id) {
      hi = mid;
    } else {
      const uint32_t first = load_u16(r + 2), count = load_u16(r + 4);
      std::vector<ColrLayer> layers;
      if (count == 0) return layers;
      if (layer_offset == 0 || first + count > num_layers ||
          !range_inside(layer_offset + 4 * uint64_t{first}, 4 * uint64_t{count}, colr.size())) {
        return std::nullopt;
      }
      layers.reserve(count);
      for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* l = colr.data() + layer_offset + 4 * (uint64_t{first} + k);
        layers.push_back({load_u16(l), load_u16(l + 2)});
      }
      return layers;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<ColrLayer>> read_colr_layers(ByteView font, uint16_t glyph_id) {
  auto table = find_sfnt_table(font, make_tag("COLR"));
  if (!table) return std::nullopt;
  return read_colr_table_layers(*table, glyph_id);
}

}  // namespace quillora
