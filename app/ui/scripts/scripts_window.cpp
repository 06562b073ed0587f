/*
 * Runs the scripts window, the dialog through which a running script questions the user, and the
 * command console, and reports their state as text lines. Both windows are drawn from `AppState`
 * once per frame; most clicks are gathered while drawing and carried out after the windows have
 * ended. `scripts_window` first advances the running script, then draws, then passes on the answer
 * to the script's question, and last hands over the gathered requests. The step and the dialog do
 * not depend on the window being open, so a script goes on while it is closed.
 */
#include "app/ui/scripts/scripts_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include "app/scripts/console.h"
#include "app/scripts/script_folders.h"
#include "app/scripts/script_run.h"
#include "app/services/service_helpers.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/ui/placement.h"
#include "app/ui/scripts/script_panels.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

namespace fs = std::filesystem;

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); }
bool enter_key() { return key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter); }

// What the user did in the dialog this frame.
struct DialogReport {
  // Empty as long as the user has not decided; the dialog is then drawn again in the next frame.
  std::optional<lua::UiAnswer> answer;
  bool stop = false;
};

// A spinner: an arc turning with the clock.
void run_spinner(const Palette& p, float size) {
  // The angle is in radians: 6 per second is about one turn a second, and the arc of 4.2 covers
  // roughly two thirds of the circle. The dummy reserves the space, since drawing into the list
  // moves no cursor. The radius is one less than half the size so that the stroke, 2 wide, stays
  // inside it.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  const float t = float(ImGui::GetTime()) * 6.0f, r = size / 2;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PathArcTo(ImVec2(at.x + r, at.y + r), r - 1, t, t + 4.2f, 16);
  dl->PathStroke(packed(p.text_muted), 0, 2);
}

