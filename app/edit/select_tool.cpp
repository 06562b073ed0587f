/*
 * Carries out the selection tool's press, drag, release, double-click and delete on a glyph's
 * layer. A press selects what was hit and sets drag_mode, and the drag and release functions then
 * dispatch on that mode. All of them share the editor state: drag_undo_done lets the many small
 * writes of one drag fall under a single recorded step, which is taken before the first write.
 * Several edits are tried on a copy first and written back only if the copy differs, so an action
 * without effect records nothing.
 */
#include "app/edit/select_tool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/edit/canvas_ops.h"
#include "app/edit/snapping.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/outline/curve_measures.h"
#include "core/outline/hit_test.h"
#include "core/outline/node_edit.h"
#include "core/outline/segment_toggle.h"
#include "core/outline/point_ops.h"

namespace quillora {
using namespace canvas_ops;
namespace {

using point_ops::operator+;
using point_ops::operator-;

const Node* node_at(const Layer& layer, NodeRef ref) { return selected_node(layer, ref); }

// The origin is the node's place at the press; grabbed_move measures Shift's constraint from it.
// If the reference names no node, the earlier origin stays.
void grab(EditorState& e, const Layer& layer, NodeRef ref) {
  e.grabbed_node = ref;
  if (const Node* n = node_at(layer, ref)) e.grabbed_origin = {n->x, n->y};
}

// Each drag frame measures its travel from drag_last_pos, so it has to start at the press point.
void arm_move(EditorState& e, Point pos) {
  e.drag_mode = DragMode::MovingSelection;
  e.drag_last_pos = pos;
}

// Anchors and components: Shift only adds; without it an unselected item
// replaces the selection.
void press_item(EditorState& e, std::set<std::size_t>& set, std::size_t j, bool shift, Point pos) {
  // An item that is already selected leaves the selection as it is, so the whole group can be
  // dragged by any of its members.
  if (!shift && !set.count(j)) clear_selection_sets(e);
  set.insert(j);
  arm_move(e, pos);
}

bool closed_shape(const Contour& ct) { return ct.closed && ct.nodes.size() >= 3; }

// The contours a press inside the active cell picks: the smallest closed
// contour around the point with the closed contours lying wholly inside it,
// or an inked open stroke near the point; empty when there is none.
std::vector<std::size_t> contours_at(const Layer& layer, Point pos) {
  std::optional<std::size_t> found;
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    const Contour& ct = layer.contours[ci];
    // A winding number of zero means the point is outside. Among the contours around the point the
    // smallest area wins, so a press in the hole of a letter picks the hole's contour and not the
    // outer one.
    if (!closed_shape(ct) || path_winding(contour_path(ct), pos) == 0) continue;
    const double area = std::fabs(contour_area(ct));
    if (area < least) least = area, found = ci;
  }
  // Open strokes are tried only when no closed contour surrounds the point. The reach is half the
  // larger ink size: with min 40 and max 90 the press must lie within 45 units of the segment.
  if (!found && layer.ink)
    if (auto s = nearest_segment(layer, pos.x, pos.y);
        s && s->contour < layer.contours.size() && !layer.contours[s->contour].closed &&
        s->distance <= std::max(layer.ink->min, layer.ink->max) / 2)
      found = s->contour;
  if (!found) return {};
  const Contour& outer = layer.contours[*found];
  if (!outer.closed) return {*found};
  const Path around = contour_path(outer);
  std::vector<std::size_t> out;
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    if (ci == *found) {
      out.push_back(ci);
      continue;
    }
    const Contour& ct = layer.contours[ci];
    if (!closed_shape(ct)) continue;
    bool inside = true;
    // Only on-curve nodes are tested, so a handle that sticks out of the outer contour does not
    // exclude the inner one.
    for (const Node& n : ct.nodes)
      if (is_on_curve(n.kind) && path_winding(around, {n.x, n.y}) == 0) inside = false;
    if (inside) out.push_back(ci);
  }
  return out;
}

