/*
 * Keeps one HarfBuzz font open over the caller's bytes and answers questions about its variation
 * space. The constructor builds blob, face and font once and reads the OS/2 heights; normalize
 * needs the face alone, and its result is what metrics_at takes. metrics_at sets the location on
 * the shared font before reading, so although const it changes state, and two calls on one object
 * must not overlap.
 */
#include "core/formats/import/variation_metrics.h"

#include <hb-ot.h>
#include <hb.h>

namespace quillora {

struct VariationMetrics::Handles {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  std::optional<std::pair<double, double>> declared_heights;  // OS/2 version 2 and later
  ~Handles() {
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
};

// Positions come at 64 units per font unit, so MVAR's fractional deltas survive.
constexpr int kSubunits = 64;

VariationMetrics::VariationMetrics(ByteView font) : handles_(std::make_unique<Handles>()) {
  // The read-only mode makes the blob point at the caller's bytes without a copy, and the null
  // callback leaves their ownership with the caller.
  handles_->blob = hb_blob_create(reinterpret_cast<const char*>(font.data()), static_cast<unsigned>(font.size()),
                                  HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  handles_->face = hb_face_create(handles_->blob, 0);
  handles_->font = hb_font_create(handles_->face);
  const int upem = static_cast<int>(hb_face_get_upem(handles_->face));
  // With 1000 units per em the scale is 64000, so a metric of 500.25 units arrives as the integer
  // 32016 and is divided back to 500.25.
  hb_font_set_scale(handles_->font, upem * kSubunits, upem * kSubunits);
  hb_blob_t* os2 = hb_face_reference_table(handles_->face, HB_TAG('O', 'S', '/', '2'));
  unsigned length = 0;
  const auto* data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(os2, &length));
  // The heights are signed 16-bit values at bytes 86 and 88, hence the 90 bytes. Length is tested
  // first, so the version is not read from an empty table.
  if (length >= 90 && load_u16(data) >= 2) {
    handles_->declared_heights.emplace(static_cast<int16_t>(load_u16(data + 86)),
                                       static_cast<int16_t>(load_u16(data + 88)));
  }
  hb_blob_destroy(os2);
}

VariationMetrics::~VariationMetrics() = default;

std::vector<int> VariationMetrics::normalize(const std::vector<float>& user) const {
  std::vector<int> out(user.size(), 0);
  if (!user.empty()) hb_ot_var_normalize_coords(handles_->face, static_cast<unsigned>(user.size()), user.data(), out.data());
  return out;
}

FontMetricsAtLocation VariationMetrics::metrics_at(const std::vector<int>& normalized) const {
  hb_font_t* font = handles_->font;
  // The location stays on the font until the next call, so it must be set before the reads below.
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
  m.italic_angle = hb_style_get_value(font, HB_STYLE_TAG_SLANT_ANGLE);
  // The shaping engine hides both heights when both are 0; a declared 0 must
  // come through (it is replaced from the outlines), so OS/2 is read here and
  // only the MVAR delta comes from the engine.
  if (handles_->declared_heights) {
    // This delta is already in font units, unlike the positions above, so it is not divided by
    // kSubunits.
    m.x_height = handles_->declared_heights->first + hb_ot_metrics_get_variation(font, HB_OT_METRICS_TAG_X_HEIGHT);
    m.cap_height =
        handles_->declared_heights->second + hb_ot_metrics_get_variation(font, HB_OT_METRICS_TAG_CAP_HEIGHT);
  }
  return m;
}

}  // namespace quillora
