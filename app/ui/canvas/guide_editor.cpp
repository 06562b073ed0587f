/*
 * Edits the guide that the editor state refers to, in three stages per frame: guide_editor_popup
 * copies the stored guide into a GuidePanel, guide_editor_body lets the widgets change that copy,
 * and apply_guide_panel compares it with the stored guide and writes back. The body touches no
 * document data, so undo steps are recorded in the last stage, ahead of the write. The
 * GuideEditSession lives on between frames and tells whether the current run of edits already has
 * its step.
 */
#include "app/ui/canvas/guide_editor.h"
#include "app/shell/lang_text.h"
#include "app/ui/placement.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/edit/canvas_ops.h"
#include "app/ui/canvas/tool_options.h"
#include "app/ui/widgets.h"
#include "core/model/font.h"

namespace quillora::ui {
namespace {

using namespace canvas_ops;

constexpr float kPanelWidth = 230;
constexpr double kPi = 3.14159265358979323846;

// A button at the right end of the current row.
Response right_end(float width, const std::function<Response()>& button) {
  // `width` is the button's own, measured beforehand by the caller. The max keeps the button from
  // sliding back over what the row already holds.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMin().x + kPanelWidth - width));
  return button();
}

// The list that holds the guide, for writing; null when it is gone.
std::vector<Guide>* guide_list(CanvasContext& c, std::size_t glyph, GuideKind kind) {
  if (kind == GuideKind::Master) {
    Master* m = current_master_of(c);
    return m ? &m->guides : nullptr;
  }
  Layer* l = edit_layer(c, glyph);
  return l ? &l->guides : nullptr;
}

const char* step_label(const CanvasContext& c, GuideKind kind) {
  return kind == GuideKind::Master ? tr(c.lang, "Repère de master", "Master guide") : tr(c.lang, "Repère", "Guide");
}

void record_guide_step(CanvasContext& c, std::size_t glyph, GuideKind kind) {
  // A master's guides lie outside the glyph's layer, so a glyph step would not cover them.
  if (kind == GuideKind::Master) record_font(c, step_label(c, kind));
  else record_glyph(c, glyph, {"Repère", "Guide"});
}

void touch_after(CanvasContext& c, std::size_t glyph, bool layer_changed) {
  if (layer_changed) touch_glyph(c, glyph);
  else touch(c);
}

}  // namespace

// Brings an angle into 0 up to but not including 180, as a line looks the same after half a turn:
// -30 gives 150 and 270 gives 90.
double guide_angle_shown(double angle) {
  if (!std::isfinite(angle)) return 0;
  double a = std::fmod(angle, 180.0);
  if (a < 0) a += 180;
  // A tiny negative remainder plus 180 can round to exactly 180, which must read as 0.
  return a >= 180 ? 0 : a;
}

std::optional<double> offered_italic_angle(double italic_angle) {
  const double m = std::fabs(italic_angle);
  // Written so that NaN is refused too; a slant under 0.05° or over 60° gets no offer.
  if (!(m >= 0.05 && m <= 60)) return std::nullopt;
  // The sign was dropped above, so -12 and 12 both give 78.
  return 90 - std::atan(std::tan(m * kPi / 180)) * 180 / kPi;
}

Point2 guide_editor_corner(double angle, Point2 at, Rect area) {
  Point2 c{at.x + 10, at.y + 10};
  // A horizontal guide gets its panel near the left edge and a vertical one near the top, since
  // the stored point may lie anywhere along the line, even out of view.
  if (std::fabs(angle) < 1e-6) c = {area.min.x + 60, at.y + 10};
  else if (std::fabs(angle - 90) < 1e-6) c = {at.x + 10, area.min.y + 60};
  // In an area too small for the panel the range is empty: the near bound holds.
  auto keep = [](float v, float lo, float hi) { return hi < lo ? lo : std::clamp(v, lo, hi); };
  // 260 and 170 leave room for the panel: in an area from 0 to 1000 wide, an x of 900 is brought
  // back to 740.
  return {keep(c.x, area.min.x + 20, area.max.x - 260), keep(c.y, area.min.y + 20, area.max.y - 170)};
}

void guide_editor_body(const Palette& p, GuidePanel& g) {
  const Lang l = g.lang;
  const double shown = guide_angle_shown(g.angle);
  const bool horizontal = std::fabs(shown) < 1e-6, vertical = std::fabs(shown - 90) < 1e-6;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6));
  ImGui::PushID("guide-panel");
  // 1. Heading and close.
  strong_label(p, tr(l, "Repère", "Guide"));
  const float close_w = text_size(proportional(kBodyTextSize), "×").x + 2 * ImGui::GetStyle().FramePadding.x;
  if (right_end(close_w, [&] {
        return describe_response(text_button(p, "×"), std::nullopt, tr(l, "Fermer", "Close"));
      }).clicked)
    g.close = true;
  // 2. Position.
  auto field_started = [&](const Response& r) {
    // `edited` marks the start of a gesture rather than a change of value: apply_guide_panel then
    // clears `recorded`, so that one drag or one spell of typing makes one undo step.
    if (r.started || r.gained_focus) g.edited = true;
  };
  muted_label(p, "Position");
  // Moving a vertical guide along y changes nothing, so it has no y field; likewise a horizontal
  // one has no x.
  if (!vertical) {
    ImGui::SameLine();
    field_started(number_field("guide-y", "Position y", g.y, 80, {1, std::nullopt, std::nullopt, "y %.1f"}));
  }
  if (!horizontal) {
    ImGui::SameLine();
    field_started(number_field("guide-x", "Position x", g.x, 80, {1, std::nullopt, std::nullopt, "x %.1f"}));
  }
  // 3. Angle: shown modulo 180 and written only when the user changes it.
  muted_label(p, "Angle");
  ImGui::SameLine();
  double angle = shown;
  const Response a = number_field("guide-angle", "Angle", angle, 80, {0.5f, 0.0, 179.9, "%.1f°"});
  field_started(a);
  // A guide stored at 270 shows 90 and stays at 270 until the field reports a change.
  if (a.changed) g.angle = angle;
  if (g.italic_angle) {
    ImGui::SameLine();
    if (describe_response(text_button(p, tr(l, "Italique", "Italic")), std::nullopt,
                          tr(l, "Angle d’italique du master", "The master’s italic angle"))
            .clicked) {
      // Rounded to the one decimal the field shows: 77.96 becomes 78.
      g.angle = std::round(*g.italic_angle * 10) / 10;
      g.edited = true;
    }
  }
  // 4. Scope.
  muted_label(p, tr(l, "Portée", "Scope"));
  ImGui::SameLine();
  if (accent_choice_button(p, tr(l, "Ce glyphe", "This glyph"), !g.global).clicked && g.global)
    g.scope_request = GuideScope::ThisGlyph;
  ImGui::SameLine();
  if (accent_choice_button(p, "Global", g.global).clicked && !g.global) g.scope_request = GuideScope::Global;
  // 5. Lock and delete.
  if (check_box(p, tr(l, "Verrouillé", "Locked"), g.locked).changed) g.edited = true;
  const char* del = tr(l, "Supprimer", "Delete");
  const float del_w = text_size(proportional(kBodyTextSize), del).x + 2 * ImGui::GetStyle().FramePadding.x;
  if (right_end(del_w, [&] { return styled_button({del, p.error}, {0, 0, 0, 0}, p.border, p.hover); }).clicked)
    g.remove = true;
  // The gestures on guides.
  note_paragraph(
      p, replace_key_placeholders(
             tr(l, "Glisser le repère le déplace, {alt} + glisser le duplique, le lâcher sur une règle le retire.",
                "Drag moves the guide, {alt} + drag duplicates it, dropping it on a ruler removes it.")));
  ImGui::PopID();
  ImGui::PopStyleVar();
}

