/*
 * Draws the options row in immediate mode: the controls write straight into the application state
 * as they are drawn, so a click already counts for whatever is drawn after it in the same frame.
 * The row is laid out at widths derived from a stored squeeze, its real right edge is then
 * measured, and the overflow or free room sets the squeeze for a later frame. The build status
 * takes the room that remains. Everything read from the compiled font depends on the refresh that
 * opens the row.
 */
#include "app/ui/preview/preview_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/services/preview_build.h"
#include "app/shell/app_state.h"
#include "app/shell/font_facts.h"
#include "app/shell/gui_context.h"
#include "app/shell/lang_text.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "core/unicode/unicode.h"

namespace quillora {

std::optional<BuildFacts> preview_build_facts(const AppState& s) {
  const PreviewState& p = doc(s).preview;
  if (!p.preview_font) return std::nullopt;
  // One axis range is enough to count as variable, and a font without its bytes reports a size of
  // 0 instead of having no facts at all.
  const LoadedFont& f = *p.preview_font;
  return BuildFacts{!f.axis_ranges.empty(), f.glyph_names.size(), f.bytes ? f.bytes->size() : 0, p.build_millis};
}

std::string preview_build_summary(const AppState& s) {
  const auto facts = preview_build_facts(s);
  return facts ? preview_build_summary(*facts, s.lang) : std::string();
}

namespace ui {
namespace {

// The record of the item just drawn (a slider, a list), named for the survey.
Response record_bar_item(WidgetRole role, std::string label) {
  // ImGui keeps the state of the last submitted item only, so this has to run before another item
  // is drawn.
  Response r;
  r.id = ImGui::GetItemID();
  r.hovered = ImGui::IsItemHovered();
  r.focused = ImGui::IsItemFocused();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  r.rect = {{a.x, a.y}, {b.x, b.y}};
  RecordedWidget w;
  w.role = role;
  w.label = std::move(label);
  w.rect = r.rect;
  w.id = r.id;
  w.hovered = r.hovered;
  r.record = record_widget(std::move(w));
  return r;
}

void bar_slider(const char* id, const std::string& label, float& value, float min, float max, const char* format,
                float width, std::string_view hint) {
  ImGui::SetNextItemWidth(width);
  // AlwaysClamp holds a value typed with Ctrl+click to the range as well; without it only dragging
  // would be limited.
  ImGui::SliderFloat(id, &value, min, max, format, ImGuiSliderFlags_AlwaysClamp);
  with_hover_text(record_bar_item(WidgetRole::TextField, label), hint);
}

void direction_list(AppState& s, float width) {
  // The rows must follow the numeric order of TextDirection, because the row index is cast to the
  // enum and back.
  static constexpr std::pair<const char*, const char*> kNames[] = {
      {"Auto", "Auto"}, {"Gauche à droite", "Left to right"}, {"Droite à gauche", "Right to left"}};
  TextDirection& d = s.preview_options.direction;
  ImGui::SetNextItemWidth(width);
  // The cap at 2 keeps a value beyond the table from reading past its end; it shows the last row
  // instead.
  const auto& shown = kNames[std::min<size_t>(size_t(d), 2)];
  if (ImGui::BeginCombo("##preview-direction", tr(s.lang, shown.first, shown.second))) {
    for (int i = 0; i < 3; ++i)
      if (ImGui::Selectable(tr(s.lang, kNames[i].first, kNames[i].second), int(d) == i)) d = TextDirection(i);
    ImGui::EndCombo();
  }
  with_hover_text(record_bar_item(WidgetRole::Button, "Direction"),
                  tr(s.lang,
                     "Auto\u00a0: chaque ligne prend la direction de son premier caractère fort (arabe, hébreu\u00a0: "
                     "droite à gauche) ; les segments de l’autre direction se retournent",
                     "Auto: each line takes the direction of its first strong character (Arabic, Hebrew: right to "
                     "left); runs in the other direction are reversed"));
}

// After the row's last item: toggles while they fit with 8 px to spare, else a
// list; each instance named as lists name it (with its family where there are
// several).
void instance_picker(AppState& s, const Font& font) {
  // The names run parallel to the instances, so one index serves both here and in the list below.
  const std::vector<Instance>& instances = font.instances;
  const std::vector<std::string> names = instance_shown_names(font);
  const auto widths = instance_button_widths(names);
  // Three toggles of 60 px need 8 + 180 = 188 px; with 187 px left the row falls back to the list.
  float needed = 8;
  for (float w : widths) needed += w;
  // A reference into the document: once a toggle applies its instance, the toggles after it in
  // this frame compare against the new location, while those already drawn show the old one until
  // the next frame.
  auto& location = doc(s).preview.axis_values;
  ImGui::SameLine();
  // Read after SameLine, so that it is the room to the right of the previous item and not that of
  // a new row.
  const float available = ImGui::GetContentRegionAvail().x;
  if (available >= needed) {
    for (size_t n = 0; n < instances.size(); ++n) {
      if (n > 0) ImGui::SameLine();
      const Instance& i = instances[n];
      // The index in the id keeps two instances of the same name apart; ImGui would otherwise
      // treat them as one item.
      ImGui::PushID(int(n));
      // Selection is computed from the location and stored nowhere, so moving an axis by hand
      // unlights the toggle, and several can be lit when their coordinates are within the matching
      // tolerance.
      if (choice_button(s.palette, names[n], instance_matches(i.location, location)).clicked) apply_instance(location, i.location);
      ImGui::PopID();
    }
    return;
  }
  muted_label(s.palette, "Instance");
  ImGui::SameLine();
  // The closed list shows the first match only; with none, the location was set freely.
  const auto first = std::find_if(instances.begin(), instances.end(),
                                  [&](const Instance& i) { return instance_matches(i.location, location); });
  const std::string closed =
      first != instances.end() ? names[std::size_t(first - instances.begin())] : tr(s.lang, "position libre", "free position");
  // With 150 px left the list takes 116 px. With 60 px it still takes 70, and the excess is then
  // seen as overflow by the squeeze.
  ImGui::SetNextItemWidth(std::clamp(ImGui::GetContentRegionAvail().x - 34, 70.0f, 130.0f));
  if (ImGui::BeginCombo("##preview-instance", closed.c_str())) {
    for (size_t n = 0; n < instances.size(); ++n) {
      ImGui::PushID(int(n));
      if (ImGui::Selectable(names[n].c_str(), instance_matches(instances[n].location, location)))
        apply_instance(location, instances[n].location);
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  with_hover_text(record_bar_item(WidgetRole::Button, "Instance"),
                  fmt::format("{} {}", instances.size(), tr(s.lang, "instances nommées", "named instances")));
}

// Measures the row as laid out so far and moves the squeeze towards a fit.
void measure_squeeze(AppState& s, float right) {
  // The right edge of the last item, in screen coordinates like `right`; a further item drawn
  // before this call would be measured in its place.
  const float used = ImGui::GetItemRectMax().x;
  float& squeeze = s.preview_options.bar_squeeze;
  // With the variable set to valid UTF-8, each measurement writes its inputs to the error stream,
  // before the squeeze changes.
  if (const char* trace = std::getenv("QUILLORA_BAR_TRACE"))
    if (unicode::is_valid_utf8(trace)) std::cerr << bar_trace_line(used, right, squeeze) << '\n';
  // The difference is positive when the row is too wide and negative when room is free.
  const SqueezeStep step = squeeze_step(squeeze, used - right);
  squeeze = step.squeeze;
  // The toolkit cannot discard a frame once drawn: the stored squeeze takes
  // effect in the frame asked for here.
  if (step.repaint && s.gui) s.gui->request_repaint();
}

}  // namespace

// Padding on both sides, the gap to the next item and 2 px are added to the text: 40 px of text
// with a padding of 4 and a spacing of 8 gives 58. The result has one width per name, in the same
// order.
std::vector<float> instance_button_widths(const std::vector<std::string>& names) {
  const ImGuiStyle& style = ImGui::GetStyle();
  std::vector<float> out;
  for (const std::string& name : names)
    out.push_back(ImGui::CalcTextSize(name.c_str()).x + 2 * style.FramePadding.x + style.ItemSpacing.x + 2);
  return out;
}

void busy_spinner(AppState& s, float radius) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Reserves the square in the layout, since what goes through the draw list takes no room by
  // itself.
  ImGui::Dummy(ImVec2(2 * radius, 2 * radius));
  const float t = float(ImGui::GetTime());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 c(at.x + radius, at.y + radius);
  // The start angle grows by 6 radians a second, close to one turn, and the arc spans 4.2 radians,
  // about two thirds of a circle. The 1.5 px inset keeps the 2 px stroke inside the reserved
  // square.
  dl->PathArcTo(c, radius - 1.5f, t * 6, t * 6 + 4.2f, 16);
  dl->PathStroke(packed(s.palette.text_muted), 0, 2);
  // A delayed request limits the animation to about thirty frames a second; without one the arc
  // would stand still until some input arrived.
  if (s.gui) s.gui->request_repaint_after(1.0 / 30);
}

// A running build comes before an error, and an error before the facts, so the figures of an
// earlier font are not shown during a rebuild or after a failed one.
void preview_build_status(AppState& s) {
  const PreviewState& p = doc(s).preview;
  ImGui::SameLine();
  const float left = ImGui::GetContentRegionAvail().x;
  // Right-aligned in the room the row leaves.
  auto flush_right = [&](float width) { ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(left - width - 4, 0.0f)); };
  if (p.building()) {
    const std::string text = tr(s.lang, "compilation…", "compiling…");
    // The 14 px are the spinner's diameter at its default radius of 7; a change of that radius has
    // to be made here too.
    const float w = text_size(monospace(11), text).x + 14 + ImGui::GetStyle().ItemSpacing.x;
    flush_right(w);
    caption_label(s.palette, text);
    ImGui::SameLine();
    busy_spinner(s);
    return;
  }
  if (p.build_error) {
    const std::string text = tr(s.lang, "échec de la compilation", "build failed");
    flush_right(text_size(proportional(11), text).x);
    coloured_label(proportional(11), s.palette.error, text);
    return;
  }
  const auto facts = preview_build_facts(s);
  if (!facts) return;
  const std::string full = preview_build_summary(*facts, s.lang), brief = preview_build_short(*facts, s.lang);
  const float full_w = text_size(monospace(11), full).x;
  const float brief_w = text_size(monospace(11), brief).x;
  // With 150 px left, a full text of 180 and a brief one of 90, 142 px remain after the margin:
  // the brief text is drawn and the full one moves to its hover text. If neither fits, nothing is
  // drawn.
  if (left - 8 >= full_w) {
    flush_right(full_w);
    caption_label(s.palette, full);
  } else if (left - 8 >= brief_w) {
    flush_right(brief_w);
    with_hover_text(caption_label(s.palette, brief), full);
  }
}

void preview_options_bar(AppState& s) {
  // Has to come first, since the waterfall toggle and the build status below read the preview
  // font.
  refresh_preview_font(s);
  PreviewOptions& o = s.preview_options;
  const Palette& p = s.palette;
  // The nearer of the content edge and the clip edge, so a row cut by its parent counts as
  // overflowing too.
  const float right = std::min(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x,
                               ImGui::GetWindowDrawList()->GetClipRectMax().x);
  const float slider = bar_slider_width(o.bar_squeeze);
  ImGui::AlignTextToFramePadding();
  muted_label(p, tr(s.lang, "Corps", "Size"));
  ImGui::SameLine();
  bar_slider("##preview-size", tr(s.lang, "Corps", "Size"), s.settings.preview_size, 8, 400, "%.0f\u00a0px", slider,
             {});
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  if (with_hover_text(
          choice_button(p, tr(s.lang, "Spécimen", "Specimen"), o.specimen_sheet),
          tr(s.lang, "Planche typographique\u00a0: titre, alphabets, phrases d’essai à plusieurs corps, paragraphe",
             "Type specimen sheet: title, alphabets, test sentences at several sizes, paragraph"))
          .clicked)
    o.specimen_sheet = !o.specimen_sheet;
  if (o.specimen_sheet) {
    ImGui::SameLine();
    // The flag is stored inverted: the button is lit while `paper_off` is false.
    if (choice_button(p, tr(s.lang, "Papier", "Paper"), !o.paper_off).clicked) o.paper_off = !o.paper_off;
  }
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  muted_label(p, tr(s.lang, "Interlettrage", "Tracking"));
  ImGui::SameLine();
  bar_slider("##preview-tracking", tr(s.lang, "Interlettrage", "Tracking"), o.tracking, -100, 300, "%.0f\u00a0u",
             slider,
             tr(s.lang, "Essai d’espacement\u00a0: ajouté à chaque avance dans l’aperçu seulement",
                "Spacing test: added to every advance, in the preview only"));
  // Tested after the slider, so the reset button appears in the very frame the tracking leaves
  // zero. It widens the row, which the measurement at the end takes into account.
  if (o.tracking != 0) {
    ImGui::SameLine();
    if (with_hover_text(text_button(p, "0"), tr(s.lang, "Interlettrage à zéro", "Tracking to zero")).clicked)
      o.tracking = 0;
  }
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  muted_label(p, "Direction");
  ImGui::SameLine();
  direction_list(s, direction_list_width(o.bar_squeeze));
  ImGui::SameLine();
  toolbar_divider(p);
  ImGui::SameLine();
  if (with_hover_text(
          choice_button(p, tr(s.lang, "Rendu écran", "Screen rendering"), o.screen_rendering),
          tr(s.lang,
             "Le texte rastérisé aux petits corps, un pixel de la fonte pour un pixel de l’écran, sans et avec hinting",
             "The text rasterised at small sizes, one font pixel per screen pixel, unhinted and hinted"))
          .clicked)
    o.screen_rendering = !o.screen_rendering;
  if (o.screen_rendering) {
    // Filled before the field is drawn, so the list cannot stay empty while this mode is on.
    if (o.raster_sizes.empty()) o.raster_sizes = kDefaultRasterSizes;
    ImGui::SameLine();
    muted_label(p, tr(s.lang, "Corps", "Sizes"));
    ImGui::SameLine();
    with_hover_text(text_field(p, "preview-raster-sizes", tr(s.lang, "Corps", "Sizes"), o.raster_sizes, {},
                               proportional(11), sizes_field_width(o.bar_squeeze)),
                    tr(s.lang, "Pixels par em, séparés par des espaces", "Pixels per em, separated by spaces"));
  }
  const LoadedFont* font = doc(s).preview.preview_font ? &*doc(s).preview.preview_font : nullptr;
  if (font && !font->axis_ranges.empty()) {
    ImGui::SameLine();
    toolbar_divider(p);
    ImGui::SameLine();
    if (with_hover_text(choice_button(p, tr(s.lang, "Cascade", "Waterfall"), o.waterfall),
                        tr(s.lang, "La première ligne répétée du minimum au maximum du premier axe",
                           "The first line repeated from the minimum to the maximum of the first axis"))
            .clicked)
      o.waterfall = !o.waterfall;
  }
  // The instances come from the document's own font and not from the compiled one, so they can be
  // offered before a preview font exists.
  if (doc(s).font && !doc(s).font->instances.empty()) {
    ImGui::SameLine();
    toolbar_divider(p);
    instance_picker(s, *doc(s).font);
  }
  // Must precede the status: that text is pushed to the right edge, and measuring it would hide
  // the free room and keep the squeeze from relaxing.
  measure_squeeze(s, right);
  preview_build_status(s);
}

}  // namespace ui
}  // namespace quillora
