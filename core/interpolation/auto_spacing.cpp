/*
 * Measures side bearings by sampling an outline's horizontal extents at evenly spaced heights and
 * averaging the white in front of the ink on each side. The measurement reads a per-thread cache
 * keyed by glyph name and layer key, and trusts an entry only when its fingerprint matches the
 * current outline, height, width and parameters. Spacing a font measures a frozen copy while it
 * moves the live layers, so the order of the glyphs does not affect what is measured. Metric keys
 * follow a separate route: they only store the text that requests an automatic side, and the
 * measuring function is registered for them as a callback.
 */
#include "core/interpolation/auto_spacing.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/metric_keys.h"
#include "core/outline/path.h"

namespace quillora {
namespace {

constexpr int kRows = 48;
constexpr std::size_t kCacheLimit = 8192;

// There is one entry per glyph name and layer key, so measuring the same layer with other
// parameters replaces the earlier result instead of adding a second one.
struct CachedSides {
  std::uint64_t fingerprint = 0;
  double lsb = 0;
  double rsb = 0;
};

// One cache per thread: measurements on the interface thread and on workers
// never share entries. Entries are checked against the outline's fingerprint,
// so edits need no invalidation.
std::map<std::pair<std::string, std::string>, CachedSides>& side_cache() {
  thread_local std::map<std::pair<std::string, std::string>, CachedSides> cache;
  return cache;
}

// FNV-1a over the bytes of the outline's elements, the height and parameters.
struct Fingerprint {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  }
  // Hashes the bit pattern, not the value: 0.0 and -0.0 give different fingerprints, which costs a
  // fresh measurement but never a wrong hit.
  void number(double v) { bytes(&v, sizeof v); }
};

// The measurement depends on these four numbers as well as on the outline. Any input added to the
// measurement must be hashed here too, or a stale result would be returned after it changes.
void add_measure_inputs(Fingerprint& f, double height, double width, const SpacingParams& params) {
  f.number(height);
  f.number(width);
  f.number(params.space);
  f.number(params.depth);
}

// A plain layer's outline is its contours: hashing their nodes spares
// building the path on every cache hit.
std::uint64_t contour_fingerprint(const Layer& layer, double height, const SpacingParams& params) {
  const double width = layer.width;
  Fingerprint f;
  for (const Contour& c : layer.contours) {
    const unsigned char closed = c.closed ? 1 : 0;
    f.bytes(&closed, 1);
    for (const Node& n : c.nodes) {
      const auto kind = static_cast<unsigned char>(n.kind);
      f.bytes(&kind, 1);
      f.number(n.x);
      f.number(n.y);
    }
  }
  add_measure_inputs(f, height, width, params);
  return f.h;
}

// Used for layers with a brush or components. Hashing the finished path catches a change in a base
// glyph, which the layer's own data would not show.
std::uint64_t path_fingerprint(const Path& path, double height, double width, const SpacingParams& params) {
  Fingerprint f;
  for (const PathElement& e : path.elements) {
    const auto kind = static_cast<unsigned char>(e.verb);
    f.bytes(&kind, 1);
    for (int i = 0; i < verb_point_count(e.verb); ++i) {
      f.number(e.pt(i).x);
      f.number(e.pt(i).y);
    }
  }
  add_measure_inputs(f, height, width, params);
  return f.h;
}

// The pointer refers into the glyph's own map, so it is valid only while that glyph and its layer
// entry stay in place; null means the key is absent.
const Layer* layer_under(const Glyph& glyph, std::string_view key) {
  const auto it = glyph.layers.find(key);
  return it == glyph.layers.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<std::pair<double, double>> measure_side_bearings(const Font& font, const Glyph& glyph,
                                                               std::string_view layer_key,
                                                               const SpacingParams& params) {
  const Layer* source = layer_under(glyph, layer_key);
  if (!source || (source->contours.empty() && source->components.empty())) return std::nullopt;
  const Master* master = master_by_id(font, layer_key);
  if (!master) return std::nullopt;
  // Everything that is not Lower, figures included, is measured over the capital height.
  const double h = glyph_category(glyph) == GlyphCategory::Lower ? master->x_height : master->cap_height;
  // The cache is consulted before anything is measured. A layer with
  // neither brush nor components is fingerprinted from its contours before
  // any path is built.
  const bool plain = !source->ink && source->components.empty();
  Path path;
  if (!plain) {
    path = inked_decomposed_outline(font, *source, layer_key);
    if (path.empty()) return std::nullopt;
  }
  // Failed measurements are not stored, so a layer that yields no result goes through the whole
  // attempt again on each call.
  const std::uint64_t fingerprint =
      plain ? contour_fingerprint(*source, h, params) : path_fingerprint(path, h, source->width, params);
  auto& cache = side_cache();
  std::pair<std::string, std::string> cache_key{glyph.name, std::string(layer_key)};
  if (const auto hit = cache.find(cache_key); hit != cache.end() && hit->second.fingerprint == fingerprint)
    return std::pair{hit->second.lsb, hit->second.rsb};
  if (plain) {
    path = decomposed_outline(font, *source, layer_key);
    if (path.empty()) return std::nullopt;
  }

  const auto box = path_bounds(path);
  if (!box) return std::nullopt;
  const double x0 = box->x_min, y0 = box->y_min, x1 = box->x_max, y1 = box->y_max;
  // The band is the part of the drawing between the baseline and h. With h = 500, a box from -200
  // to 520 gives 0 to 500. A box from -100 to -20 lies below the baseline and gives 0 to 1; that
  // is under 10 units, so the band becomes the whole drawing, -100 to -20.
  double bottom = std::min(std::max(y0, 0.0), h - 1);
  double top = std::max(std::min(h, y1), 1.0);
  if (top - bottom < 10) {
    bottom = y0;
    top = y1;
  }
  const double band = top - bottom;
  // Written as a negated comparison so that a NaN band is rejected together with a zero or
  // negative one.
  if (!(band > 0)) return std::nullopt;

  const auto segments = geom::path_segments(path, true);
  std::optional<std::pair<double, double>> rows[kRows];
  double left_ref = INFINITY, right_ref = -INFINITY;
  std::vector<double> heights(kRows);
  // Samples sit in the middle of their rows, never on the band's edges, where a flat stem end
  // would make the extent ambiguous. A band from 0 to 480 is sampled at 5, 15, and so on up to
  // 475.
  for (int i = 0; i < kRows; ++i) heights[i] = bottom + (i + 0.5) * band / kRows;
  const auto extents = geom::horizontal_extents(segments, heights);
  for (int i = 0; i < kRows; ++i) {
    rows[i] = extents[i];
    if (rows[i]) {
      left_ref = std::min(left_ref, rows[i]->first);
      right_ref = std::max(right_ref, rows[i]->second);
    }
  }
  // No row met the outline, so the references are still infinite. The box sides stand in for them,
  // and each row below then counts the full cap.
  if (!std::isfinite(left_ref) || !std::isfinite(right_ref)) {
    left_ref = x0;
    right_ref = x1;
  }
  // The depth is a percentage of the band height: depth 15 over a band of 500 caps the white at 75
  // units per row.
  const double cap = params.depth * band / 100;
  double white_left = 0, white_right = 0;
  for (const auto& row : rows) {
    // A row without ink counts as white to the full cap. The same value remains when a difference
    // comes out as NaN, so one bad row cannot spoil the sums.
    double wl = cap, wr = cap;
    if (row) {
      const double l = std::min(row->first - left_ref, cap);
      const double r = std::min(right_ref - row->second, cap);
      if (!std::isnan(l)) wl = l;
      if (!std::isnan(r)) wr = r;
    }
    white_left += wl;
    white_right += wr;
  }
  // std::round rounds halves away from zero.
  double lsb = std::round(params.space - 0.5 * white_left / kRows - (left_ref - x0));
  // The white is measured from the outermost ink inside the band, the side bearing from the box,
  // so the distance between the two is subtracted. With space 50, a white sum of 960 over 48 rows
  // and 3 units between reference and box, the side is 50 - 10 - 3 = 37.
  double rsb = std::round(params.space - 0.5 * white_right / kRows - (x1 - right_ref));
  // A side whose ink reaches past the origin or the advance, under the
  // neighbour (the tail of a j, the hook of an f), keeps that overhang as
  // drawn: the white beside the band says nothing of how far it may reach.
  if (x0 < 0) lsb = x0;
  if (source->width - x1 < 0) rsb = source->width - x1;
  // The cache is emptied as a whole once it has outgrown the limit; the only cost is measuring
  // those layers again.
  if (cache.size() > kCacheLimit) cache.clear();
  cache[std::move(cache_key)] = {fingerprint, lsb, rsb};
  return std::pair{lsb, rsb};
}

std::vector<std::size_t> spacing_targets(const Font& font) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const Glyph& g = *font.glyphs[i];
    if (glyph_is_letter(g) || glyph_category(g) == GlyphCategory::Figure) out.push_back(i);
  }
  return out;
}

