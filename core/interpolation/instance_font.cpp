/*
 * Turns a font with several masters into a single-master one by evaluating it at a location. The
 * location and the masters are checked first; then the normalized masters and the normalized
 * target are computed once, and the metrics, kerning pairs and glyph layers are all interpolated
 * against them. The work goes into a copy, so the caller's font is unchanged. The order of the
 * masters in the source font is the shared index: per-master values, glyph sources and the nearest
 * master's number follow it.
 */
#include "core/interpolation/instance_font.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/common/text.h"
#include "core/interpolation/variation_model.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"
#include "core/model/outline.h"

namespace quillora {
namespace {

// Halves away from zero.
double round_unit(double v) { return std::round(v); }


// Gives the message for the first value that is NaN or infinite, before interpolation can spread
// it through metrics and drawings. The format string is picked by language at run time, hence
// fmt::runtime.
std::optional<std::string> location_problem(const Location& location, Lang lang) {
  for (const auto& [tag, value] : location)
    if (!std::isfinite(value))
      return fmt::format(fmt::runtime(tr(lang, "emplacement de l\u2019instance invalide\xC2\xA0: la valeur de {} n\u2019est pas un nombre fini",
                                                 "invalid instance location: the value of {} is not a finite number")),
                         tag);
  return std::nullopt;
}

// Wraps each number in a list of one so that the general list interpolation can serve for plain
// numbers. per_master needs one entry per master, in master order, since values are matched to
// masters by position.
double interpolate_number(const MasterModel& masters, const NormalizedLocation& target,
                          const std::vector<double>& per_master) {
  std::vector<std::vector<double>> values;
  values.reserve(per_master.size());
  for (double v : per_master) values.push_back({v});
  return interpolate_values(masters.model, values, target).front();
}

void interpolate_metrics(const std::vector<Master>& sources, const MasterModel& masters,
                         const NormalizedLocation& target, Master& out) {
  for (double Master::*field : {&Master::ascender, &Master::descender, &Master::x_height, &Master::cap_height,
                                &Master::italic_angle, &Master::line_gap}) {
    std::vector<double> per_master;
    for (const Master& m : sources) per_master.push_back(m.*field);
    const double v = interpolate_number(masters, target, per_master);
    out.*field = field == &Master::italic_angle ? v : round_unit(v);
  }
}

// Every pair of any master, each master's value for exactly that pair (0 where
// it has none or holds a value that is not a finite number), interpolated.
KerningMap interpolate_kerning(const std::vector<Master>& sources, const MasterModel& masters,
                               const NormalizedLocation& target) {
  // The views point into the sources' kerning keys, which stay unmodified here. The set keeps a
  // pair found in several masters from being interpolated more than once.
  std::set<std::pair<std::string_view, std::string_view>> pairs;
  for (const Master& m : sources)
    for (const auto& [first, seconds] : m.kerning)
      for (const auto& [second, value] : seconds) pairs.emplace(first, second);
  KerningMap out;
  std::vector<double> per_master(sources.size());
  for (const auto& [first, second] : pairs) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
      // The vector is reused from pair to pair, so without this reset a master lacking the pair
      // would keep the previous pair's value.
      per_master[i] = 0;
      const auto f = sources[i].kerning.find(first);
      if (f == sources[i].kerning.end()) continue;
      const auto s = f->second.find(second);
      if (s != f->second.end() && std::isfinite(s->second)) per_master[i] = s->second;
    }
    const double v = round_unit(interpolate_number(masters, target, per_master));
    // A pair that rounds to zero is left out: 0.4 gives no entry, and neither does -0.4, whose
    // rounded -0 compares equal to 0.
    if (v != 0 && std::isfinite(v)) out[std::string(first)][std::string(second)] = v;
  }
  return out;
}

// The fallbacks serve only when interpolation gives nothing, and the rounding at the end applies
// to whichever layer was chosen. A glyph without any drawing still gets an empty layer, so the
// caller can store the result unconditionally.
Layer instance_layer(const MasterModel& masters, const Glyph& glyph, std::size_t nearest,
                     const NormalizedLocation& target) {
  GlyphSources sources = glyph_sources(masters, glyph);
  std::optional<Layer> layer = interpolate_sources(masters, sources, target);
  if (!layer) {
    // The nearest master's drawing, else the first drawing there is, else nothing.
    if (sources.masters[nearest]) {
      layer = std::move(sources.masters[nearest]);
    } else {
      for (auto& m : sources.masters)
        if (m) {
          layer = std::move(m);
          break;
        }
      if (!layer && !sources.intermediates.empty()) layer = std::move(sources.intermediates.front());
      if (!layer) layer = Layer{};
    }
  }
  round_layer_keeping_quadratics(*layer);
  // Dereferencing the optional gives an lvalue, which a plain return would copy.
  return std::move(*layer);
}

}  // namespace

Result<Font> interpolate_font_at(const Font& font, const Location& location, std::string_view name, Lang lang) {
  if (auto problem = location_problem(location, lang)) return fail(*problem);
  if (auto problem = default_master_problem(font, lang)) return fail(*problem);

  // Both are taken from the original font, because the copy loses its axes and its masters below.
  const MasterModel masters = normalized_master_locations(font);
  const NormalizedLocation target = normalize_location(font.axes, location);
  const Master& nearest_source = nearest_master(font, location);
  // The index is found from the address, so nearest_source must refer to an element of
  // font.masters itself, not to a copy.
  const std::size_t nearest = static_cast<std::size_t>(&nearest_source - font.masters.data());

  Font out = font;
  out.scans.clear();
  // The glyphs are read as the rules leave them at the location, and the
  // rules stay listed in the instance.
  apply_rules_at_location(out, location);
  out.rules = font.rules;
  // The glyph handles are shared, so reading the font as the rules left it
  // costs no copy; each glyph is replaced whole below.
  const std::vector<GlyphHandle> source_glyphs = out.glyphs;
  out.axes.clear();
  out.instances.clear();

  // Starting from the nearest master lets whatever is not interpolated or reset below keep that
  // master's value.
  Master instance = font.masters[nearest];
  instance.id = std::string(kInstanceMasterId);
  instance.name = std::string(name);
  instance.location.clear();
  interpolate_metrics(font.masters, masters, target, instance);
  instance.kerning = interpolate_kerning(font.masters, masters, target);
  out.masters = {std::move(instance)};

  for (std::size_t i = 0; i < source_glyphs.size(); ++i) {
    const Glyph& source = *source_glyphs[i];
    Layer layer = instance_layer(masters, source, nearest, target);
    // Everything but the layers is carried over. The handle then receives this new glyph instead
    // of an edit to the shared one, which leaves the source font's glyph alone.
    Glyph glyph = source;
    glyph.layers.clear();
    glyph.layers.emplace(std::string(kInstanceMasterId), std::move(layer));
    out.glyphs[i] = std::move(glyph);
  }
  reindex_glyphs(out);
  return out;
}

}  // namespace quillora
