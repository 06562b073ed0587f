#include "core/outline/component_snap.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/model/glyph_set.h"

namespace quillora {

namespace {

const Layer* base_layer_of(const Font& font, const Component& component, std::string_view key) {
  const Glyph* glyph = glyph_by_name(font, component.base);
  if (!glyph) return nullptr;
  auto it = glyph->layers.find(key);
  return it == glyph->layers.end() ? nullptr : &it->second;
}

bool starts_with_underscore(std::string_view name) { return !name.empty() && name.front() == '_'; }

// The anchors offered to later components, in the composite's coordinates.
// Names may repeat (the first base layer can hold two of a name); lookups take
// the first.
struct RunningAnchors {
  std::vector<Anchor> list;

  Anchor* find(std::string_view name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Anchor& a) { return a.name == name; });
    return it == list.end() ? nullptr : &*it;
  }
  void offer(const std::string& name, Point p) {
    if (Anchor* a = find(name)) {
      a->x = p.x;
      a->y = p.y;
    } else {
      list.push_back({name, p.x, p.y});
    }
  }
};

}  // namespace

void snap_components_to_anchors(const Font& font, Layer& layer, std::string_view layer_key) {
  if (layer.components.size() < 2) return;
  const Component& first = layer.components.front();
  const Layer* first_base = base_layer_of(font, first, layer_key);
  if (!first_base) return;
  const double width = first_base->width;  // read before the layer changes: it may be that layer

  RunningAnchors running;
  for (const Anchor& a : first_base->anchors) {
    Point p = apply(first.xform, {a.x, a.y});
    running.list.push_back({a.name, p.x, p.y});
  }

  for (std::size_t i = 1; i < layer.components.size(); ++i) {
    Component& mark = layer.components[i];
    const Layer* base = base_layer_of(font, mark, layer_key);
    if (!base || base->anchors.empty() || running.list.empty()) continue;
    const Anchor* attach = nullptr;
    const Anchor* target = nullptr;
    for (const Anchor& a : base->anchors) {
      if (!starts_with_underscore(a.name)) continue;
      target = running.find(std::string_view(a.name).substr(1));
      if (target) {
        attach = &a;
        break;
      }
    }
    if (!attach) continue;
    const double dx = target->x - attach->x, dy = target->y - attach->y;
    mark.xform = translation(dx, dy);
    // Copied first: offering can move the very anchor `target` points into.
    std::vector<Anchor> exposed;
    for (const Anchor& a : base->anchors)
      if (!starts_with_underscore(a.name)) exposed.push_back({a.name, a.x + dx, a.y + dy});
    for (const Anchor& a : exposed) running.offer(a.name, {a.x, a.y});
  }
  layer.width = width;
}

}  // namespace quillora
