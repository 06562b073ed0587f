/*
 * Runs one frame of the glyph canvas, from raw input to edits of the font. canvas_frame clamps the
 * editor state, lays out the line, applies fit and wheel, builds the view transform, hands the
 * keys to canvas_keys, and then hit-tests and deals with presses, drags and releases. EditorState
 * carries the selections, the pen contour and the drag mode from one frame to the next, and the
 * hooks of CanvasContext report undo steps and changes. Edits that record undo do so before they
 * take the writable layer from edit_layer.
 */
#include "app/edit/canvas_frame.h"

#include "app/edit/canvas_ops.h"
#include "app/edit/canvas_tools.h"
#include "app/edit/select_tool.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/commands/svg_import.h"
#include "app/edit/snapping.h"
#include "core/json/reader.h"
#include "core/json/records/clip_json.h"
#include "core/json/writer.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"
#include "core/outline/curve_joins.h"
#include "core/outline/handles.h"
#include "core/outline/node_move.h"
#include "core/outline/node_edit.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace canvas_ops {

// The layer the canvas edits: under the edited layer key, else the current master.
std::string layer_key_for(const CanvasContext& c, std::size_t glyph) {
  // The key counts only where this glyph has such a layer, so one context can address the edited
  // layer in one glyph and the master's layer in another. An index out of range also gives the
  // master, and layer_of tests the range again.
  if (glyph < c.font.glyphs.size() && !c.layer_key.empty() && c.font.glyphs[glyph]->layers.count(c.layer_key))
    return c.layer_key;
  return c.current_master;
}

const Layer* layer_of(const CanvasContext& c, std::size_t glyph) {
  if (glyph >= c.font.glyphs.size()) return nullptr;
  const auto& layers = c.font.glyphs[glyph]->layers;
  auto it = layers.find(layer_key_for(c, glyph));
  return it == layers.end() ? nullptr : &it->second;
}

// The layer for writing (the glyph cloned first when shared).
Layer* edit_layer(CanvasContext& c, std::size_t glyph) {
  // Testing first means a missing layer causes no clone, and it makes the find below certain to
  // succeed. After a clone, a pointer from an earlier layer_of still shows the old glyph, so
  // callers must fetch it again.
  if (!layer_of(c, glyph)) return nullptr;
  const std::string key = layer_key_for(c, glyph);
  return &edit_glyph(c.font, glyph).layers.find(key)->second;
}

// The hooks are optional: without this one the edit goes ahead and no undo step is recorded.
void record_glyph(CanvasContext& c, std::size_t glyph, TextPair label) {
  if (c.hooks.record_glyph_undo) c.hooks.record_glyph_undo(glyph, std::string(label.in(c.lang)));
}
void record_font(CanvasContext& c, const std::string& label) {
  if (c.hooks.record_font_undo) c.hooks.record_font_undo(label);
}
const LoadedFont* preview_font_of(const CanvasContext& c) {
  return c.hooks.preview_font ? c.hooks.preview_font() : nullptr;
}
void touch(CanvasContext& c) {
  if (c.hooks.touch) c.hooks.touch();
}
void touch_glyph(CanvasContext& c, std::size_t glyph) {
  // Without a hook for a single glyph, the change is reported through the general one.
  if (c.hooks.touch_glyph) c.hooks.touch_glyph(glyph);
  else touch(c);
}

Master* current_master_of(CanvasContext& c) {
  for (auto& m : c.font.masters)
    if (m.id == c.current_master) return &m;
  return nullptr;
}

// Returns null for a stale index, a missing layer or an unknown master. A layer's guide is reached
// through edit_layer and may clone the glyph, whereas a master's guide is changed in place.
Guide* guide_for_writing(CanvasContext& c, std::size_t glyph, GuideRef ref) {
  if (ref.kind == GuideKind::Master) {
    Master* m = current_master_of(c);
    return m && ref.index < m->guides.size() ? &m->guides[ref.index] : nullptr;
  }
  Layer* l = edit_layer(c, glyph);
  return l && ref.index < l->guides.size() ? &l->guides[ref.index] : nullptr;
}

// The reading counterpart of guide_for_writing: it goes through layer_of and so never clones a
// glyph.
const Guide* guide_of(CanvasContext& c, std::size_t glyph, GuideRef ref) {
  if (ref.kind == GuideKind::Master) {
    const Master* m = current_master_of(c);
    return m && ref.index < m->guides.size() ? &m->guides[ref.index] : nullptr;
  }
  const Layer* l = layer_of(c, glyph);
  return l && ref.index < l->guides.size() ? &l->guides[ref.index] : nullptr;
}

// Guides and notes count here, unlike in the test canvas_keys makes before moving things with the
// arrows.
bool any_selection(const EditorState& e) {
  return !e.node_selection.empty() || !e.anchor_selection.empty() || !e.component_selection.empty() ||
         e.guide_selection || e.note_selection;
}

std::string colon(const CanvasContext& c) { return tr(c.lang, "\u00A0:", ":"); }

std::string unaligned_message(const CanvasContext& c, const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& n : names) joined += (joined.empty() ? "" : ", ") + n;
  return std::string(tr(c.lang, "Composant désaligné (Composants › Aligné pour le replacer)",
                        "Component unaligned (Components › Aligned to snap it back)")) +
         colon(c) + " " + joined;
}

}  // namespace canvas_ops

using namespace canvas_ops;

namespace {

using Kind = CanvasEvent::Kind;

// The on-curve nodes of the layer in contour and node order.
std::vector<NodeRef> on_curve_nodes(const Layer& layer) {
  std::vector<NodeRef> out;
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci)
    for (std::size_t n = 0; n < layer.contours[ci].nodes.size(); ++n)
      if (is_on_curve(layer.contours[ci].nodes[n].kind)) out.push_back({ci, n});
  return out;
}

// Tool keys, in the order they are tested.
struct ToolKey {
  CanvasKey key;
  Tool tool;
};
// Shift is not looked at here: canvas_keys tries its shifted tools first, which is how E and L can
// serve two tools, and turns F with Shift into the ellipse. If two keys arrive in one frame, the
// earlier entry wins.
constexpr ToolKey kToolKeys[] = {
    {CanvasKey::V, Tool::Select}, {CanvasKey::P, Tool::Pen},     {CanvasKey::C, Tool::Pencil},
    {CanvasKey::A, Tool::Smooth}, {CanvasKey::B, Tool::Brush},   {CanvasKey::E, Tool::Knife},
    {CanvasKey::R, Tool::Rotate}, {CanvasKey::S, Tool::Scale},   {CanvasKey::N, Tool::Note},
    {CanvasKey::T, Tool::Text},   {CanvasKey::H, Tool::Hand},    {CanvasKey::Z, Tool::Zoom},
    {CanvasKey::L, Tool::Measure}, {CanvasKey::Q, Tool::Lasso},  {CanvasKey::G, Tool::Polygon},
    {CanvasKey::J, Tool::Seam},   {CanvasKey::O, Tool::Spiro},   {CanvasKey::F, Tool::Rect},
};

