// Whole-contour commands: the alignment, the distribution and the
// duplication of contours.
#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/services/crash_reports.h"
#include "core/model/glyph_set.h"
#include "core/outline/node_align.h"

namespace quillora {
namespace {

constexpr TextPair kAlignRefused{"Sélectionnez des nœuds des contours à aligner.",
                                 "Select nodes of the contours to align."};
constexpr TextPair kContourAligned{"contour aligné", "contour aligned"};
constexpr TextPair kContoursAligned{"contours alignés", "contours aligned"};
constexpr TextPair kDistributeRefused{"Sélectionnez des nœuds d’au moins trois contours.",
                                      "Select nodes of at least three contours."};
constexpr TextPair kContourDistributed{"contour réparti", "contour distributed"};
constexpr TextPair kContoursDistributed{"contours répartis", "contours distributed"};
constexpr TextPair kDuplicateLabel{"Dupliquer les contours", "Duplicate contours"};
constexpr TextPair kDuplicated{"Contours dupliqués (décalés de 20\u00a0unités)\u00a0; glissez-les.",
                               "Contours duplicated (offset by 20 units); drag them."};

// Used for both x and y. The kDuplicated message also states 20 units in words, so the two must
// change together.
constexpr double kDuplicateOffset = 20.0;

// Falls back to 700 when the current master's id matches no master of the font.
double current_cap_height(const AppState& s) {
  const Master* m = master_by_id(*doc(s).font, doc(s).current_master);
  return m ? m->cap_height : 700.0;
}

}  // namespace

std::set<std::size_t> selected_contours(const AppState& s) { return contours_of(doc(s).editor.node_selection); }

void align_selected_contours(AppState& s, AlignMode mode) {
  const std::set<std::size_t> contours = selected_contours(s);
  if (contours.empty()) return set_status(s, std::string(kAlignRefused.in(s.lang)));
  const double cap = current_cap_height(s);
  const FrameResult r = apply_to_target_layers(s, LayerScope::Edited, true, [&](Layer& layer, const NodeSelection&) {
    // A lone contour has no other contour to align with, so it gets a frame from the origin to the
    // advance width and cap height: width 600 and cap 700 give 0, 0, 600, 700. With two or more
    // contours the frame stays unset.
    std::optional<Rect> frame;
    if (contours.size() == 1) frame = Rect{0, 0, layer.width, cap};
    return uint64_t(align_contours(layer, contours, mode, frame));
  });
  set_status(s, counted(r.total, kContourAligned, kContoursAligned, s.lang));
}

void distribute_selected_contours(AppState& s, bool horizontal) {
  const std::set<std::size_t> contours = selected_contours(s);
  // The limit counts distinct contours, not nodes: five selected nodes on two contours are still
  // refused.
  if (contours.size() < 3) return set_status(s, std::string(kDistributeRefused.in(s.lang)));
  const FrameResult r = apply_to_target_layers(s, LayerScope::Edited, true, [&](Layer& layer, const NodeSelection&) {
    return uint64_t(distribute_contours(layer, contours, horizontal));
  });
  set_status(s, counted(r.total, kContourDistributed, kContoursDistributed, s.lang));
}

void duplicate_contours(AppState& s) {
  if (!editing_drawing(s)) return;
  set_panel_action(kDuplicateLabel.in(s.lang));
  const std::set<std::size_t> chosen = selected_contours(s);
  NodeSelection new_nodes;
  apply_to_target_layers(
      s, LayerScope::Edited, false,
      [&](Layer& layer, const NodeSelection&) -> uint64_t {
        // Copied for each layer, so that the fallback to every contour, built from one layer's
        // contour count, does not carry over to the next.
        std::set<std::size_t> contours = chosen;
        if (contours.empty())
          for (std::size_t c = 0; c < layer.contours.size(); ++c) contours.insert(c);
        // Emptied per layer, so with several layers the selection ends up holding the copies of
        // the last one only.
        new_nodes.clear();
        // The returned indices are looked up in layer.contours after the duplication, so they must
        // be the copies' positions in the grown list.
        for (std::size_t c : duplicate_contours_core(layer, contours, kDuplicateOffset, kDuplicateOffset))
          for (std::size_t n = 0; n < layer.contours[c].nodes.size(); ++n) new_nodes.insert(NodeRef{c, n});
        return 0;
      });
  // Set after the frame call, which fills new_nodes; every node of the copies is then selected,
  // ready to drag.
  doc(s).editor.node_selection = std::move(new_nodes);
  set_status(s, std::string(kDuplicated.in(s.lang)));
}

}  // namespace quillora
