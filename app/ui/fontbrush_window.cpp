/*
 * Edits a draft brush held in the app state and shows a line of sample text inked with it. The
 * panel scales the draft and hands it to sample_box, where refresh_sample compares a text key and
 * leaves the tessellation to a worker. The last picture received is drawn until a newer one
 * replaces it, so the sample may lag behind the settings without holding up the frame. The window
 * function then lets the edited glyph follow the draft, and commits or cancels.
 */
#include "app/ui/fontbrush_window.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/fontbrush/font_brush.h"
#include "app/jobs/background_jobs.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/brush_panel.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/glyph_mesh.h"
#include "app/ui/placement.h"
#include "app/ui/widgets.h"
#include "core/model/em_scale.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/common/text.h"

namespace quillora::ui {
namespace {

constexpr float kSampleHeight = 120;

// The text that changes with whatever the sample line is made from.
std::string sample_request_key(const AppState& s, const Brush& p) {
  // The brush passed in is the scaled one, so a move of the size slider shows up here through its
  // widths, and the edit generation stands for changes to the glyphs themselves.
  const FontBrushState& fb = s.font_brush;
  return fmt::format("{}|{}|{}|{} {} {} {} {} {} {} {} {}|{}", s.edit_generation, fb.layer_key, fb.sample, p.name,
                     int(p.nib), p.min, p.max, p.gamma, p.taper, p.angle, p.edge, p.melt, p.soft_pressure);
}

// Hands the worker the sample line when what it is made from changed (the
// layers are gathered only then); takes the newest picture that came back.
void refresh_sample(AppState& s, const Brush& p) {
  FontBrushState& fb = s.font_brush;
  const std::string key = sample_request_key(s, p);
  if (key != fb.sample_key) {
    std::vector<Layer> layers = sample_layers(*doc(s).font, fb.layer_key, fb.sample, p);
    // Stored when the job is sent, not when it answers; otherwise the same request would go out
    // again on each frame the worker is busy.
    fb.sample_key = key;
    fb.sample_empty = layers.empty();
    const auto metrics = sample_metrics(*doc(s).font, doc(s).current_master);
    const auto ascender = metrics.first;
    const auto descender = metrics.second;
    // The job owns its layers and metrics and reads neither the app state nor the font, which the
    // main thread may change meanwhile.
    fb.sample_job.submit([layers = std::move(layers), ascender, descender] {
      FontBrushPicture picture;
      picture.ascender = ascender;
      picture.descender = descender;
      for (const Layer& layer : layers) {
        const Layer inked = ink_sample_layer(layer);
        // Fills and advances must stay in step, one of each per layer: sample_box walks both by
        // the same index.
        picture.fills.push_back(std::make_shared<Tessellation>(tessellate_outline(layer_outline_path(inked), 0.5)));
        picture.advances.push_back(layer.width);
      }
      return picture;
    });
  }
  if (auto answer = fb.sample_job.take()) {
    // The worker built the picture it replaces: freed off this thread.
    if (fb.picture) release_in_background(std::make_shared<FontBrushPicture>(std::move(*fb.picture)));
    fb.picture = std::move(answer->value);
  }
}

void sample_box(AppState& s, const Brush& p) {
  const Palette& pal = s.palette;
  FontBrushState& fb = s.font_brush;
  const float width = std::max(ImGui::GetContentRegionAvail().x, 400.0f);
  const auto [box, painter] = framed_box(pal, width, kSampleHeight);
  // Must run before the reads below: it updates sample_empty when the request changes and may swap
  // in a newer picture.
  refresh_sample(s, p);
  CanvasPainter paint(painter.list, painter.clip);
  // Tested before the picture, because the picture of an earlier text may still be held.
  if (fb.sample_empty) {
    const char* text = tr(s.lang, "Aucun glyphe dessiné dans le texte d'essai", "No drawn glyph in the sample text");
    const FontId font = proportional(11.5f);
    const Point2 size = text_size(font, text);
    paint_text(painter.list, font,
               {(box.rect.min.x + box.rect.max.x - size.x) / 2, (box.rect.min.y + box.rect.max.y - size.y) / 2},
               pal.text_faint, text, size);
    return;
  }
  if (!fb.picture) return;  // the first picture is on its way
  const FontBrushPicture& picture = *fb.picture;
  double advances = 0;
  for (double a : picture.advances) advances += a;
  // The advances are summed in font units, and the fit turns them into a scale, a start and a
  // baseline in the box. The pen then moves by advance times scale: 600 units at a scale of 0.1
  // move it 60 points.
  const SampleFit fit = fit_sample_line(box.rect.min.x, box.rect.min.y, box.rect.width(), box.rect.height(),
                                        advances, picture.ascender, picture.descender);
  double pen = fit.x;
  for (std::size_t i = 0; i < picture.fills.size(); ++i) {
    paint.mesh(*picture.fills[i], float(pen), float(fit.baseline), float(fit.scale), pal.text_strong);
    pen += picture.advances[i] * fit.scale;
  }
}

// The panel only reports its buttons; commit and cancel wait until the window has been ended.
struct PanelOutcome {
  bool apply = false, cancel = false;
};

PanelOutcome font_brush_panel(AppState& s) {
  const Palette& p = s.palette;
  FontBrushState& fb = s.font_brush;
  PanelOutcome out;
  muted_label(
      p, fmt::format("{} {} {}",
                     counted(fb.inked.size(), {"calque encré", "inked layer"}, {"calques encrés", "inked layers"}, s.lang),
                     tr(s.lang, "dans le master", "in master"),
                     doc(s).font ? master_display_name(*doc(s).font, fb.layer_key) : std::string_view(fb.layer_key)));
  // Style: the preset chooser, then the profile editor on a copy of the draft.
  muted_label(p, "Style");
  ImGui::SameLine();
  const std::string shown = fmt::format("{} {}", tr(s.lang, "Pinceau d\u2019essai\u00a0:", "Trial brush:"),
                                        brush_display_name(fb.brush.name, s.lang));
  ImGui::SetNextItemWidth(150);
  if (ImGui::BeginCombo("##fontbrush-preset", shown.c_str())) {
    // The presets are built for the font's em size. Picking one replaces the whole draft brush,
    // edits to its settings included.
    for (const Brush& preset : brush_presets(em_scale(*doc(s).font)))
      if (selectable_button(preset.name == fb.brush.name, brush_display_name(preset.name, s.lang)).clicked) fb.brush = preset;
    ImGui::EndCombo();
  }
  // This combo is drawn with ImGui directly and has to be recorded by hand. The block reads the
  // last item's rectangle and id, so no other item may come between it and the combo.
  RecordedWidget chooser;
  chooser.role = WidgetRole::Button;
  chooser.label = shown;
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  chooser.rect = {{a.x, a.y}, {b.x, b.y}};
  chooser.id = ImGui::GetItemID();
  record_widget(std::move(chooser));
  ImGui::SameLine();
  Brush copy = fb.brush;
  if (brush_settings_panel(p, s.lang, copy, false).changed) fb.brush = copy;
  // Size.
  muted_label(p, tr(s.lang, "Taille", "Size"));
  ImGui::SameLine();
  float scale = float(fb.scale);
  const Response size =
      with_hover_text(slider_field("fontbrush-size", tr(s.lang, "Taille", "Size"), scale, 0.3f, 3.0f, 200),
                      tr(s.lang, "Multiplie les largeurs fine et épaisse : plus gras ou plus fin partout.",
                         "Multiplies the thin and thick widths: heavier or lighter everywhere."));
  if (size.changed) fb.scale = std::clamp(double(scale), 0.3, 3.0);
  ImGui::SameLine();
  ImGui::TextUnformatted(fmt::format("{:.2f} \u00d7", fb.scale).c_str());
  ImGui::SameLine();
  // The draft keeps its unscaled widths, so the size can be moved back without loss. The scaled
  // copy serves the read-out and the sample: widths of 20 and 80 at 1.50 read 30 to 120 units.
  const Brush scaled = scaled_brush(fb.brush, fb.scale);
  muted_label(p, fmt::format("{}\u2013{} {}", std::llround(scaled.min), std::llround(scaled.max),
                             tr(s.lang, "unités", "units")));
  check_box(p,
            tr(s.lang, "Tous les masters, en proportion de leur pinceau (l'axe de graisse tient)",
               "All masters, in proportion to their brush (the weight axis holds)"),
            fb.all_masters);
  check_box(p,
            tr(s.lang, "Conserver les écarts des traits qui ont leur propre pinceau",
               "Keep the differences of strokes that carry their own brush"),
            fb.keep_stroke_brushes);
  muted_label(p, tr(s.lang, "Essai", "Sample"));
  ImGui::SameLine();
  text_field(p, "fontbrush-sample", tr(s.lang, "Essai", "Sample"), fb.sample, "", proportional(kBodyTextSize), 260);
  sample_box(s, scaled);
  ImGui::Dummy(ImVec2(0, 6));
  out.apply = accent_button(p, tr(s.lang, "Appliquer", "Apply")).clicked;
  ImGui::SameLine();
  out.cancel = text_button(p, tr(s.lang, "Annuler", "Cancel")).clicked;
  ImGui::SameLine();
  muted_label(p, tr(s.lang, "Le glyphe actif de la vue Édition suit le réglage en direct.",
                    "The active glyph in the Edit view follows the setting live."));
  return out;
}

}  // namespace

void font_brush_window(AppState& s) {
  FontBrushState& fb = s.font_brush;
  // The font is needed further down, where the panel dereferences it for the presets and the
  // sample layers.
  if (!fb.open || !doc(s).font) return;
  bool still_open = true;
  PanelOutcome outcome;
  const std::string title = std::string(tr(s.lang, "Pinceau de la fonte", "Font brush")) + "###fontbrush";
  // It opens at the right edge, over the dock, so that the edited glyph it
  // previews in the middle of the canvas stays in sight.
  const Rect frame = placement_frame();
  if (begin_placed_window(title, &still_open, ImGuiWindowFlags_NoCollapse,
                          {.at = Point2{frame.max.x - 8, frame.min.y + 8}, .pivot = {1, 0}, .width = 560, .min_width = 420}))
    outcome = font_brush_panel(s);
  ImGui::End();
  // Comes after the panel, so that the glyph on the canvas takes this frame's setting, and before
  // commit or cancel, which have the last word.
  if (fb.open) follow_font_brush_draft(s);
  if (outcome.apply) commit_font_brush(s);
  else if (outcome.cancel || !still_open) cancel_font_brush(s);
}

}  // namespace quillora::ui