// The Text tool's keys and typing.
void text_tool_keys(CanvasContext& c, const CanvasInput& in) {
  EditorState& e = c.editor;
  const std::size_t before = e.tabs.size();
  const LineContext lc{c.font, e, c.current_master, c.preview_direction};
  // The direction is read once before the events, so all arrow keys of a frame follow the same one
  // even if typed text changes the line.
  const bool rtl = line_is_rtl(lc);
  for (const auto& ev : in.events) {
    if (ev.kind == Kind::Text || ev.kind == Kind::Paste) {
      for (const auto& name : glyphs_for_text(c.font, ev.text)) {
        // A caret beyond the end of the line inserts at the end. It then moves past the new glyph,
        // so the next name lands after it.
        const std::size_t at = std::min(e.text_cursor, e.tabs.size());
        e.tabs.insert(e.tabs.begin() + long(at), name);
        e.text_cursor = at + 1;
      }
      continue;
    }
    if (ev.kind != Kind::Key) continue;
    const bool left = ev.key == CanvasKey::Left, right = ev.key == CanvasKey::Right;
    if ((left || right) && in.alt) {
      // Kerning needs a glyph on each side of the caret: with the caret at 2 the pair is tabs 1
      // and 2.
      if (e.text_cursor >= 1 && e.text_cursor < e.tabs.size()) {
        const std::string& a = e.tabs[e.text_cursor - 1];
        const std::string& b = e.tabs[e.text_cursor];
        // Left lowers the value by 1 and Right raises it by 1; Shift makes that 10.
        const double step = (in.shift ? 10 : 1) * (left ? -1 : 1);
        // A glyph that belongs to a kerning group is replaced by its group, so the new value is
        // stored for the group. The starting value is still read for the two glyphs themselves.
        const std::string first = kerning_group_of(c.font, a, "public.kern1.").value_or(a);
        const std::string second = kerning_group_of(c.font, b, "public.kern2.").value_or(b);
        const double value = pair_kerning(c.font, c.current_master, a, b) + step;
        record_font(c, tr(c.lang, "Crénage", "Kerning"));
        set_kerning_pair(c.font, c.current_master, first, second, value);
        touch(c);
      }
    } else if (left || right) {
      // The caret index follows reading order, not the screen. In a left-to-right line Left lowers
      // it; in a right-to-left line Left raises it and Right lowers it.
      const bool towards_start = left != rtl;
      if (towards_start && e.text_cursor > 0) e.text_cursor -= 1;
      else if (!towards_start && e.text_cursor < e.tabs.size()) e.text_cursor += 1;
    } else if (ev.key == CanvasKey::Backspace) {
      if (e.text_cursor > 0 && e.text_cursor <= e.tabs.size()) {
        e.tabs.erase(e.tabs.begin() + long(e.text_cursor - 1));
        e.text_cursor -= 1;
      }
    } else if (ev.key == CanvasKey::Delete) {
      if (e.text_cursor < e.tabs.size()) e.tabs.erase(e.tabs.begin() + long(e.text_cursor));
    }
  }
  // Inserting or removing glyphs can change the neighbours of a letter, on which its contextual
  // form depends.
  if (e.tabs.size() != before) apply_contextual_forms(e, c.font, preview_font_of(c));
  const long n = long(e.tabs.size());
  // The active tab is the glyph just before the caret: caret 3 gives tab 2, and caret 0 gives tab
  // 0. On an empty line n - 1 is -1, which the next line raises to 0.
  const long active = std::min(n - 1, std::max<long>(long(e.text_cursor), 1) - 1);
  e.active_tab = std::size_t(std::max<long>(active, 0));
  if (in.key_pressed(CanvasKey::Escape)) select_tool(c, Tool::Select);
}

// Writes the clip to clipboard_out as JSON. With no selection of any kind the whole outline is
// copied; otherwise only what the selection touches is, so a lone anchor gives a clip without
// contours or components.
void copy_selection(CanvasContext& c, const Layer& layer, bool cut, std::size_t glyph) {
  EditorState& e = c.editor;
  const bool nothing = !any_selection(e);
  Clip clip;
  std::vector<std::size_t> contours;
  for (std::size_t i = 0; i < layer.contours.size(); ++i) {
    // One selected node is enough to take its whole contour.
    bool take = nothing;
    for (const auto& ref : e.node_selection)
      if (ref.contour == i) take = true;
    if (take) {
      contours.push_back(i);
      clip.contours.push_back(layer.contours[i]);
    }
  }
  for (std::size_t i = 0; i < layer.components.size(); ++i)
    if (nothing || e.component_selection.count(i)) clip.components.push_back(layer.components[i]);
  JsonWriter w;
  write_json(w, clip);
  c.clipboard_out = w.take();
  // Cutting with nothing selected only copies; the layer stays as it is.
  if (!cut || nothing) return;
  record_glyph(c, glyph, {"Couper", "Cut"});
  if (Layer* l = edit_layer(c, glyph)) {
    // Removal runs from the highest index down so that the lower ones stay valid: of contours 1
    // and 3, number 3 has to go first.
    for (auto it = contours.rbegin(); it != contours.rend(); ++it) l->contours.erase(l->contours.begin() + long(*it));
    for (auto it = e.component_selection.rbegin(); it != e.component_selection.rend(); ++it)
      if (*it < l->components.size()) l->components.erase(l->components.begin() + long(*it));
  }
  clear_node_selection(e);
  touch(c);
}

// A clipboard record when the text is one with marker 1.
std::optional<Clip> read_clip(std::string_view text) {
  JsonReader r(text);
  Clip clip;
  if (!read_json(r, clip) || !r.finish() || clip.quillora_clip != 1) return std::nullopt;
  return clip;
}

void paste_clip(CanvasContext& c, std::size_t glyph, std::string_view text) {
  // A record is tried first: a copied outline may carry "<svg" in a name.
  auto clip = read_clip(text);
  if (!clip) {
    if (looks_like_svg(text)) paste_svg_into_glyph(c, text, tr(c.lang, "presse-papiers", "clipboard"));
    return;
  }
  // Leaving before anything is recorded avoids an undo step for nothing, and it guarantees that
  // edit_layer returns a layer further down.
  if (!layer_of(c, glyph)) return;
  // Components that would make the glyph contain itself are left out.
  const std::string& self = c.font.glyphs[glyph]->name;
  std::vector<Component> kept;
  std::vector<std::string> dropped;
  for (auto& comp : clip->components) {
    // Catches the glyph itself and bases that lead back to it: A cannot be pasted into B when A
    // already contains B.
    if (comp.base == self || component_cycle_through(c.font, self, {comp.base})) dropped.push_back(comp.base);
    else kept.push_back(std::move(comp));
  }
  record_glyph(c, glyph, {"Coller", "Paste"});
  Layer* l = edit_layer(c, glyph);
  // A layer without a brush takes the one of the first inked open contour in the clip. This must
  // run before the contours are moved out of the clip below; a brush the layer already has is
  // kept.
  if (!l->ink) l->ink = first_stroke_brush(clip->contours);
  // Pasted contours are appended, so those from this index on are the new ones, and exactly their
  // nodes become the selection.
  const std::size_t first = l->contours.size();
  for (auto& ct : clip->contours) l->contours.push_back(std::move(ct));
  for (auto& comp : kept) l->components.push_back(std::move(comp));
  c.editor.node_selection.clear();
  for (std::size_t ci = first; ci < l->contours.size(); ++ci)
    for (std::size_t n = 0; n < l->contours[ci].nodes.size(); ++n) c.editor.node_selection.insert({ci, n});
  if (!dropped.empty()) {
    std::string names;
    for (const auto& d : dropped) names += (names.empty() ? "" : ", ") + d;
    c.status = std::string(tr(c.lang, "Composant écarté (il contiendrait ce glyphe)",
                              "Component left out (it would contain this glyph)")) +
               colon(c) + " " + names;
  }
  touch(c);
}

