/*
 * Files each sign in the font's scans under its glyph name, making the glyph where needed, and
 * reindexes once after the whole batch.
 */
#include "core/scan/scan_glyphs.h"

#include <algorithm>
#include <utility>

#include "core/glyphdata/glyph_names.h"
#include "core/model/glyph_set.h"

namespace quillora {

void remove_scans_named(std::vector<ScanGlyph>& scans, std::string_view name) {
  std::erase_if(scans, [&](const ScanGlyph& s) { return s.name == name; });
}

std::size_t write_scan_glyphs(Font& font, std::vector<ScanGlyph> signs) {
  const std::size_t count = signs.size();
  for (ScanGlyph& sign : signs) {
    std::optional<std::size_t> index = glyph_index(font, sign.name);
    if (!index) index = insert_glyph(font, new_glyph(sign.name, char_of_glyph_name(sign.name)));
    // Done for each sign, so of two signs with one name in the same batch the later remains.
    remove_scans_named(font.scans, sign.name);
    const Glyph& glyph = *font.glyphs[*index];
    // Looked up read-only first, so edit_glyph is called only when there is a transform to drop.
    const bool transformed = std::any_of(glyph.layers.begin(), glyph.layers.end(),
                                         [](const auto& entry) { return entry.second.scan_xform.has_value(); });
    if (transformed)
      for (auto& [key, layer] : edit_glyph(font, *index).layers) layer.scan_xform.reset();
    // Moved last, because the steps above still read its name.
    font.scans.push_back(std::move(sign));
  }
  reindex_glyphs(font);
  return count;
}

}  // namespace quillora