// Needs `run.pending` to be set, as it is dereferenced unchecked. The half-made answer (text,
// selected option, focus flag) lives in `run` and so lasts from frame to frame, while the decision
// is only returned: `request` refers into the pending question, which must stay in place until
// drawing is done.
DialogReport script_dialog(AppState& s, ScriptRun& run) {
  const Palette& p = s.palette;
  DialogReport report;
  const lua::UiRequest& request = run.pending->request;
  // When both pointers are null the request is taken for a message; `std::get` would throw on
  // another kind.
  const auto* ask = std::get_if<lua::UiAsk>(&request);
  const auto* choose = std::get_if<lua::UiChoose>(&request);
  std::string title = run.name;
  // A prompt made only of white space would leave the title bar blank, so the script's name stays.
  // The part after "###" alone makes the window's ID, which therefore holds while the title
  // changes.
  if (choose && choose->prompt.find_first_not_of(" \t\r\n\f\v") != std::string::npos) title = choose->prompt;
  ImGui::SetNextWindowContentSize(ImVec2(360, 0));
  if (begin_placed_window(title + "###script-dialog", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize,
                          {.width = 380})) {
    // Kept in front of the scripts window and the console while it waits.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    // Child windows count too: a click in the list of options moves the focus into that child, and
    // Enter and Escape must go on working there.
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    if (ask) {
      note_paragraph(p, ask->prompt);
      ImGui::Dummy(ImVec2(1, 4));
      if (std::exchange(run.focus_answer, false)) ImGui::SetKeyboardFocusHere();
      const bool blank = ask->prompt.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
      // A blank prompt cannot name the field, so a general word takes its place.
      const Response field = text_field(p, "script-answer", blank ? tr(s.lang, "Réponse", "Answer") : ask->prompt,
                                        run.answer_text, "", proportional(kBodyTextSize), -1);
      if (field.lost_focus && enter_key()) report.answer = lua::UiText{run.answer_text};
    } else if (choose) {
      // The list grows with its options up to 260 and scrolls beyond that. With rows of 32
      // including spacing, three options take 100, while ten would need 324 and get 260.
      const float rows = float(choose->items.size()) * (kMinInteractHeight + ImGui::GetStyle().ItemSpacing.y);
      ImGui::BeginChild("##script-options", ImVec2(360, std::min(rows + 4, 260.0f)), false);
      for (std::size_t i = 0; i < choose->items.size(); ++i) {
        ImGui::PushID(int(i));
        const Response row = list_row(p, run.selected_option == i, choose->items[i], "");
        ImGui::PopID();
        if (row.clicked) run.selected_option = i;
        // Answers with the row under the pointer, without waiting for OK.
        if (row.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) report.answer = lua::UiChoice{i};
      }
      ImGui::EndChild();
      if (focused && run.selected_option && enter_key()) report.answer = lua::UiChoice{*run.selected_option};
    } else {
      note_paragraph(p, std::get<lua::UiMessage>(request).text);
      if (focused && enter_key()) report.answer = lua::UiOk{};
    }
    ImGui::Dummy(ImVec2(1, 6));
    // OK dereferences the selection of a choice, so it is enabled only once an option is selected;
    // option 0 counts, as presence is what is tested. A text answer may be empty.
    const bool can_ok = !choose || run.selected_option.has_value();
    if (accent_button(p, "OK", can_ok).clicked) {
      if (ask) report.answer = lua::UiText{run.answer_text};
      else if (choose) report.answer = lua::UiChoice{*run.selected_option};
      else report.answer = lua::UiOk{};
    }
    if (ask || choose) {
      ImGui::SameLine(0, 8);
      if (text_button(p, tr(s.lang, "Annuler", "Cancel")).clicked) report.answer = lua::UiCancel{};
    }
    const std::string stop = tr(s.lang, "Arrêter le script", "Stop the script");
    ImGui::SameLine();
    // Pushes the Stop button to the right edge: with the content ending at 368, a text of 90 and a
    // padding of 4 it starts at 270. The maximum keeps it clear of the buttons before it when a
    // long label leaves less room.
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(),
                                  ImGui::GetWindowContentRegionMax().x - text_size(proportional(kButtonTextSize), stop).x -
                                      2 * ImGui::GetStyle().FramePadding.x));
    script_stop_button(p, s.lang, report.stop);
    // Escape counts only if this frame has brought no other answer; what it means depends on the
    // kind of request.
    if (focused && !report.answer && key_pressed(ImGuiKey_Escape))
      report.answer = dialog_escape_answer(request);
  }
  ImGui::End();
  return report;
}

void top_row(AppState& s, ScriptWindowRequests& requests) {
  ScriptsState& sc = s.scripts;
  const Palette& p = s.palette;
  if (sc.script_run) {
    run_spinner(p, 14);
    ImGui::SameLine();
    std::string running = tr(s.lang, "Script en cours…", "Script running…");
    // Uses the clock in the state if one is set, otherwise the steady clock; `started` has to come
    // from the same one. The cast cuts off fractions, so 0.9 s shows no time yet and 1.9 s shows
    // "1 s".
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>((sc.clock ? sc.clock() : std::chrono::steady_clock::now()) -
                                                         sc.script_run->started)
            .count();
    if (seconds >= 1) running += fmt::format(" {} s", seconds);
    coloured_label(proportional(kBodyTextSize), p.text, running);
    ImGui::SameLine();
    if (with_hover_text(accent_button(p, tr(s.lang, "Arrêter", "Stop")),
                        tr(s.lang, "Arrêter le script en cours (rien n'est appliqué)",
                           "Stop the running script (nothing is applied)"))
            .clicked)
      requests.stop = true;
  } else if (with_hover_text(accent_button(p, tr(s.lang, "Exécuter", "Run")), tr(s.lang, "Ctrl+Entrée", "Ctrl+Enter"))
                 .clicked) {
    requests.run = true;
  }
  ImGui::SameLine();
  if (text_button(p, tr(s.lang, "Enregistrer dans le dossier…", "Save to the folder…")).clicked) requests.save = true;
  ImGui::SameLine();
  if (text_button(p, tr(s.lang, "Ouvrir le dossier", "Open the folder")).clicked)
    open_in_explorer(s, scripts_dir());
  ImGui::SameLine();
  if (text_button(p, tr(s.lang, "Aide de l'API", "API help")).clicked)
    replace_script_text(s, script_api_help(s.lang), std::nullopt);
  if (sc.script_file) {
    ImGui::SameLine();
    muted_label(p, lossy_text(sc.script_file->filename().string()));
  }
}