// Moves the selection by one arrow step and merges a run of such steps into one undo step.
void move_selection_by_keys(CanvasContext& c, std::size_t glyph, const CanvasInput& in, double dx, double dy) {
  EditorState& e = c.editor;
  const auto last_step = [&c] {
    return c.hooks.last_step_time ? c.hooks.last_step_time() : std::optional<std::chrono::steady_clock::time_point>();
  };
  const auto last = last_step();
  // A step joins the run only if the newest undo step is still the one this run recorded, for the
  // same glyph and layer. An edit recorded in between changes the time and so starts a new run.
  // Without the hook there is no time to compare, and each step is recorded separately.
  const bool joins = e.nudge_step && last && *last == *e.nudge_step && e.nudge_glyph == glyph &&
                     e.nudge_layer == c.layer_key;
  if (!joins) {
    record_glyph(c, glyph, {"Déplacer", "Move"});
    // The time is read again because record_glyph has just added the step that later moves will be
    // compared with.
    e.nudge_step = last_step();
    e.nudge_glyph = glyph;
    e.nudge_layer = c.layer_key;
  }
  // A joined move reports a change of this glyph only, while the first move of a run makes the
  // general report.
  const auto done = [&] {
    if (joins) touch_glyph(c, glyph);
    else touch(c);
  };
  Layer* l = edit_layer(c, glyph);
  if (!l) {
    done();
    return;
  }
  // With Alt only the selected nodes move; anchors and components in the selection stay where they
  // are.
  if (in.alt) {
    move_nodes_scaling_handles(*l, e.node_selection, dx, dy);
  } else {
    const auto names = move_editor_selection(*l, e, dx, dy);
    if (!names.empty()) c.status = unaligned_message(c, names);
  }
  done();
}

}  // namespace

// Closed contours are passed over even if they carry a brush.
std::optional<Brush> first_stroke_brush(const std::vector<Contour>& contours) {
  for (const auto& ct : contours)
    if (!ct.closed && ct.ink) return ct.ink;
  return std::nullopt;
}

// Moves the selected nodes, anchors and components, skipping anchor and component indices that no
// longer exist. Returns the base names of the components that lost their alignment, which the
// caller can hand to unaligned_message.
std::vector<std::string> move_editor_selection(Layer& layer, const EditorState& e, double dx, double dy) {
  std::vector<std::string> unaligned;
  // An infinite or undefined offset would spoil the coordinates for good, so it changes nothing.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return unaligned;
  move_nodes(layer, e.node_selection, dx, dy);
  for (std::size_t i : e.anchor_selection)
    if (i < layer.anchors.size()) layer.anchors[i].x += dx, layer.anchors[i].y += dy;
  // The test keeps a move by zero from clearing the aligned flag.
  if (dx != 0 || dy != 0)
    for (std::size_t i : e.component_selection) {
      if (i >= layer.components.size()) continue;
      Component& comp = layer.components[i];
      comp.xform.dx += dx;
      comp.xform.dy += dy;
      if (comp.aligned) {
        comp.aligned = false;
        unaligned.push_back(comp.base);
      }
    }
  return unaligned;
}

// The pen contour is finished first, even when the same tool is chosen again, so no half-drawn
// contour stays attached to the pen.
void select_tool(CanvasContext& c, Tool tool) {
  finish_pen_contour(c);
  if (c.hooks.set_last_action) c.hooks.set_last_action(std::string("outil ") + tool_name(tool));
  EditorState& e = c.editor;
  e.tool = tool;
  if (tool == Tool::Text) {
    // The caret goes just after the active glyph: tab 2 gives caret 3, which text_tool_keys maps
    // back to tab 2. On an empty line the minimum gives 0.
    e.text_cursor = std::min(e.tabs.size(), e.active_tab + 1);
    e.node_selection.clear();
    e.anchor_selection.clear();
    e.component_selection.clear();
  }
}

// Detaches the pen from its contour, which stays open. One with fewer than two on-curve nodes
// draws no segment and is removed. The pen state is cleared in either case, even if the glyph or
// the contour is gone.
void finish_pen_contour(CanvasContext& c) {
  EditorState& e = c.editor;
  if (e.pen_contour)
    if (auto g = active_tab_glyph_index(e, c.font))
      if (const Layer* l = layer_of(c, *g); l && *e.pen_contour < l->contours.size()) {
        std::size_t on = 0;
        for (const auto& n : l->contours[*e.pen_contour].nodes) on += is_on_curve(n.kind);
        if (on < 2) {
          Layer* w = edit_layer(c, *g);
          w->contours.erase(w->contours.begin() + long(*e.pen_contour));
          touch(c);
        }
      }
  e.pen_contour.reset();
  e.pen_pending_handle.reset();
  e.pen_start_handle.reset();
}

