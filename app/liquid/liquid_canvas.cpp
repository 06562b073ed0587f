/*
 * Turns one frame of pointer, wheel and key input into edits of a glyph's liquid strokes. The
 * pointer is first converted to font units and matched to a node, then the active tool runs, then
 * the wheel, then the keys. Reads may use the frame's copy of the strokes, while writes go to the
 * font itself through one helper. Gestures that last several frames keep their progress in the
 * view state and record their undo step once, at the start, so a whole drag is taken back at once.
 */
#include "app/liquid/liquid_canvas.h"

#include <algorithm>
#include <cmath>

#include "app/liquid/liquid_nodes.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/model/font.h"
#include "core/stroke/liquid.h"

namespace quillora {
namespace {

bool has_key(const LiquidInput& in, CanvasKey k) { return std::find(in.keys.begin(), in.keys.end(), k) != in.keys.end(); }

void touch_liquid_glyph(AppState& s, std::size_t g) {
  mark_glyph_edited(s, g);
  touch(s);
}

// Callers record their undo step before the first write of a gesture, so that the step holds the
// strokes as they were.
std::vector<LiquidStroke>& liquid_strokes_for_writing(AppState& s, std::size_t g) { return edit_glyph(*doc(s).font, g).liquid; }

bool finite_point(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A gesture's step label in the interface language.

// A new stroke of one node at F, laid as one undo step; its index.
std::optional<std::size_t> lay_liquid_stroke(AppState& s, std::size_t g, LiquidNode node) {
  // Refused before anything is recorded, so a bad node leaves neither an undo step nor a stroke.
  if (!liquid_node_valid(node)) return std::nullopt;
  record_font_undo_labelled(s, tr(s.lang, "Trait liquide", "Liquid stroke"));
  // Comes after the undo step and before the stroke is added, so the step also covers whatever
  // this changes in the glyph.
  prepare_liquid_base(*doc(s).font, g);
  auto& w = liquid_strokes_for_writing(s, g);
  w.push_back(LiquidStroke{{node}});
  touch_liquid_glyph(s, g);
  return doc(s).font->glyphs[g]->liquid.size() - 1;
}

bool is_acted_on(const std::vector<LiquidRef>& acted, LiquidRef r) {
  return std::find(acted.begin(), acted.end(), r) != acted.end();
}

void draw_tool(AppState& s, std::size_t g, const LiquidFit& fit, const LiquidInput& in, std::optional<Point> F,
               const LiquidStyle& style, double mass) {
  LiquidViewState& v = s.liquid;
  // The pressure carries over frames without contacts. Start and Move set it, and another phase of
  // a touch clears it, so the last touch in the list decides.
  for (const CanvasEvent& e : in.touches) {
    if (e.kind != CanvasEvent::Kind::Touch) continue;
    if (e.phase == CanvasEvent::Phase::Start || e.phase == CanvasEvent::Phase::Move) v.pen_pressure = e.force;
    else v.pen_pressure.reset();
  }
  const bool auto_pressure = s.settings.pressure == PressureSource::Auto;
  // With another pressure source than Auto, no pressure is passed and the radius comes from the
  // style alone.
  const double r = liquid_radius(style, auto_pressure ? v.pen_pressure : std::nullopt);
  if (in.drag_started && F) {
    if (auto idx = lay_liquid_stroke(s, g, {F->x, F->y, r})) {
      v.drawing_stroke = idx;
      v.primary.reset();
    }
  } else if (in.dragging && F && v.drawing_stroke) {
    const auto& strokes = doc(s).font->glyphs[g]->liquid;
    const std::size_t i = *v.drawing_stroke;
    // The stroke is remembered by index between frames, so the index is checked again before use
    // in case the list has become shorter.
    if (i < strokes.size() && liquid_node_valid({F->x, F->y, r})) {
      // Nodes are spaced by a share of the drawn radius, from 0.1 to 1, but at least 2 screen
      // units apart. With spacing 0.25, radius 40 and mass 1 the step is 10 font units; at a scale
      // of 0.1 the floor is 2 / 0.1 = 20, which wins.
      const double step = std::max(std::min(std::max(style.spacing, 0.1), 1.0) * r * mass, 2 / fit.s);
      const auto& nodes = strokes[i].nodes;
      if (nodes.empty() || std::hypot(F->x - nodes.back().x, F->y - nodes.back().y) >= step) {
        // No undo step here: the one recorded when the stroke was laid covers the nodes added
        // during the drag.
        liquid_strokes_for_writing(s, g)[i].nodes.push_back({F->x, F->y, r});
        touch_liquid_glyph(s, g);
      }
    }
  }
  if (in.drag_stopped) v.drawing_stroke.reset();
  if (in.clicked && F)
    if (auto idx = lay_liquid_stroke(s, g, {F->x, F->y, r})) v.primary = LiquidRef{*idx, 0};
}

void move_tool(AppState& s, std::size_t g, const LiquidFit& fit, const LiquidInput& in, std::optional<Point> F,
               std::optional<LiquidRef> H, const std::vector<LiquidStroke>& strokes) {
  LiquidViewState& v = s.liquid;
  if (in.drag_started && F) {
    if (H) {
      // Grabbing a node that is already in the working list keeps the list, so the group moves
      // together. Grabbing another one adds it with Shift, or else replaces the selection.
      if (!is_acted_on(liquid_working_list(v), *H)) {
        if (in.shift) {
          v.selection.insert(*H);
          v.primary = *H;
        } else {
          select_only_liquid_node(s, *H);
        }
      }
      record_font_undo_labelled(s, tr(s.lang, "Déplacer", "Move"));
      v.node_drag = *H;
      v.drag_last = *F;
    } else {
      if (!in.shift) {
        v.selection.clear();
        v.primary.reset();
      }
      Point start = *F;
      // The marquee starts where the button went down, because the pointer may have moved by the
      // time the drag is reported. The current point stands in when that origin is missing or does
      // not convert to finite numbers.
      if (in.press_origin) start = fit.to_font(in.press_origin->x, in.press_origin->y);
      if (!finite_point(start)) start = *F;
      v.marquee = std::pair{start, *F};
    }
  } else if (in.dragging && F) {
    if (v.node_drag) {
      // Moves by the change since the last frame, not since the press. A pointer going from 100 to
      // 103 to 105 shifts the nodes by 3, then by 2, which is why drag_last must be updated after
      // each move.
      const double dx = F->x - v.drag_last.x, dy = F->y - v.drag_last.y;
      auto& w = liquid_strokes_for_writing(s, g);
      for (LiquidRef r : liquid_working_list(v))
        if (liquid_ref_valid(w, r)) {
          w[r.first].nodes[r.second].x += dx;
          w[r.first].nodes[r.second].y += dy;
        }
      v.drag_last = *F;
      touch_liquid_glyph(s, g);
    } else if (v.marquee) {
      v.marquee->second = *F;
    }
  }
  if (in.drag_stopped) {
    v.node_drag.reset();
    if (v.marquee) {
      const auto [a, b] = *v.marquee;
      v.marquee.reset();
      const auto inside = nodes_in_rect(strokes, a.x, b.x, a.y, b.y);
      // With Shift the nodes in the rectangle join the selection; without it they replace it. The
      // primary node is then derived again from the result.
      if (!in.shift) v.selection.clear();
      v.selection.insert(inside.begin(), inside.end());
      liquid_primary_from_selection(v);
    }
  }
  bool double_done = false;
  if (in.double_clicked && H) {
    v.selection.clear();
    // A double click on a node selects its whole stroke.
    for (std::size_t k = 0; k < strokes[H->first].nodes.size(); ++k) v.selection.insert({H->first, k});
    liquid_primary_from_selection(v);
    double_done = true;
  } else if (in.double_clicked) {
    double_done = true;  // in empty space: nothing, and no click handling either
  }
  // One frame can report both a click and a double click. Without this guard the click would
  // reduce the stroke just selected to a single node.
  if (in.clicked && !double_done) {
    if (H) {
      if (in.shift) {
        if (!v.selection.erase(*H)) v.selection.insert(*H);
        liquid_primary_from_selection(v);
      } else {
        select_only_liquid_node(s, *H);
      }
    } else if (!in.shift) {
      v.selection.clear();
      v.primary.reset();
    }
  }
}

void wheel_radii(AppState& s, std::size_t g, const LiquidInput& in, std::optional<LiquidRef> H) {
  LiquidViewState& v = s.liquid;
  // A frame without scrolling ends the wheel gesture. Frames that scroll one after another
  // therefore share one undo step, and the next turn of the wheel records a new one.
  if (in.scroll_y == 0 || !std::isfinite(in.scroll_y)) {
    v.wheel_undo = false;
    return;
  }
  if (!in.alt || !in.over_canvas) return;
  // Exponential, so equal turns up and down cancel out: 40 points take a radius of 50 to 55, and
  // -40 points bring it back to 50.
  const double f = std::pow(1.1, double(in.scroll_y) / 40);
  const std::vector<LiquidRef> acted = liquid_working_list(v);
  std::vector<LiquidRef> targets;
  bool hovered_alone = false;
  // With A and B selected, the wheel over A or over empty space resizes both. Over an unselected C
  // it resizes C alone, which then becomes the selection.
  if (!acted.empty() && (!H || is_acted_on(acted, *H))) targets = acted;
  else if (H) {
    targets = {*H};
    hovered_alone = true;
  }
  const auto& strokes = doc(s).font->glyphs[g]->liquid;
  // Drops references that no longer match a node. This comes before the undo step, so a wheel turn
  // with nothing to resize records none.
  std::erase_if(targets, [&](LiquidRef r) { return !liquid_ref_valid(strokes, r); });
  if (targets.empty()) return;
  if (!v.wheel_undo) {
    record_font_undo_labelled(s, tr(s.lang, "Rayon", "Radius"));
    v.wheel_undo = true;
  }
  auto& w = liquid_strokes_for_writing(s, g);
  for (LiquidRef r : targets) {
    double& radius = w[r.first].nodes[r.second].r;
    const double next = std::clamp(radius * f, 2.0, 400.0);
    // The clamp does not remove a NaN, so a result that is not finite leaves the old radius in
    // place.
    if (std::isfinite(next)) radius = next;
  }
  if (hovered_alone) select_only_liquid_node(s, *H);
  touch_liquid_glyph(s, g);
}

void liquid_keys(AppState& s, std::size_t g, const LiquidInput& in, const std::vector<LiquidStroke>& strokes) {
  if (!in.over_canvas || !in.keyboard_free || in.keys.empty()) return;
  LiquidViewState& v = s.liquid;
  if (has_key(in, CanvasKey::Delete) || has_key(in, CanvasKey::Backspace)) delete_liquid_nodes(s, g);
  if (in.command && has_key(in, CanvasKey::A)) {
    const auto all = all_liquid_nodes(strokes);
    v.selection = {all.begin(), all.end()};
    liquid_primary_from_selection(v);
  }
  const double step = in.shift ? 10 : 1;
  double dx = 0, dy = 0;
  // Left wins over Right and Up over Down, but the two axes combine: Shift with Left and Up moves
  // by -10, +10.
  if (has_key(in, CanvasKey::Left)) dx = -step;
  else if (has_key(in, CanvasKey::Right)) dx = step;
  if (has_key(in, CanvasKey::Up)) dy = step;
  else if (has_key(in, CanvasKey::Down)) dy = -step;
  if (dx != 0 || dy != 0) {
    std::vector<LiquidRef> acted = liquid_working_list(v);
    // Reads the font's strokes, not the frame's copy, because Delete in the same frame may have
    // removed nodes that the copy still holds.
    const auto& now = doc(s).font->glyphs[g]->liquid;
    std::erase_if(acted, [&](LiquidRef r) { return !liquid_ref_valid(now, r); });
    if (!acted.empty()) {
      record_font_undo_labelled(s, tr(s.lang, "Déplacer", "Move"));
      auto& w = liquid_strokes_for_writing(s, g);
      for (LiquidRef r : acted) {
        w[r.first].nodes[r.second].x += dx;
        w[r.first].nodes[r.second].y += dy;
      }
      touch_liquid_glyph(s, g);
    }
  }
  if (has_key(in, CanvasKey::J)) join_liquid_strokes(s, g);
  if (has_key(in, CanvasKey::K)) cut_liquid_strokes(s, g);
  if (has_key(in, CanvasKey::I)) insert_liquid_nodes(s, g);
  if (has_key(in, CanvasKey::S)) smooth_liquid_nodes(s, g);
  if (has_key(in, CanvasKey::V)) v.tool = LiquidTool::Move;
  else if (has_key(in, CanvasKey::D)) v.tool = LiquidTool::Draw;
}

}  // namespace

std::optional<LiquidRef> liquid_hovered_node(const std::vector<LiquidStroke>& strokes, Point at, double scale, double mass) {
  std::optional<LiquidRef> best;
  double best_d = 0;
  for (std::size_t i = 0; i < strokes.size(); ++i)
    for (std::size_t k = 0; k < strokes[i].nodes.size(); ++k) {
      const LiquidNode& n = strokes[i].nodes[k];
      const double d = std::hypot(n.x - at.x, n.y - at.y);
      // Written as a negated test so that a NaN distance is rejected too. At scale 0.5 the reach
      // is at least 8 / 0.5 = 16 font units, so a node of radius 10 at mass 1 is still caught 16
      // units away.
      if (!(d <= std::max(8 / scale, n.r * mass))) continue;
      if (!best || d < best_d) {
        best = LiquidRef{i, k};
        best_d = d;
      }
    }
  return best;
}

void liquid_canvas_interaction(AppState& s, std::size_t g, const LiquidFit& fit, const std::vector<LiquidStroke>& strokes,
                               const LiquidInput& in) {
  if (!doc(s).font || g >= doc(s).font->glyphs.size()) return;
  const LiquidStyle style = displayed_liquid_style(s);
  // The floor of 0.05 also replaces a mass that is not finite, so the hit test and the node
  // spacing always get a positive number.
  const double mass = std::isfinite(style.mass) ? std::max(style.mass, 0.05) : 0.05;
  std::optional<Point> F;
  if (in.pointer) {
    const Point p = fit.to_font(in.pointer->x, in.pointer->y);
    if (finite_point(p)) F = p;
  }
  // Found before the tool runs, so the wheel below acts on the node that was under the pointer at
  // the start of the frame.
  const std::optional<LiquidRef> H = F ? liquid_hovered_node(strokes, *F, fit.s, mass) : std::nullopt;
  if (s.liquid.tool == LiquidTool::Draw) draw_tool(s, g, fit, in, F, style, mass);
  else move_tool(s, g, fit, in, F, H, strokes);
  wheel_radii(s, g, in, H);
  liquid_keys(s, g, in, strokes);
}

}  // namespace quillora
