#pragma once
// The inking brush of stroke drawings and its six built-in presets.
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "base/lang_text.h"

namespace quillora {

enum class Nib : unsigned char { Round = 0, Broad = 1 };

// Default-constructed it is the default brush, the third preset "Pinceau".
struct Brush {
  std::string name = "Pinceau";
  Nib nib = Nib::Round;
  double min = 8;
  double max = 130;
  double gamma = 1.4;
  double taper = 90;
  double angle = 0;
  double edge = 0;
  double smoothing = 0.6;
  double melt = 0;
  bool soft_pressure = false;
  bool operator==(const Brush&) const = default;
};

// A fresh list of the six presets, in their fixed order: "Feutre", "Crayon",
// "Pinceau", "Pointe souple", "Plume biseautée", "Marqueur plat".
std::vector<Brush> brush_presets();
// The presets with their lengths (widths, taper, edge), given for a 1000-unit
// em, scaled by `em` and rounded to whole units.
std::vector<Brush> brush_presets(double em);

// The third preset, "Pinceau": the source of every missing key of a stored brush.
Brush default_brush();

// Whether two brushes draw alike: nib, widths, gamma, taper, angle, edge and
// soft pressure; the name, smoothing and melt do not count.
bool same_brush_shape(const Brush& a, const Brush& b);

// The first preset whose name equals `name` ignoring ASCII case (accented
// letters must match exactly); none for no match or an empty name.
std::optional<Brush> find_brush_preset(const std::vector<Brush>& presets, std::string_view name);

// The name a brush shows in the interface: a preset's name and the measured
// "Squelette" brush are stored in French (files and scripts name them so) and
// shown in English in an English run; any other name shows as it stands.
std::string brush_display_name(std::string_view name, Lang lang);


// The width law of every inking path: a pressure that is not finite counts as
// 1, it is clamped to 0..1, and width = min + (max − min) · p^max(gamma, 0.1),
// never under 1 font unit. `min` may exceed `max` (the law then narrows).
double brush_width_at(const Brush& brush, double pressure);

// The larger and the smaller of `min` and `max`; a NaN `max` yields `min`.
double brush_widest(const Brush& brush);
double brush_narrowest(const Brush& brush);

// The radius of the lazy smoothing of a drawn stroke: 0 when the smoothing,
// clamped to 0..1, is 0; otherwise max(widest · s · 0.6, 4).
double brush_smoothing_radius(const Brush& brush);

// The distance between stamps, which is also the fitting scale of the
// silhouette: widest / 3 clamped to 5..50.
double brush_stamp_spacing(const Brush& brush);

// The thinnest stroke the silhouette expects: min(narrowest, max(edge, 1))
// for a broad nib, max(narrowest, 1) for a round one.
double brush_thinnest_stroke(const Brush& brush);

}  // namespace quillora
