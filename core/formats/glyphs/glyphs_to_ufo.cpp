#include "core/formats/glyphs/glyphs_to_ufo.h"

#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/glyphs/glyphs_kept.h"
#include "core/formats/glyphs/glyphs_source.h"
#include "core/formats/glyphs/plist_text.h"

#include <algorithm>
#include <optional>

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

void add_glyphs_flat_axes(ufo::Designspace& doc, const Font& font) {
  const KeptValue* section = font.kept.find(kGlyphsSection);
  const KeptValue* flat = section ? section->find("flat_axes") : nullptr;
  if (!flat || font.masters.empty()) return;
  auto text = [](const KeptValue* v) { return v && v->as_text() ? *v->as_text() : std::string(); };
  auto own_value = [](const Kept& kept, const char* entry, const std::string& tag) -> std::optional<double> {
    const KeptValue* s = kept.find(kGlyphsSection);
    const KeptValue* values = s ? s->find(entry) : nullptr;
    const KeptValue* v = values ? values->find(tag) : nullptr;
    return v ? v->as_number() : std::nullopt;
  };
  // In the order of the file's axes.
  std::vector<std::pair<std::size_t, const KeptValue*>> axes;
  for (const KeptValue& a : flat->items) {
    const auto index = a.find("index") ? a.find("index")->as_number() : std::nullopt;
    axes.emplace_back(index && *index >= 0 ? std::size_t(*index) : doc.axes.size(), &a);
  }
  std::stable_sort(axes.begin(), axes.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [index, a] : axes) {
    const std::string name = text(a->find("name")), tag = text(a->find("tag"));
    const auto value = a->find("value") ? a->find("value")->as_number() : std::nullopt;
    const KeptValue* variable = a->find("variable");
    auto bound = [&](const char* key) { return variable->find(key) ? variable->find(key)->as_number() : std::nullopt; };
    if (name.empty() || tag.empty() || !value || !variable || !bound("minimum") || !bound("default") || !bound("maximum") ||
        std::any_of(doc.axes.begin(), doc.axes.end(), [&](const ufo::DsAxis& d) { return d.tag == tag || d.name == name; }))
      continue;
    ufo::DsAxis axis{.name = name,
                     .tag = tag,
                     .minimum = float(*bound("minimum")),
                     .maximum = float(*bound("maximum")),
                     .default_value = float(*bound("default"))};
    if (const KeptValue* map = variable->find("map"))
      for (const KeptValue& pair : map->items)
        if (pair.items.size() == 2 && pair.items[0].as_number() && pair.items[1].as_number())
          axis.map.push_back({float(*pair.items[0].as_number()), float(*pair.items[1].as_number())});
    doc.axes.insert(doc.axes.begin() + std::ptrdiff_t(std::min(index, doc.axes.size())), std::move(axis));
    for (std::size_t i = 0; i < doc.sources.size(); ++i) {
      const double at = i < font.masters.size() ? own_value(font.masters[i].kept, "flat_axes", tag).value_or(*value) : *value;
      doc.sources[i].location.push_back({.name = name, .xvalue = float(at)});
    }
    for (std::size_t i = 0; i < doc.instances.size() && i < font.instances.size(); ++i)
      doc.instances[i].location.push_back(
          {.name = name, .xvalue = float(own_value(font.instances[i].kept, "flat_axes", tag).value_or(*value))});
  }
}

}  // namespace quillora