// Tries its cases in order: split the segment under the pointer, pick up the end of an open
// contour, close the current contour on its first node, and otherwise place a point. The first two
// apply only while no contour is being drawn.
void pen_press(CanvasContext& c, std::size_t glyph, const Hover& hit, Point pos) {
  EditorState& e = c.editor;
  const Layer* layer = layer_of(c, glyph);
  // The stored index can outlive its contour, for instance when another edit removed or closed it.
  // Dropping it here makes the press start afresh.
  if (e.pen_contour && (!layer || *e.pen_contour >= layer->contours.size() || layer->contours[*e.pen_contour].closed))
    e.pen_contour.reset();
  const char* fr = "Plume";
  const char* en = "Pen";
  if (layer && !e.pen_contour && hit.kind == HoverKind::Segment) {
    record_glyph(c, glyph, {fr, en});
    Layer* l = edit_layer(c, glyph);
    if (hit.a < l->contours.size())
      if (auto n = split_segment(l->contours[hit.a], hit.b, hit.t)) e.node_selection = {NodeRef{hit.a, *n}};
    touch(c);
    return;
  }
  if (layer && !e.pen_contour && hit.kind == HoverKind::Node && hit.a < layer->contours.size() &&
      !layer->contours[hit.a].closed) {
    const int end = open_contour_end(layer->contours[hit.a], hit.b);
    if (end == 0 || end == 1) {
      // New points are appended at the back, so a contour picked up at its first node is reversed
      // to bring that node to the end. A single node needs no reversal, and picking up the last
      // node changes nothing in the font, so neither records a step.
      if (end == 0 && layer->contours[hit.a].nodes.size() > 1) {
        record_glyph(c, glyph, {fr, en});
        reverse_contour(edit_layer(c, glyph)->contours[hit.a]);
        touch(c);
      }
      e.pen_contour = hit.a;
      e.pen_pending_handle.reset();
      e.pen_start_handle.reset();
      return;
    }
  }
  // Only the first node closes the contour, and only with two on-curve nodes or more. With fewer,
  // the press falls through and places a point.
  if (layer && e.pen_contour && hit.kind == HoverKind::Node && hit.a == *e.pen_contour && hit.b == 0) {
    std::size_t on = 0;
    for (const auto& n : layer->contours[hit.a].nodes) on += is_on_curve(n.kind);
    if (on >= 2) {
      record_glyph(c, glyph, {fr, en});
      // The exchange takes the handle and clears it in one go, so the next contour cannot inherit
      // it.
      const auto out = std::exchange(e.pen_pending_handle, std::nullopt);
      const auto close = std::exchange(e.pen_start_handle, std::nullopt);
      Contour& ct = edit_layer(c, glyph)->contours[hit.a];
      if (out || close) {
        // Must be read before the control points are appended. A missing handle falls back on its
        // own node: with last node (0, 0), pulled handle (30, 0), first node (100, 50) and no
        // start handle, the control points are (30, 0) and (100, 50).
        const Point last = last_on_curve(ct).value_or(Point{ct.nodes.back().x, ct.nodes.back().y});
        const Point h1 = out.value_or(last), h2 = close.value_or(Point{ct.nodes[0].x, ct.nodes[0].y});
        ct.nodes.push_back({h1.x, h1.y, NodeKind::Off});
        ct.nodes.push_back({h2.x, h2.y, NodeKind::Off});
        // A node's kind describes the segment arriving at it, so the kind of the closing segment
        // goes on the first node, which was a Move until now.
        ct.nodes[0].kind = NodeKind::Curve;
      } else {
        ct.nodes[0].kind = NodeKind::Line;
      }
      ct.closed = true;
      e.pen_contour.reset();
      touch(c);
      return;
    }
  }
  // Without the edited layer nothing is placed and nothing recorded.
  if (!layer) return;
  record_glyph(c, glyph, {fr, en});
  const auto out = std::exchange(e.pen_pending_handle, std::nullopt);
  Layer* l = edit_layer(c, glyph);
  if (e.pen_contour && *e.pen_contour < l->contours.size()) {
    Contour& ct = l->contours[*e.pen_contour];
    // A handle pulled from the previous node makes this segment a cubic curve. Its second control
    // point starts on the new node: handle (30, 0) and a press at (80, 40) append (30, 0), (80,
    // 40) and the node (80, 40).
    if (out) {
      ct.nodes.push_back({out->x, out->y, NodeKind::Off});
      ct.nodes.push_back({pos.x, pos.y, NodeKind::Off});
      ct.nodes.push_back({pos.x, pos.y, NodeKind::Curve});
    } else {
      ct.nodes.push_back({pos.x, pos.y, NodeKind::Line});
    }
  } else {
    // A new contour starts with a Move node and stays open. Its index is kept so that the next
    // press extends it.
    Contour ct;
    ct.nodes.push_back({pos.x, pos.y, NodeKind::Move});
    l->contours.push_back(std::move(ct));
    e.pen_contour = l->contours.size() - 1;
    e.pen_start_handle.reset();
  }
  e.node_selection.clear();
  e.drag_mode = DragMode::PullingPenHandle;
  touch(c);
}

// A press on an existing note only selects it for moving and records nothing; elsewhere a new note
// is created and can be dragged at once.
void note_tool_press(CanvasContext& c, std::size_t glyph, const Hover& hover, Point pos) {
  EditorState& e = c.editor;
  if (!layer_of(c, glyph)) return;
  clear_node_selection(e);
  if (hover.kind == HoverKind::Note) {
    e.note_selection = hover.a;
    e.drag_mode = DragMode::MovingNote;
    return;
  }
  std::string text = e.note_text;
  const auto a = text.find_first_not_of(" \t\r\n"), b = text.find_last_not_of(" \t\r\n");
  // Outer blanks are trimmed: "  A b " becomes "A b", with a = 2, b = 4 and a length of 3. Text
  // made of blanks alone becomes "note".
  text = a == std::string::npos ? "note" : text.substr(a, b - a + 1);
  record_glyph(c, glyph, {"Note", "Note"});
  Layer* l = edit_layer(c, glyph);
  l->notes.push_back({pos.x, pos.y, text});
  e.note_selection = l->notes.size() - 1;
  e.drag_mode = DragMode::MovingNote;
  touch(c);
}

// Does not change the glyph: a drawing that can be used ends up in the pending import, with its
// text and source. Small texts are parsed at once, so their errors go to the status line here;
// large ones are read in the background.
void paste_svg_into_glyph(CanvasContext& c, std::string_view text, std::string_view source) {
  // A drawing still being read is no longer wanted.
  if (c.svg_import && *c.svg_import && (*c.svg_import)->reading) stop_svg_reading(*(*c.svg_import)->reading);
  // A large drawing is read on a thread while the paste window says so.
  if (text.size() > kSvgReadAtOnceBytes) {
    if (!active_tab_glyph_index(c.editor, c.font)) {
      c.status = tr(c.lang, "Ouvrez un glyphe dans la vue Édition pour y coller le SVG.",
                    "Open a glyph in the Edit view to paste the SVG into it.");
      return;
    }
    if (!c.svg_import) return;
    // The reference heights for the three modes are worked out before the reading starts, so the
    // background work gets plain numbers instead of the font.
    std::array<double, 3> sizes{};
    for (int mode = 0; mode < 3; ++mode) sizes[mode] = svg_reference_height(&c.font, c.current_master, mode);
    *c.svg_import = PendingSvgImport{{}, std::string(text), std::string(source), start_svg_reading(std::string(text), sizes)};
    return;
  }
  auto parsed = parse_svg(text);
  if (auto* err = std::get_if<SvgError>(&parsed)) {
    c.status = "SVG" + colon(c) + " " + svg_error_text(*err, c.lang);
    return;
  }
  auto& doc = std::get<SvgDocument>(parsed);
  if (doc.contours.empty()) {
    c.status = std::string(source) + colon(c) + " " + tr(c.lang, "aucun contour dans ce SVG", "no contour in this SVG");
    if (!doc.issues.empty()) {
      // Each kind of issue is named once, in order of first appearance, however often it occurs.
      std::vector<std::string> kinds;
      for (const auto& issue : doc.issues) {
        std::string k = svg_issue_text(issue, c.lang);
        if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(std::move(k));
      }
      std::string summary;
      for (const auto& k : kinds) summary += (summary.empty() ? "" : ", ") + k;
      c.status += std::string(" (") + tr(c.lang, "ignoré :", "ignored:") + " " + summary + ")";
    }
    return;
  }
  // Tested after parsing, so an unreadable or empty drawing is reported as such even when no glyph
  // is open.
  if (!active_tab_glyph_index(c.editor, c.font)) {
    c.status = tr(c.lang, "Ouvrez un glyphe dans la vue Édition pour y coller le SVG.",
                  "Open a glyph in the Edit view to paste the SVG into it.");
    return;
  }
  if (c.svg_import) *c.svg_import = PendingSvgImport{std::move(doc), std::string(text), std::string(source)};
}

