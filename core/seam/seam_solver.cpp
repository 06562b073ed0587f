// Solving seams: the dispatch by kind, the tangent solve and the after-edit
// pass over layers, glyphs and the font.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "core/model/glyph.h"
#include "core/outline/curve_measures.h"
#include "core/outline/harmonize.h"
#include "core/outline/point_ops.h"
#include "core/seam/bridge.h"
#include "core/seam/seams.h"
#include "core/seam/segment_walk.h"
#include "core/seam/spiro.h"

namespace quillora {

using namespace point_ops;

Seam* find_seam(Layer& layer, std::uint32_t id) {
  for (Seam& s : layer.seams)
    if (s.id == id) return &s;
  return nullptr;
}

const Seam* find_seam(const Layer& layer, std::uint32_t id) {
  for (const Seam& s : layer.seams)
    if (s.id == id) return &s;
  return nullptr;
}

void remove_seams_with_id(Layer& layer, std::uint32_t id) {
  std::erase_if(layer.seams, [id](const Seam& s) { return s.id == id; });
}

void clear_seam_nodes(Layer& layer, std::uint32_t id) {
  for (Contour& c : layer.contours)
    for (Node& n : c.nodes)
      if (n.seam() == id) n.set_seam(std::nullopt);
}

std::optional<SeamNode> find_seam_node(const std::vector<Contour>& contours, std::uint32_t id) {
  for (std::size_t c = 0; c < contours.size(); ++c)
    for (std::size_t i = 0; i < contours[c].nodes.size(); ++i)
      if (contours[c].nodes[i].seam() == id) return SeamNode{c, i};
  return std::nullopt;
}

namespace {

// Where a tangent solve puts the node and its handles.
struct TangentSolution {
  Point node;
  std::optional<std::size_t> prev, next;  // handles of the node
  Point prev_pos, next_pos;
  bool smooth = false;
};

double box_distance2(const Segment& s, Point p) {
  double x0 = std::min(s.start.x, s.p1.x), x1 = std::max(s.start.x, s.p1.x);
  double y0 = std::min(s.start.y, s.p1.y), y1 = std::max(s.start.y, s.p1.y);
  const auto grow = [&](Point q) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  };
  if (s.kind != SegmentKind::Line) grow(s.p2);
  if (s.kind == SegmentKind::Cubic) grow(s.p3);
  const double dx = p.x < x0 ? x0 - p.x : p.x > x1 ? p.x - x1 : 0;
  const double dy = p.y < y0 ? y0 - p.y : p.y > y1 ? p.y - y1 : 0;
  return dx * dx + dy * dy;
}

Point segment_point_at(const Segment& s, double t) {
  const double u = 1 - t;
  switch (s.kind) {
    case SegmentKind::Line: return lerp(s.start, s.p1, t);
    case SegmentKind::Quad: return u * u * s.start + 2 * u * t * s.p1 + t * t * s.p2;
    default: return u * u * u * s.start + 3 * u * u * t * s.p1 + 3 * u * t * t * s.p2 + t * t * t * s.p3;
  }
}

// The parameter of the segment's point nearest to p, to within 1e-6: the
// local minima of the distance among 17 evenly spaced samples, each refined
// by Newton's method within its neighbouring samples.
double nearest_parameter(const Segment& s, Point p) {
  if (s.kind == SegmentKind::Line) {
    const Point d = s.p1 - s.start;
    const double l2 = dot(d, d);
    return l2 > 0 ? std::clamp(dot(p - s.start, d) / l2, 0.0, 1.0) : 0.0;
  }
  constexpr int kSteps = 16;
  double d2[kSteps + 1];
  for (int i = 0; i <= kSteps; ++i) {
    const Point q = segment_point_at(s, double(i) / kSteps) - p;
    d2[i] = dot(q, q);
  }
  double best_t = 0, best = d2[0];
  for (int i = 0; i <= kSteps; ++i) {
    if ((i > 0 && d2[i] > d2[i - 1]) || (i < kSteps && d2[i] > d2[i + 1])) continue;
    const double lo = double(std::max(i - 1, 0)) / kSteps, hi = double(std::min(i + 1, kSteps)) / kSteps;
    double t = double(i) / kSteps;
    for (int iter = 0; iter < 12; ++iter) {
      const SegmentDerivatives d = segment_derivatives_at(s, t);
      const Point r = segment_point_at(s, t) - p;
      const double g = dot(r, d.d1), dg = dot(d.d1, d.d1) + dot(r, d.d2);
      if (!(dg > 0)) break;
      const double next = std::clamp(t - g / dg, lo, hi);
      const bool done = std::fabs(next - t) < 1e-9;
      t = next;
      if (done) break;
    }
    const Point q = segment_point_at(s, t) - p;
    const double e = dot(q, q);
    if (d2[i] < best) {
      best = d2[i];
      best_t = double(i) / kSteps;
    }
    if (e < best) {
      best = e;
      best_t = t;
    }
  }
  return best_t;
}

// The point of the target contour nearest to a tangent seam's node, and
// the target's unit tangent and signed curvature there.
struct NearestOnTarget {
  Point point;
  Point tangent;
  double curvature = 0;
};

// None when the target has no segments.
std::optional<NearestOnTarget> nearest_on_target(const Contour& target, Point old) {
  // The segment whose box lies nearest is searched first, so that the
  // others can mostly be passed over by their boxes; ties still go to the
  // earlier segment.
  std::size_t first = 0, index = 0;
  double nearest_box = std::numeric_limits<double>::infinity();
  seam_walk::for_each_segment(target, [&](const seam_walk::SegmentNodes& sn) {
    const double b = box_distance2(seam_walk::segment_geometry(target, sn), old);
    if (b < nearest_box) {
      nearest_box = b;
      first = index;
    }
    ++index;
    return true;
  });
  std::optional<Segment> best;
  std::size_t best_index = 0;
  double best_t = 0, best_d2 = std::numeric_limits<double>::infinity();
  const auto consider = [&](Segment g, std::size_t i) {
    if (best && box_distance2(g, old) > best_d2) return;
    const double t = nearest_parameter(g, old);
    const Point q = segment_point_at(g, t) - old;
    const double d2 = dot(q, q);
    if (!best || d2 < best_d2 || (d2 == best_d2 && i < best_index)) {
      best_d2 = d2;
      best_t = t;
      best_index = i;
      best = std::move(g);
    }
  };
  index = 0;
  seam_walk::for_each_segment(target, [&](const seam_walk::SegmentNodes& sn) {
    if (index++ == first) consider(seam_walk::segment_geometry(target, sn), first);
    return index <= first;
  });
  index = 0;
  const std::size_t count = seam_walk::for_each_segment(target, [&](const seam_walk::SegmentNodes& sn) {
    if (index != first) consider(seam_walk::segment_geometry(target, sn), index);
    ++index;
    return true;
  });
  if (count == 0 || !best) return std::nullopt;
  const TangentAndCurvature at_p = segment_tangent_and_curvature_at(*best, best_t);
  return NearestOnTarget{segment_point_at(*best, best_t), at_p.tangent, at_p.curvature};
}

// What the pass remembers of one seam's last solves: for a few sets of exact
// inputs (one contour's closed flag and nodes, with position, kind and
// smooth flag, and some words more, the numbers kept bit for bit), the
// fingerprint or nearest point computed from them. Each is reused only where
// it would be computed again from the very same inputs, so the results are
// those of computing. A node held on a curve tends to settle among a few
// positions a rounding apart from solve to solve, so a tangent seam keeps
// more than its last search.
class SeamMemo {
 public:
  static std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }
  static constexpr std::size_t kWords = 7;
  using Words = std::array<std::uint64_t, kWords>;