void press_inside_cell(EditorState& e, const Layer& layer, Point pos, bool shift) {
  const auto picked = contours_at(layer, pos);
  if (picked.empty()) {
    if (!shift) clear_selection_sets(e);
    // Nothing was hit, so the press starts a selection rectangle. With Shift the old selection
    // stays and the rectangle adds to it.
    e.drag_mode = DragMode::SelectingRect;
    return;
  }
  std::vector<NodeRef> nodes;
  for (std::size_t ci : picked)
    for (std::size_t n = 0; n < layer.contours[ci].nodes.size(); ++n)
      if (is_on_curve(layer.contours[ci].nodes[n].kind)) nodes.push_back({ci, n});
  // If every picked node is selected already, Shift takes them all out, and a plain press changes
  // nothing so that the present selection can be dragged. If even one is missing, the whole set is
  // added.
  const bool all = std::all_of(nodes.begin(), nodes.end(), [&](NodeRef r) { return e.node_selection.count(r) != 0; });
  if (all && shift) {
    for (NodeRef r : nodes) e.node_selection.erase(r);
  } else if (!all) {
    if (!shift) clear_selection_sets(e);
    e.node_selection.insert(nodes.begin(), nodes.end());
  }
  // The on-curve node nearest to the press becomes the grabbed one, which is the node that
  // rounding and snapping act on during the drag.
  double best = std::numeric_limits<double>::infinity();
  for (NodeRef r : nodes) {
    const Node& n = layer.contours[r.contour].nodes[r.node];
    const double d = std::hypot(n.x - pos.x, n.y - pos.y);
    if (d < best) best = d, grab(e, layer, r);
  }
  arm_move(e, pos);
}

void press_guide(CanvasContext& c, std::size_t glyph, const Hover& hit, bool alt) {
  EditorState& e = c.editor;
  clear_selection_sets(e);
  const bool master = hit.guide == GuideKind::Master;
  const Guide* guide = nullptr;
  if (master) {
    if (const Master* m = current_master_of(c); m && hit.a < m->guides.size()) guide = &m->guides[hit.a];
  } else if (const Layer* l = layer_of(c, glyph); l && hit.a < l->guides.size()) {
    guide = &l->guides[hit.a];
  }
  if (!guide) return;
  if (alt && !guide->locked) {
    // Copied by value before the push_back below, because growing the vector can invalidate
    // `guide`, which points into it.
    Guide copy = *guide;
    copy.locked = false;
    std::size_t index = 0;
    if (master) {
      record_font(c, tr(c.lang, "Repère de master", "Master guide"));
      Master* m = current_master_of(c);
      m->guides.push_back(copy);
      index = m->guides.size() - 1;
    } else {
      record_glyph(c, glyph, {"Repère", "Guide"});
      Layer* l = edit_layer(c, glyph);
      l->guides.push_back(copy);
      index = l->guides.size() - 1;
    }
    // The copy has already been recorded, so dragging it on belongs to the same step.
    e.drag_undo_done = true;
    touch(c);
    e.guide_selection = GuideRef{hit.guide, index};
    e.drag_mode = DragMode::MovingGuide;
    return;
  }
  e.guide_selection = GuideRef{hit.guide, hit.a};
  // A locked guide can be selected but does not start a drag.
  if (!guide->locked) e.drag_mode = DragMode::MovingGuide;
}

void record_guide_step(CanvasContext& c, std::size_t glyph, GuideKind kind) {
  if (c.editor.drag_undo_done) return;
  if (kind == GuideKind::Master)
    record_font(c, tr(c.lang, "Déplacer un repère de master", "Move master guide"));
  else record_glyph(c, glyph, {"Déplacer un repère", "Move guide"});
  c.editor.drag_undo_done = true;
}

// A guide keeps the coordinate its direction does not use.
Point guide_position(const Guide& g, Point p) {
  // For a guide at (50, 700) with angle 0 and the pointer at (300, 720) the result is (50, 720):
  // moving along the guide changes nothing. Slanted guides take both coordinates.
  if (std::fabs(g.angle) < 0.000001) return {g.x, p.y};
  if (std::fabs(g.angle - 90) < 0.000001) return {p.x, g.y};
  return p;
}

