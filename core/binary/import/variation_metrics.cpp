/*
 * Reads a font's metrics at a chosen variation location through HarfBuzz. The constructor builds
 * one scaled font over the caller's bytes; user axis values go through normalize first, and its
 * result is what metrics_at expects. All calls share that font, and its coordinates change with
 * each metrics_at call.
 */
#include "binary/import/variation_metrics.h"

#include <hb-ot.h>
#include <hb.h>

namespace quillora {

struct VariationMetrics::Handles {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  // Each object holds its own reference to the one it was made from, so the order of release is
  // free.
  ~Handles() {
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
};

// Positions come at 64 units per font unit, so MVAR's fractional deltas survive.
constexpr int kSubunits = 64;

// The bytes are read in place with no release callback, so they must outlive this object.
VariationMetrics::VariationMetrics(ByteView font) : handles_(std::make_unique<Handles>()) {
  handles_->blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                  HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  handles_->face = hb_face_create(handles_->blob, 0);
  handles_->font = hb_font_create(handles_->face);
  const int upem = static_cast<int>(hb_face_get_upem(handles_->face));
  // With 1000 units per em the scale is 64000, so a metric of 500.5 units arrives as 32032 and
  // divides back exactly.
  hb_font_set_scale(handles_->font, upem * kSubunits, upem * kSubunits);
}

VariationMetrics::~VariationMetrics() = default;

// Values are taken by position, in fvar axis order; an empty list stays empty.
std::vector<int> VariationMetrics::normalize(const std::vector<float>& user) const {
  std::vector<int> out(user.size(), 0);
  if (!user.empty()) hb_ot_var_normalize_coords(handles_->face, static_cast<unsigned>(user.size()), user.data(), out.data());
  return out;
}

FontMetricsAtLocation VariationMetrics::metrics_at(const std::vector<int>& normalized) const {
  hb_font_t* font = handles_->font;
  // Set before any metric is read, because the font still carries the location of the previous
  // call.
  hb_font_set_var_coords_normalized(font, normalized.data(), static_cast<unsigned>(normalized.size()));
  auto position = [font](hb_ot_metrics_tag_t tag) -> std::optional<double> {
    hb_position_t v = 0;
    if (!hb_ot_metrics_get_position(font, tag, &v)) return std::nullopt;
    return static_cast<double>(v) / kSubunits;
  };
  FontMetricsAtLocation m;
  m.ascender = position(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER).value_or(0);
  m.descender = position(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER).value_or(0);
  m.line_gap = position(HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP).value_or(0);
  // This is an angle, not a scaled position, so it is not divided by the subunits.
  m.italic_angle = hb_style_get_value(font, HB_STYLE_TAG_SLANT_ANGLE);
  m.x_height = position(HB_OT_METRICS_TAG_X_HEIGHT);
  m.cap_height = position(HB_OT_METRICS_TAG_CAP_HEIGHT);
  return m;
}

}  // namespace quillora