  struct Result {
    std::optional<std::uint64_t> fingerprint;
    std::optional<NearestOnTarget> nearest;
  };

  // The result kept for these inputs, else the one `compute` gives, kept in
  // place of the oldest; a buffer is reused, so no allocation once the memo
  // has held as long a contour.
  template <class Compute>
  const Result& get(std::size_t ways, const Contour& contour, const Words& words, Compute&& compute) {
    if (entries_.size() != ways) {
      entries_.assign(ways, Entry{});
      next_ = 0;
    }
    for (const Entry& e : entries_)
      if (e.holds(contour, words)) return e.result;
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    e.filled = false;
    e.result = compute();
    e.words = words;
    e.closed = contour.closed;
    e.nodes.resize(contour.nodes.size());
    for (std::size_t i = 0; i < e.nodes.size(); ++i) e.nodes[i] = input_of(contour.nodes[i]);
    e.filled = true;
    return e.result;
  }

 private:
  struct Input {
    std::uint64_t x = 0, y = 0;
    NodeKind kind = NodeKind::Line;
    bool smooth = false;
    bool operator==(const Input&) const = default;
  };
  static Input input_of(const Node& n) { return Input{bits(n.x), bits(n.y), n.kind, n.smooth}; }
  struct Entry {
    bool filled = false;
    bool closed = false;
    Words words{};
    std::vector<Input> nodes;
    Result result;
    bool holds(const Contour& contour, const Words& w) const {
      if (!filled || w != words || contour.closed != closed || contour.nodes.size() != nodes.size()) return false;
      for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!(input_of(contour.nodes[i]) == nodes[i])) return false;
      return true;
    }
  };
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
};