void move_guide_frame(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  if (!e.guide_selection || !f.glyph || !f.pointer_local) return;
  const std::size_t glyph = *f.glyph;
  const GuideRef ref = *e.guide_selection;
  Point p = *f.pointer_local;
  // Cleared on each frame, so the indicator disappears as soon as the guide leaves the snap range.
  e.snap_indicator.reset();
  if (!in.ctrl)
    if (const Layer* l = layer_of(c, glyph)) {
      const SnapInput si{c.settings, master_by_id(c.font, c.current_master), *l, nullptr, ref, c.lang};
      // Dividing by the zoom keeps the snap distance constant on screen: at zoom 2 it is 3 font
      // units. With Ctrl this block is skipped and the guide takes the pointer's position as it
      // is.
      const SnapResult sr = snap_point(si, p.x, p.y, 6.0 / e.zoom);
      p = apply_snap(sr, coordinate_step(c.settings.int_coords, in.ctrl));
      if (sr.x_label || sr.y_label) e.snap_indicator = sr;
    }
  const Guide* g = guide_of(c, glyph, ref);
  if (!g) return;
  const Point to = guide_position(*g, p);
  // A press that leaves the guide where it is records nothing.
  if (to.x == g->x && to.y == g->y) return;
  record_guide_step(c, glyph, ref.kind);
  // The guide is fetched again for writing after the step is recorded; `g` serves only for reading
  // before that.
  if (Guide* w = guide_for_writing(c, glyph, ref)) w->x = to.x, w->y = to.y;
  if (ref.kind == GuideKind::Master) touch(c);
  else touch_glyph(c, glyph);
}

void move_note_frame(CanvasContext& c, const CanvasFrame& f) {
  EditorState& e = c.editor;
  if (!e.note_selection || !f.glyph || !f.pointer_local) return;
  const Layer* l = layer_of(c, *f.glyph);
  const std::size_t k = *e.note_selection;
  if (!l || k >= l->notes.size()) return;
  const Point p = *f.pointer_local;
  // A pointer that leaves the note in place returns before anything is recorded.
  if (l->notes[k].x == p.x && l->notes[k].y == p.y) return;
  if (!e.drag_undo_done) record_glyph(c, *f.glyph, {"Déplacer une note", "Move note"});
  e.drag_undo_done = true;
  Note& n = edit_layer(c, *f.glyph)->notes[k];
  n.x = p.x, n.y = p.y;
  touch_glyph(c, *f.glyph);
}

void move_tunni_frame(CanvasContext& c, const CanvasFrame& f) {
  EditorState& e = c.editor;
  if (!e.tunni_target || !f.glyph || !f.pointer_local) return;
  const Layer* l = layer_of(c, *f.glyph);
  const auto [ci, n] = *e.tunni_target;
  if (!l || ci >= l->contours.size()) return;
  // The tension is tried on a copy of the contour. A refused or ineffective drag returns before
  // the step is recorded and before the layer is touched.
  Contour probe = l->contours[ci];
  if (!drag_segment_tension(probe, n, *f.pointer_local) || probe == l->contours[ci]) return;
  if (!e.drag_undo_done) record_glyph(c, *f.glyph, {"Ligne de Tunni", "Tunni line"});
  e.drag_undo_done = true;
  edit_layer(c, *f.glyph)->contours[ci] = std::move(probe);
  touch_glyph(c, *f.glyph);
}