// Raises or lowers the pressure of the selected nodes by one wheel movement. It needs a layer with
// a brush and a node selection; otherwise it does nothing.
void pressure_step(CanvasContext& c, std::size_t glyph, double scroll_y) {
  EditorState& e = c.editor;
  const Layer* layer = layer_of(c, glyph);
  if (!layer || !layer->ink || e.node_selection.empty() || !std::isfinite(scroll_y)) return;
  const double d = scroll_y / 60;
  // The step runs from 1 to 5 and each unit is worth 0.02. A scroll of 15 gives 0.5, raised to 1,
  // so 0.02; 60 gives 2, so 0.04; 300 gives 10, cut to 5, so 0.10.
  const double step = std::round(std::min(std::max(std::fabs(d) * 2, 1.0), 5.0));
  const double delta = step * 0.02 * (d > 0 ? 1 : d < 0 ? -1 : 0);
  // A node without a pressure counts as 1. The result stays between 0 and 1 with two decimals, so
  // 0.98 raised by 0.04 stops at 1.
  auto next = [&](const Node& n) { return std::round(std::min(std::max(n.w().value_or(1) + delta, 0.0), 1.0) * 100) / 100; };
  bool changes = false;
  // Looks ahead without writing, so nodes already at the limit cause neither an undo step nor a
  // clone of the glyph.
  for (const auto& ref : e.node_selection)
    if (const Node* n = selected_node(*layer, ref); n && next(*n) != n->w().value_or(1)) changes = true;
  // A burst of notches makes one step, recorded on its first notch that changes something.
  const bool new_burst = !e.last_pressure_edit || c.now - *e.last_pressure_edit > std::chrono::seconds(1);
  if (changes && new_burst) record_glyph(c, glyph, {"Pression", "Pressure"});
  // Within a burst even a notch that changes nothing extends it. Outside one such a notch leaves
  // the time alone, so the next real change still records its step.
  if (changes || !new_burst) e.last_pressure_edit = c.now;
  double last = 1;
  if (changes) {
    Layer* l = edit_layer(c, glyph);
    for (const auto& ref : e.node_selection)
      if (ref.contour < l->contours.size() && ref.node < l->contours[ref.contour].nodes.size()) {
        Node& n = l->contours[ref.contour].nodes[ref.node];
        n.set_w(next(n));
      }
    touch(c);
  }
  // The layer is looked up again because edit_layer may have cloned the glyph and left the earlier
  // pointer on the old one. The value of the last node in selection order is the one shown.
  for (const auto& ref : e.node_selection)
    if (const Node* n = selected_node(*layer_of(c, glyph), ref)) last = n->w().value_or(1);
  const Brush& b = *layer_of(c, glyph)->ink;
  // Maps the pressure to a stroke width. With a gamma of 1, a minimum of 20 and a maximum of 100,
  // pressure 0.5 gives 20 + 0.5 × 80 = 60. The lower bounds keep the exponent positive and the
  // width at 1 or more.
  const double t = std::pow(std::isfinite(last) ? last : 1.0, std::max(b.gamma, 0.1));
  const double width = std::max(1.0, b.min + t * (b.max - b.min));
  const long long count = (long long)e.node_selection.size();
  c.status = fmt::format("{} {}{}% · {} {} ({}\u00A0{})", tr(c.lang, "Pression", "Pressure"), std::llround(100 * last),
                         tr(c.lang, "\u00A0", ""), tr(c.lang, "largeur", "width"), std::llround(width), count,
                         tr(c.lang, count <= 1 ? "nœud" : "nœuds", count == 1 ? "node" : "nodes"));
}

