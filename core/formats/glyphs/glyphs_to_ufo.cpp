#include "core/formats/glyphs/glyphs_to_ufo.h"

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/glyphs/glyphs_source.h"
#include "core/formats/glyphs/plist_text.h"

namespace quillora {

std::vector<std::pair<std::string, Layer>> glyphs_other_layers(const Glyph& glyph, std::string_view master_id) {
  std::vector<std::pair<std::string, Layer>> out;
  const KeptValue* section = glyph.kept.find(kGlyphsSection);
  const KeptValue* others = section ? section->find("other_layers") : nullptr;
  if (!others) return out;
  for (const KeptValue& whole : others->items) {
    const KeptValue* master = whole.find("associatedMasterId");
    const KeptValue* name = whole.find("name");
    if (!master || !master->as_text() || *master->as_text() != master_id || !name || !name->as_text() ||
        name->as_text()->empty())
      continue;
    // Colour, bracket and other special layers carry attributes: only plain
    // named layers (backups above all) are layers of the master's UFO.
    if (const KeptValue* attr = whole.find("attr"); attr && !attr->items.empty()) continue;
    // The kept layer is read again as the file gave it; its messages are
    // never shown, so any language serves.
    auto doc = glyphs::parse_plist_text(glyphs_value_text(whole), Lang::En);
    if (!doc) continue;
    out.emplace_back(*name->as_text(), convert_glyphs_layer(glyphs::read_glyphs_layer(*doc, 3)));
  }
  return out;
}

std::vector<std::string> glyphs_component_anchors(const Layer& layer) {
  std::vector<std::string> out(layer.components.size());
  const KeptValue* section = layer.kept.find(kGlyphsSection);
  const KeptValue* extras = section ? section->find("components") : nullptr;
  if (!extras) return out;
  for (std::size_t i = 0; i < layer.components.size() && i < extras->items.size(); ++i) {
    const KeptValue& extra = extras->items[i];
    const KeptValue* ref = extra.find("ref");
    const KeptValue* anchor = extra.find("anchor");
    if (ref && ref->as_text() && *ref->as_text() == layer.components[i].base && anchor && anchor->as_text())
      out[i] = *anchor->as_text();
  }
  return out;
}

}  // namespace quillora