// The movement of the grabbed node for this frame: the pointer's travel with
// Shift's constraint, rounded, snapped or joined to an open end unless Ctrl
// is held. The drag anchor keeps the unsnapped place.
Point grabbed_move(CanvasContext& c, const CanvasInput& in, const Layer& layer, const Node& node,
                   Point d, std::optional<SnapResult>& snapped) {
  EditorState& e = c.editor;
  const Master* master = master_by_id(c.font, c.current_master);
  const Point p{node.x, node.y};
  // The anchor sums the raw travel, because the node itself sits at a rounded or snapped place.
  // With a step of 1 and 0.4 units per frame from 100, the anchor reads 100.4 and then 100.8, and
  // the node reaches 101; rounding from the node each time would hold it at 100.
  e.drag_anchor = e.drag_anchor.value_or(p) + d;
  const Point q = in.shift ? constrain_45(e.grabbed_origin, *e.drag_anchor, italic_slope(c.settings, master))
                           : *e.drag_anchor;
  const double step = coordinate_step(c.settings.int_coords, in.ctrl);
  Point t = round_to_step(q, step);
  if (!in.ctrl) {
    const SnapInput si{c.settings, master, layer, &e.node_selection, std::nullopt, c.lang};
    const SnapResult sr = snap_point(si, q.x, q.y, 6.0 / e.zoom);
    if (sr.x_label || sr.y_label) {
      t = apply_snap(sr, step);
      snapped = sr;
    }
    // A lone open end dragged near another open end lands on it.
    const NodeRef g = *e.grabbed_node;
    const auto ends = open_contour_ends(layer);
    const bool is_end = std::any_of(ends.begin(), ends.end(), [&](const OpenEnd& o) { return o.contour == g.contour && o.node == g.node; });
    // Landing on another end requires that the dragged end is the entire selection of nodes,
    // anchors and components, since any other item would be shifted along. It comes after the
    // ordinary snap and replaces its result.
    if (c.settings.snap && is_end && e.node_selection.size() == 1 && e.anchor_selection.empty() &&
        e.component_selection.empty())
      if (auto end = nearest_open_end(layer, g, q.x, q.y, 8.0 / e.zoom)) {
        t = *end;
        SnapResult joined;
        joined.x = t.x, joined.y = t.y;
        joined.x_label = joined.y_label = SnapLabel{SnapLabelKind::Node, {}, {}, t};
        snapped = joined;
      }
    if (snapped)
      c.status = std::string(tr(c.lang, "aimanté", "snapped")) + colon(c) + " " + snap_description(*snapped, c.lang);
  }
  // The result is relative to the node's current place, not to the pointer, and the caller applies
  // it to the whole selection: a node at 100 with target 103 moves everything by 3.
  return t - p;
}

void move_selection_frame(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  if (!e.drag_started || !f.glyph || !f.pointer_local) return;
  const std::size_t glyph = *f.glyph;
  const Point pos = *f.pointer_local;
  const Point d = pos - e.drag_last_pos;
  // A frame without travel returns before recording, so holding the pointer still creates no step.
  if (d.x == 0 && d.y == 0) return;
  if (!e.drag_undo_done) {
    record_glyph(c, glyph, {"Déplacer", "Move"});
    e.drag_undo_done = true;
  }
  std::optional<SnapResult> snapped;
  Point m = d;
  const Layer* layer = layer_of(c, glyph);
  const Node* node = layer && e.grabbed_node ? node_at(*layer, *e.grabbed_node) : nullptr;
  if (node) {
    m = grabbed_move(c, in, *layer, *node, d, snapped);
    // The raw pointer position is kept here, since grabbed_move adds up raw travel and does its
    // own rounding.
    e.drag_last_pos = pos;
  } else if (in.shift) {
    const double slope = italic_slope(c.settings, master_by_id(c.font, c.current_master));
    // Without a grabbed node, as with anchors and components, Shift constrains the path from the
    // press point. The last position then becomes the constrained one, so the frames add up to it:
    // targets of 10 and then 12 move the selection by 10 and then by 2.
    const Point q = round_to_step(constrain_45(e.press_pos, pos, slope), coordinate_step(c.settings.int_coords, in.ctrl));
    m = q - e.drag_last_pos;
    e.drag_last_pos = q;
  } else {
    e.drag_last_pos = pos;
  }
  e.snap_indicator = snapped;
  if (Layer* l = edit_layer(c, glyph)) {
    const auto names = move_editor_selection(*l, e, m.x, m.y);
    if (!names.empty()) c.status = unaligned_message(c, names);
  }
  touch_glyph(c, glyph);
}

