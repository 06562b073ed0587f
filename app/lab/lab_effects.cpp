// The effects panel's settings without drawing: its sliders, the choice of an
// effect and the reset, and the Lab bar's steppers.
#include "app/lab/lab.h"
#include "app/shell/app_state.h"
#include "core/model/em_scale.h"

namespace quillora {

// Turns an effect kind into the sliders its panel shows, pairing each labelled slot with its
// range, step, unit and the parameter field it edits; a slot without a label gives no slider.
// Choosing a kind runs the same reset as the reset action, so both start from defaults scaled to
// the open font. The stepper helper stands apart and works on plain counts.
std::vector<EffectSlider> effect_sliders(EffectKind kind) {
  const auto labels = effect_param_labels(kind);
  const SlotRange p1 = effect_p1_range(kind), p4 = effect_p4_range(kind);
  const auto wide = [](SlotRange r) { return r.hi - r.lo > 2; };
  const EffectSlider all[4] = {
      {{}, p1.lo, p1.hi, wide(p1) ? 1.0 : 0.01, wide(p1) ? " u" : "", &EffectParams::p1},
      {{}, kEffectP2Range.lo, kEffectP2Range.hi, 1, " u", &EffectParams::p2},
      {{}, kEffectAngleRange.lo, kEffectAngleRange.hi, 1, " \u00b0", &EffectParams::angle},
      // The count of cuts of Shards has no unit.
      {{}, p4.lo, p4.hi, wide(p4) ? 1.0 : 0.01, wide(p4) && kind != EffectKind::Shards ? " u" : "",
       &EffectParams::p4},
  };
  std::vector<EffectSlider> out;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!labels[i]) continue;
    EffectSlider slider = all[i];
    slider.label = *labels[i];
    out.push_back(slider);
  }
  return out;
}

// A span of exactly 2 still takes the fine step: 0 to 2 moves by 0.05, 0 to 3 by 1.
double inflate_slider_step(const InflateSettingInfo& row) { return row.hi - row.lo > 2 ? 1 : 0.05; }

void reset_effect(AppState& s) {
  EffectParams& p = s.gen_params;
  const EffectParams d = effect_defaults(p.kind, doc(s).font ? em_scale(*doc(s).font) : 1.0);
  p.p1 = d.p1;
  p.p2 = d.p2;
  p.angle = d.angle;
  p.p4 = d.p4;
  // Set to zero whatever the defaults say; the seed is not touched.
  p.variation = 0;
  p.inflate = d.inflate;
}

void choose_effect(AppState& s, EffectKind kind) {
  // The kind goes in first, since the reset looks up its defaults by it.
  s.gen_params.kind = kind;
  reset_effect(s);
}

std::optional<std::uint64_t> stepped_value(std::uint64_t value, int delta, std::uint64_t lo, std::uint64_t hi) {
  // Only the sign of delta counts: -5 also moves by one.
  if (delta < 0 && value > lo) return value - 1;
  if (delta > 0 && value < hi) return value + 1;
  return std::nullopt;
}

}  // namespace quillora
