/*
 * Turns the view's node selection into edits of one glyph's strokes. An edit gathers the working
 * list, records undo, takes the writable strokes, changes them, then marks the glyph and calls
 * touch. Nodes are named by (stroke, node) index pairs, so edits that add or remove nodes in
 * several places work from the greatest pair down, which keeps the smaller ones valid. Afterwards
 * cut, delete and insert clear the selection, join selects one end of the result, and smooth
 * leaves the selection alone because no index moves.
 */
#include "app/liquid/liquid_nodes.h"

#include <algorithm>
#include <map>

#include "app/shell/app_state.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/model/font.h"

namespace quillora {
namespace {

const std::vector<LiquidStroke>& strokes_of(const AppState& s, std::size_t g) { return doc(s).font->glyphs[g]->liquid; }
std::vector<LiquidStroke>& writable_strokes(AppState& s, std::size_t g) { return edit_glyph(*doc(s).font, g).liquid; }

void clear_liquid_selection(LiquidViewState& v) {
  v.selection.clear();
  v.primary.reset();
}

void finish_node_edit(AppState& s, std::size_t g) {
  mark_glyph_edited(s, g);
  touch(s);
}

}  // namespace

std::vector<LiquidRef> liquid_working_list(const LiquidViewState& v) {
  if (!v.selection.empty()) return {v.selection.begin(), v.selection.end()};
  if (v.primary) return {*v.primary};
  return {};
}

bool liquid_ref_valid(const std::vector<LiquidStroke>& strokes, LiquidRef r) {
  return r.first < strokes.size() && r.second < strokes[r.first].nodes.size();
}

void liquid_primary_from_selection(LiquidViewState& v) {
  if (v.selection.empty()) v.primary.reset();
  else v.primary = *v.selection.rbegin();
}

void select_only_liquid_node(AppState& s, LiquidRef r) {
  s.liquid.selection = {r};
  s.liquid.primary = r;
}

std::vector<LiquidRef> nodes_in_rect(const std::vector<LiquidStroke>& strokes, double x0, double x1, double y0, double y1) {
  const double lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
  std::vector<LiquidRef> out;
  for (std::size_t i = 0; i < strokes.size(); ++i)
    for (std::size_t k = 0; k < strokes[i].nodes.size(); ++k) {
      const LiquidNode& n = strokes[i].nodes[k];
      if (n.x >= lx && n.x <= hx && n.y >= ly && n.y <= hy) out.emplace_back(i, k);
    }
  return out;
}

std::vector<LiquidRef> all_liquid_nodes(const std::vector<LiquidStroke>& strokes) {
  std::vector<LiquidRef> out;
  for (std::size_t i = 0; i < strokes.size(); ++i)
    for (std::size_t k = 0; k < strokes[i].nodes.size(); ++k) out.emplace_back(i, k);
  return out;
}

void join_liquid_strokes(AppState& s, std::size_t g) {
  if (g >= doc(s).font->glyphs.size()) return;
  const auto& strokes = strokes_of(s, g);
  std::vector<LiquidRef> ends;
  for (LiquidRef r : liquid_working_list(s.liquid))
    if (liquid_ref_valid(strokes, r) && (r.second == 0 || r.second + 1 == strokes[r.first].nodes.size())) ends.push_back(r);
  std::sort(ends.begin(), ends.end());
  std::optional<std::pair<LiquidRef, LiquidRef>> pair;
  // Takes the first neighbours in sorted order that lie on different strokes, one pair per call:
  // (0, 0), (0, 4), (2, 0) gives (0, 4) with (2, 0). Sorting also makes a smaller than b, so
  // erasing stroke b leaves index a valid.
  for (std::size_t i = 0; i + 1 < ends.size() && !pair; ++i)
    if (ends[i].first != ends[i + 1].first) pair = {ends[i], ends[i + 1]};
  if (!pair) return;
  const auto [a, i] = pair->first;
  const auto [b, j] = pair->second;
  record_font_undo(s);
  auto& w = writable_strokes(s, g);
  std::vector<LiquidNode> A = w[a].nodes, B = w[b].nodes;
  // The chosen end of A has to come last and that of B first. Joining node 0 of one stroke to the
  // last node of a longer one therefore reverses both.
  if (i == 0) std::reverse(A.begin(), A.end());
  if (j != 0) std::reverse(B.begin(), B.end());
  A.insert(A.end(), B.begin(), B.end());
  w[a].nodes = std::move(A);
  w.erase(w.begin() + std::ptrdiff_t(b));
  select_only_liquid_node(s, {a, w[a].nodes.size() - 1});
  finish_node_edit(s, g);
}

void cut_liquid_strokes(AppState& s, std::size_t g) {
  if (g >= doc(s).font->glyphs.size()) return;
  const auto& strokes = strokes_of(s, g);
  std::vector<LiquidRef> inner;
  for (LiquidRef r : liquid_working_list(s.liquid))
    if (liquid_ref_valid(strokes, r) && r.second > 0 && r.second + 1 < strokes[r.first].nodes.size()) inner.push_back(r);
  if (inner.empty()) return;
  std::sort(inner.begin(), inner.end());
  record_font_undo(s);
  auto& w = writable_strokes(s, g);
  // Cuts at nodes 1 and 3 of a five-node stroke first split off nodes 3 to 4, then 1 to 3, and
  // leave 0 to 1. Going forwards, the first cut would already have moved node 3 to another stroke.
  for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
    const auto [st, k] = *it;
    LiquidStroke tail;
    // The cut node goes into the tail and also stays in the stroke, so both pieces meet at it. The
    // copy must precede the resize, which drops the nodes after k.
    tail.nodes.assign(w[st].nodes.begin() + std::ptrdiff_t(k), w[st].nodes.end());
    w[st].nodes.resize(k + 1);
    w.insert(w.begin() + std::ptrdiff_t(st + 1), std::move(tail));
  }
  clear_liquid_selection(s.liquid);
  finish_node_edit(s, g);
}