void release_move(CanvasContext& c, std::size_t glyph) {
  EditorState& e = c.editor;
  const Layer* layer = layer_of(c, glyph);
  if (!layer) return;
  // Only a drag that moved merges: its "Move" step holds the merge too.
  Layer probe = *layer;
  // The merge runs on a copy, and only if the drag recorded a step. A plain click therefore never
  // merges nodes.
  const std::size_t merged = e.drag_undo_done ? merge_nodes_into_neighbours(probe, e.node_selection, 1.0) : 0;
  if (merged > 0) {
    *edit_layer(c, glyph) = std::move(probe);
    // Merging removes nodes, so the selected indices may no longer name the same ones.
    e.node_selection.clear();
    c.status = counted(merged, {"nœud fusionné avec son voisin", "node merged with its neighbour"},
                       {"nœuds fusionnés avec leurs voisins", "nodes merged with their neighbours"},
                       c.lang, kCountPlain);
    touch_glyph(c, glyph);
  }
  hint_touching_ends(c, glyph);
}

void release_rect(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  if (!f.glyph || !f.hovered || !in.pointer || !e.drag_started) return;
  const Layer* layer = layer_of(c, *f.glyph);
  if (!layer) return;
  // The rectangle may be drawn from any corner, so minimum and maximum are sorted out per axis.
  const Point a = f.view.to_glyph(e.press_screen_pos), b = f.view.to_glyph(*in.pointer);
  const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  // The lower edges are included and the upper ones are not, so a rectangle without width or
  // height selects nothing.
  auto inside = [&](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
  // Handles inside the rectangle are selected too, unlike a press inside a contour, which takes
  // on-curve nodes only. Items are only added; the press has already cleared the old selection
  // unless Shift was held.
  for (std::size_t ci = 0; ci < layer->contours.size(); ++ci)
    for (std::size_t n = 0; n < layer->contours[ci].nodes.size(); ++n)
      if (const Node& node = layer->contours[ci].nodes[n]; inside(node.x, node.y)) e.node_selection.insert({ci, n});
  for (std::size_t j = 0; j < layer->anchors.size(); ++j)
    if (inside(layer->anchors[j].x, layer->anchors[j].y)) e.anchor_selection.insert(j);
}

void release_guide(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  if (!e.guide_selection || !f.glyph || !in.pointer) return;
  // With rulers shown, a band of 16 along the left and top edges does not count as canvas, so a
  // guide dropped there is removed.
  const float band = c.settings.show_rulers ? 16 : 0;
  const ui::Point2 p = *in.pointer;
  const bool on_canvas = p.x >= f.area.min.x + band && p.x < f.area.max.x && p.y >= f.area.min.y + band &&
                         p.y < f.area.max.y;
  if (on_canvas || !guide_of(c, *f.glyph, *e.guide_selection)) return;
  // Dropped on a ruler or outside the canvas: the guide goes, within the drag's step.
  const GuideRef ref = *e.guide_selection;
  // The guide may reach the ruler without a single recorded move, for instance when it was dragged
  // along its own direction, so the step is taken here if it is still missing.
  if (!e.drag_undo_done) {
    if (ref.kind == GuideKind::Master)
      record_font(c, tr(c.lang, "Déplacer un repère de master", "Move master guide"));
    else record_glyph(c, *f.glyph, {"Déplacer un repère", "Move guide"});
    e.drag_undo_done = true;
  }
  if (ref.kind == GuideKind::Master) {
    Master* m = current_master_of(c);
    m->guides.erase(m->guides.begin() + long(ref.index));
  } else {
    Layer* l = edit_layer(c, *f.glyph);
    l->guides.erase(l->guides.begin() + long(ref.index));
  }
  // After the erase the stored index would name the following guide, or none.
  e.guide_selection.reset();
  c.status = tr(c.lang, "Repère retiré", "Guide removed");
  if (ref.kind == GuideKind::Master) touch(c);
  else touch_glyph(c, *f.glyph);
}

}  // namespace

