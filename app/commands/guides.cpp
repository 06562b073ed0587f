// Guides added at the centre of the selection or through two selected nodes.
#include <cmath>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

constexpr TextPair kOpenGlyph{"Ouvrez un glyphe dans la vue Édition.", "Open a glyph in the Edit view."};
constexpr TextPair kTwoNodes{"Sélectionnez exactement deux nœuds.", "Select exactly two nodes."};


constexpr double kDegreesPerRadian = 57.29577951308232;

// The guide's place: the centre of the selection's bounds, else half the
// advance width at half the x-height.
Point guide_position(const AppState& s, const Layer& layer) {
  // selection_bounds measures the whole outline when nothing is selected.
  if (const auto b = doc(s).editor.node_selection.empty() ? std::nullopt : selection_bounds(layer, doc(s).editor.node_selection))
    return {std::round((b->x_min + b->x_max) / 2), std::round((b->y_min + b->y_max) / 2)};
  const Master* m = master_by_id(*doc(s).font, doc(s).current_master);
  // When the current master is not found there is no x-height to halve, and the height falls back
  // to 250.
  return {std::round(layer.width / 2), std::round(m ? m->x_height / 2 : 250.0)};
}

void show_new_guide(AppState& s) {
  // Settings are saved only when the option really changes, not each time a guide is added.
  if (s.settings.show_guides) return;
  s.settings.show_guides = true;
  save_settings(s.settings);
}

}  // namespace

// A guide is a line without direction, so the angle is brought into the range from 0 up to but not
// including 180. From (0, 0) to (-10, -10), atan2 gives -135 degrees, which becomes 45, the same
// as for the opposite order. Two identical points give 0.
double guide_angle_through(Point a, Point b) {
  double angle = std::atan2(b.y - a.y, b.x - a.x) * kDegreesPerRadian;
  if (angle < 0) angle += 180;
  angle = round_coordinate(angle, false);
  // Rounding to tenths can reach the excluded end: 179.97 becomes 180, which is the same line as
  // 0.
  return std::abs(angle - 180) < 1e-6 ? 0 : angle;
}

void add_guide(AppState& s, bool global, double angle) {
  const auto g = active_glyph(s);
  if (!g) return set_status(s, std::string(kOpenGlyph.in(s.lang)));
  const std::string key = edited_layer_key(s);
  const auto& layers = doc(s).font->glyphs[*g]->layers;
  const auto it = layers.find(key);
  if (it == layers.end()) return;
  const Point at = guide_position(s, it->second);
  const Guide guide{at.x, at.y, angle, false};
  if (global) {
    const std::string master = doc(s).current_master;
    // Stays empty when no master has the current identifier, and the guide selection is then left
    // as it was.
    std::optional<std::size_t> index;
    recorded_font_edit(s, [&](Font& font) {
      for (Master& m : font.masters)
        if (m.id == master) {
          m.guides.push_back(guide);
          index = m.guides.size() - 1;
        }
    });
    if (index) doc(s).editor.guide_selection = GuideRef{GuideKind::Master, *index};
  } else {
    const auto result = edit_active_layer(s, [&](Layer& layer, const NodeSelection&) -> uint64_t {
      layer.guides.push_back(guide);
      // The count slot of the result carries the new guide's index here: with two guides already
      // present, the third is pushed and 2 is returned. The caller uses it to select that guide.
      return layer.guides.size() - 1;
    });
    if (result) doc(s).editor.guide_selection = GuideRef{GuideKind::Glyph, std::size_t(result->count)};
  }
  show_new_guide(s);
}

void add_guide_through_two_nodes(AppState& s) {
  const auto g = active_glyph(s);
  if (!g) return;
  const auto& layers = doc(s).font->glyphs[*g]->layers;
  const auto it = layers.find(edited_layer_key(s));
  std::vector<Point> positions;
  if (it != layers.end())
    for (const NodeRef& r : doc(s).editor.node_selection)
      if (const Node* n = selected_node(it->second, r)) positions.push_back({n->x, n->y});
  if (positions.size() != 2) return set_status(s, std::string(kTwoNodes.in(s.lang)));
  // The guide is anchored at the first node and the second one only gives the direction.
  const Guide guide{positions[0].x, positions[0].y, guide_angle_through(positions[0], positions[1]), false};
  const auto result = edit_active_layer(s, [&](Layer& layer, const NodeSelection&) -> uint64_t {
    layer.guides.push_back(guide);
    return layer.guides.size() - 1;
  });
  if (result) doc(s).editor.guide_selection = GuideRef{GuideKind::Glyph, std::size_t(result->count)};
  show_new_guide(s);
}

}  // namespace quillora
