#include "core/binary/cpal.h"

#include <algorithm>
#include <fmt/format.h>

#include "base/lang_text.h"
#include "core/binary/sfnt.h"

namespace quillora {

Result<Bytes> write_cpal_table(const std::vector<CpalPalette>& palettes, Lang lang) {
  size_t e = 1;
  for (const auto& p : palettes) e = std::max(e, p.size());
  const size_t p = std::max<size_t>(1, palettes.size());
  // numPaletteEntries, numPalettes, numColorRecords and every index are 16-bit.
  if (e * p > 0xFFFF) {
    return fail(fmt::format(fmt::runtime(tr(lang, "CPAL : trop de couleurs ({} palettes de {} couleurs, au plus 65535 en tout)",
                                            "CPAL: too many colours ({} palettes of {} colours, at most 65535 in all)")),
                            p, e));
  }
  Bytes out;
  out.reserve(12 + 2 * p + 4 * e * p);
  put_u16(out, 0);
  put_u16(out, static_cast<uint16_t>(e));
  put_u16(out, static_cast<uint16_t>(p));
  put_u16(out, static_cast<uint16_t>(e * p));
  put_u32(out, static_cast<uint32_t>(12 + 2 * p));
  for (size_t i = 0; i < p; ++i) put_u16(out, static_cast<uint16_t>(i * e));
  for (size_t i = 0; i < p; ++i) {
    const CpalPalette empty;
    const CpalPalette& palette = i < palettes.size() ? palettes[i] : empty;
    for (size_t k = 0; k < e; ++k) {
      const CpalColor c = palette.empty() ? CpalColor{0, 0, 0, 255} : palette[std::min(k, palette.size() - 1)];
      out.insert(out.end(), {c.blue, c.green, c.red, c.alpha});
    }
  }
  return out;
}

std::optional<CpalPalette> read_cpal_palette(ByteView cpal, uint16_t index) {
  if (cpal.size() < 12) return std::nullopt;
  const uint16_t entries = load_u16(cpal.data() + 2);
  const uint16_t count = load_u16(cpal.data() + 4);
  const uint32_t records = load_u32(cpal.data() + 8);
  if (index >= count || !range_inside(12, 2 * uint64_t{count}, cpal.size())) return std::nullopt;
  const uint64_t at = records + 4 * uint64_t{load_u16(cpal.data() + 12 + 2 * index)};
  if (!range_inside(at, 4 * uint64_t{entries}, cpal.size())) return std::nullopt;
  CpalPalette palette;
  palette.reserve(entries);
  for (uint32_t k = 0; k < entries; ++k) {
    const uint8_t* r = cpal.data() + at + 4 * k;
    palette.push_back({r[2], r[1], r[0], r[3]});
  }
  return palette;
}

std::vector<CpalPalette> read_cpal_table(ByteView cpal) {
  std::vector<CpalPalette> out;
  if (cpal.size() < 12) return out;
  const uint16_t count = load_u16(cpal.data() + 4);
  const uint64_t entries = load_u16(cpal.data() + 2);
  for (uint32_t i = 0; i < count && (i + 1) * entries <= kMaxCpalColors; ++i) {
    if (auto palette = read_cpal_palette(cpal, static_cast<uint16_t>(i))) out.push_back(std::move(*palette));
  }
  return out;
}

std::vector<CpalPalette> read_cpal_palettes(ByteView font) {
  auto table = find_sfnt_table(font, make_tag("CPAL"));
  return table ? read_cpal_table(*table) : std::vector<CpalPalette>{};
}

}  // namespace quillora