void delete_liquid_nodes(AppState& s, std::size_t g) {
  if (g >= doc(s).font->glyphs.size()) return;
  const std::vector<LiquidRef> work = liquid_working_list(s.liquid);
  if (work.empty()) return;
  record_font_undo(s);
  auto& w = writable_strokes(s, g);
  std::map<std::size_t, std::vector<std::size_t>> gathered;
  for (LiquidRef r : work)
    if (r.first < w.size()) gathered[r.first].push_back(r.second);
  // Strokes, and the nodes within each, are erased from the back, so no index still to be handled
  // shifts.
  for (auto it = gathered.rbegin(); it != gathered.rend(); ++it) {
    auto& idx = it->second;
    std::sort(idx.begin(), idx.end());
    idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
    auto& nodes = w[it->first].nodes;
    for (auto k = idx.rbegin(); k != idx.rend(); ++k)
      if (*k < nodes.size()) nodes.erase(nodes.begin() + std::ptrdiff_t(*k));
    // A stroke left with a single node is kept; only an empty one goes.
    if (nodes.empty()) w.erase(w.begin() + std::ptrdiff_t(it->first));
  }
  clear_liquid_selection(s.liquid);
  finish_node_edit(s, g);
}

std::vector<std::tuple<std::size_t, std::size_t, double, double>> smoothed_node_positions(
    const std::vector<LiquidRef>& refs, const std::vector<LiquidStroke>& strokes) {
  std::vector<std::tuple<std::size_t, std::size_t, double, double>> out;
  for (LiquidRef r : refs) {
    if (!liquid_ref_valid(strokes, r)) continue;
    const auto& n = strokes[r.first].nodes;
    const std::size_t k = r.second;
    if (k == 0 || k + 1 >= n.size()) continue;
    const double mx = (n[k - 1].x + n[k + 1].x) / 2, my = (n[k - 1].y + n[k + 1].y) / 2;
    // Moves the node half the way to the midpoint of its neighbours: x values 0, 10, 4 have the
    // midpoint 2, so the 10 becomes 6. The radius is not part of the move.
    out.emplace_back(r.first, k, n[k].x + (mx - n[k].x) * 0.5, n[k].y + (my - n[k].y) * 0.5);
  }
  return out;
}

void smooth_liquid_nodes(AppState& s, std::size_t g) {
  if (g >= doc(s).font->glyphs.size()) return;
  const std::vector<LiquidStroke> copy = strokes_of(s, g);
  // All targets are worked out before the first write, so a node's result does not depend on
  // whether its neighbour has moved already.
  const auto moves = smoothed_node_positions(liquid_working_list(s.liquid), copy);
  if (moves.empty()) return;
  record_font_undo(s);
  auto& w = writable_strokes(s, g);
  for (const auto& [st, k, x, y] : moves) {
    w[st].nodes[k].x = x;
    w[st].nodes[k].y = y;
  }
  finish_node_edit(s, g);
}

std::vector<LiquidRef> selected_segments(const std::vector<LiquidRef>& refs) {
  std::vector<LiquidRef> out;
  // The last node of a run starts no segment: nodes 1, 2, 3 of a stroke give segments 1 and 2, and
  // a lone node gives none.
  for (LiquidRef r : refs)
    if (std::find(refs.begin(), refs.end(), LiquidRef{r.first, r.second + 1}) != refs.end()) out.push_back(r);
  return out;
}

void insert_liquid_nodes(AppState& s, std::size_t g) {
  if (g >= doc(s).font->glyphs.size()) return;
  std::vector<LiquidRef> segs = selected_segments(liquid_working_list(s.liquid));
  const auto& strokes = strokes_of(s, g);
  std::erase_if(segs, [&](LiquidRef r) { return !liquid_ref_valid(strokes, {r.first, r.second + 1}); });
  if (segs.empty()) return;
  std::sort(segs.begin(), segs.end());
  record_font_undo(s);
  auto& w = writable_strokes(s, g);
  // With nodes 0, 1, 2 selected, the new node after 1 goes in before the one after 0; the other
  // way round, index 1 would already name the inserted node.
  for (auto it = segs.rbegin(); it != segs.rend(); ++it) {
    auto& nodes = w[it->first].nodes;
    const std::size_t k = it->second;
    if (k + 1 >= nodes.size()) continue;
    const LiquidNode mid{(nodes[k].x + nodes[k + 1].x) / 2, (nodes[k].y + nodes[k + 1].y) / 2,
                         (nodes[k].r + nodes[k + 1].r) / 2};
    nodes.insert(nodes.begin() + std::ptrdiff_t(k + 1), mid);
  }
  clear_liquid_selection(s.liquid);
  finish_node_edit(s, g);
}

}  // namespace quillora
