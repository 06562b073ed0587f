#pragma once
// Curvature harmonising: smooth on-curve nodes between two handles are made
// curvature-continuous by sliding the node along its handle line or by
// changing the two handle lengths, and star nodes keep equal end curvatures.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/model/font.h"
#include "core/outline/edit_point.h"

namespace quillora {

// The two handles beside on-curve node i and the far nodes beyond them; a
// far factor is 2/3 when the far node is a handle (a cubic) and 1/2 when it
// is on-curve (a quadratic).
struct SmoothNodeNeighbourhood {
  std::size_t in_handle = 0;
  std::size_t out_handle = 0;
  std::size_t prev_far = 0;
  std::size_t next_far = 0;
  double prev_factor = 0;
  double next_factor = 0;
};

std::optional<SmoothNodeNeighbourhood> smooth_node_neighbourhood(const Contour& contour,
                                                                 std::size_t i);

enum class HarmonizeMode : unsigned char { Nodes, Handles };

struct HarmonizeCounts {
  std::uint64_t harmonized = 0;
  std::uint64_t held_back = 0;
  bool operator==(const HarmonizeCounts&) const = default;
};

// Fidelity 0 allows the widest moves, 1 the narrowest. An empty selection
// means every node; otherwise only the pairs (contour_index, node) selected.
HarmonizeCounts harmonize_contour(Contour& contour, std::uint64_t contour_index,
                                  const NodeSelection& selection, HarmonizeMode mode,
                                  double fidelity);
// Every contour with its own index; the fidelity is clamped to [0, 1].
HarmonizeCounts harmonize_layer(Layer& layer, const NodeSelection& selection,
                                HarmonizeMode mode, double fidelity);

// Gives every star node between two cubics the handle-length ratio that
// equalises the curvature on both sides; the number of nodes changed.
std::size_t apply_star_nodes(Contour& contour);

}  // namespace quillora
