#include "core/outline/decompose.h"

#include <iterator>
#include <utility>
#include <vector>

#include "core/model/outline.h"

namespace quillora {

bool decompose_layer_components(const Font& font, Layer& layer, std::string_view layer_key) {
  // The new contours are built before the layer changes: a caller may pass a
  // layer of the font itself, and a cut-short decomposition must change nothing.
  ComponentBudget budget;
  std::vector<Contour> added;
  for (const Component& component : layer.components) {
    // The component alone in a layer: the model resolves it as it resolves
    // any outline, with the same depth limit and the shared budget.
    Layer alone;
    alone.components.push_back(component);
    Path path;
    append_decomposed_outline(font, alone, layer_key, Affine{}, 0, path, budget);
    std::vector<Contour> contours = contours_from_path(path);
    added.insert(added.end(), std::make_move_iterator(contours.begin()),
                 std::make_move_iterator(contours.end()));
  }
  if (budget.exhausted) return false;
  layer.components.clear();
  layer.contours.insert(layer.contours.end(), std::make_move_iterator(added.begin()),
                        std::make_move_iterator(added.end()));
  return true;
}

}  // namespace quillora
