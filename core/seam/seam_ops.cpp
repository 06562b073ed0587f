// Creating, changing and removing seams, and the queries of the edit view.
#include <algorithm>

#include "core/outline/point_ops.h"
#include "core/seam/bridge.h"
#include "core/seam/seams.h"
#include "core/seam/segment_walk.h"

namespace quillora {

using namespace point_ops;

// Makes a seam from two things that must agree: an id marked on one anchoring node of a contour,
// and a record with that id in the layer's seam list. Creators check their input, set the mark,
// store the record, then call apply_seams, which finds the node through the id and works out the
// shape. That order matters, because apply_seams deletes a record whose node it cannot find.
// Tangent records also hold a contour index, so joining two contours has to renumber those
// targets.
TextPair seam_error_text(SeamError error) {
  switch (error) {
    case SeamError::OpenEndsNeeded:
      return {"Pont : choisissez deux bouts de tracés ouverts (pour deux contours fermés, ce sera Bord à bord).",
              "Bridge: choose two ends of open paths (for two closed contours, use Edge to edge)."};
    case SeamError::SameEnd:
      return {"Pont : les deux bouts doivent être différents.", "Bridge: the two ends must differ."};
    case SeamError::OnCurveNeeded:
      return {"Tangence : choisissez un nœud sur la courbe.", "Tangent: choose an on-curve node."};
    case SeamError::SameContour:
      return {"Tangence : la cible doit être un autre contour.", "Tangent: the target must be another contour."};
    case SeamError::ClosedContoursNeeded:
      return {"Bord à bord : choisissez deux contours fermés.", "Edge to edge: choose two closed contours."};
    case SeamError::NoContact:
      return {"Bord à bord : les deux contours ne se touchent pas.", "Edge to edge: the two contours do not touch."};
    case SeamError::JoinFailed:
      return {"Bord à bord : les deux contours n'ont pas pu être réunis.",
              "Edge to edge: the two contours could not be joined."};
  }
  return {"", ""};
}

std::string_view seam_error_message(SeamError error, Lang lang) { return seam_error_text(error).in(lang); }

namespace {

Seam new_seam(std::uint32_t id, SeamKind kind, const SeamParams& params, std::optional<std::uint64_t> target) {
  Seam s;
  s.id = id;
  s.kind = kind;
  s.params = params;
  s.target = target;
  s.parts = 1;
  return s;
}

// Removing first keeps one record per id, since find_seam returns the first match. The new record
// goes last, so reapply_seams solves it after the others. Seam pointers taken before this call are
// no longer valid.
void replace_seam(Layer& layer, Seam seam) {
  remove_seams_with_id(layer, seam.id);
  layer.seams.push_back(std::move(seam));
}

bool has_quadratic(const Contour& c) {
  bool quad = false;
  seam_walk::for_each_segment(c, [&](const seam_walk::SegmentNodes& s) {
    quad = s.handles == 1;
    // Stopping at the first one-handle segment is needed for the answer, as a later segment would
    // overwrite quad.
    return !quad;
  });
  return quad;
}

// Whether (contour, node) is an on-curve end of an open contour of two or
// more nodes.
bool open_end(const Layer& layer, std::size_t contour, std::size_t node) {
  if (contour >= layer.contours.size()) return false;
  const Contour& c = layer.contours[contour];
  if (c.closed || c.nodes.size() < 2 || node >= c.nodes.size()) return false;
  if (!is_on_curve(c.nodes[node].kind)) return false;
  return node == 0 || node + 1 == c.nodes.size();
}

Node handle_at(Point p) {
  Node n;
  n.kind = NodeKind::Off;
  set_pos(n, p);
  return n;
}

}  // namespace

// Needs two on-curve nodes and no quadratic segment, and returns false before any change
// otherwise. Spiro seams already anchored on this contour give way to the new one; seams of other
// kinds keep their records.
bool convert_contour_to_spiro(Layer& layer, std::size_t contour, std::uint32_t id) {
  if (contour >= layer.contours.size()) return false;
  const Contour& c = layer.contours[contour];
  if (c.nodes.empty()) return false;
  const auto on = std::count_if(c.nodes.begin(), c.nodes.end(), [](const Node& n) { return is_on_curve(n.kind); });
  if (on < 2 || has_quadratic(c)) return false;
  std::vector<std::uint32_t> former;
  // Ids are gathered before anything is removed, because removal clears the marks and shifts the
  // records this loop reads.
  for (const Node& n : c.nodes)
    if (n.seam()) {
      const Seam* s = find_seam(layer, *n.seam());
      if (s && s->kind == SeamKind::Spiro) former.push_back(*n.seam());
    }
  for (std::uint32_t old : former) {
    remove_seams_with_id(layer, old);
    clear_seam_nodes(layer, old);
  }
  // The spiro solve takes the whole contour, so the mark only has to be on some node of it. It is
  // set after the old marks are cleared, so that reusing a former id works.
  layer.contours[contour].nodes[0].set_seam(id);
  replace_seam(layer, new_seam(id, SeamKind::Spiro, SeamParams{Continuity::Curvature, 0.45, 0.2, true}, std::nullopt));
  return apply_seams(layer, id, false);
}

std::optional<SeamError> create_tangent_seam(Layer& layer, std::size_t contour, std::size_t node,
                                             std::size_t target, std::uint32_t id, const SeamParams& params) {
  if (contour >= layer.contours.size() || node >= layer.contours[contour].nodes.size() ||
      layer.contours[contour].nodes[node].kind == NodeKind::Off)
    return SeamError::OnCurveNeeded;
  // A target past the last contour gets the same error as the node's own contour.
  if (target == contour || target >= layer.contours.size()) return SeamError::SameContour;
  Node& n = layer.contours[contour].nodes[node];
  // A node carries one seam id, so the record of the seam it held goes before the mark is
  // overwritten. Nodes which that seam shaped stay as they are.
  if (n.seam()) remove_seams_with_id(layer, *n.seam());
  n.set_seam(id);
  replace_seam(layer, new_seam(id, SeamKind::Tangent, params, target));
  apply_seams(layer, id, false);
  return std::nullopt;
}

// Lays the bridge so that it leaves the last node of one run and arrives at the first node of the
// other, with two handles between. Both error returns come before any change to the layer. The
// returned node is the one before the handles, in the numbering after the join.
std::variant<BridgeStart, SeamError> join_with_bridge(Layer& layer, std::size_t a, std::size_t i, std::size_t b,
                                                      std::size_t j, std::uint32_t id, const SeamParams& params) {
  if (!open_end(layer, a, i) || !open_end(layer, b, j)) return SeamError::OpenEndsNeeded;
  const bool smooth = params.continuity != Continuity::Angle;
  BridgeStart start;
  if (a == b) {
    // open_end has limited i and j to the first or last node, so equal answers here mean the same
    // end was given twice.
    if ((i == 0) == (j == 0)) return SeamError::SameEnd;
    Contour& c = layer.contours[a];
    const std::size_t n = c.nodes.size();
    Node& e = c.nodes[n - 1];
    // Both positions are copied and e is finished with before the push_back calls, which may move
    // the nodes and leave e dangling. The handles start at the thirds: ends at (0,0) and (300,0)
    // give (100,0) and (200,0).
    const Point pe = pos(e), pf = pos(c.nodes[0]);
    e.set_seam(id);
    e.smooth = smooth;
    c.nodes.push_back(handle_at(pe + (pf - pe) / 3));
    c.nodes.push_back(handle_at(pe + 2 * (pf - pe) / 3));
    c.nodes[0].kind = NodeKind::Curve;
    c.nodes[0].smooth = smooth;
    c.closed = true;
    // n is the count before the handles went in. With 4 nodes the anchor is 3, the handles are 4
    // and 5, and the curve closes onto node 0.
    start = {a, n - 1};
  } else {
    Contour ca = layer.contours[a], cb = layer.contours[b];
    // Reversing puts the chosen end of the first contour last and that of the second first.
    // Picking node 0 of a 5-node contour makes it node 4, with handles 5 and 6 and the second
    // contour from 7.
    if (i == 0) reverse_contour(ca);
    if (j + 1 == cb.nodes.size()) reverse_contour(cb);
    Node& e = ca.nodes.back();
    const Point pe = pos(e), pf = pos(cb.nodes.front());
    e.set_seam(id);
    e.smooth = smooth;
    const std::size_t e_index = ca.nodes.size() - 1;
    ca.nodes.push_back(handle_at(pe + (pf - pe) / 3));
    ca.nodes.push_back(handle_at(pe + 2 * (pf - pe) / 3));
    cb.nodes.front().kind = NodeKind::Curve;
    cb.nodes.front().smooth = smooth;
    ca.nodes.insert(ca.nodes.end(), cb.nodes.begin(), cb.nodes.end());
    if (!ca.ink) ca.ink = cb.ink;
    ca.closed = false;
    layer.contours[a] = std::move(ca);
    layer.contours.erase(layer.contours.begin() + long(b));
    // Erasing b moves every later contour down one: a = 3 and b = 1 leave the joined contour at 2.
    const std::size_t merged = b < a ? a - 1 : a;
    // Targets follow the same shift. With a = 0 and b = 2, target 2 becomes 0, 3 becomes 2 and 1
    // stays. A tangent seam whose node and target are now on one contour is dropped at its next
    // solve.
    for (Seam& s : layer.seams) {
      if (!s.target) continue;
      if (*s.target == b) s.target = merged;
      else if (*s.target > b) s.target = *s.target - 1;
    }
    start = {merged, e_index};
  }
  replace_seam(layer, new_seam(id, SeamKind::Bridge, params, std::nullopt));
  apply_seams(layer, id, false);
  return start;
}

// Tries one curve, and splits the bridge in two when that misses a curvature match. A hint
// overrides the choice: 2 splits and keeps both pieces even if unmatched, any other value keeps
// one.
std::variant<BridgeSeam, SeamError> create_bridge_seam(Layer& layer, std::size_t a, std::size_t i, std::size_t b,
                                                       std::size_t j, std::uint32_t id, const SeamParams& params,
                                                       std::optional<std::uint8_t> parts_hint) {
  const auto joined = join_with_bridge(layer, a, i, b, j, id, params);
  if (const SeamError* e = std::get_if<SeamError>(&joined)) return *e;
  const BridgeStart st = std::get<BridgeStart>(joined);
  const BridgeSeam one{st.contour, st.node, 1};
  const auto first = solve_bridge(layer, st.contour, st.node, params, 1, false, std::nullopt);
  const bool split = parts_hint ? *parts_hint == 2
                                : first && !first->matched && params.continuity == Continuity::Curvature;
  if (!split) {
    apply_seams(layer, id, true);
    return one;
  }
  Contour& c = layer.contours[st.contour];
  const std::size_t n = c.nodes.size();
  // h is the bridge's second handle. Inserting after it gives anchor, two handles, middle node,
  // two handles, end; the three new nodes only borrow the position of h until the solve.
  std::size_t h = st.node + 2;
  if (h >= n) {
    if (!c.closed) return one;
    h %= n;
  }
  Node middle;
  middle.kind = NodeKind::Curve;
  middle.smooth = true;
  set_pos(middle, pos(c.nodes[h]));
  const Node off = handle_at(pos(c.nodes[h]));
  c.nodes.insert(c.nodes.begin() + long(h) + 1, {middle, off, off});
  // A closed contour whose bridge wraps past its end: the start node moves
  // when the new nodes go in before it.
  const std::size_t s = h < st.node ? st.node + 3 : st.node;
  // The record's piece count must match the node layout, since apply_seams passes it to the
  // solver. It is therefore set back to 1 when the extra nodes are erased.
  if (Seam* seam = find_seam(layer, id)) seam->parts = 2;
  const auto second = solve_bridge(layer, st.contour, s, params, 2, false, std::nullopt);
  std::uint8_t pieces = 2;
  if (!(parts_hint || (second && second->matched))) {
    Contour& cc = layer.contours[st.contour];
    cc.nodes.erase(cc.nodes.begin() + long(h) + 1, cc.nodes.begin() + long(h) + 4);
    if (Seam* seam = find_seam(layer, id)) seam->parts = 1;
    pieces = 1;
  }
  // The trial solves above never stored their result; this call solves the layout that was kept
  // and records it in last_solve.
  apply_seams(layer, id, true);
  return BridgeSeam{st.contour, pieces == 2 ? s : st.node, pieces};
}

// Only the record and the node marks go, the outline keeps its shape. Marks are cleared even when
// no record was found, which returns false.
bool remove_seam(Layer& layer, std::uint32_t id) {
  const bool existed = find_seam(layer, id) != nullptr;
  remove_seams_with_id(layer, id);
  clear_seam_nodes(layer, id);
  return existed;
}

// False means that no such seam exists, or that the solve failed and dropped it. A bridge keeps
// its piece count whatever the new continuity.
bool set_seam_params(Layer& layer, std::uint32_t id, const SeamParams& params) {
  Seam* seam = find_seam(layer, id);
  if (!seam) return false;
  seam->params = params;
  return apply_seams(layer, id, true);
}

std::size_t reapply_seams(Layer& layer, bool only_live) {
  // Ids are copied first because apply_seams may erase records from the list being walked.
  std::vector<std::uint32_t> ids;
  for (const Seam& s : layer.seams)
    if (!only_live || s.params.live) ids.push_back(s.id);
  std::size_t solved = 0;
  for (std::uint32_t id : ids) solved += apply_seams(layer, id, false) ? 1 : 0;
  return solved;
}

SeamGuide seam_guide_geometry(const Layer& layer, const Seam& seam) {
  const auto anchor = find_seam_node(layer.contours, seam.id);
  if (!anchor) return std::monostate{};
  const Contour& c = layer.contours[anchor->contour];
  const std::size_t n = c.nodes.size(), j = anchor->node;
  if (seam.kind == SeamKind::Bridge) {
    if (n < 2) return std::monostate{};
    std::size_t at[4] = {j, 0, 0, 0};
    // On a closed contour the walk wraps: anchor 3 of 6 nodes gives 3, 4, 5, 0. A two-piece bridge
    // shows its first piece only.
    for (int k = 1; k < 4; ++k) {
      std::size_t next = at[k - 1] + 1;
      if (next >= n) {
        if (!c.closed) return std::monostate{};
        next = 0;
      }
      at[k] = next;
    }
    return SeamGuideBridge{pos(c.nodes[at[0]]), pos(c.nodes[at[1]]), pos(c.nodes[at[2]]), pos(c.nodes[at[3]])};
  }
  if (seam.kind == SeamKind::Tangent) {
    const Point p = pos(c.nodes[j]);
    // A lone node must not count as its own neighbour.
    const bool wraps = c.closed && n >= 2;
    std::optional<std::size_t> next, prev;
    if (j + 1 < n) next = j + 1;
    else if (wraps) next = 0;
    if (j > 0) prev = j - 1;
    else if (wraps) prev = n - 1;
    // Either handle gives a direction pointing forward along the contour, the next one being
    // preferred. A node at (100,100) with only a previous handle at (60,70) gives (40,30), then
    // (0.8,0.6). With no handle, or one within 1e-6 of the node, the x axis stands in and avoids
    // dividing by almost zero.
    Point d{1, 0};
    if (next && c.nodes[*next].kind == NodeKind::Off) d = pos(c.nodes[*next]) - p;
    else if (prev && c.nodes[*prev].kind == NodeKind::Off) d = p - pos(c.nodes[*prev]);
    d = length(d) > 1e-6 ? d / length(d) : Point{1, 0};
    return SeamGuideTangent{p, d};
  }
  return std::monostate{};
}

}  // namespace quillora