// The question over unsaved text, in place of the top row's tail.
void replacement_row(AppState& s) {
  const Palette& p = s.palette;
  coloured_label(proportional(kBodyTextSize), p.warning,
                 tr(s.lang, "Remplacer le texte non enregistré ?", "Replace the unsaved text?"));
  ImGui::SameLine();
  if (accent_button(p, tr(s.lang, "Remplacer", "Replace")).clicked) confirm_script_replacement(s, true);
  ImGui::SameLine();
  if (text_button(p, tr(s.lang, "Annuler", "Cancel")).clicked) confirm_script_replacement(s, false);
}

void folder_column(AppState& s, ScriptWindowRequests& requests) {
  const ScriptsState& sc = s.scripts;
  const Palette& p = s.palette;
  muted_label(p, tr(s.lang, "Dossier des scripts", "Scripts folder"));
  // Both pushes of this branch are popped before the early return; ImGui's style and wrap stacks
  // must be balanced on each path.
  if (sc.script_list.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, packed(p.text_faint));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x);
    ImGui::TextUnformatted(tr(s.lang, "vide : enregistrez un script ici, il apparaîtra aussi dans le menu Scripts",
                              "empty: save a script here, it will also show in the Scripts menu"));
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    return;
  }
  for (std::size_t i = 0; i < sc.script_list.size(); ++i) {
    const fs::path& path = sc.script_list[i];
    ImGui::PushID(int(i));
    // With no script file open the comparison is false for each row, so none is highlighted. The
    // click only notes the path, and the file is opened after drawing.
    if (list_row(p, sc.script_file == path, lossy_text(path.stem().string()), "").clicked) requests.open = path;
    ImGui::PopID();
  }
}

}  // namespace

void scripts_window(AppState& s) {
  ScriptsState& sc = s.scripts;
  // The run, whatever started it.
  script_run_step(s);
  // The window; its list of the folder is read again once it reopens.
  ScriptWindowRequests requests;
  if (!sc.scripts_window_open) {
    sc.script_list_loaded = false;
  } else {
    if (!sc.script_list_loaded) refresh_script_list(s);
    if (begin_placed_window("Scripts###scripts-window", &sc.scripts_window_open, ImGuiWindowFlags_NoCollapse,
                            {.width = 720, .height = 520, .min_width = 420, .min_height = 300})) {
      top_row(s, requests);
      if (sc.pending_replacement) replacement_row(s);
      ImGui::Separator();
      ImGui::BeginChild("##scripts-folder", ImVec2(170, 0), false);
      folder_column(s, requests);
      ImGui::EndChild();
      ImGui::SameLine();
      ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
      ImGui::SameLine();
      ImGui::BeginChild("##scripts-code", ImVec2(0, 0), false);
      bool run = false;
      // The text is marked as unsaved when the editor changed it; an unchanged frame leaves the
      // mark as it was.
      if (script_code_section(sc.script_editor_text, sc.script_output, sc.script_output_is_error, sc.script_run.has_value(),
                              run, s.lang, s.palette))
        sc.script_editor_dirty = true;
      // Joins the editor's request with the one from the button in the top row, so neither
      // overwrites the other.
      requests.run = requests.run || run;
      ImGui::EndChild();
    }
    ImGui::End();
  }
  // The pending question of the script, also while the window is closed;
  // drawn last so that it stays in front of the window it may have opened.
  if (sc.script_run && sc.script_run->pending) {
    // The dialog has returned before its report is used, so no reference into the pending question
    // is still held when the answer or the stop is applied. Stopping goes before an answer given
    // in the same frame.
    const DialogReport report = script_dialog(s, *sc.script_run);
    if (report.stop) stop_script(s);
    else if (report.answer) answer_script_dialog(s, *report.answer);
  }
  // Reached with the window closed too; the requests are then still empty.
  carry_out_script_requests(s, requests);
}

