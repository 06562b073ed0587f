/*
 * Measures where a glyph's outline crosses a horizontal line and keeps anchors named "entry" and
 * "exit" at those crossings. connection_points does the measuring without changing the font;
 * placing, refitting and the staleness check all rely on it, so they share one idea of the right
 * position. Glyphs are read through their shared handles and written through edit_glyph. Apart
 * from this, the last two functions copy lower-case glyphs under suffixed names and fill in
 * default settings.
 */
#include "core/glyphdata/cursive.h"

#include <algorithm>
#include <cmath>

#include "base/lang_text.h"
#include "core/glyphdata/categories.h"
#include "core/glyphdata/charsets.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/path.h"

namespace quillora {

namespace {

bool is_connection_anchor(const Anchor& a) { return a.name == "entry" || a.name == "exit"; }

bool remove_connection_anchors(Layer& layer) {
  const auto before = layer.anchors.size();
  std::erase_if(layer.anchors, is_connection_anchor);
  return layer.anchors.size() != before;
}

void append_connection_anchors(Layer& layer, const std::pair<double, double>& points, double y) {
  layer.anchors.push_back({"entry", points.first, y});
  layer.anchors.push_back({"exit", points.second, y});
}

const Anchor* first_anchor_named(const Layer& layer, std::string_view name) {
  for (const Anchor& a : layer.anchors)
    if (a.name == name) return &a;
  return nullptr;
}

}  // namespace

double connection_height(const Font& font, std::string_view master_id) {
  const Master* master = master_by_id(font, master_id);
  // The font must have at least one master here, since front() of an empty list is undefined.
  if (!master) master = &font.masters.front();
  // Guides are tried in stored order and the angle must match exactly: 0, 180 and -180 pass, 0.5
  // does not.
  for (const Guide& g : master->guides) {
    // Horizontal: the angle is a multiple of 180 degrees.
    if (std::fmod(std::fabs(g.angle), 180.0) == 0.0) return g.y;
  }
  return master->x_height / 2;
}

bool is_lowercase_glyph(const Glyph& glyph) {
  if (glyph_category(glyph) == GlyphCategory::Lower) return true;
  const std::string_view name = glyph.name;
  // The part before the first dot is classified on its own, so "a.init" is judged as "a". A name
  // starting with a dot, such as ".notdef", has no such part and is refused.
  const auto dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return glyph_category_of(name.substr(0, dot), {}) == GlyphCategory::Lower;
}

std::optional<std::pair<double, double>> connection_points(const Font& font, const Layer& layer,
                                                           std::string_view master_id, double y) {
  const Path outline = decomposed_outline(font, layer, master_id);
  const std::optional<Rect> box = path_bounds(outline);
  if (outline.elements.empty() || !box || !(box->x_max > box->x_min)) return std::nullopt;
  std::optional<double> low, high;
  for (const geom::PathSegment& s : geom::path_segments(outline, false)) {
    for (const geom::SegmentCrossing& c : geom::segment_line_crossings(s, {-1000000, y}, {1000000, y})) {
      // The first crossing sets both ends and later ones can only widen them: crossings at 130,
      // 52.4 and 410.6 give (52, 411) after rounding.
      low = std::min(low.value_or(c.point.x), c.point.x);
      high = std::max(high.value_or(c.point.x), c.point.x);
    }
  }
  // low and high are set together, so testing one is enough.
  if (!low) return std::pair{std::round(box->x_min), std::round(box->x_max)};
  return std::pair{std::round(*low), std::round(*high)};
}

std::size_t place_connection_anchors(Font& font, std::string_view master_id, double y) {
  std::size_t placed = 0;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& glyph = *font.glyphs[i];
    if (!is_lowercase_glyph(glyph)) continue;
    const auto it = glyph.layers.find(master_id);
    if (it == glyph.layers.end()) continue;
    const auto points = connection_points(font, it->second, master_id, y);
    // The layer is looked up again after edit_glyph, because the glyph read above may be storage
    // shared with another font value. The old pair is removed even when no points were found; such
    // a glyph ends without anchors and is not counted.
    Layer& layer = edit_glyph(font, i).layers.find(master_id)->second;
    remove_connection_anchors(layer);
    if (points) {
      append_connection_anchors(layer, *points, y);
      ++placed;
    }
  }
  return placed;
}

