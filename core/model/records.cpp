/*
 * Holds the brush presets and the measurements taken from a brush, builds new font records,
 * compares fonts field by field, and derives default lengths from the units per em. The widest and
 * narrowest widths of a brush feed its smoothing radius, stamp spacing and thinnest stroke.
 * `em_scale` gives the ratio to a 1000-unit em that the liquid and spacing defaults are multiplied
 * by, and a setting stored in the font wins over such a default. The one piece of shared state is
 * the atomic version counter.
 */
#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/model/board.h"
#include "core/model/brush.h"
#include "core/model/em_scale.h"
#include "core/model/font.h"
#include "core/model/glyph.h"
#include "core/model/layer.h"

namespace quillora {

std::uint64_t SharedBoards::next_version() {
  // Fonts are made and copied on worker threads too.
  static std::atomic<std::uint64_t> last{0};
  // `fetch_add` returns the value before the addition, so the first version is 1 and concurrent
  // callers get different numbers. Relaxed order is enough for that uniqueness, but it orders no
  // other memory between threads.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::vector<Brush> brush_presets() {
  // name, nib, min, max, gamma, taper, angle, edge, smoothing, melt, soft pressure
  return {
      {"Feutre", Nib::Round, 56, 72, 1.0, 0, 0, 0, 0.5, 0, false},
      {"Crayon", Nib::Round, 14, 34, 1.2, 20, 0, 0, 0.35, 0, false},
      {"Pinceau", Nib::Round, 8, 130, 1.4, 90, 0, 0, 0.6, 0, false},
      {"Pointe souple", Nib::Round, 10, 95, 2.2, 40, 0, 0, 0.45, 0, false},
      {"Plume biseautée", Nib::Broad, 90, 120, 1.0, 0, 30, 14, 0.5, 0, false},
      {"Marqueur plat", Nib::Broad, 150, 150, 1.0, 0, 90, 40, 0.5, 0, false},
  };
}

// `em` is a ratio such as `em_scale` returns, not the units per em. Only the lengths scale, each
// rounded to a whole unit: at 2.0 the Feutre goes from 56–72 to 112–144, while gamma, angle and
// smoothing stay.
std::vector<Brush> brush_presets(double em) {
  std::vector<Brush> presets = brush_presets();
  for (Brush& b : presets)
    for (double* length : {&b.min, &b.max, &b.taper, &b.edge}) *length = std::round(*length * em);
  return presets;
}

// The index depends on the order of the table: a preset inserted before Pinceau would change the
// default brush.
Brush default_brush() { return brush_presets()[2]; }

// Stored names are the French ones, so French returns them as they are. In the other case a name
// absent from the table, such as one a user typed, also comes back unchanged.
std::string brush_display_name(std::string_view name, Lang lang) {
  if (lang == Lang::Fr) return std::string(name);
  struct Shown { std::string_view stored, en; };
  static constexpr Shown kShown[] = {
      {"Feutre", "Felt pen"},       {"Crayon", "Pencil"},          {"Pinceau", "Brush"},
      {"Pointe souple", "Soft tip"}, {"Plume biseautée", "Broad nib"}, {"Marqueur plat", "Flat marker"},
      {"Squelette", "Skeleton"},
  };
  for (const Shown& s : kShown)
    if (s.stored == name) return std::string(s.en);
  return std::string(name);
}

// A pressure that is not finite counts as full pressure. The Pinceau at 0.5 gives 8 + 122 ×
// 0.5^1.4, about 54 units; the result is never below 1.
double brush_width_at(const Brush& brush, double pressure) {
  const double p = std::isfinite(pressure) ? std::clamp(pressure, 0.0, 1.0) : 1.0;
  // With an exponent of 0, `pow(0, 0)` would be 1 and the lightest touch would draw at full width.
  const double e = std::max(brush.gamma, 0.1);
  return std::max(brush.min + (brush.max - brush.min) * std::pow(p, e), 1.0);
}

// std::max and std::min return their first argument when the second is NaN.
double brush_widest(const Brush& brush) { return std::max(brush.min, brush.max); }
double brush_narrowest(const Brush& brush) { return std::min(brush.min, brush.max); }

double brush_smoothing_radius(const Brush& brush) {
  const double s = std::clamp(brush.smoothing, 0.0, 1.0);
  // Written as a negation so that a NaN smoothing also gives 0. Above 0 the radius is at least 4;
  // the Pinceau gets 130 × 0.6 × 0.6 = 46.8.
  if (!(s > 0)) return 0;
  return std::max(brush_widest(brush) * s * 0.6, 4.0);
}

double brush_stamp_spacing(const Brush& brush) {
  return std::clamp(brush_widest(brush) / 3, 5.0, 50.0);
}

// A broad nib can draw as thin as its edge, whatever its width: the Plume biseautée, 90 to 120
// wide with an edge of 14, gives 14.
double brush_thinnest_stroke(const Brush& brush) {
  if (brush.nib == Nib::Broad) return std::min(brush_narrowest(brush), std::max(brush.edge, 1.0));
  return std::max(brush_narrowest(brush), 1.0);
}

// Name, smoothing and melt are not compared, so two brushes differing only in those count as the
// same shape.
bool same_brush_shape(const Brush& a, const Brush& b) {
  return a.nib == b.nib && a.min == b.min && a.max == b.max && a.gamma == b.gamma && a.taper == b.taper &&
         a.angle == b.angle && a.edge == b.edge && a.soft_pressure == b.soft_pressure;
}

std::optional<Brush> find_brush_preset(const std::vector<Brush>& presets, std::string_view name) {
  // Only ASCII letters are folded; the bytes of an accented letter must match exactly, so "PLUME
  // BISEAUTÉE" does not find "Plume biseautée".
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (const Brush& b : presets)
    if (!name.empty() && b.name.size() == name.size() &&
        std::equal(name.begin(), name.end(), b.name.begin(), [&](char x, char y) { return lower(x) == lower(y); }))
      return b;
  return std::nullopt;
}

Component new_component(std::string base, const Affine& xform) {
  return {std::move(base), xform, false};
}

Component new_component_at(std::string base, double dx, double dy) {
  return new_component(std::move(base), translation(dx, dy));
}

std::optional<Affine> non_identity_xform(const Affine& xform) {
  if (is_identity(xform)) return std::nullopt;
  return xform;
}

// A product that is the identity is stored as no transform at all; the result tells whether one
// remains.
bool compose_scan_xform(ScanImage& image, const Affine& t) {
  image.xform = non_identity_xform(compose(t, image.xform.value_or(Affine{})));
  return image.xform.has_value();
}

Glyph new_glyph(std::string name, std::optional<std::uint32_t> code_point) {
  Glyph glyph;
  glyph.name = std::move(name);
  if (code_point) glyph.unicodes.push_back(*code_point);
  return glyph;
}

Font new_font() { return Font{}; }

Master default_master() { return Master{}; }

Axis new_axis(std::string tag, std::string name, double min, double default_value, double max) {
  Axis axis;
  axis.tag = std::move(tag);
  axis.name = std::move(name);
  axis.min = min;
  axis.default_ = default_value;
  axis.max = max;
  return axis;
}

std::shared_ptr<const CrossSource> make_cross_source(Font a, Font b) {
  // The copies drop their own cross source, so sources never nest and the comparison below
  // recurses one level only.
  a.cross.reset();
  b.cross.reset();
  return std::make_shared<const CrossSource>(CrossSource{std::move(a), std::move(b)});
}

bool same_saved_fields(const Font& a, const Font& b) {
  return a.glyphs == b.glyphs && same_fields_besides_glyphs(a, b);
}

bool same_fields_besides_glyphs(const Font& a, const Font& b) {
  // Pointers are compared first, which settles shared or absent sources cheaply; two separate
  // sources still count as equal when their fonts match by content.
  const bool same_cross =
      a.cross == b.cross ||
      (a.cross && b.cross && same_saved_fields(a.cross->a, b.cross->a) &&
       same_saved_fields(a.cross->b, b.cross->b));
  return same_cross && a.format == b.format && a.info == b.info && a.axes == b.axes &&
         a.masters == b.masters && a.instances == b.instances &&
         a.groups == b.groups && a.features == b.features && a.rules == b.rules &&
         a.fixes == b.fixes && a.scans == b.scans && a.auto_features == b.auto_features &&
         a.modules == b.modules && a.liquid == b.liquid && a.spacing == b.spacing &&
         a.liquid_masters == b.liquid_masters && a.posters == b.posters && a.boards == b.boards &&
         a.palettes == b.palettes && a.kept == b.kept;
}

LiquidStyle liquid_style_for_master(const Font& font, std::string_view master_id) {
  if (auto it = font.liquid_masters.find(master_id); it != font.liquid_masters.end())
    return it->second;
  return font.liquid.value_or(default_liquid_style(font));
}

// Only the three lengths follow the em: at 2000 units per em, melt, step and radius become 80, 12
// and 120. They are not rounded.
LiquidStyle default_liquid_style(const Font& font) {
  LiquidStyle style;
  const double em = em_scale(font);
  for (double* length : {&style.melt, &style.step, &style.radius}) *length *= em;
  return style;
}

double em_scale(const Font& font) { return font.info.upm == 0 ? 1.0 : font.info.upm / 1000.0; }

SpacingParams default_spacing_params(const Font& font) {
  SpacingParams p;
  p.space = std::round(p.space * em_scale(font));
  return p;
}

SpacingParams spacing_params(const Font& font) { return font.spacing.value_or(default_spacing_params(font)); }

// The value follows the em only while it still equals `shown`, the last value set here; once
// edited it is left alone. With start 40, em 2.048 and step 5, 81.92 snaps to 80. A positive start
// never falls below one step.
void follow_em(double& value, double& shown, double start, double em, double step) {
  if (value != shown) return;
  const double scaled = std::round(start * em / step) * step;
  value = shown = start > 0 ? std::max(step, scaled) : scaled;
}

}  // namespace quillora
