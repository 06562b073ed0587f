/*
 * Derives a new master from an existing one by copying it and reshaping each copied layer: heavier
 * or lighter, narrower or wider, or slanted. The three generators only supply callbacks to
 * generate_master, which checks the location, works on a copy of the font and swaps it in at the
 * end. The callbacks run in a fixed order: prepare measures the source, change handles one layer
 * at a time, finish adjusts the new master's own data. Values measured in prepare reach change
 * through variables captured by reference. The brush and weight functions can also be used on a
 * single layer.
 */
#include "core/interpolation/master_generators.h"

#include <cmath>
#include <optional>

#include "core/glyphdata/stems.h"
#include "core/interpolation/master_creation.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/embolden.h"
#include "core/outline/filter_geometry.h"
#include "core/outline/offset.h"

namespace quillora {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Halves away from zero.
double round_generated_unit(double v) { return std::round(v); }

// The layer's drawing mapped through t, its components keeping their matrix
// with the offset moved as `offset` says (their base glyph is changed in its
// own layer).
void transform_drawing(Layer& layer, const Affine& t, const std::function<void(Affine&)>& offset) {
  // Saved and put back so that the matrices stay as they were. With a factor of 0.8, a component
  // scaled here on top of its already scaled base glyph would end up at 0.64 of its width.
  std::vector<Component> components = layer.components;
  transform_layer(layer, t);
  for (Component& c : components) offset(c.xform);
  layer.components = std::move(components);
}

// Nothing when the outline has no bounds, as opposed to a top at 0.
std::optional<double> outline_top(const Layer& layer) {
  const auto box = path_bounds(layer_outline_path(layer));
  if (!box) return std::nullopt;
  return box->y_max;
}

// The frame every generator shares: a free location on the axis, the axis
// widened, the master copied, every glyph's new layer changed; all on a copy
// that replaces the font only when the work was not cancelled.
struct AxisStep {
  const char* tag;
  const char* axis_name;
  // The source's value on the axis when its location gives none, or when the caller asks for it
  // regardless.
  double fallback;
};

// Failures and cancels return before the final move, so the caller's font is replaced either
// completely or not at all. prepare sees the working copy before the axis and the new master are
// added.
Result<GeneratedMaster> generate_master(Font& font, std::string_view source_id, std::string_view name,
                                        const AxisStep& axis, const std::function<double(double)>& new_value_of,
                                        bool source_always_fallback, TaskProgress& progress,
                                        const std::function<void(Font&, const std::string&)>& prepare,
                                        const std::function<void(Layer&)>& change,
                                        const std::function<void(Font&, const std::string&)>& finish, Lang lang) {
  const Master* source = master_by_id(font, source_id);
  if (!source) return fail(master_not_found_error(lang));
  double source_value = axis.fallback;
  if (const auto it = source->location.find(axis.tag); it != source->location.end() && !source_always_fallback)
    source_value = it->second;
  const double new_value = new_value_of(source_value);
  Location location = source->location;
  location[axis.tag] = new_value;
  // Checked on the original font, so a refusal comes before the cost of copying it.
  if (auto taken = check_location_free(font, location, axis.tag, source_value, lang)) return fail(*taken);

  Font work = font;
  prepare(work, std::string(source_id));
  ensure_axis(work, axis.tag, axis.axis_name, source_value, new_value);
  auto id = create_master_from(work, source_id, name, location, lang);
  if (!id) return fail(id.error());
  progress.total.store(work.glyphs.size());
  for (std::size_t i = 0; i < work.glyphs.size(); ++i) {
    if (progress.cancelled()) return GeneratedMaster{{}, true};
    progress.step();
    // Glyphs without a source layer received no copy and have nothing to change, but they still
    // count as a progress step.
    if (!work.glyphs[i]->layers.count(*id)) continue;
    change(edit_glyph(work, i).layers.find(*id)->second);
  }
  // Catches a cancel that arrives during the last glyph, after the loop's own check.
  if (progress.cancelled()) return GeneratedMaster{{}, true};
  finish(work, *id);
  reindex_glyphs(work);
  font = std::move(work);
  return GeneratedMaster{*id, false};
}

const auto kNothing = [](Font&, const std::string&) {};

}  // namespace


// An offset moves both sides of a stroke, hence the doubling. The new maximum is held at or above
// the new minimum: with dx -30, widths 20 to 100 become 1 to 40, the minimum being stopped at 1.
BrushChange widen_brush_by_offset(double dx, double dy) {
  return [dx, dy](Brush& b) {
    b.min = round_generated_unit(std::max(b.min + 2 * dx, 1.0));
    b.max = round_generated_unit(std::max(b.max + 2 * dx, b.min));
    if (b.nib == Nib::Broad) b.edge = round_generated_unit(std::max(b.edge + 2 * dy, 1.0));
  };
}

