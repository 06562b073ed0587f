// Curvature refinement of the target glyphs: smoothing line-to-curve joins,
// balancing handles, harmonizing smooth nodes.
#include <algorithm>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "core/outline/curve_joins.h"
#include "core/outline/harmonize.h"

namespace quillora {
namespace {

constexpr TextPair kNoJoin{"Aucune jonction droite → courbe à adoucir.", "No line → curve join to smooth."};
constexpr TextPair kJoinSmoothedFull{"jonction droite → courbe adoucie", "line → curve join smoothed"};
constexpr TextPair kJoinsSmoothedFull{"jonctions droite → courbe adoucies", "line → curve joins smoothed"};
constexpr TextPair kJoinSmoothed{"jonction adoucie", "join smoothed"};
constexpr TextPair kJoinsSmoothed{"jonctions adoucies", "joins smoothed"};
constexpr TextPair kJoinLeft{"laissée (poignée trop courte)", "left (handle too short)"};
constexpr TextPair kJoinsLeft{"laissées (poignées trop courtes)", "left (handles too short)"};
constexpr TextPair kBalanced{"Poignées déjà équilibrées.", "Handles already balanced."};
constexpr TextPair kSegmentBalanced{"segment équilibré", "segment balanced"};
constexpr TextPair kSegmentsBalanced{"segments équilibrés", "segments balanced"};
constexpr TextPair kNothingToHarmonize{"Rien à harmoniser\u00a0: visez des nœuds lisses entre deux courbes.",
                                       "Nothing to harmonize: aim at smooth nodes between two curves."};
constexpr TextPair kNodeHarmonized{"nœud harmonisé", "node harmonized"};
constexpr TextPair kNodesHarmonized{"nœuds harmonisés", "nodes harmonized"};
constexpr TextPair kHeldBack{"retenu par la fidélité à la forme", "held back by shape fidelity"};
constexpr TextPair kHeldBackMany{"retenus par la fidélité à la forme", "held back by shape fidelity"};

// The texts for one refinement's outcomes. The commands fill it by position and every field has
// the same type, so a swapped or reordered field still compiles and shows the wrong words.
struct Phrases {
  TextPair nothing;
  TextPair changed, changed_many;        // when nothing is left over
  TextPair short_one, short_many;        // beside a left-over count
  TextPair left, left_many;
};

// The message of a refinement: n changed, m left over.
std::string refinement_message(const AppState& s, const Phrases& p, uint64_t n, uint64_t m) {
  // Three outcomes: nothing found, changes only, or changes beside a left-over count. With n = 3
  // and m = 1 the last form joins both counts around a middle dot; it also serves n = 0 with m =
  // 2, where the first count is zero.
  if (n == 0 && m == 0) return std::string(p.nothing.in(s.lang));
  if (m == 0) return counted(n, p.changed, p.changed_many, s.lang);
  return counted(n, p.short_one, p.short_many, s.lang) + " \u00b7 " +
         counted(m, p.left, p.left_many, s.lang, kCountExactlyOne);
}

// Runs a refinement through the frame (the node selection kept); the places
// changed and the places left over, added up over the layers.
std::pair<uint64_t, uint64_t> refine(AppState& s, const std::function<std::pair<uint64_t, uint64_t>(Layer&, const NodeSelection&)>& op) {
  uint64_t changed = 0, left = 0;
  // The callback can run for several layers, so both counts accumulate outside it. Only the
  // changed places are returned to the frame; the left-over ones reach the caller through the pair
  // alone.
  apply_to_target_layers(s, LayerScope::Edited, true, [&](Layer& layer, const NodeSelection& selection) -> uint64_t {
    const auto [c, l] = op(layer, selection);
    changed += c;
    left += l;
    return c;
  });
  return {changed, left};
}

}  // namespace

void smooth_joins_command(AppState& s) {
  // The joins left alone are counted too, so the message can tell a handle that was too short from
  // a glyph without any join.
  const auto [n, m] = refine(s, [](Layer& layer, const NodeSelection& selection) {
    const JoinCounts c = smooth_curve_joins(layer, selection);
    return std::pair<uint64_t, uint64_t>{c.smoothed, c.left};
  });
  set_status(s, refinement_message(s, {kNoJoin, kJoinSmoothedFull, kJoinsSmoothedFull, kJoinSmoothed, kJoinsSmoothed,
                                       kJoinLeft, kJoinsLeft},
                                   n, m));
}

void balance_handles_command(AppState& s) {
  const auto [n, m] = refine(s, [](Layer& layer, const NodeSelection& selection) {
    // Balancing reports no left-over places, so the second count stays 0 and the message below is
    // built without refinement_message.
    return std::pair<uint64_t, uint64_t>{balance_segments(layer, selection), 0};
  });
  set_status(s, n == 0 ? std::string(kBalanced.in(s.lang))
                       : counted(n, kSegmentBalanced, kSegmentsBalanced, s.lang, kCountExactlyOne));
}

void harmonize_nodes(AppState& s) {
  const HarmonizeMode mode = s.settings.harmonize_handles ? HarmonizeMode::Handles : HarmonizeMode::Nodes;
  // The setting is a percentage and the operation takes a fraction: 75 becomes 0.75, 140 is held
  // at 1 and a negative value at 0.
  const double fidelity = std::clamp(double(s.settings.harmonize_fidelity) / 100.0, 0.0, 1.0);
  const auto [n, m] = refine(s, [&](Layer& layer, const NodeSelection& selection) {
    std::pair<uint64_t, uint64_t> total{0, 0};
    for (std::size_t c = 0; c < layer.contours.size(); ++c) {
      // Contours are handled one at a time, so the index c goes along with each: the selection
      // names its nodes by contour and node, and the contour alone does not tell its place in the
      // layer.
      const HarmonizeCounts k = harmonize_contour(layer.contours[c], c, selection, mode, fidelity);
      total.first += k.harmonized;
      total.second += k.held_back;
    }
    return total;
  });
  // The node phrases are given twice because the wording beside a held-back count is the same as
  // without one.
  set_status(s, refinement_message(s, {kNothingToHarmonize, kNodeHarmonized, kNodesHarmonized, kNodeHarmonized,
                                       kNodesHarmonized, kHeldBack, kHeldBackMany},
                                   n, m));
}

void refine_curvature(AppState& s, uint8_t mode) {
  switch (mode) {
    case 0: return harmonize_nodes(s);
    case 1: return balance_handles_command(s);
    case 2: return smooth_joins_command(s);
    // An unknown mode changes nothing and leaves the status line as it was.
    default: return;
  }
}

}  // namespace quillora
