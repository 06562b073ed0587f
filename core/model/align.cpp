/*
 * Places a composite's components in order against a running list of anchors: each one with a base
 * adds or moves entries, and the next aligned one is shifted so that its mark anchor meets its
 * target. align_parts does this on the components and width it is handed, so callers can try an
 * alignment on copies and leave the glyph alone when nothing changes. A base may itself be a
 * composite whose width follows another, so realign_components repeats whole-font passes.
 */
#include "core/model/align.h"

#include <algorithm>
#include <cmath>

#include "core/model/glyph_set.h"

namespace quillora {

namespace {

bool is_mark_anchor(std::string_view name) { return name.size() >= 2 && name.front() == '_'; }
bool is_exposed(std::string_view name) { return name.empty() || name.front() != '_'; }

const Layer* base_layer(const Font& font, const Component& component, std::string_view key) {
  const Glyph* glyph = glyph_by_name(font, component.base);
  if (!glyph) return nullptr;
  auto it = glyph->layers.find(key);
  return it == glyph->layers.end() ? nullptr : &it->second;
}

bool has_aligned(const Layer& layer) {
  return std::any_of(layer.components.begin(), layer.components.end(),
                     [](const Component& c) { return c.aligned; });
}

bool glyph_has_aligned(const Glyph& glyph) {
  return std::any_of(glyph.layers.begin(), glyph.layers.end(),
                     [](const auto& entry) { return has_aligned(entry.second); });
}

// The anchors exposed so far to later components, unique names in order of
// first appearance.
struct AnchorList {
  std::vector<Anchor> entries;
  const Anchor* find(std::string_view name) const {
    for (const Anchor& a : entries)
      if (a.name == name) return &a;
    return nullptr;
  }
  // A repeated name moves its existing entry, which is how marks stack: with "top" at (300, 700),
  // an accent whose own "top" lands at (300, 850) moves the entry there, and the next "_top" mark
  // attaches at 850.
  void expose(const Layer& layer, const Affine& xform) {
    for (const Anchor& anchor : layer.anchors) {
      if (!is_exposed(anchor.name)) continue;
      Point p = apply(xform, {anchor.x, anchor.y});
      auto it = std::find_if(entries.begin(), entries.end(),
                             [&](const Anchor& a) { return a.name == anchor.name; });
      if (it != entries.end()) {
        it->x = p.x;
        it->y = p.y;
      } else {
        entries.push_back({anchor.name, p.x, p.y});
      }
    }
  }
};

bool linear_is_identity(const Affine& t) {
  return t.xx == 1 && t.xy == 0 && t.yx == 0 && t.yy == 1;
}

bool is_mark_layer(const Layer& layer) {
  return layer.width == 0 || std::any_of(layer.anchors.begin(), layer.anchors.end(),
                                         [](const Anchor& a) { return is_mark_anchor(a.name); });
}

}  // namespace

bool has_aligned_components(const Font& font) {
  return std::any_of(font.glyphs.begin(), font.glyphs.end(),
                     [](const GlyphHandle& g) { return glyph_has_aligned(*g); });
}

namespace {

// Aligns `components` and `width`, a working copy of those of `layer`, against
// the font; the layer's outline and metric keys are only read (a drawn outline
// or a key keeps the width). True when the copy changed. Only the parts
// aligning may change are copied, not the layer's outlines.
bool align_parts(const Font& font, const Layer& layer, std::vector<Component>& components, double& width,
                 std::string_view key) {
  if (!std::any_of(components.begin(), components.end(), [](const Component& c) { return c.aligned; })) return false;
  bool changed = false;
  Component& first = components.front();
  // An aligned first component has nothing before it to attach to, so it goes to the origin, even
  // when its base is missing.
  if (first.aligned && (first.xform.dx != 0 || first.xform.dy != 0 || std::isnan(first.xform.dx) ||
                        std::isnan(first.xform.dy))) {
    first.xform.dx = 0;
    first.xform.dy = 0;
    changed = true;
  }
  const Layer* first_base = base_layer(font, first, key);
  if (!first_base) return changed;

  AnchorList list;
  list.expose(*first_base, first.xform);
  bool width_follows = std::all_of(components.begin(), components.end(),
                                   [](const Component& c) {
                                     return c.aligned && linear_is_identity(c.xform);
                                   });
  for (std::size_t i = 1; i < components.size(); ++i) {
    Component& c = components[i];
    const Layer* base = base_layer(font, c, key);
    if (!base) {
      // Without its base this component stays put and exposes nothing, and it cannot be shown to
      // be a mark, so the width is kept.
      width_follows = false;
      continue;
    }
    // A later component that is not a mark, such as a second letter, means the first base's width
    // is not that of the whole.
    if (!is_mark_layer(*base)) width_follows = false;
    if (c.aligned && !base->anchors.empty() && !list.entries.empty()) {
      for (const Anchor& mark : base->anchors) {
        if (!is_mark_anchor(mark.name)) continue;
        const Anchor* target = list.find(std::string_view(mark.name).substr(1));
        if (!target) continue;
        // Solves for the shift that puts the transformed mark on the target. With the target at
        // (300, 700) and the mark at (100, 500), an unscaled component gets (200, 200); at half
        // scale it gets (250, 450).
        const double dx = target->x - (c.xform.xx * mark.x + c.xform.yx * mark.y);
        const double dy = target->y - (c.xform.xy * mark.x + c.xform.yy * mark.y);
        // The tolerance keeps rounding from counting as a change and causing more passes; written
        // as a negated <=, the test also replaces a NaN shift.
        if (!(std::abs(dx - c.xform.dx) <= 1e-9) || !(std::abs(dy - c.xform.dy) <= 1e-9)) {
          c.xform.dx = dx;
          c.xform.dy = dy;
          changed = true;
        }
        break;
      }
    }
    // Exposed after placement, so the list holds the final position; components that are not
    // aligned are exposed too, where they stand.
    list.expose(*base, c.xform);
  }

  width_follows = width_follows && layer.contours.empty() && !layer.lsb_key && !layer.rsb_key &&
                  !layer.width_key;
  if (width_follows && width != first_base->width) {
    width = first_base->width;
    changed = true;
  }
  return changed;
}

}  // namespace

bool align_components_of_glyph(const Font& font, Layer& layer, std::string_view key) {
  return align_parts(font, layer, layer.components, layer.width, key);
}

bool realign_layer(Font& font, std::size_t glyph, const std::string& key) {
  const Layer& layer = font.glyphs[glyph]->layers.at(key);
  std::vector<Component> components = layer.components;
  double width = layer.width;
  if (!align_parts(font, layer, components, width, key)) return false;
  Layer& target = edit_glyph(font, glyph).layers[key];
  target.components = std::move(components);
  target.width = width;
  return true;
}

std::uint64_t realign_components(Font& font) {
  if (!has_aligned_components(font)) return 0;
  std::uint64_t total = 0;
  // Suppose A is built on B and B on C, stored in that order, with C 600 wide and the others 500:
  // pass 1 widens B, pass 2 widens A, pass 3 writes nothing and ends the loop.
  for (int pass = 0; pass < kMaxAlignPasses; ++pass) {
    std::uint64_t updates = 0;
    for (std::size_t g = 0; g < font.glyphs.size(); ++g) {
      if (!glyph_has_aligned(*font.glyphs[g])) continue;
      // The keys are copied first because realign_layer may write to this glyph's layers while the
      // loop runs.
      std::vector<std::string> keys;
      for (const auto& [key, layer] : font.glyphs[g]->layers) keys.push_back(key);
      for (const std::string& key : keys)
        if (realign_layer(font, g, key)) ++updates;
    }
    total += updates;
    if (updates == 0) break;
  }
  return total;
}

std::uint64_t set_components_aligned(Font& font, const std::vector<std::string>& names, bool on) {
  std::uint64_t changed = 0;
  for (const std::string& name : names) {
    auto index = glyph_index(font, name);
    if (!index) continue;
    const Glyph& glyph = *font.glyphs[*index];
    // Checked by reading first, so a glyph whose flags already match is not opened for editing; a
    // name listed twice is counted once.
    bool differs = false;
    for (const auto& [key, layer] : glyph.layers)
      for (const Component& c : layer.components) differs = differs || c.aligned != on;
    if (!differs) continue;
    for (auto& [key, layer] : edit_glyph(font, *index).layers)
      for (Component& c : layer.components)
        if (c.aligned != on) {
          c.aligned = on;
          ++changed;
        }
  }
  // Covers the whole font, even when no flag changed; its updates are not in the returned count.
  realign_components(font);
  return changed;
}

void mark_components_aligned(Font& font, std::size_t glyph_index) {
  if (glyph_index >= font.glyphs.size()) return;
  for (auto& [key, layer] : edit_glyph(font, glyph_index).layers)
    for (std::size_t i = 0; i < layer.components.size(); ++i) {
      Component& c = layer.components[i];
      c.aligned = i > 0 || (c.xform.dx == 0 && c.xform.dy == 0);
    }
}

std::optional<Font> font_with_aligned_components(const Font& font) {
  if (!has_aligned_components(font)) return std::nullopt;
  Font copy = font;
  if (realign_components(copy) == 0) return std::nullopt;
  return copy;
}

void keep_settled_alignments(Font& font) {
  for (std::size_t gi = 0; gi < font.glyphs.size(); ++gi) {
    std::vector<std::string> unsettled;
    for (const auto& [key, layer] : font.glyphs[gi]->layers) {
      const bool any = std::any_of(layer.components.begin(), layer.components.end(),
                                   [](const Component& c) { return c.aligned; });
      if (!any) continue;
      // A trial on copies whose result is dropped. A differing width alone fails it: a layer 500
      // wide that should follow a 600 base is unsettled even with its marks in place.
      std::vector<Component> components = layer.components;
      double width = layer.width;
      if (align_parts(font, layer, components, width, key)) unsettled.push_back(key);
    }
    if (unsettled.empty()) continue;
    Glyph& g = edit_glyph(font, gi);
    // Only flags change here, and align_parts never reads the flags of a base, so the outcome does
    // not depend on the order of the glyphs.
    for (const auto& key : unsettled)
      for (auto& c : g.layers[key].components) c.aligned = false;
  }
}

}  // namespace quillora