// Only ever raises the hint: when no open ends touch, the flag and the status keep their values.
void hint_touching_ends(CanvasContext& c, std::size_t glyph) {
  const Layer* layer = layer_of(c, glyph);
  if (!layer || touching_open_ends(*layer, 4.0).empty()) return;
  c.editor.ends_touch_hint = true;
  c.status = std::string(tr(c.lang, "Deux bouts se touchent\u00A0: Tracé › Fusionner les traits",
                            "Two ends touch: Path › Join strokes")) +
             " (Ctrl+J)";
}

void select_tool_press(CanvasContext& c, std::size_t glyph, const Hover& hit, Point pos, const CanvasInput& in,
                       const Layer& layer) {
  EditorState& e = c.editor;
  // Otherwise a node from an earlier press would steer the drag of an anchor or a component.
  e.grabbed_node.reset();
  switch (hit.kind) {
    case HoverKind::Node: {
      const NodeRef ref{hit.a, hit.b};
      // Shift toggles the node: erase returns 0 when it was not selected, and then it is inserted.
      // Without Shift a node that is already selected keeps the group together for the drag.
      if (in.shift) {
        if (!e.node_selection.erase(ref)) e.node_selection.insert(ref);
      } else if (!e.node_selection.count(ref)) {
        clear_selection_sets(e);
        e.node_selection.insert(ref);
      }
      grab(e, layer, ref);
      arm_move(e, pos);
      return;
    }
    case HoverKind::Anchor: return press_item(e, e.anchor_selection, hit.a, in.shift, pos);
    case HoverKind::Component: return press_item(e, e.component_selection, hit.a, in.shift, pos);
    case HoverKind::Segment: {
      if (hit.a >= layer.contours.size()) return;
      // hit.b counts segments and not nodes, so the end nodes have to be looked up through the
      // segment list.
      const auto segments = contour_segments(layer.contours[hit.a]);
      if (hit.b >= segments.size()) return;
      if (in.alt) {
        record_glyph(c, glyph, {"Segment", "Segment"});
        toggle_segment_curve(edit_layer(c, glyph)->contours[hit.a], hit.b);
        // Changing the segment's type can change the contour's node list, so the selected indices
        // are dropped. No drag is armed after an Alt press.
        e.node_selection.clear();
        touch(c);
        return;
      }
      const NodeRef a{hit.a, segments[hit.b].start_index}, b{hit.a, segments[hit.b].end_index};
      // When both end nodes are selected already, the selection stays whole and moves together;
      // otherwise the two ends replace it, or join it with Shift. The start node serves as the
      // grabbed one.
      if (!(e.node_selection.count(a) && e.node_selection.count(b))) {
        if (!in.shift) clear_selection_sets(e);
        e.node_selection.insert(a);
        e.node_selection.insert(b);
      }
      grab(e, layer, a);
      arm_move(e, pos);
      return;
    }
    case HoverKind::Guide: return press_guide(c, glyph, hit, in.alt);
    case HoverKind::Note:
      clear_selection_sets(e);
      e.note_selection = hit.a;
      e.drag_mode = DragMode::MovingNote;
      return;
    case HoverKind::Cell:
      // Only the active cell reacts to a press; another cell becomes active through a
      // double-click.
      if (hit.a == e.active_tab) press_inside_cell(e, layer, pos, in.shift);
      return;
    case HoverKind::TunniPoint:
      e.tunni_target = {hit.a, hit.b};
      // Cleared so that this drag records a step of its own.
      e.drag_undo_done = false;
      e.drag_mode = DragMode::MovingTunni;
      return;
    case HoverKind::Nothing:
      if (!in.shift) clear_selection_sets(e);
      e.drag_mode = DragMode::SelectingRect;
      return;
  }
}

void continue_select_drag(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  // A selection rectangle needs no work here, because its contents are gathered on release.
  switch (c.editor.drag_mode) {
    case DragMode::MovingSelection: return move_selection_frame(c, f, in);
    case DragMode::MovingGuide: return move_guide_frame(c, f, in);
    case DragMode::MovingNote: return move_note_frame(c, f);
    case DragMode::MovingTunni: return move_tunni_frame(c, f);
    default: return;
  }
}