std::size_t auto_space(Font& font, std::string_view master_id, const std::vector<std::size_t>& glyphs,
                       const SpacingParams& params, TaskProgress& progress) {
  const std::vector<std::size_t> targets = glyphs.empty() ? spacing_targets(font) : glyphs;
  // Every measurement reads the font as it was, so a composite is measured
  // with the old outlines of its base glyphs.
  const Font before = font;
  progress.total.store(targets.size());
  std::size_t count = 0;
  for (std::size_t index : targets) {
    if (progress.cancelled()) break;
    // The step is taken before the checks that skip a glyph, so skipped targets also count towards
    // the total.
    progress.step();
    if (index >= before.glyphs.size()) continue;
    const Glyph& old_glyph = *before.glyphs[index];
    const Layer* old_layer = layer_under(old_glyph, master_id);
    if (!old_layer || old_layer->contours.empty()) continue;
    const auto sides = measure_side_bearings(before, old_glyph, master_id, params);
    if (!sides) continue;
    Glyph& glyph = font.glyphs[index].edit();
    // The layer found earlier belongs to the copy; the one to be changed must be looked up again
    // in the live glyph.
    const auto live = glyph.layers.find(master_id);
    if (live == glyph.layers.end()) continue;
    Layer& layer = live->second;
    // The box has to be taken before the layer moves, because both the shift and the new width are
    // derived from it.
    const auto box = decomposed_bounds(before, inked_layer_as_drawn(layer), master_id);
    if (!box) continue;
    const double dx = sides->first - box->x_min;
    const double old_width = layer.width;
    transform_layer(layer, Affine{1, 0, 0, 1, dx, 0});
    // The width absorbs the shift and the change of the right side. A box from 40 to 460 in a
    // width of 500 with new sides 30 and 50 moves by -10; the old right side was 40, so the width
    // is 500 - 10 + 10 = 500, and the box now ends at 450.
    layer.width = std::round(old_width + dx + (sides->second - (old_width - box->x_max)));
    ++count;
  }
  return count;
}

std::size_t auto_space(Font& font, std::string_view master_id, const std::vector<std::size_t>& glyphs,
                       const SpacingParams& params) {
  TaskProgress unwatched;
  return auto_space(font, master_id, glyphs, params, unwatched);
}

std::size_t set_auto_metric_keys(Font& font, const std::vector<std::size_t>& glyphs) {
  const std::vector<std::size_t> targets = glyphs.empty() ? spacing_targets(font) : glyphs;
  std::size_t count = 0;
  for (std::size_t index : targets) {
    if (index >= font.glyphs.size()) continue;
    // The layers are first read without calling edit(), so a glyph with nothing drawn is neither
    // opened for editing nor counted.
    bool keyed = false;
    for (const auto& entry : font.glyphs[index]->layers) keyed = keyed || !entry.second.contours.empty();
    if (!keyed) continue;
    for (auto& entry : font.glyphs[index].edit().layers) {
      if (entry.second.contours.empty()) continue;
      entry.second.lsb_key = "=auto";
      entry.second.rsb_key = "=auto";
    }
    ++count;
  }
  return count;
}

void install_auto_spacing_measure() { set_auto_sidebearings(&measure_side_bearings); }

}  // namespace quillora