void console_window(AppState& s) {
  ScriptsState& sc = s.scripts;
  if (!sc.console_open) return;
  std::optional<std::string> command;
  const std::string title = std::string(tr(s.lang, "Console de commandes", "Command console")) + "###command-console";
  // Taken before the field sees the key: its own Escape may already revert the text.
  const bool had_text = !sc.console_input.empty();
  if (begin_placed_window(title, &sc.console_open, ImGuiWindowFlags_NoCollapse,
                          {.y_fraction = 0.97f, .pivot = {0.5f, 1.0f}, .width = 640, .height = 360, .min_width = 360, .min_height = 200})) {
    // The console opens on its command field: the keys typed next land in it.
    if (ImGui::IsWindowAppearing()) sc.console_focus = true;
    // The body writes the submitted command into `command` and clears or sets the focus flag; the
    // command itself waits until the window has ended, so the log does not change while it is
    // being drawn.
    console_help_label(s.palette, s.lang, sc.console_log, sc.console_input, command, sc.console_focus);
    // Escape clears a typed command, and closes the console once the field is empty.
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && key_pressed(ImGuiKey_Escape)) {
      if (had_text) {
        sc.console_input.clear();
        // Picked up by the input row in the next frame, as this frame's field has already been
        // drawn.
        sc.console_focus = true;
      } else {
        sc.console_open = false;
      }
    }
  }
  ImGui::End();
  if (command) run_console_command(s, *command);
}

std::vector<std::string> scripts_report_lines(const AppState& s) {
  const ScriptsState& sc = s.scripts;
  std::vector<std::string> out;
  // Collecting runs no entry: the state is only read.
  MenuCtx ctx;
  ctx.mode = MenuMode::Collect;
  // The cast is needed only because the menu function takes a mutable state; in collecting mode it
  // fills `ctx.entries`, which are then joined as "A | B".
  scripts_menu(const_cast<AppState&>(s), ctx);
  std::string menu;
  for (const MenuEntry& e : ctx.entries) menu += (menu.empty() ? "" : " | ") + menu_action_text(e.path, e.label);
  const Lang l = s.lang;
  out.push_back(tr(l, "menu scripts : ", "scripts menu: ") + menu);
  // The format string is chosen by language at run time, so it cannot be checked at compile time
  // and has to go through `fmt::runtime`.
  out.push_back(fmt::format(fmt::runtime(tr(l, "scripts : fenêtre {} · {}", "scripts: window {} · {}")),
                            sc.scripts_window_open ? tr(l, "ouverte", "open") : tr(l, "fermée", "closed"),
                            sc.script_run ? tr(l, "script en cours", "script running") : tr(l, "aucun script", "no script")));
  if (sc.console_open)
    out.push_back(fmt::format(fmt::runtime(tr(l, "saisie de commandes ouverte « {} »", "command input open \u201C{}\u201D")),
                              sc.console_input));
  if (!sc.script_output.empty()) out.push_back(tr(l, "sortie du script : ", "script output: ") + sc.script_output);
  // Reports the last six log lines at most: of ten, entries 4 to 9; of three, all from 0. The size
  // is compared first because the unsigned subtraction would wrap round on a short log.
  const std::size_t from = sc.console_log.size() > 6 ? sc.console_log.size() - 6 : 0;
  for (std::size_t i = from; i < sc.console_log.size(); ++i) out.push_back("console " + sc.console_log[i].text);
  return out;
}

}  // namespace quillora::ui