// The search for the seam's node, through the memo when there is one.
std::optional<NearestOnTarget> nearest_for(const Contour& target, Point old, SeamMemo* memo) {
  if (!memo) return nearest_on_target(target, old);
  const SeamMemo::Words words{std::uint64_t(SeamKind::Tangent), SeamMemo::bits(old.x), SeamMemo::bits(old.y)};
  return memo->get(4, target, words, [&] { return SeamMemo::Result{std::nullopt, nearest_on_target(target, old)}; })
      .nearest;
}

std::optional<TangentSolution> tangent_solution(const Layer& layer, SeamNode anchor, const Seam& seam,
                                                SeamMemo* memo = nullptr) {
  if (!seam.target || *seam.target == anchor.contour || *seam.target >= layer.contours.size()) return std::nullopt;
  const Contour& target = layer.contours[*seam.target];
  const Contour& c = layer.contours[anchor.contour];
  const std::size_t i = anchor.node, n = c.nodes.size();
  const Point old = pos(c.nodes[i]);
  const auto near = nearest_for(target, old, memo);
  if (!near) return std::nullopt;
  const Point p = near->point;
  const Point u = near->tangent;
  const double k = near->curvature;
  const bool wraps = c.closed && n >= 2;
  const auto step = [&](std::size_t j, long k2) -> std::optional<std::size_t> {
    const long m = long(j) + k2;
    if (m >= 0 && m < long(n)) return std::size_t(m);
    if (!wraps) return std::nullopt;
    return std::size_t(((m % long(n)) + long(n)) % long(n));
  };
  TangentSolution sol;
  sol.node = p;
  const Point delta = p - old;
  if (auto j = step(i, -1); j && c.nodes[*j].kind == NodeKind::Off) {
    sol.prev = j;
    sol.prev_pos = pos(c.nodes[*j]) + delta;
  }
  if (auto j = step(i, 1); j && c.nodes[*j].kind == NodeKind::Off) {
    sol.next = j;
    sol.next_pos = pos(c.nodes[*j]) + delta;
  }
  sol.smooth = c.nodes[i].smooth;
  if (seam.params.continuity == Continuity::Angle) return sol;
  double s = 0;
  if (sol.next && distance(sol.next_pos, p) > 1e-6) s = dot(u, sol.next_pos - p) >= 0 ? 1 : -1;
  else if (sol.prev && distance(sol.prev_pos, p) > 1e-6) s = dot(u, sol.prev_pos - p) >= 0 ? -1 : 1;
  else return sol;
  const Point dir = s * u;
  const double kappa = s * k;
  // Positions after the move.
  const auto at = [&](std::size_t j) {
    if (j == i) return sol.node;
    if (sol.prev && j == *sol.prev) return sol.prev_pos;
    if (sol.next && j == *sol.next) return sol.next_pos;
    return pos(c.nodes[j]);
  };
  const auto handle_length = [&](Point h, std::optional<std::size_t> far) {
    const double l0 = std::max(distance(h, p), 1.0);
    if (seam.params.continuity == Continuity::Tangent) return l0;
    if (std::fabs(kappa) < 1e-9 || !far || c.nodes[*far].kind != NodeKind::Off) return l0;
    const Point f = at(*far);
    const double e = dir.x * (f.y - p.y) - dir.y * (f.x - p.x);
    const double r = (2.0 / 3.0) * e / kappa;
    if (!(r > 0)) return l0;
    return std::clamp(std::sqrt(r), l0 / 4, 4 * l0);
  };
  if (sol.next) sol.next_pos = p + handle_length(sol.next_pos, step(*sol.next, 1)) * dir;
  if (sol.prev) sol.prev_pos = p - handle_length(sol.prev_pos, step(*sol.prev, -1)) * dir;
  if (sol.prev && sol.next) sol.smooth = true;
  return sol;
}

