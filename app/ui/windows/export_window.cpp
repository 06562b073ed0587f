#include "app/ui/windows/export_window.h"
#include "app/ui/placement.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/shell/app_state.h"
#include "app/services/export_run.h"
#include "app/ui/info/font_info.h"
#include "app/ui/progress.h"
#include "app/ui/widgets.h"
#include "model/font.h"

namespace quillora::ui {

void export_window(AppState& s) {
  export_frame_step(s);
  ExportState& x = s.export_state;
  if (!x.open || !s.font) return;
  const Palette& p = s.palette;
  const bool en = s.lang == Lang::En;
  auto t = [en](const char* fr, const char* e) { return en ? e : fr; };
  const bool possible = export_variable_possible(*s.font);
  bool open = true;
  const std::string title = std::string(t("Exporter", "Export")) + "###export-window";
  if (begin_placed_window(title, &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize,
                          {.width = 460})) {
    ImGui::BeginDisabled(x.running());
    ImGui::BeginDisabled(!possible);
    check_box(p, t("Fonte variable (un seul fichier TTF)", "Variable font (single TTF file)"), x.variable);
    ImGui::EndDisabled();
    check_box(p, t("Instances statiques", "Static instances"), x.static_instances);
    check_box(p, t("Masters statiques", "Static masters"), x.static_masters);
    check_box(p, t("Sources UFO + designspace", "UFO + designspace sources"), x.sources);
    check_box(p, t("Hinting TrueType automatique (fontes statiques)", "Automatic TrueType hinting (static fonts)"),
              x.autohint);
    caption_label(p, t("Contours des fontes statiques", "Outlines of the static fonts"));
    const std::pair<OutlineKind, const char*> kinds[] = {
        {OutlineKind::TrueType, "TrueType (.ttf)"}, {OutlineKind::PostScript, "OpenType CFF (.otf)"},
        {OutlineKind::Both, t("les deux", "both")}};
    for (size_t i = 0; i < 3; ++i) {
      if (i) ImGui::SameLine(0, 6);
      selectable_value(x.outlines, kinds[i].first, kinds[i].second);
    }
    std::string folder = x.folder ? x.folder->string() : std::string();
    if (labelled_text_field(p, t("Dossier", "Folder"), folder).changed)
      x.folder = folder.empty() ? std::nullopt : std::optional<std::filesystem::path>(folder);
    ImGui::EndDisabled();
    ImGui::Dummy(ImVec2(1, 6));
    vertical_metrics_summary(s);
    if (x.running()) {
      if (progress_with_cancel(p, s.lang, t("Export", "Export"), x.progress->done, x.progress->total, x.started))
        x.progress->cancel = true;
    } else if (accent_button(p, t("Exporter", "Export"), x.folder.has_value()).clicked) {
      start_export(s);
    }
    if (!x.log.empty()) {
      ImGui::Dummy(ImVec2(1, 4));
      ImGui::BeginChild("export-log", ImVec2(440, 160), true);
      for (const std::string& line : x.log) {
        if (!line.empty() && line[0] == '!') small_coloured_label(line, p.warning);
        else muted_label(p, line);
      }
      ImGui::EndChild();
    }
  }
  ImGui::End();
  x.open = x.open && open;
}

}  // namespace quillora::ui
