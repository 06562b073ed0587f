/*
 * Shows the pending SVG and turns it into contours of the font when the user accepts. Everything
 * hangs on s.svg_import: while it holds a value the window is drawn, first as a small reading
 * window, then with the contour count and the scales. Pasting, cancelling or a failed reading
 * empties it, and that closes the window.
 */
#include "app/ui/windows/paste_svg_window.h"
#include "app/shell/lang_text.h"
#include "app/ui/placement.h"

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/settings.h"
#include "app/commands/svg_import.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

// While a large drawing is read: its name and a Stop button.
void svg_reading_window(AppState& s, const std::string& title) {
  const Palette& p = s.palette;
  bool open = true, stop = false;
  if (begin_placed_window(title, &open,
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize,
                          {.min_width = 340, .max_width = 340})) {
    tinted_label_info(p.text, fmt::format("{}{} {}", s.svg_import->source, name_separator(s.lang),
                                          tr(s.lang, "lecture du dessin…", "reading the drawing…")));
    ImGui::Dummy(ImVec2(1, 8));
    stop = text_button(p, tr(s.lang, "Arrêter", "Stop")).clicked;
  }
  ImGui::End();
  // Closing the window counts as Stop. This only asks the reading to end; s.svg_import is left in
  // place, and the next call of take_svg_reading tells what became of it.
  if (stop || !open) stop_svg_reading(*s.svg_import->reading);
}

void paste_svg_window(AppState& s) {
  if (!s.svg_import || !doc(s).font) return;
  const std::string title = std::string(tr(s.lang, "Coller un SVG", "Paste an SVG")) + "###paste-svg";
  // The answer has three states: empty while the drawing is still being read, false when there is
  // nothing to show and the import is dropped, true when the document is ready.
  const std::optional<bool> read = take_svg_reading(s, *s.svg_import);
  if (!read) {
    svg_reading_window(s, title);
    return;
  }
  if (!*read) {
    s.svg_import.reset();
    return;
  }
  const Palette& p = s.palette;
  const SvgDocument& doc = s.svg_import->document;
  // A saved scale outside 0 to 2 falls back to 1, so a stored 7 shows the cap height choice as
  // selected. The stored value itself is not touched here.
  const int mode = s.settings.svg_scale <= 2 ? s.settings.svg_scale : 1;
  const SvgLayerContours& shown = svg_contours_for_mode(s, *s.svg_import, mode);
  const size_t n = shown.contours.size();
  bool open = true, paste = false, cancel = false;
  if (begin_placed_window(title, &open,
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize,
                          {.min_width = 340, .max_width = 340})) {
    const quillora::Rect b = doc.bounds;
    tinted_label_info(p.text, fmt::format("{}{} {} {} · {}", s.svg_import->source, name_separator(s.lang), n,
                                          counted_word(n, {"contour", "contour"}, {"contours", "contours"}, s.lang),
                                          svg_size_text(b.x_max - b.x_min, b.y_max - b.y_min)));
    // A copy, because the contours dropped at the current scale are added to it below. Adding them
    // to the document's own list would make it grow on each frame.
    std::vector<SvgIssue> issues = doc.issues;
    for (size_t i = 0; i < shown.dropped; ++i) issues.push_back(SvgIssueDegenerateContour{});
    if (!issues.empty())
      muted_label(p, std::string(tr(s.lang, "Ignoré", "Ignored")) + name_separator(s.lang) + " " +
                         svg_issue_summary(issues, s.lang));
    ImGui::Dummy(ImVec2(1, 6));
    caption_label(p, tr(s.lang, "Échelle", "Scale"));
    const char* labels[] = {tr(s.lang, "1 unité SVG = 1 unité de fonte", "1 SVG unit = 1 font unit"),
                            tr(s.lang, "Ajuster à la hauteur de capitale", "Fit to cap height"),
                            tr(s.lang, "Ajuster à la hauteur d’x", "Fit to x-height")};
    for (int m = 0; m < 3; ++m)
      if (selectable_button(m == mode, labels[m]).clicked && m != s.settings.svg_scale) {
        // The click was compared with the stored value, not with `mode`: after a fallback,
        // clicking the button that is already lit still saves a valid scale.
        s.settings.svg_scale = uint8_t(m);
        save_settings(s.settings);
      }
    muted_label(p, tr(s.lang,
                      "Le dessin est posé sur la ligne de base, à gauche de l’origine\xC2\xA0; les sens des contours "
                      "sont redressés.",
                      "The drawing sits on the baseline at the origin; contour directions are corrected."));
    ImGui::Dummy(ImVec2(1, 8));
    paste = styled_button({tr(s.lang, "Coller", "Paste"), p.on_accent}, p.accent, p.accent, p.accent).clicked;
    ImGui::SameLine(0, 8);
    cancel = text_button(p, tr(s.lang, "Annuler", "Cancel")).clicked;
  }
  ImGui::End();
  // Enter pastes and Escape cancels wherever the keyboard focus is, the
  // window having nothing to type into; a cancel wins over a paste.
  auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); };
  if (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter)) paste = true;
  if (pressed(ImGuiKey_Escape)) cancel = true;
  if (cancel) paste = false;
  if (paste) {
    // The import is moved out and the pending slot emptied before the paste runs, so the state no
    // longer shows a pending SVG by then. `pending` has to outlive the call, which receives
    // references into it.
    auto pending = std::move(*s.svg_import);
    s.svg_import.reset();
    // Read again, since a scale button may have changed the setting after `mode` was taken.
    const int pasted = s.settings.svg_scale <= 2 ? s.settings.svg_scale : 1;
    import_pasted_svg(s, pending.document, pasted, pending.source, &svg_contours_for_mode(s, pending, pasted));
  } else if (cancel || !open) {
    s.svg_import.reset();
  }
}

}  // namespace quillora::ui