void apply_guide_panel(CanvasContext& c, std::size_t glyph, GuideRef ref, const GuidePanel& g, GuideEditSession& s) {
  EditorState& e = c.editor;
  const Guide* stored = guide_of(c, glyph, ref);
  // The guide may have gone while its panel was open; the editor then closes.
  if (!stored) {
    e.guide_editor.reset();
    return;
  }
  // Another guide starts a fresh session, so its first change does not join the step of the
  // previous one.
  if (s.guide != ref) s = {ref, false};
  if (g.edited) s.recorded = false;
  const Guide edited{g.x, g.y, g.angle, g.locked};
  const bool layer_guide = ref.kind == GuideKind::Glyph;
  // A panel that is merely open writes nothing and records nothing.
  if (!(edited == *stored)) {
    // The step must be recorded before the write, to hold the old value. In a drag of 30 changing
    // frames the first records and the other 29 only write.
    if (!s.recorded) record_guide_step(c, glyph, ref.kind);
    s.recorded = true;
    if (auto* list = guide_list(c, glyph, ref.kind); list && ref.index < list->size()) (*list)[ref.index] = edited;
    touch_after(c, glyph, layer_guide);
  }
  if (g.scope_request != GuideScope::None) {
    const GuideKind to = g.scope_request == GuideScope::Global ? GuideKind::Master : GuideKind::Glyph;
    // Moved only where it can land: a guide is never taken out of one list
    // without being put into the other.
    const bool target_exists = to == GuideKind::Master ? current_master_of(c) != nullptr : layer_of(c, glyph) != nullptr;
    if (to != ref.kind && target_exists) {
      // One whole-font step covers the glyph's layer and the master.
      record_font(c, step_label(c, ref.kind));
      std::vector<Guide>* from = guide_list(c, glyph, ref.kind);
      if (from && ref.index < from->size()) from->erase(from->begin() + std::ptrdiff_t(ref.index));
      std::vector<Guide>* into = guide_list(c, glyph, to);
      into->push_back(edited);
      // The guide was appended, so its index is the last; selection and editor must follow it, as
      // the old reference no longer names it.
      const GuideRef moved{to, into->size() - 1};
      e.guide_selection = e.guide_editor = moved;
      // Counts as recorded: a further change joins the font step until a field is entered again.
      s = {moved, true};
      // Either way the glyph's layer has lost or gained a guide, so the glyph is marked.
      touch_after(c, glyph, true);
    }
    return;
  }
  if (g.remove) {
    record_guide_step(c, glyph, ref.kind);
    if (auto* list = guide_list(c, glyph, ref.kind); list && ref.index < list->size())
      list->erase(list->begin() + std::ptrdiff_t(ref.index));
    // The references hold an index, which after the erase would name the next guide in the list.
    e.guide_selection.reset();
    e.guide_editor.reset();
    touch_after(c, glyph, layer_guide);
    return;
  }
  if (g.close) e.guide_editor.reset();
}