void release_select_drag(CanvasContext& c, const CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  // Notes and Tunni drags are written frame by frame and have nothing left to finish.
  switch (e.drag_mode) {
    case DragMode::MovingSelection:
      if (e.drag_started && f.glyph) release_move(c, *f.glyph);
      return;
    case DragMode::SelectingRect: return release_rect(c, f, in);
    case DragMode::MovingGuide: return release_guide(c, f, in);
    default: return;
  }
}

void select_double_click(CanvasContext& c, const CanvasFrame& f) {
  EditorState& e = c.editor;
  if (!f.glyph || !f.hovered) return;
  const std::size_t glyph = *f.glyph;
  const Layer* layer = layer_of(c, glyph);
  if (!layer) return;
  const Hover& h = f.hover;
  switch (h.kind) {
    case HoverKind::Node: {
      if (!selected_node(*layer, {h.a, h.b})) return;
      // A handle has no smooth flag: a double-click on it changes nothing.
      Layer probe = *layer;
      // Toggled on a copy, so that the comparison below can tell whether there is anything to
      // record.
      toggle_smooth_nodes(probe, {NodeRef{h.a, h.b}});
      if (probe == *layer) return;
      record_glyph(c, glyph, {"Lisse ou angle", "Smooth or corner"});
      *edit_layer(c, glyph) = std::move(probe);
      touch(c);
      return;
    }
    case HoverKind::Segment:
      if (h.a >= layer->contours.size()) return;
      // Selects the whole contour, handles included.
      e.node_selection.clear();
      for (std::size_t n = 0; n < layer->contours[h.a].nodes.size(); ++n) e.node_selection.insert({h.a, n});
      return;
    case HoverKind::Component: {
      if (h.a >= layer->components.size()) return;
      // The component's base glyph opens in a new tab right after the active one: with two tabs
      // and tab 0 active it goes to index 1. The minimum keeps the insertion point within the
      // list.
      const std::size_t at = std::min(e.active_tab + 1, e.tabs.size());
      e.tabs.insert(e.tabs.begin() + long(at), layer->components[h.a].base);
      if (at != e.active_tab) {
        e.active_tab = at;
        // The selected node indices belong to the glyph shown before and mean nothing in the new
        // one.
        clear_node_selection(e);
      }
      return;
    }
    case HoverKind::Guide:
      e.guide_selection = e.guide_editor = GuideRef{h.guide, h.a};
      return;
    case HoverKind::Cell:
      if (h.a < e.tabs.size()) set_active_cell(e, h.a);
      return;
    default: return;
  }
}

void delete_canvas_selection(CanvasContext& c, std::size_t glyph) {
  EditorState& e = c.editor;
  bool changed = false;
  if (const Layer* now = layer_of(c, glyph)) {
    Layer probe = *now;
    // The deletions are gathered on a copy, so nodes, anchors and components removed together form
    // one step.
    delete_selected_nodes(probe, e.node_selection);
    // From the back, so the indices still name the items they named before.
    for (auto it = e.anchor_selection.rbegin(); it != e.anchor_selection.rend(); ++it)
      if (*it < probe.anchors.size()) probe.anchors.erase(probe.anchors.begin() + long(*it));
    for (auto it = e.component_selection.rbegin(); it != e.component_selection.rend(); ++it)
      if (*it < probe.components.size()) probe.components.erase(probe.components.begin() + long(*it));
    // A selection that is empty or whose indices name nothing leaves the copy equal, and no step
    // is recorded.
    if (probe != *now) {
      record_glyph(c, glyph, {"Supprimer", "Delete"});
      *edit_layer(c, glyph) = std::move(probe);
      changed = true;
    }
  }
  // Cleared even when nothing was deleted, since after a deletion the old indices would point at
  // other nodes.
  clear_node_selection(e);
  if (changed) touch(c);
}

}  // namespace quillora
