#pragma once
// Live seams of a layer: solving them after edits, creating them (bridges,
// tangent seams, smooth-spline contours, edge-to-edge joins), removing them,
// and the queries of the edit view and the scripts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/common/text.h"
#include "core/model/font.h"
#include "core/model/layer.h"

namespace quillora {

// ---- list operations ----

// The first seam of the layer with the id; null when there is none.
Seam* find_seam(Layer& layer, std::uint32_t id);
const Seam* find_seam(const Layer& layer, std::uint32_t id);
// Removes every seam with the id; the others keep their order.
void remove_seams_with_id(Layer& layer, std::uint32_t id);
// Clears the id from every node of every contour that holds it.
void clear_seam_nodes(Layer& layer, std::uint32_t id);

// The node that anchors the seam: the first, contours in order and nodes in
// order, whose `seam` is the id.
struct SeamNode {
  std::size_t contour = 0;
  std::size_t node = 0;
  bool operator==(const SeamNode&) const = default;
};
std::optional<SeamNode> find_seam_node(const std::vector<Contour>& contours, std::uint32_t id);

// ---- solving ----

// Solves the seam with the id: a bridge through the bridge solver, a
// smooth-spline contour through the spline solver, a tangent seam by holding
// its node on the target contour. A seam that can no longer be solved is
// removed and its nodes cleared. True when the seam was found and solved (or
// had nothing to do); false when there is no such seam or it was dropped.
// `force` re-solves an unchanged bridge and allows its ease fallback; without
// it a tangent seam whose solve moves no point by more than 1e-9 units is
// left as it is.
bool apply_seams(Layer& layer, std::uint32_t id, bool force);

// The after-edit pass of one layer: star nodes balanced when the layer has
// any, then its live seams solved in list order without force.
void refresh_layer_after_edit(Layer& layer);

// The after-edit pass over one glyph's layers, and over every glyph of the
// font in order. A glyph is written (and so copied when shared) only when a
// solve would change it: an unchanged bridge or smooth-spline contour costs
// one fingerprint and no allocation, and a tangent seam whose solve moves no
// point by more than 1e-9 units counts as unchanged.
void refresh_glyph_after_edit(Font& font, std::size_t glyph);
void refresh_font_after_edit(Font& font);

// ---- creation ----

enum class SeamError : unsigned char {
  OpenEndsNeeded,
  SameEnd,
  OnCurveNeeded,
  SameContour,
  ClosedContoursNeeded,
  NoContact,
  JoinFailed,  // the union of an edge-to-edge join failed
};

TextPair seam_error_text(SeamError error);
// The text in `lang`.
std::string_view seam_error_message(SeamError error, Lang lang);

// Makes the contour a smooth-spline contour anchored at its first node, with
// fixed options; the former spline seams of its nodes give way. False, with
// nothing changed, for a contour without two on-curve nodes or with a
// quadratic segment; false also when its first solve fails.
bool convert_contour_to_spiro(Layer& layer, std::size_t contour, std::uint32_t id);

// Holds on-curve node `node` of `contour` on contour `target`. The seam the
// node anchored before is removed.
std::optional<SeamError> create_tangent_seam(Layer& layer, std::size_t contour, std::size_t node,
                                             std::size_t target, std::uint32_t id, const SeamParams& params);

// Where a bridge starts: its contour and its anchoring node.
struct BridgeStart {
  std::size_t contour = 0;
  std::size_t node = 0;
  bool operator==(const BridgeStart&) const = default;
};

// Joins two ends of open contours (or closes one contour) with a one-piece
// bridge seam and solves it.
std::variant<BridgeStart, SeamError> join_with_bridge(Layer& layer, std::size_t contour_a, std::size_t node_a,
                                                      std::size_t contour_b, std::size_t node_b, std::uint32_t id,
                                                      const SeamParams& params);

struct BridgeSeam {
  std::size_t contour = 0;
  std::size_t node = 0;
  std::uint8_t pieces = 1;
  bool operator==(const BridgeSeam&) const = default;
};

// join_with_bridge, then two pieces when the hint asks for them, or (without
// a hint) when a curvature bridge of one piece cannot match its neighbours
// and two pieces can.
std::variant<BridgeSeam, SeamError> create_bridge_seam(Layer& layer, std::size_t contour_a, std::size_t node_a,
                                                       std::size_t contour_b, std::size_t node_b, std::uint32_t id,
                                                       const SeamParams& params,
                                                       std::optional<std::uint8_t> parts_hint = std::nullopt);

// Unites two closed contours, rounds every corner where their outlines meet
// with the radius and makes each rounded junction a bridge seam, ids counted
// from `first_id`. The ids made, in order (none with a radius of 0).
std::variant<std::vector<std::uint32_t>, SeamError> create_edge_seam(Layer& layer, std::size_t contour_a,
                                                                     std::size_t contour_b, double radius,
                                                                     std::uint32_t first_id,
                                                                     const SeamParams& params);

// Unsew: the record and the node marks go, the outline stays. Whether a seam
// with the id existed.
bool remove_seam(Layer& layer, std::uint32_t id);
// New options for the seam, solved with force; false when there is no such seam.
bool set_seam_params(Layer& layer, std::uint32_t id, const SeamParams& params);
// Solves every seam (or only the live ones) in list order without force; the
// number of solves that returned true.
std::size_t reapply_seams(Layer& layer, bool only_live);

// ---- queries ----

// What the edit canvas draws for a seam.
struct SeamGuideBridge {
  Point start, handle1, handle2, end;
};
struct SeamGuideTangent {
  Point position;
  Point direction;  // unit
};
using SeamGuide = std::variant<std::monostate, SeamGuideBridge, SeamGuideTangent>;
SeamGuide seam_guide_geometry(const Layer& layer, const Seam& seam);

}  // namespace quillora