// A node held on a curve lands a rounding away from where it is on every
// solve (the search restarts from the rounded point): a solve that moves no
// point by more than this changes nothing, so an unchanged glyph is never
// written, copied out of an undo step or marked as edited.
constexpr double kTangentMoveTolerance = 1e-9;

bool tangent_unchanged(const Contour& c, std::size_t i, const TangentSolution& s) {
  const auto stays = [](Point now, Point solved) { return distance(now, solved) <= kTangentMoveTolerance; };
  if (!stays(pos(c.nodes[i]), s.node) || c.nodes[i].smooth != s.smooth) return false;
  if (s.prev && !stays(pos(c.nodes[*s.prev]), s.prev_pos)) return false;
  if (s.next && !stays(pos(c.nodes[*s.next]), s.next_pos)) return false;
  return true;
}

void apply_tangent(Contour& c, std::size_t i, const TangentSolution& s) {
  set_pos(c.nodes[i], s.node);
  if (s.prev) set_pos(c.nodes[*s.prev], s.prev_pos);
  if (s.next) set_pos(c.nodes[*s.next], s.next_pos);
  c.nodes[i].smooth = s.smooth;
}

bool drop_seam(Layer& layer, std::uint32_t id) {
  remove_seams_with_id(layer, id);
  clear_seam_nodes(layer, id);
  return false;
}

// A tangent solve's result at its anchoring node.
struct TangentMove {
  SeamNode anchor;
  TangentSolution solution;
};

