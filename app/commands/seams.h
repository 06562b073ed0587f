#pragma once
// Seam commands on the active glyph. The seam geometry itself (bridges,
// tangent landings, edge-to-edge welds, Spiro conversion) is the seam
// engine's, run on one layer through a SeamApplier: `apply_seam_request` by
// default, a stand-in in tests that look at the repetition over masters.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "core/common/text.h"
#include "core/model/glyph.h"
#include "core/outline/edit_point.h"

namespace quillora {

struct AppState;
struct Settings;

struct SeamBridge {
  std::size_t contour_a = 0, node_a = 0, contour_b = 0, node_b = 0;
  bool operator==(const SeamBridge&) const = default;
};
struct SeamTangent {
  std::size_t target = 0, contour = 0, node = 0;
  bool operator==(const SeamTangent&) const = default;
};
struct SeamEdge {
  std::size_t contour_a = 0, contour_b = 0;
  bool operator==(const SeamEdge&) const = default;
};
struct SeamSpiro {
  std::size_t contour = 0;
  bool operator==(const SeamSpiro&) const = default;
};
using SeamRequest = std::variant<SeamBridge, SeamTangent, SeamEdge, SeamSpiro>;

// Continuity, tension and ease (0..1) and the live flag of a new seam.
using SeamOptions = SeamParams;

// The node to select after the seam, or the failure text.
using SeamOutcome = Result<std::optional<NodeRef>>;
// Runs a request on one layer in place with the seam id, options and radius;
// `bridge_choice` is decided by the first run when empty and imposed on the
// later ones. The failure text is worded in the language.
using SeamApplier = std::function<SeamOutcome(Layer& layer, const SeamRequest& request, uint32_t id,
                                              const SeamOptions& options, double radius,
                                              std::optional<uint8_t>& bridge_choice, Lang lang)>;
// The engine's operation for the request on one layer, in place: a Bridge
// selects the node its bridge starts from, a Tangent its landed node, an Edge
// or a Spiro conversion nothing. A refused Spiro conversion asks for a
// contour with two on-curve points and no quadratic segment.
SeamOutcome apply_seam_request(Layer& layer, const SeamRequest& request, uint32_t id, const SeamOptions& options,
                               double radius, std::optional<uint8_t>& bridge_choice, Lang lang);
// The options of the next seam, from the seam settings.
SeamOptions seam_options(const Settings& settings);

// (node count, closed) of every contour, in order.
std::vector<std::pair<uint64_t, bool>> contour_signature(const Layer& layer);
// The request two selected on-curve nodes ask for, or the hint to show.
std::variant<SeamRequest, TextPair> seam_request_from_selection(const Layer& layer, const NodeSelection& selection);

// Sews on the edited layer of the active glyph and repeats on every other
// master whose involved contours match; one step; true when sewn.
bool sew_seam(AppState& state, const SeamRequest& request, const SeamApplier& apply = apply_seam_request);
void sew_from_selection(AppState& state, const SeamApplier& apply = apply_seam_request);
// The seam of the first selected sewn node of the edited layer.
std::optional<Seam> seam_for_node(const AppState& state);
// Removes that seam from every layer of the glyph, in one step.
void unsew_seam(AppState& state);

}  // namespace quillora
