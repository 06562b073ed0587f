/*
 * Stores read cells in the font by one of two routes. The first hands all of them to
 * write_scan_glyphs in one batch. The direct one draws each traced cell into a glyph's master
 * layer, creating the glyph when its name is not found, and puts the picture in font.scans under
 * the same name.
 */
#include "core/grid/write_cells.h"

#include "core/model/glyph_set.h"
#include "core/scan/scan_glyphs.h"

namespace quillora {

GridWrite write_grid_glyphs(Font& font, std::vector<ReadCell> cells, std::string_view master_id, bool direct) {
  GridWrite result;
  if (!direct) {
    std::vector<ScanGlyph> signs;
    signs.reserve(cells.size());
    for (ReadCell& c : cells) signs.push_back({std::move(c.name), std::move(c.layer), std::move(c.image)});
    result.written = write_scan_glyphs(font, std::move(signs));
    return result;
  }
  for (ReadCell& c : cells) {
    if (c.layer.contours.empty()) {
      result.untraced.push_back(std::move(c.name));
      continue;
    }
    std::optional<std::size_t> at = glyph_index(font, c.name);
    if (!at) at = insert_glyph(font, new_glyph(c.name, std::uint32_t(c.ch)));
    Glyph& glyph = font.glyphs[*at].edit();
    // Read before the layer is moved away below, because the scan entry needs the same width.
    const double width = c.layer.width;
    if (auto layer = glyph.layers.find(master_id); layer != glyph.layers.end()) {
      layer->second.contours = std::move(c.layer.contours);
      layer->second.components.clear();
      layer->second.width = width;
      layer->second.ink = std::move(c.layer.ink);
    } else {
      glyph.layers.emplace(std::string(master_id), std::move(c.layer));
    }
    // Old scans of this name go first, so writing a cell again leaves one entry, not two.
    remove_scans_named(font.scans, c.name);
    for (auto& entry : glyph.layers) entry.second.scan_xform.reset();
    ScanGlyph scan;
    scan.name = c.name;
    scan.layer.width = width;
    scan.image = std::move(c.image);
    font.scans.push_back(std::move(scan));
    ++result.written;
  }
  reindex_glyphs(font);
  return result;
}

}  // namespace quillora