bool adjust_layer_brush(Layer& layer, const BrushChange& change, bool adjust_ends) {
  if (!layer.ink) return false;
  // Kept because the end adjustment below needs the widths from both before and after the change.
  const Brush before = *layer.ink;
  change(*layer.ink);
  for (Contour& c : layer.contours)
    if (c.ink) change(*c.ink);
  if (!adjust_ends) return true;
  // Stroke width at pressure p. With gamma 1 and p 0.5, a brush of 20 to 100 gives 60; widened by
  // dx 30 to 80 to 160 it gives 120, so the end moves by half the difference, 30.
  const auto stroke_width = [](const Brush& b, double gamma, double p) {
    return std::max(std::pow(p, gamma) * (b.max - b.min) + b.min, 1.0);
  };
  const double g0 = std::max(before.gamma, 0.1);
  const Brush& after = *layer.ink;
  for (Contour& c : layer.contours) {
    if (c.closed || c.nodes.size() < 2) continue;
    const auto on = on_curve_indices(c);
    if (on.size() < 2) continue;
    const Node& first = c.nodes[on.front()];
    const Node& last = c.nodes[on.back()];
    // Ends less than 2 units apart practically meet, and moving each along its own stroke would
    // pull them apart.
    if (std::hypot(first.x - last.x, first.y - last.y) < 2) continue;
    // Each end is paired with the next on-curve point inwards, which sets the direction of the
    // move. With only two on-curve points, each end is the other's neighbour.
    for (auto [end, neighbour] : {std::pair{on.front(), on[1]}, {on.back(), on[on.size() - 2]}}) {
      Node& node = c.nodes[end];
      if (node.cap()) continue;
      // A missing or non-finite pressure counts as full width.
      const double p = std::clamp(node.w() && std::isfinite(*node.w()) ? *node.w() : 1.0, 0.0, 1.0);
      const double d = (stroke_width(after, g0, p) - stroke_width(before, g0, p)) / 2;
      const Node& next = c.nodes[neighbour];
      const double distance = std::hypot(next.x - node.x, next.y - node.y);
      // Leaves the end alone when the move would bring it within a unit of its neighbour or past
      // it. This also rules out a division by a zero distance.
      if (distance <= std::fabs(d) + 1) continue;
      node.x = round_generated_unit(node.x + d * (next.x - node.x) / distance);
      node.y = round_generated_unit(node.y + d * (next.y - node.y) / distance);
    }
  }
  return true;
}

// A layer without contours, such as one made only of components, is left alone. Brush drawings
// return early because their weight lies in the brush, not in the outline.
bool change_layer_weight(Layer& layer, const WeightChange& change) {
  if (layer.contours.empty()) return false;
  // Both directions must thicken or thin together: dx -30 with dy 20 gives -20.
  const double dy = std::copysign(std::fabs(change.dy), change.dx);
  if (layer.ink) return adjust_layer_brush(layer, widen_brush_by_offset(change.dx, dy), change.keep_height);
  // Must be measured before the outline is changed, as it is the height to return to.
  const auto t0 = outline_top(layer);
  if (change.keep_structure) {
    if (embolden_layer(layer, change.dx, dy) == 0) return false;
  } else if (!offset_layer(layer, {}, std::fabs(change.dx), std::fabs(change.dy),
                           change.dx >= 0 ? OffsetMode::Expand : OffsetMode::Contract, change.round_joins)) {
    return false;
  }
  if (change.keep_height) {
    const auto t1 = outline_top(layer);
    // Both tops must lie clearly above the baseline; otherwise the ratio could divide by almost
    // nothing or flip the drawing.
    if (t0 && t1 && *t0 > 1 && *t1 > 1) {
      // Scales vertically about the baseline: a top grown from 700 to 720 is brought back by
      // 700/720, about 0.972, and parts below the baseline shrink in the same proportion.
      transform_layer(layer, Affine{1, 0, 0, *t0 / *t1, 0, 0});
      round_layer_coordinates(layer);
    }
  }
  return true;
}