void guide_editor_popup(AppState& s, CanvasContext& c, const CanvasFrame& f) {
  EditorState& e = c.editor;
  GuideEditSession& session = e.guide_session;
  if (!e.guide_editor || !f.glyph || f.solid) {
    // Forgets the session, so that reopening the same guide starts a new undo step.
    session = {};
    return;
  }
  const std::size_t glyph = *f.glyph;
  const GuideRef ref = *e.guide_editor;
  const Guide* guide = guide_of(c, glyph, ref);
  if (!guide) {
    e.guide_editor.reset();
    return;
  }
  GuidePanel panel{guide->x, guide->y, guide->angle, guide->locked, ref.kind == GuideKind::Master};
  panel.italic_angle = offered_italic_angle(f.metrics.italic_angle);
  panel.lang = c.lang;
  const Point2 corner = guide_editor_corner(guide->angle, f.view.to_screen(guide->x, guide->y), f.area);
  const Palette& p = s.palette;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, packed(p.panel_alt));
  ImGui::PushStyleColor(ImGuiCol_Border, packed(p.dim_line));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImGui::GetStyle().WindowPadding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, ImGui::GetStyle().PopupRounding);
  const std::string id = "##guide-editor-" + doc(s).font->glyphs[glyph]->name;
  // The popup cannot be dragged, as its position is set anew each frame to follow the guide, and
  // it does not take the keyboard focus when it appears.
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoFocusOnAppearing;
  if (begin_placed_window(id, nullptr, flags, {.at = corner, .pivot = {0, 0}, .every_frame = true})) {
    ImGui::Dummy(ImVec2(kPanelWidth, 0));
    guide_editor_body(p, panel);
  }
  // Called whatever the begin call returned, as ImGui requires.
  ImGui::End();
  // The counts must match the three style variables and two colours pushed above.
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  // Comes last because it may erase or move the guide: `guide` must not be read after it.
  apply_guide_panel(c, glyph, ref, panel, session);
}

}  // namespace quillora::ui
