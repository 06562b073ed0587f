/*
 * Both setters measure the decomposed outline first and change the layer only when a box came
 * back. A missing box has two causes, told apart by `complete`: no outline counts as success, a
 * measurement cut short as failure.
 */
#include "core/outline/sidebearings.h"

#include <cmath>
#include <optional>

#include "core/model/outline.h"

namespace quillora {

namespace {

// The decomposed box, or none when the tree was cut short (`complete` false).
std::optional<Rect> measured_box(const Font& font, const Layer& layer, std::string_view key, bool& complete) {
  ComponentBudget budget;
  auto box = decomposed_bounds(font, layer, key, &budget);
  complete = !budget.exhausted;
  return complete ? box : std::nullopt;
}

}  // namespace

bool set_left_sidebearing(const Font& font, Layer& layer, std::string_view layer_key, double value) {
  if (!std::isfinite(value)) return true;
  bool complete = true;
  const auto box = measured_box(font, layer, layer_key, complete);
  if (!box) return complete;
  // With the outline starting at 20 and a value of 50, everything moves by 30 and a width of 500
  // becomes 530.
  const double dx = value - box->x_min;
  transform_layer(layer, translation(dx, 0));
  layer.width += dx;
  return true;
}

bool set_right_sidebearing(const Font& font, Layer& layer, std::string_view layer_key, double value) {
  if (!std::isfinite(value)) return true;
  bool complete = true;
  const auto box = measured_box(font, layer, layer_key, complete);
  if (!box) return complete;
  const double current = layer.width - box->x_max;
  // This amounts to x_max plus value: x_max 450 and value 80 give 530.
  layer.width = value - current + layer.width;
  return true;
}

}  // namespace quillora
