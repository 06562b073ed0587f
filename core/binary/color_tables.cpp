/*
 * Adds COLR and CPAL tables to a compiled font from the colour layers and palettes of the font
 * model. Glyph names are first resolved to ids, from the compiled font and then from the names the
 * build reports; layers become records, and the two tables are written before the font is taken
 * apart and reassembled around them. The result starts as a copy of the compiled bytes, so a font
 * without usable colour layers comes back unchanged. Names that cannot be resolved are reported
 * and their layers counted as dropped, without failing the build.
 */
#include "core/binary/color_tables.h"

#include <algorithm>
#include <fmt/format.h>
#include <set>
#include <unordered_map>

#include "core/binary/colr.h"
#include "core/binary/cpal.h"
#include "core/binary/freetype_face.h"
#include "base/lang_text.h"
#include "core/binary/sfnt.h"
#include "core/model/font.h"

namespace quillora {

namespace {

struct NameMap {
  std::unordered_map<std::string, uint16_t> ids;
  uint32_t num_glyphs = 0;
};

// Glyph name → id from the names the compiled font carries (post table or CFF
// charset, as FreeType reads them), the first id of a name kept.
Result<NameMap> font_glyph_names(ByteView compiled, Lang lang) {
  auto opened = FreeTypeFace::open(compiled, lang);
  if (!opened) return fail(opened.error());
  FT_Face face = opened->face();
  NameMap map;
  // The upper bound keeps every id within uint16_t, the last one being 0xFFFF.
  map.num_glyphs = static_cast<uint32_t>(std::clamp<FT_Long>(face->num_glyphs, 0, 0x10000));
  // A font without names still returns its glyph count, which the caller compares with the build's
  // glyph order.
  if (!FT_HAS_GLYPH_NAMES(face)) return map;
  map.ids.reserve(map.num_glyphs);
  char buffer[256];
  for (uint32_t gid = 0; gid < map.num_glyphs; ++gid) {
    if (FT_Get_Glyph_Name(face, gid, buffer, sizeof buffer) != 0 || buffer[0] == '\0') continue;
    map.ids.emplace(buffer, static_cast<uint16_t>(gid));
  }
  return map;
}

}  // namespace

Result<ColorTablesBuild> build_color_tables(ByteView compiled, const Font& font, Lang lang, const CompiledGlyphNames* names) {
  ColorTablesBuild out;
  out.font.assign(compiled.begin(), compiled.end());
  const bool any_color = std::any_of(font.glyphs.begin(), font.glyphs.end(),
                                     [](const GlyphHandle& g) { return !g->color_layers.empty(); });
  if (!any_color) return out;

  auto map = font_glyph_names(compiled, lang);
  if (!map) return fail(map.error());
  // What the build reports overrides the compiled names: the production map
  // first, then the glyph order, which is exact.
  if (names) {
    if (!names->glyph_order.empty() && names->glyph_order.size() != map->num_glyphs) {
      return fail(fmt::format(fmt::runtime(tr(lang, "ordre des glyphes du build ({} glyphes) différent de la fonte compilée ({} glyphes)",
                                              "the build's glyph order ({} glyphs) differs from the compiled font's ({} glyphs)")),
                              names->glyph_order.size(), map->num_glyphs));
    }
    // Collected apart from map->ids so that each production name is looked up among the compiled
    // names alone. With compiled a = 1 and b = 2, the pairs a to b and b to a give a = 2 and b =
    // 1; writing straight into the map could make the second lookup see the first change.
    std::unordered_map<std::string, uint16_t> reported;
    for (const auto& [source, production] : names->production_names) {
      auto it = map->ids.find(production);
      if (it != map->ids.end()) reported.emplace(source, it->second);
    }
    for (size_t gid = 0; gid < names->glyph_order.size(); ++gid) {
      reported.insert_or_assign(names->glyph_order[gid], static_cast<uint16_t>(gid));
    }
    for (auto& [name, gid] : reported) map->ids.insert_or_assign(name, gid);
  }

  std::vector<ColrBaseGlyph> records;
  std::set<std::string> missing;
  for (const GlyphHandle& g : font.glyphs) {
    if (g->color_layers.empty()) continue;
    auto base = map->ids.find(g->name);
    if (base == map->ids.end()) {
      missing.insert(g->name);
      // Without a base glyph none of its layers can be drawn, so all of them count as dropped.
      out.dropped_layers += g->color_layers.size();
      continue;
    }
    // The record stays even if none of its layers resolve; the checks below skip such empty
    // records.
    ColrBaseGlyph& record = records.emplace_back();
    record.glyph_id = base->second;
    for (const ColorLayer& layer : g->color_layers) {
      auto it = map->ids.find(layer.glyph);
      if (it == map->ids.end()) {
        missing.insert(layer.glyph);
        ++out.dropped_layers;
        continue;
      }
      record.layers.push_back({it->second, layer.color});
    }
  }
  // Filled before the early return, so the missing names are reported even when no table is added.
  // The set has already sorted them and removed duplicates.
  out.missing_glyphs.assign(missing.begin(), missing.end());
  if (std::none_of(records.begin(), records.end(), [](const ColrBaseGlyph& r) { return !r.layers.empty(); })) {
    return out;
  }

  std::vector<CpalPalette> palettes;
  palettes.reserve(std::max<size_t>(1, font.palettes.size()));
  for (const Palette& p : font.palettes) {
    CpalPalette& converted = palettes.emplace_back();
    converted.reserve(p.size());
    for (const Rgba& c : p) converted.push_back({c.r, c.g, c.b, c.a});
  }
  // The CPAL writer is handed at least one palette, empty if the model has none.
  if (palettes.empty()) palettes.emplace_back();
  auto colr = write_colr_table(records, lang);
  if (!colr) return fail(colr.error());
  auto cpal = write_cpal_table(palettes, lang);
  if (!cpal) return fail(cpal.error());

  // A collection read as one font would lose its other fonts.
  if (is_sfnt_collection(compiled)) {
    return fail(tr(lang, "collection de fontes : les tables de couleur ne s'ajoutent qu'à une fonte seule",
                   "font collection: colour tables are added to a single font only"));
  }
  auto tables = read_sfnt_tables(compiled, lang);
  if (!tables) return fail(tables.error());
  // Colour tables already in the font are removed first, or their tags would appear twice.
  std::erase_if(tables->tables,
                [](const SfntTable& t) { return t.tag == make_tag("COLR") || t.tag == make_tag("CPAL"); });
  tables->tables.push_back({make_tag("COLR"), std::move(*colr)});
  tables->tables.push_back({make_tag("CPAL"), std::move(*cpal)});
  out.font = write_sfnt(tables->sfnt_version, tables->tables);
  out.tables_added = true;
  // Of several records for one glyph id the writer keeps the first.
  std::set<uint16_t> written;
  for (const ColrBaseGlyph& r : records) {
    if (r.layers.empty()) continue;
    // Two names can resolve to the same glyph id. If records with 2 and 3 layers share one id,
    // layers grows by 2, dropped_layers by 3, and color_glyphs counts the id once.
    if (written.insert(r.glyph_id).second) out.layers += r.layers.size();
    else out.dropped_layers += r.layers.size();
  }
  out.color_glyphs = written.size();
  return out;
}

}  // namespace quillora