// Applies the keys of one frame in a fixed order of priority. Several stages return once they have
// acted, so a key used there does not reach the later ones; from the Enter stage on an edited
// glyph is needed.
void canvas_keys(CanvasContext& c, CanvasFrame& f, const CanvasInput& in) {
  EditorState& e = c.editor;
  const bool cmd = in.command;
  // 1. Fit.
  if (cmd && in.key_pressed(CanvasKey::Num0)) e.fit_requested = true;
  // 2. The Text tool has a table of its own.
  if (e.tool == Tool::Text) {
    text_tool_keys(c, in);
    return;
  }
  // 3. Tool keys.
  if (in.shift && !cmd && !in.alt) {
    // These come before the general table, which ignores Shift and would take Shift+E for the
    // knife.
    const std::pair<CanvasKey, Tool> shifted[] = {
        {CanvasKey::E, Tool::Eraser}, {CanvasKey::M, Tool::ShapeBuilder}, {CanvasKey::L, Tool::Liquid}};
    for (auto [k, t] : shifted)
      if (in.key_pressed(k)) return select_tool(c, t);
  }
  // Leaves combinations with Command or Alt to the later stages, such as Command+A for select all.
  if (!cmd && !in.alt)
    for (const auto& tk : kToolKeys)
      if (in.key_pressed(tk.key)) {
        select_tool(c, tk.key == CanvasKey::F && in.shift ? Tool::Ellipse : tk.tool);
        return;
      }
  // 4. Escape.
  if (in.key_pressed(CanvasKey::Escape)) {
    // While a contour is being drawn Escape only ends it; a second press clears the selection.
    if (e.pen_contour) finish_pen_contour(c);
    else clear_node_selection(e);
  }
  if (!f.glyph) return;
  const std::size_t glyph = *f.glyph;
  const Layer* layer = layer_of(c, glyph);
  // 5. Enter.
  if (in.key_pressed(CanvasKey::Enter) && !in.menu_open) {
    if (e.pen_contour) {
      finish_pen_contour(c);
    } else if (!e.node_selection.empty() && layer) {
      record_glyph(c, glyph, {"Lisse ou angle", "Smooth or corner"});
      toggle_smooth_nodes(*edit_layer(c, glyph), e.node_selection);
      touch(c);
    }
  }
  // 6. Arrows.
  const double step = cmd ? 100 : in.shift ? 10 : 1;
  // Opposite arrows held together cancel out. Command wins over Shift, so with both the step is
  // 100.
  const double dx = (in.key_pressed(CanvasKey::Right) ? step : 0) - (in.key_pressed(CanvasKey::Left) ? step : 0);
  const double dy = (in.key_pressed(CanvasKey::Up) ? step : 0) - (in.key_pressed(CanvasKey::Down) ? step : 0);
  // Ctrl+Alt with Left or Right slides the selected nodes along their curves. Only the sign of dx
  // is used; the amount is 1, or 10 with Shift.
  if (in.ctrl && in.alt && dx != 0 && !e.node_selection.empty()) {
    if (layer) {
      const double amount = (in.shift ? 10 : 1) * (dx > 0 ? 1 : -1);
      // The slide is tried on a copy, so if no node can move the font is left alone and no undo
      // step appears.
      Layer probe = *layer;
      bool changed = false;
      // The slide has to stand before the "or": the other way round, the first success would keep
      // the remaining nodes from being tried.
      for (const auto& ref : e.node_selection)
        if (ref.contour < probe.contours.size() && ref.node < probe.contours[ref.contour].nodes.size() &&
            is_on_curve(probe.contours[ref.contour].nodes[ref.node].kind))
          changed = slide_along_curve(probe.contours[ref.contour], ref.node, amount) || changed;
      if (changed) {
        record_glyph(c, glyph, {"Glisser", "Slide"});
        *edit_layer(c, glyph) = std::move(probe);
        touch(c);
      }
    }
    // Returning even without a change keeps the same arrows from also switching the cell or the
    // glyph below.
    return;
  }
  const bool movable = !e.node_selection.empty() || !e.anchor_selection.empty() || !e.component_selection.empty();
  // Only nodes, anchors and components move by keys: a guide or a note alone
  // records nothing.
  if ((dx != 0 || dy != 0) && movable && !(cmd && in.alt)) move_selection_by_keys(c, glyph, in, dx, dy);
  // Moving may have cloned the glyph, so the pointer is fetched again for the stages below.
  layer = layer_of(c, glyph);
  // 7. Delete.
  if (in.key_pressed(CanvasKey::Delete) || in.key_pressed(CanvasKey::Backspace)) {
    // A selected guide is deleted before a note, and a note before nodes, anchors and components.
    // The exchange clears the selection whether or not its index still exists, and the key counts
    // as used either way.
    if (auto g = std::exchange(e.guide_selection, std::nullopt)) {
      if (g->kind == GuideKind::Glyph) {
        if (layer && g->index < layer->guides.size()) {
          record_glyph(c, glyph, {"Supprimer un repère", "Delete guide"});
          Layer* l = edit_layer(c, glyph);
          l->guides.erase(l->guides.begin() + long(g->index));
          touch(c);
        }
      } else if (Master* m = current_master_of(c); m && g->index < m->guides.size()) {
        record_font(c, tr(c.lang, "Supprimer un repère de master", "Delete master guide"));
        // Looked up again so that no pointer into the masters is held across the undo hook.
        m = current_master_of(c);
        m->guides.erase(m->guides.begin() + long(g->index));
        touch(c);
      }
      return;
    }
    if (auto n = std::exchange(e.note_selection, std::nullopt)) {
      if (layer && *n < layer->notes.size()) {
        record_glyph(c, glyph, {"Supprimer une note", "Delete note"});
        Layer* l = edit_layer(c, glyph);
        l->notes.erase(l->notes.begin() + long(*n));
        touch(c);
      }
      return;
    }
    if (!e.node_selection.empty() || !e.anchor_selection.empty() || !e.component_selection.empty())
      delete_canvas_selection(c, glyph);
  }
  // 8. Select all.
  if (cmd && in.key_pressed(CanvasKey::A) && layer) {
    // Select all takes nodes, off-curve ones included, anchors and components; guides and notes
    // are left out.
    e.node_selection.clear();
    e.anchor_selection.clear();
    e.component_selection.clear();
    for (std::size_t ci = 0; ci < layer->contours.size(); ++ci)
      for (std::size_t n = 0; n < layer->contours[ci].nodes.size(); ++n) e.node_selection.insert({ci, n});
    for (std::size_t i = 0; i < layer->anchors.size(); ++i) e.anchor_selection.insert(i);
    for (std::size_t i = 0; i < layer->components.size(); ++i) e.component_selection.insert(i);
  }
  // 9. Cell keys.
  if (e.writing_grid || e.side_by_side) {
    const std::size_t columns = cell_columns(e);
    const long col = long(e.active_tab % columns);
    // Plain arrows change the cell only when nothing is selected, since otherwise they move the
    // selection. With Command and Alt they change it regardless, and the arrow stage leaves that
    // combination alone.
    const bool free = (!any_selection(e) && !cmd && !in.alt) || (cmd && in.alt);
    std::optional<std::pair<int, int>> move;
    if (free) {
      if (in.key_pressed(CanvasKey::Right)) move = {1, 0};
      else if (in.key_pressed(CanvasKey::Left)) move = {-1, 0};
      else if (in.key_pressed(CanvasKey::Down)) move = {0, 1};
      else if (in.key_pressed(CanvasKey::Up)) move = {0, -1};
    }
    // From column 3 Home moves by -3, to the start of the row. In a side-by-side row of five
    // columns End would move by 5 - 3 - 1 = 1.
    if (!move && in.key_pressed(CanvasKey::Home)) move = {int(-col), 0};
    // End steps one cell in the writing grid, as Glyph › Next glyph does
    // there; in a side-by-side line it goes to the end of the row.
    if (!move && in.key_pressed(CanvasKey::End))
      move = e.writing_grid ? std::pair{1, 0} : std::pair{int(long(columns) - col - 1), 0};
    if (move) {
      move_active_cell(e, move->first, move->second);
      return;
    }
  }
  // 10. Tab steps through the on-curve nodes.
  if (in.key_pressed(CanvasKey::Tab) && layer) {
    const auto nodes = on_curve_nodes(*layer);
    if (!nodes.empty()) {
      // Without a selection, or if its first node is off the curve, Tab starts at the first
      // on-curve node.
      std::size_t pick = 0;
      auto first = e.node_selection.begin();
      auto at = first == e.node_selection.end() ? nodes.end() : std::find(nodes.begin(), nodes.end(), *first);
      if (at != nodes.end()) {
        const std::size_t i = std::size_t(at - nodes.begin());
        // Wraps at both ends. With four nodes, Shift+Tab from 0 gives (0 + 3) % 4 = 3, and Tab
        // from 3 gives 0; adding the size first keeps the unsigned value from dropping below zero.
        pick = in.shift ? (i + nodes.size() - 1) % nodes.size() : (i + 1) % nodes.size();
      }
      e.node_selection = {nodes[pick]};
    }
  }
  // 11. Glyph keys.
  if (!e.board_drawing && !c.font.glyphs.empty()) {
    // In a grid or a side-by-side line the cell stage has already used these keys and returned, so
    // this serves the single-glyph line.
    const bool prev = in.key_pressed(CanvasKey::Home) || (cmd && in.alt && in.key_pressed(CanvasKey::Left));
    const bool next = in.key_pressed(CanvasKey::End) || (cmd && in.alt && in.key_pressed(CanvasKey::Right));
    if ((prev || next) && e.active_tab < e.tabs.size()) {
      const std::size_t n = c.font.glyphs.size();
      // The step wraps around the font: with 100 glyphs, going back from glyph 0 gives 99. The
      // active tab is then renamed to that glyph rather than a tab being added.
      const std::size_t g = prev ? (glyph + n - 1) % n : (glyph + 1) % n;
      e.tabs[e.active_tab] = c.font.glyphs[g]->name;
      e.node_selection.clear();
      e.fit_requested = true;
      return;
    }
  }
  // 12. Clipboard.
  for (const auto& ev : in.events) {
    // Fetched anew for each event, because a cut or paste earlier in the same frame may have
    // cloned the glyph.
    const Layer* now = layer_of(c, glyph);
    if (!now) break;
    if (ev.kind == Kind::Copy || ev.kind == Kind::Cut) copy_selection(c, *now, ev.kind == Kind::Cut, glyph);
    else if (ev.kind == Kind::Paste) paste_clip(c, glyph, ev.text);
  }
}

