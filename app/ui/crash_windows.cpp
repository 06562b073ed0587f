/*
 * Shows two windows about caught errors: a notice raised by a bit of crash_notice, and a list of
 * saved reports shown while crash_reports_open is set. Both note the clicks while the window is
 * built and act on them after ImGui::End, so mail, folders and deletions are handled outside the
 * window. crash_reports_panel only draws and fills in CrashPanelFlags; crash_reports_window
 * carries out what they ask. Each title ends in a fixed "###" id, so ImGui sees the same window
 * when the language changes its text.
 */
#include "app/ui/crash_windows.h"
#include "app/shell/lang_text.h"
#include "app/ui/placement.h"

#include <cfloat>
#include <cmath>
#include <string>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/services/build_settings.h"
#include "app/services/service_helpers.h"
#include "app/ui/side_panel/side_panel.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

// Width of the text column; both windows add 20 to it for their margins.
constexpr float kColumn = 440;

void open_reports_folder(const AppState& s) {
  // The folder may not exist before a first report, so it is created before being opened. The
  // error code overload keeps a failure from throwing.
  std::error_code ec;
  std::filesystem::create_directories(crash_reports_dir(), ec);
  open_in_explorer(s, crash_reports_dir());
}

// Does nothing when there is no report to send.
void send_report(const AppState& s, const std::optional<std::filesystem::path>& report) {
  if (report) open_link(s, crash_report_mail_link(*report, s.lang));
}

}  // namespace

// Flags are only ever set to true here, never cleared, so the caller passes a fresh set each
// frame.
void crash_reports_panel(const Palette& p, Lang lang, const std::vector<CrashReportEntry>& reports,
                         CrashPanelFlags& flags) {
  // The wrap position is measured from the window's left edge, hence the cursor's offset added to
  // the column.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kColumn);
  if (reports.empty()) {
    note_paragraph(p, tr(lang, "Aucun plantage enregistré.", "No crash recorded."));
  } else {
    note_paragraph(p, tr(lang,
                         "Chaque rapport décrit une erreur interne rattrapée\xC2\xA0: version, système, message, "
                         "dernière action, nom de la fonte. Il ne contient pas la fonte.",
                         "Each report describes a caught internal error: version, system, message, last action, "
                         "font name. It does not contain the font."));
    ImGui::Dummy(ImVec2(0, 6));
    const float row_h = 40;
    // Grows with the list up to a limit, then scrolls: 3 reports take 3 * 40 + 8 = 128, while 6
    // would take 248 and are held to 220.
    ImGui::BeginChild("reports", ImVec2(kColumn, std::min(220.0f, row_h * float(reports.size()) + 8)), false);
    crash_report_rows(p, reports);
    ImGui::EndChild();
  }
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 8));
  if (text_button(p, tr(lang, "Ouvrir le dossier", "Open the folder")).clicked) flags.open_folder = true;
  // Sending and deleting are offered only when there is something to act on; opening the folder is
  // offered in both cases.
  if (!reports.empty()) {
    ImGui::SameLine();
    if (accent_button(p, tr(lang, "Envoyer le dernier à Brambleway", "Send the latest to Brambleway")).clicked)
      flags.send_latest = true;
    ImGui::SameLine();
    if (text_button(p, tr(lang, "Supprimer tous", "Delete all")).clicked) flags.delete_all = true;
  }
}

void internal_error_dialog(AppState& s) {
  // Only the lowest bit concerns this dialog; the others are left as they are.
  if (!(s.crash_notice & 1)) return;
  const Palette& p = s.palette;
  bool ok = false, send = false, folder = false;
  const std::string title =
      std::string(tr(s.lang, "Une erreur interne a été rattrapée", "An internal error was caught")) +
      "###internal-error";
  // Equal minimum and maximum widths fix the width while the height follows the text. The null
  // pointer leaves out the close button, so the notice goes away through OK.
  if (begin_placed_window(title, nullptr,
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize,
                          {.min_width = kColumn + 20, .max_width = kColumn + 20})) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kColumn);
    const std::string address = kSupportAddress;
    note_paragraph(p, tr(s.lang,
                         "La dernière action n’a pas pu aboutir. Vos fontes sont toujours ouvertes et une copie de "
                         "secours a été faite. Enregistrez-les maintenant (Fichier › Enregistrer sous…), puis "
                         "relancez Quillora. Si cela se reproduit, écrivez à " +
                             address + " en décrivant le geste.",
                         "The last action could not finish. Your fonts are still open and a backup copy was made. "
                         "Save them now (File › Save As…), then restart Quillora. If it happens again, write to " +
                             address + " describing what you did."));
    ImGui::Dummy(ImVec2(0, 6));
    muted_label(p, tr(s.lang,
                      "Un rapport a été écrit (version, système, message, dernière action, nom de la fonte). Il ne "
                      "contient pas la fonte.",
                      "A report was written (version, system, message, last action, font name). It does not "
                      "contain the font."));
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0, 6));
    ok = accent_button(p, "OK").clicked;
    ImGui::SameLine();
    const Response r = text_button(p, tr(s.lang, "Envoyer à Brambleway", "Send to Brambleway"));
    if (r.hovered)
      ImGui::SetTooltip("%s", tr(s.lang, "Ouvre un courriel pré-rempli avec le rapport.",
                                 "Opens a pre-filled e-mail with the report."));
    send = r.clicked;
    ImGui::SameLine();
    folder = text_button(p, tr(s.lang, "Ouvrir le dossier", "Open the folder")).clicked;
  }
  // End is called whether or not the window's content was drawn, as ImGui requires.
  ImGui::End();
  // Sending or opening the folder leaves the notice up; OK alone clears its bit, and keeps the
  // rest.
  if (ok) s.crash_notice &= ~1u;
  if (send) send_report(s, latest_crash_report());
  if (folder) open_reports_folder(s);
}

void crash_reports_window(AppState& s) {
  if (!s.crash_reports_open) return;
  // Read again on each frame while the window is open, so a deletion shows on the next one.
  const auto reports = crash_report_entries();
  CrashPanelFlags flags;
  bool open = true;
  const std::string title = std::string(tr(s.lang, "Rapports de plantage", "Crash reports")) + "###crash-reports";
  // Sized by its content, never narrower than its column: a short "no crash"
  // note keeps the window at its width.
  if (begin_placed_window(title, &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize,
                          {.width = kColumn + 20, .min_width = kColumn + 20})) {
    crash_reports_panel(s.palette, s.lang, reports, flags);
    // Escape counts only when this window has the focus, and the last argument ignores key repeat.
    if (ImGui::IsWindowFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) open = false;
  }
  ImGui::End();
  if (!open) s.crash_reports_open = false;
  if (flags.open_folder) open_reports_folder(s);
  // The first entry is taken as the latest, so this relies on the order of crash_report_entries.
  if (flags.send_latest && !reports.empty()) send_report(s, reports.front().path);
  if (flags.delete_all) {
    const auto dir = crash_reports_dir();
    std::error_code ec;
    // With the error code overload, a file that cannot be removed does not stop the loop from
    // trying the others.
    for (const auto& name : list_crash_reports(dir)) std::filesystem::remove(dir / name, ec);
    // The remembered report may be among the files just removed, and the notice's send button asks
    // for it through latest_crash_report.
    forget_latest_crash_report();
    s.status_text = tr(s.lang, "Rapports de plantage supprimés.", "Crash reports deleted.");
  }
}

}  // namespace quillora::ui