// Whether apply_seams(layer, id, false) would leave the layer exactly as it
// is; reads only. When it would not and the seam is a tangent seam that
// stays, `move` is what that solve does: applying it is the same as the
// solve.
// `anchor` is the seam's anchoring node when the caller found it already;
// `memo` is the seam's own.
bool solve_changes_nothing(const Layer& layer, std::uint32_t id, std::optional<SeamNode> anchor, SeamMemo& memo,
                           std::optional<TangentMove>& move) {
  const Seam* seam = find_seam(layer, id);
  if (!seam) return true;
  if (layer.contours.empty()) return false;
  if (!anchor) anchor = find_seam_node(layer.contours, id);
  if (!anchor) return false;
  switch (seam->kind) {
    case SeamKind::Bridge: {
      const SeamParams& params = seam->params;
      const SeamMemo::Words words{std::uint64_t(SeamKind::Bridge), anchor->node, seam->parts,
                                  std::uint64_t(params.continuity), params.live ? 1u : 0u,
                                  SeamMemo::bits(params.tension), SeamMemo::bits(params.ease)};
      const auto fp = memo.get(1, layer.contours[anchor->contour], words, [&] {
                            return SeamMemo::Result{
                                bridge_fingerprint(layer, anchor->contour, anchor->node, params, seam->parts)};
                          }).fingerprint;
      if (!fp || !seam->last_solve) return false;
      if (*fp == 0) return *seam->last_solve == SeamSolve{0, true};
      return seam->last_solve->fingerprint == *fp;
    }
    case SeamKind::Spiro: {
      const Contour& c = layer.contours[anchor->contour];
      const SeamMemo::Words words{std::uint64_t(SeamKind::Spiro)};
      const auto fp = memo.get(1, c, words, [&] { return SeamMemo::Result{spiro_fingerprint(c)}; }).fingerprint;
      return fp && seam->last_solve && *seam->last_solve == SeamSolve{*fp, true};
    }
    case SeamKind::Tangent: {
      const auto sol = tangent_solution(layer, *anchor, *seam, &memo);
      if (!sol) return false;
      if (tangent_unchanged(layer.contours[anchor->contour], anchor->node, *sol)) return true;
      move = TangentMove{*anchor, *sol};
      return false;
    }
  }
  return false;
}

bool layer_has_star(const Layer& layer) {
  for (const Contour& c : layer.contours)
    for (const Node& n : c.nodes)
      if (n.star) return true;
  return false;
}

// What the pass needs of a layer, found in one walk over its nodes: whether
// any node is a star node, and the anchoring node of each live seam (the
// first node holding its id). The buffers are the thread's own, so the pass
// allocates nothing once warm.
struct LayerScan {
  bool star = false;
  std::vector<std::uint32_t>& ids;
  std::vector<std::optional<SeamNode>>& anchors;
};

LayerScan scan_layer(const Layer& layer) {
  thread_local std::vector<std::uint32_t> ids;
  thread_local std::vector<std::optional<SeamNode>> anchors;
  ids.clear();
  for (const Seam& s : layer.seams)
    if (s.params.live) ids.push_back(s.id);
  anchors.assign(ids.size(), std::nullopt);
  LayerScan scan{false, ids, anchors};
  std::size_t missing = ids.size();
  for (std::size_t c = 0; c < layer.contours.size(); ++c) {
    const auto& nodes = layer.contours[c].nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      scan.star = scan.star || n.star;
      if (!n.seam() || missing == 0) continue;
      for (std::size_t k = 0; k < ids.size(); ++k)
        if (ids[k] == *n.seam() && !anchors[k]) {
          anchors[k] = SeamNode{c, i};
          --missing;
        }
    }
  }
  return scan;
}

// The memos of the live seams of each glyph, by glyph index, for the last
// few fonts the thread has refreshed: the pass after every edit meets the
// same seams again and again, mostly unchanged. A font is known by its
// address only; the memos' exact inputs keep a font met at an old address
// from reusing anything that does not fit it.
std::vector<SeamMemo>& glyph_seam_memos(const Font& font, std::size_t glyph) {
  struct FontMemos {
    const Font* font = nullptr;
    std::uint64_t used = 0;  // when last refreshed, on the thread's count
    std::vector<std::vector<SeamMemo>> glyphs;
  };
  thread_local std::array<FontMemos, 4> fonts;
  thread_local std::uint64_t clock = 0;
  ++clock;
  FontMemos* mine = nullptr;
  for (FontMemos& f : fonts)
    if (f.font == &font) mine = &f;
  if (!mine) {
    mine = &fonts[0];
    for (FontMemos& f : fonts)
      if (f.used < mine->used) mine = &f;
    mine->font = &font;
    mine->glyphs.clear();
  }
  mine->used = clock;
  if (glyph >= mine->glyphs.size()) mine->glyphs.resize(glyph + 1);
  return mine->glyphs[glyph];
}

}  // namespace