std::size_t refit_connection_anchors(Font& font) {
  std::size_t changed = 0;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    bool glyph_changed = false;
    for (const auto& [key, layer] : font.glyphs[i]->layers) {
      const auto first = std::find_if(layer.anchors.begin(), layer.anchors.end(), is_connection_anchor);
      if (first == layer.anchors.end()) continue;
      // Whichever of the two anchors comes first gives the height for both: an entry at 200
      // followed by an exit at 220 puts both at 200. A layer holding only one of them comes out
      // with the pair.
      const double height = first->y;
      const auto points = connection_points(font, layer, key, height);
      Layer refitted = layer;
      remove_connection_anchors(refitted);
      if (points) append_connection_anchors(refitted, *points, height);
      if (refitted.anchors == layer.anchors) continue;
      // Written through the handle only when something moved, so untouched
      // glyphs keep sharing their storage.
      edit_glyph(font, i).layers.find(key)->second.anchors = std::move(refitted.anchors);
      glyph_changed = true;
    }
    // Adds 0 or 1, so a glyph with several changed layers counts once.
    changed += glyph_changed;
  }
  return changed;
}

std::vector<std::string> stale_connection_anchors(const Font& font) {
  std::vector<std::string> stale;
  for (const auto& glyph : font.glyphs) {
    for (const auto& [key, layer] : glyph->layers) {
      const Anchor* entry = first_anchor_named(layer, "entry");
      const Anchor* exit = first_anchor_named(layer, "exit");
      if (!entry && !exit) continue;
      const auto points = connection_points(font, layer, key, entry ? entry->y : exit->y);
      // Only x is compared, and 40 itself is still accepted: with the outline's left crossing at
      // 100, an entry at 140 passes and one at 141 is stale. An outline that yields no points
      // makes its anchors stale.
      const bool off = !points || (entry && std::fabs(entry->x - points->first) > 40) ||
                       (exit && std::fabs(exit->x - points->second) > 40);
      if (off) {
        stale.push_back(glyph->name);
        break;
      }
    }
  }
  return stale;
}

std::size_t clear_connection_anchors(Font& font) {
  std::size_t cleared = 0;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    bool has = false;
    for (const auto& [key, layer] : font.glyphs[i]->layers)
      has |= std::any_of(layer.anchors.begin(), layer.anchors.end(), is_connection_anchor);
    // Leaving before edit_glyph keeps glyphs without these anchors from being opened for writing.
    if (!has) continue;
    for (auto& [key, layer] : edit_glyph(font, i).layers) remove_connection_anchors(layer);
    ++cleared;
  }
  return cleared;
}

std::size_t make_initial_final_forms(Font& font, const std::vector<std::string>& suffixes) {
  // The letters are gathered before anything is inserted, so the walk never runs over a list that
  // is growing. The indices are used again below, which relies on insert_glyph leaving existing
  // glyphs in place.
  std::vector<std::size_t> bases;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = *font.glyphs[i];
    if (g.name.find('.') == std::string::npos && g.export_ && glyph_category(g) == GlyphCategory::Lower)
      bases.push_back(i);
  }
  std::size_t created = 0;
  for (const std::size_t i : bases) {
    for (const std::string& suffix : suffixes) {
      const std::string name = font.glyphs[i]->name + "." + suffix;
      if (glyph_index(font, name)) continue;
      Glyph copy = *font.glyphs[i];
      copy.name = name;
      // The code points stay with the base letter alone; otherwise two glyphs would claim the same
      // character.
      copy.unicodes.clear();
      copy.note.clear();
      insert_glyph(font, std::move(copy));
      ++created;
    }
  }
  if (created) reindex_glyphs(font);
  return created;
}

HandwrittenSettings handwritten_preset(Lang lang) {
  HandwrittenSettings h;
  h.family = tr(lang, "Manuscrite", "Handwritten");
  const auto presets = brush_presets();
  if (!presets.empty()) h.brush = presets.front();
  return h;
}

}  // namespace quillora