// The order of the stages carries meaning. Fit and wheel come before the transform that turns the
// pointer into glyph units, keys come before the hit test so that it sees their edits, and a press
// needs the result of that hit test.
CanvasFrame canvas_frame(CanvasContext& c, const CanvasInput& in, ui::Rect available) {
  EditorState& e = c.editor;
  CanvasFrame f;
  f.available = available;
  f.pointer = in.pointer;
  f.shift = in.shift;
  // 2. Drawing area.
  f.area = canvas_area(e, available);
  f.strip = e.board_drawing ? ui::Rect{} : strip_rect(available, f.area);
  // 3. Master metrics.
  f.metrics = master_metrics(c.font, c.current_master);
  // 4. Tab clamps.
  const std::size_t len = e.tabs.size();
  // Raising the length to at least 1 before subtracting keeps an empty line from wrapping around
  // to a huge index.
  e.active_tab = std::min(e.active_tab, std::max<std::size_t>(len, 1) - 1);
  e.text_cursor = std::min(e.text_cursor, len);
  // The writing grid exists only for a line of exactly this many tabs, so adding or removing one
  // ends it.
  if (len != 135) e.writing_grid = false;
  // Arabic letters waiting for the compiled preview font take their forms
  // once it is there.
  if (e.needs_compiled_font) {
    if (c.hooks.serve_preview_font) c.hooks.serve_preview_font();
    if (const LoadedFont* compiled = preview_font_of(c)) apply_contextual_forms(e, c.font, compiled);
  }
  // 5, 6. The line, its cells and the edited glyph.
  const LineContext lc{c.font, e, c.current_master, c.preview_direction};
  f.items = reading_line_entries(lc);
  // Stays at the origin when the active tab has no entry in the line.
  Point offset;
  for (std::size_t i = 0; i < f.items.size(); ++i)
    if (f.items[i].tab == e.active_tab) {
      f.active_item = i;
      offset = {f.items[i].x, f.items[i].y};
    }
  f.glyph = active_tab_glyph_index(e, c.font);
  const Layer* layer = f.glyph ? layer_of(c, *f.glyph) : nullptr;
  // 7. Fit.
  if (e.fit_requested) {
    FitInput fit;
    fit.width = f.area.width();
    fit.height = f.area.height();
    fit.metrics = f.metrics;
    if (layer) fit.advance = layer->width;
    fit.offset = offset;
    fit.cells = e.side_by_side || e.writing_grid;
    for (const auto& it : f.items)
      if (it.box) fit.boxes.push_back(*it.box);
    fit_view(e, fit);
  }
  // 8, 9. Wheel.
  const bool inside = in.pointer && in.pointer->x >= f.area.min.x && in.pointer->x < f.area.max.x &&
                      in.pointer->y >= f.area.min.y && in.pointer->y < f.area.max.y;
  // An open filter list blocks hovering altogether, and with it the wheel, the hit test and new
  // presses.
  f.hovered = (inside || in.item_hovered) && !in.filters_open;
  if (f.hovered) {
    // When zoom and scroll arrive together, the zoom wins. It is centred on the pointer, given
    // relative to the drawing area.
    if (in.zoom_factor != 1 && in.pointer) {
      zoom_at(e, in.zoom_factor, {in.pointer->x - f.area.min.x, in.pointer->y - f.area.min.y});
    } else if (in.scroll.x != 0 || in.scroll.y != 0) {
      // Alt and the wheel change the pen pressure only with a brush on the layer and nodes
      // selected; in other cases the same movement pans.
      if (in.alt && in.scroll.y != 0 && layer && layer->ink && !e.node_selection.empty()) pressure_step(c, *f.glyph, in.scroll.y);
      else pan_by(e, in.scroll);
    }
  }
  if (e.follow_active_cell) {
    // Cleared before the box is looked for, so the request lasts one frame even if the cell has
    // none.
    e.follow_active_cell = false;
    if (f.active_item && f.items[*f.active_item].box) {
      // Cell boxes are in line coordinates, so this view takes no glyph offset, unlike the one
      // built below.
      const CanvasView v = make_view(e, f.area, {});
      const LineBox& b = *f.items[*f.active_item].box;
      const ui::Point2 a = v.line_to_screen(b.x0, b.y1), z = v.line_to_screen(b.x1, b.y0);
      follow_box(e, f.area, {a, z});
    }
  }
  // 10. Transform and hover position.
  f.view = make_view(e, f.area, offset);
  e.hover_pos.reset();
  // Applies to the position inside the glyph; hover_pos keeps the exact position in the line,
  // which the cell test and the text caret use.
  const double cstep = coordinate_step(c.settings.int_coords, in.ctrl);
  if (f.hovered && in.pointer) {
    e.hover_pos = f.view.to_line(*in.pointer);
    f.pointer_local = round_to_step(f.view.to_glyph(*in.pointer), cstep);
  }
  // 11. Effective tool and solid preview.
  f.effective = effective_tool(e.tool, in.space_held);
  // Holding X previews only without modifiers and outside text entry, where the same key has other
  // uses.
  const bool x_solid = in.x_held && !(in.alt || in.ctrl || in.shift || in.command) && !in.filters_open &&
                       !in.text_field_focused && !e.board_drawing && e.tool != Tool::Text;
  const bool view_tool = f.effective == Tool::Hand || f.effective == Tool::Zoom;
  const bool press = in.pressed && f.hovered;
  // A press ends the run of arrow moves, so the next one records an undo step of its own.
  if (press) e.nudge_step.reset();
  if (!in.text_field_focused && in.key_pressed(CanvasKey::Escape)) e.solid_preview = false;
  f.solid = e.solid_preview || x_solid;
  bool press_for_tool = press;
  if (press && !view_tool) {
    // A press over the solid preview ends the preview instead of reaching the tool. Hand and Zoom
    // are exempt and keep it.
    if (f.solid) press_for_tool = false;
    e.solid_preview = false;
  }
  // 12. Cell activation.
  if (press_for_tool && (e.side_by_side || e.writing_grid) && e.hover_pos && e.tool != Tool::Text && !view_tool) {
    for (const auto& it : f.items) {
      if (!it.box) continue;
      const Point p = *e.hover_pos;
      // The left and lower edges belong to the cell and the other two do not, so a point on a
      // shared edge hits just one of two neighbours.
      if (!(p.x >= it.box->x0 && p.x < it.box->x1 && p.y >= it.box->y0 && p.y < it.box->y1)) continue;
      if (it.tab != e.active_tab) {
        e.active_tab = it.tab;
        clear_node_selection(e);
        // View, glyph, layer and pointer position are all worked out again, so the press that
        // activates a cell also acts inside it. The pointer is known to be present because
        // hover_pos is set only with one.
        offset = {it.x, it.y};
        f.view = make_view(e, f.area, offset);
        f.glyph = active_tab_glyph_index(e, c.font);
        layer = f.glyph ? layer_of(c, *f.glyph) : nullptr;
        f.pointer_local = round_to_step(f.view.to_glyph(*in.pointer), cstep);
        for (std::size_t i = 0; i < f.items.size(); ++i)
          if (f.items[i].tab == e.active_tab) f.active_item = i;
      }
      break;
    }
  }
  // 13. Keyboard.
  if (!in.text_field_focused) canvas_keys(c, f, in);
  // The keys may have switched the tab, replaced its glyph or cloned it, so both values from
  // before are out of date.
  f.glyph = active_tab_glyph_index(e, c.font);
  layer = f.glyph ? layer_of(c, *f.glyph) : nullptr;
  if (e.pen_contour && (!layer || *e.pen_contour >= layer->contours.size() || layer->contours[*e.pen_contour].closed))
    e.pen_contour.reset();
  // 14. The layer copy and the hover hit.
  if (layer) f.layer = *layer;
  const Master* master = master_by_id(c.font, c.current_master);
  // Over the solid preview nothing is hit, except for Hand and Zoom.
  if (f.layer && f.hovered && in.pointer && !(f.solid && !view_tool)) {
    const HitContext hc{c.font, c.settings, master, c.current_master, &f.items, offset};
    f.hover = hover_hit_test(hc, *f.layer, f.view.to_glyph(*in.pointer), e.zoom);
    if (f.effective == Tool::Select) f.box = selection_box_hit(*f.layer, e.node_selection, f.view, *in.pointer);
  }
  // 15. Cursor and press.
  f.cursor = canvas_cursor(f.effective, f.hover, f.box, in.down, in.alt);
  if (press_for_tool) {
    // The drag and release stages below act only on a press that was registered here with a
    // pointer.
    e.press_active = in.pointer.has_value();
    if (in.pointer) e.press_screen_pos = *in.pointer;
    if (f.pointer_local) e.press_pos = *f.pointer_local;
    e.drag_started = e.drag_undo_done = false;
    e.guide_editor.reset();
    const ui::Point2 p = in.pointer.value_or(ui::Point2{});
    // Each ruler is a band 16 wide along its edge. In the corner where they cross both tests hold,
    // and the press makes no guide.
    const bool top_band = p.y >= f.area.min.y && p.y < f.area.min.y + 16;
    const bool left_band = p.x >= f.area.min.x && p.x < f.area.min.x + 16;
    if (c.settings.show_rulers && !view_tool && in.pointer && f.layer && (top_band != left_band)) {
      // A guide pulled out of a ruler.
      clear_node_selection(e);
      // The top ruler gives a horizontal guide. The left one follows the italic slope: upright
      // gives 90 degrees, and a slope equal to the tangent of 12 degrees gives 78.
      const double angle = top_band ? 0 : 90 - std::atan(italic_slope(c.settings, master)) * 180 / 3.14159265358979323846;
      const Point at = *f.pointer_local;
      std::optional<GuideRef> made;
      if (in.alt) {
        if (current_master_of(c)) {
          record_font(c, tr(c.lang, "Repère de master", "Master guide"));
          Master* m = current_master_of(c);
          m->guides.push_back({at.x, at.y, angle, false});
          made = GuideRef{GuideKind::Master, m->guides.size() - 1};
        }
      } else {
        // The layer copy exists only when there is a glyph, so it can be dereferenced here.
        record_glyph(c, *f.glyph, {"Repère", "Guide"});
        Layer* l = edit_layer(c, *f.glyph);
        l->guides.push_back({at.x, at.y, angle, false});
        made = GuideRef{GuideKind::Glyph, l->guides.size() - 1};
      }
      e.guide_selection = made;
      c.settings.show_guides = true;
      // Creating the guide has recorded the step, so the drag that follows must not record a
      // second one.
      e.drag_undo_done = true;
      e.drag_mode = DragMode::MovingGuide;
      if (made) touch(c);
    } else if (f.effective == Tool::Zoom && in.pointer) {
      // The two factors are inverses (1.6 × 0.625 = 1), so zooming in and then out restores the
      // scale.
      zoom_at(e, in.alt ? 0.625f : 1.6f, {p.x - f.area.min.x, p.y - f.area.min.y});
    } else if (f.effective == Tool::Hand) {
      e.drag_mode = DragMode::Panning;
    } else if (f.effective == Tool::Text && e.hover_pos) {
      place_text_caret(e, f.items, e.hover_pos->x);
    } else if (f.effective == Tool::Note && f.glyph && f.pointer_local) {
      note_tool_press(c, *f.glyph, f.hover, *f.pointer_local);
    } else if ((f.effective == Tool::Pen || f.effective == Tool::Spiro) && f.glyph && f.pointer_local) {
      Point at = *f.pointer_local;
      // With Shift the point is lined up with the last on-curve node at steps of 45 degrees,
      // adjusted for the italic slope. The exact pointer position goes in, and rounding comes
      // last.
      if (f.effective == Tool::Pen && in.shift && e.pen_contour && f.layer && *e.pen_contour < f.layer->contours.size())
        if (auto from = last_on_curve(f.layer->contours[*e.pen_contour]))
          at = round_to_step(constrain_45(*from, f.view.to_glyph(*in.pointer), italic_slope(c.settings, master)), cstep);
      // Only a click on empty canvas snaps: one on a node or segment keeps its target.
      if (!in.ctrl && f.layer && (f.hover.kind == HoverKind::Nothing || f.hover.kind == HoverKind::Cell)) {
        const SnapInput si{c.settings, master, *f.layer, nullptr, std::nullopt, c.lang};
        // Dividing by the zoom keeps the reach constant on screen: 3 units at zoom 2, and 12 at
        // zoom 0.5.
        const SnapResult sr = snap_point(si, at.x, at.y, 6.0 / e.zoom);
        if (sr.x_label || sr.y_label) at = apply_snap(sr, cstep);
      }
      if (f.effective == Tool::Pen) pen_press(c, *f.glyph, f.hover, at);
      else spiro_click(c, *f.glyph, f.hover, at, in.alt);
    } else if (canvas_tool_press(c, f, in)) {
      // The handles and rotation zone of the selection box, and the other tools' presses.
    } else if (f.effective == Tool::Select && f.glyph && f.pointer_local && f.layer) {
      // Reached only if canvas_tool_press declined the press. It gets the layer copy made before
      // the press, so edits made meanwhile do not change what it reads.
      select_tool_press(c, *f.glyph, f.hover, *f.pointer_local, in, *f.layer);
    }
  }
  // 16. Double-click.
  if (in.double_clicked && f.effective == Tool::Select) select_double_click(c, f);
  // 17. Drags in progress and release.
  if (in.down && e.press_active && in.pointer) {
    // The drag begins once the pointer is more than 2.5 away from the press: an offset of (2, 1)
    // is about 2.24 and still a click, (2, 2) is about 2.83 and starts it. Coming back closer does
    // not undo that.
    if (std::hypot(in.pointer->x - e.press_screen_pos.x, in.pointer->y - e.press_screen_pos.y) > 2.5f)
      e.drag_started = true;
    // The frame of the press is left out, because its pointer movement happened before the button
    // went down.
    if (e.drag_mode == DragMode::Panning && !press_for_tool) pan_by(e, in.pointer_delta);
    continue_select_drag(c, f, in);
    continue_tool_drag(c, f, in);
  }
  if (in.released && e.press_active) {
    e.grabbed_node.reset();
    e.drag_anchor.reset();
    e.snap_indicator.reset();
    // The release handlers run while the drag mode is still set, and it goes back to idle only
    // after them.
    release_select_drag(c, f, in);
    release_tool_drag(c, f, in);
    e.drag_mode = DragMode::Idle;
    e.press_active = false;
  } else if (!in.down && e.drag_mode != DragMode::Idle && !in.pressed) {
    // Covers a button found up without a registered release, so that no drag stays active with
    // nothing held.
    finish_stroke_on_button_up(c, f);
    e.layer_snapshot.reset();
    e.drag_mode = DragMode::Idle;
  }
  // Refreshed from the font so that the returned frame shows the edits made by this frame's keys,
  // presses and drags.
  if (f.glyph) f.layer = layer_of(c, *f.glyph) ? std::optional<Layer>(*layer_of(c, *f.glyph)) : std::nullopt;
  return f;
}

// 12.34 gives "12.3" in English and "12,3" in French.
std::string format_decimal(double v, Lang lang) {
  std::string s = fmt::format("{:.1f}", v);
  if (lang == Lang::Fr) std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

// 0.5 gives "0.5000", or "0,5000" in French; trailing zeros are kept.
std::string format_decimal4(Lang lang, double v) {
  std::string s = fmt::format("{:.4f}", v);
  if (lang == Lang::Fr) std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

}  // namespace quillora