Result<GeneratedMaster> make_weight_master(Font& font, std::string_view source_id, std::string_view name, double wght,
                                           const WeightChange& change, TaskProgress& progress, Lang lang) {
  // The requested weight is used as given, whatever the source's value. The result of
  // change_layer_weight is ignored, so a layer it cannot change stays a plain copy of the source.
  return generate_master(
      font, source_id, name, {"wght", "Weight", 400}, [wght](double) { return wght; }, false, progress, kNothing,
      [&](Layer& layer) { change_layer_weight(layer, change); }, kNothing, lang);
}

Result<GeneratedMaster> make_width_master(Font& font, std::string_view source_id, std::string_view name, double factor,
                                          bool compensate, TaskProgress& progress, Lang lang) {
  double correction = 0;
  const auto prepare = [&](Font& work, const std::string& source) {
    const auto stem = measure_stem_width(work, source);
    // Half of the stem thickness lost, to be added on each side. A stem of 90 at factor 0.8
    // shrinks to 72, and 9 on each side restores 90; at factor 1.2 the correction is -9. It stays
    // 0 when no stem can be measured.
    if (compensate && stem && *stem > 0) correction = (1 - factor) * *stem * 0.5;
  };
  const auto change = [&](Layer& layer) {
    transform_drawing(layer, Affine{factor, 0, 0, 1, 0, 0}, [factor](Affine& t) { t.dx *= factor; });
    layer.width = round_generated_unit(layer.width * factor);
    // Applied after the scaling, since it is expressed in final units, and only horizontally,
    // because scaling in x leaves vertical thickness alone. A correction of at most a quarter unit
    // is skipped.
    if (std::fabs(correction) > 0.25 && !layer.contours.empty()) embolden_layer(layer, correction, 0);
    round_layer_coordinates(layer);
  };
  const auto finish = [factor](Font& work, const std::string& id) {
    // The search cannot fail, because generate_master calls finish with the identifier it has just
    // added.
    Master& m = *std::find_if(work.masters.begin(), work.masters.end(), [&](const Master& x) { return x.id == id; });
    // Kerning is a horizontal distance, so it shrinks with the drawing: -50 at factor 0.8 becomes
    // -40.
    for (auto& [first, seconds] : m.kerning)
      for (auto& [second, value] : seconds) value = round_generated_unit(value * factor);
  };
  // The new axis value follows the factor: a source at 100 with 0.8 lands at 80, one at 75 lands
  // at 60.
  return generate_master(
      font, source_id, name, {"wdth", "Width", 100}, [factor](double v) { return round_generated_unit(v * factor); }, false,
      progress, prepare, change, finish, lang);
}

Result<GeneratedMaster> make_italic_master(Font& font, std::string_view source_id, std::string_view name,
                                           double slant_degrees, TaskProgress& progress, Lang lang) {
  const double slope = std::tan(slant_degrees * kPi / 180);
  double half_x_height = 0;
  const auto prepare = [&](Font& work, const std::string& source) {
    half_x_height = 0.5 * master_by_id(work, source)->x_height;
  };
  const auto change = [&](Layer& layer) {
    // The shift makes the slant pivot at half the x-height. At 12 degrees the slope is about
    // 0.213; with an x-height of 500, points at 250 stay put, those above move right and those
    // below move left.
    transform_drawing(layer, Affine{1, 0, slope, 1, -half_x_height * slope, 0},
                      [slope](Affine& t) { t.dx += slope * t.dy; });
    round_layer_coordinates(layer);
  };
  const auto finish = [slant_degrees](Font& work, const std::string& id) {
    for (Master& m : work.masters)
      if (m.id == id) m.italic_angle = slant_degrees;
  };
  // The source always counts as 0 on this axis, even if its location says otherwise, and the new
  // master sits at 1 whatever the angle.
  return generate_master(font, source_id, name, {"ital", "Italic", 0}, [](double) { return 1.0; }, true, progress,
                         prepare, change, finish, lang);
}

Result<GeneratedMaster> make_weight_master(Font& font, std::string_view source_id, std::string_view name, double wght,
                                           const WeightChange& change, Lang lang) {
  TaskProgress unwatched;  // nobody watches or cancels this one
  return make_weight_master(font, source_id, name, wght, change, unwatched, lang);
}
Result<GeneratedMaster> make_width_master(Font& font, std::string_view source_id, std::string_view name, double factor,
                                          bool compensate, Lang lang) {
  TaskProgress unwatched;
  return make_width_master(font, source_id, name, factor, compensate, unwatched, lang);
}
Result<GeneratedMaster> make_italic_master(Font& font, std::string_view source_id, std::string_view name,
                                           double slant_degrees, Lang lang) {
  TaskProgress unwatched;
  return make_italic_master(font, source_id, name, slant_degrees, unwatched, lang);
}

}  // namespace quillora
