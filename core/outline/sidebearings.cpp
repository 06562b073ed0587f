#include "outline/sidebearings.h"

#include <cmath>

#include "model/outline.h"

namespace quillora {

void set_left_sidebearing(const Font& font, Layer& layer, std::string_view layer_key, double value) {
  if (!std::isfinite(value)) return;
  const auto box = decomposed_bounds(font, layer, layer_key);
  if (!box) return;
  const double dx = value - box->x_min;
  transform_layer(layer, translation(dx, 0));
  layer.width += dx;
}

void set_right_sidebearing(const Font& font, Layer& layer, std::string_view layer_key, double value) {
  if (!std::isfinite(value)) return;
  const auto box = decomposed_bounds(font, layer, layer_key);
  if (!box) return;
  const double current = layer.width - box->x_max;
  layer.width = value - current + layer.width;
}

}  // namespace quillora
