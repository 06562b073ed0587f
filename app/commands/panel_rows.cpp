// The commands of the side panel's transform, anchor and component rows.
#include <algorithm>
#include <cmath>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/services/crash_reports.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/glyphdata/recipes.h"
#include "core/outline/component_snap.h"
#include "core/outline/edit_point.h"

namespace quillora {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The translation is chosen so that the centre maps to itself. For x, xx * cx + yx * cy plus the
// first offset gives back cx, and y works the same way with xy and yy.
Affine about(double cx, double cy, double xx, double xy, double yx, double yy) {
  // The linear part applied around (cx, cy).
  return Affine{xx, xy, yx, yy, cx - xx * cx - yx * cy, cy - xy * cx - yy * cy};
}

Affine action_map(PanelTransform action, const PanelTransformValues& v, const Rect& box) {
  const double cx = (box.x_min + box.x_max) / 2, cy = (box.y_min + box.y_max) / 2;
  switch (action) {
    case PanelTransform::Move: return Affine{1, 0, 0, 1, v.move_x, v.move_y};
    case PanelTransform::Scale: {
      // The scale is a percentage, so 50 gives a factor of 0.5. The lower bound of 1 % means that
      // zero or negative input neither collapses nor mirrors the drawing.
      const double f = std::clamp(v.scale, 1.0, 1000.0) / 100;
      return about(cx, cy, f, 0, 0, f);
    }
    case PanelTransform::RotateLeft:
    case PanelTransform::RotateRight: {
      // The map turns counter-clockwise for a positive angle with y pointing up. Turning left by
      // 90 sends a point just right of the centre to just above it, and turning right negates the
      // angle.
      const double t = (action == PanelTransform::RotateLeft ? 1 : -1) * v.rotation * kPi / 180;
      return about(cx, cy, std::cos(t), std::sin(t), -std::sin(t), std::cos(t));
    }
    case PanelTransform::Slant: {
      // The tangent grows without bound towards 90 degrees, hence the limit of 60. At 45 degrees a
      // point 100 units above the centre moves 100 units right, and one below it moves left.
      const double t = std::tan(std::clamp(v.slant, -60.0, 60.0) * kPi / 180);
      return about(cx, cy, 1, 0, t, 1);
    }
  }
  return {};
}

}  // namespace

void panel_transform(AppState& s, PanelTransform action, const PanelTransformValues& values,
                     const std::string& button_text) {
  set_panel_action(button_text);
  const bool whole = s.settings.int_coords;
  apply_to_target_layers(s, LayerScope::Edited, true, [&](Layer& layer, const NodeSelection& selection) {
    // The box is measured on each visited layer, so each one turns or scales around its own
    // centre. A layer without a box is left alone, rounding included.
    const auto box = selection_bounds(layer, selection);
    if (!box) return uint64_t(0);
    transform_selection(layer, selection, action_map(action, values, *box));
    round_layer_nodes(layer, whole);
    return uint64_t(0);
  });
}

void add_named_anchor(AppState& s, std::size_t g, const std::string& key, std::string_view name) {
  const auto first = name.find_first_not_of(" \t\r\n"), last = name.find_last_not_of(" \t\r\n");
  if (first == std::string_view::npos) return;
  // These checks come before the undo push, so a refused call records no step, and the later
  // lookup with at() finds its layer.
  if (!doc(s).font || g >= doc(s).font->glyphs.size() || !doc(s).font->glyphs[g]->layers.count(key)) return;
  push_layer_undo(s, g, key, tr(s.lang, "Ajouter une ancre", "Add anchor"));
  Layer& layer = edit_glyph(*doc(s).font, g).layers.at(key);
  layer.anchors.push_back(Anchor{std::string(name.substr(first, last - first + 1)), std::round(layer.width * 0.5), 0});
  mark_glyph_edited(s, g);
  touch(s);
}

void add_default_anchors(AppState& s) {
  const Font& font = *doc(s).font;
  const std::vector<std::string> masters = master_ids(font);
  // The proposals of each (target, master) the frame visits, in its order.
  std::vector<std::vector<Anchor>> proposals;
  // The callback below receives no glyph or master, so proposals are matched by position. This
  // loop must keep the frame's order, targets first and then masters, and skip absent layers.
  for (std::size_t t : target_glyphs(s))
    for (const std::string& m : masters)
      if (font.glyphs[t]->layers.count(m)) proposals.push_back(default_anchors(font, *font.glyphs[t], m));
  std::size_t at = 0;
  apply_to_target_layers(s, LayerScope::AllMasters, false, [&](Layer& layer, const NodeSelection&) {
    if (at >= proposals.size()) return uint64_t(0);
    // An anchor already on the layer wins over a proposal of the same name.
    for (const Anchor& a : proposals[at])
      if (std::none_of(layer.anchors.begin(), layer.anchors.end(), [&](const Anchor& b) { return b.name == a.name; }))
        layer.anchors.push_back(a);
    // The index advances on every visit, even when nothing was added, to stay aligned with the
    // proposals.
    ++at;
    return uint64_t(0);
  });
}

void snap_target_components(AppState& s) {
  const Font& font = *doc(s).font;
  const std::vector<std::string> masters = master_ids(font);
  std::vector<std::string> keys;
  for (std::size_t t : target_glyphs(s))
    for (const std::string& m : masters)
      if (font.glyphs[t]->layers.count(m)) keys.push_back(m);
  // Position in the visit order is again the only link between a layer and its master id.
  std::size_t at = 0;
  apply_to_target_layers(s, LayerScope::AllMasters, false, [&](Layer& layer, const NodeSelection&) {
    if (at < keys.size()) snap_components_to_anchors(font, layer, keys[at++]);
    return uint64_t(0);
  });
}

}  // namespace quillora