bool apply_seams(Layer& layer, std::uint32_t id, bool force) {
  Seam* seam = find_seam(layer, id);
  if (!seam) return false;
  if (layer.contours.empty()) {
    remove_seams_with_id(layer, id);
    return false;
  }
  const auto anchor = find_seam_node(layer.contours, id);
  if (!anchor) {
    remove_seams_with_id(layer, id);
    return false;
  }
  switch (seam->kind) {
    case SeamKind::Bridge: {
      const SeamParams params = seam->params;
      const auto last = seam->last_solve;
      const auto solved = solve_bridge(layer, anchor->contour, anchor->node, params, seam->parts, force, last);
      if (!solved) return drop_seam(layer, id);
      find_seam(layer, id)->last_solve = *solved;
      return true;
    }
    case SeamKind::Spiro: {
      std::optional<std::uint64_t> last;
      if (seam->last_solve) last = seam->last_solve->fingerprint;
      const auto fp = solve_spiro(layer.contours[anchor->contour], last);
      if (!fp) return drop_seam(layer, id);
      seam->last_solve = SeamSolve{*fp, true};
      return true;
    }
    case SeamKind::Tangent: {
      const auto sol = tangent_solution(layer, *anchor, *seam);
      if (!sol) return drop_seam(layer, id);
      Contour& c = layer.contours[anchor->contour];
      if (force || !tangent_unchanged(c, anchor->node, *sol)) apply_tangent(c, anchor->node, *sol);
      return true;
    }
  }
  return drop_seam(layer, id);
}

void refresh_layer_after_edit(Layer& layer) {
  if (layer_has_star(layer))
    for (Contour& c : layer.contours) apply_star_nodes(c);
  std::vector<std::uint32_t> ids;
  for (const Seam& s : layer.seams)
    if (s.params.live) ids.push_back(s.id);
  for (std::uint32_t id : ids) apply_seams(layer, id, false);
}

void refresh_glyph_after_edit(Font& font, std::size_t g) {
  if (g >= font.glyphs.size()) return;
  std::vector<SeamMemo>& memos = glyph_seam_memos(font, g);
  std::size_t used = 0;
  const Glyph* glyph = &*font.glyphs[g];
  for (auto it = glyph->layers.begin(); it != glyph->layers.end(); ++it) {
    // Writes go to the glyph's own copy; the walk goes on in it.
    const auto writable = [&]() -> Layer& {
      Glyph& own = edit_glyph(font, g);
      if (&own != glyph) {
        it = own.layers.find(it->first);
        glyph = &own;
      }
      return own.layers.find(it->first)->second;
    };
    const LayerScan scan = scan_layer(it->second);
    bool changed = false;
    if (scan.star) {
      std::vector<Contour> contours = it->second.contours;
      std::size_t moved = 0;
      for (Contour& c : contours) moved += apply_star_nodes(c);
      if (moved != 0 && contours != it->second.contours) {
        writable().contours = std::move(contours);
        changed = true;
      }
    }
    for (std::size_t k = 0; k < scan.ids.size(); ++k) {
      // Once a solve has changed the layer, the anchors found by the scan
      // may have moved: each seam then finds its own.
      // Each live seam has its own memo, met in the same order pass after
      // pass while the glyph keeps its seams.
      if (used == memos.size()) memos.emplace_back();
      SeamMemo& memo = memos[used++];
      std::optional<TangentMove> move;
      if (solve_changes_nothing(it->second, scan.ids[k], changed ? std::nullopt : scan.anchors[k], memo, move))
        continue;
      Layer& layer = writable();
      if (move) apply_tangent(layer.contours[move->anchor.contour], move->anchor.node, move->solution);
      else apply_seams(layer, scan.ids[k], false);
      changed = true;
    }
  }
  memos.resize(used);
}

void refresh_font_after_edit(Font& font) {
  for (std::size_t g = 0; g < font.glyphs.size(); ++g) refresh_glyph_after_edit(font, g);
}

}  // namespace quillora
