// Scripts: the scripts window, a script file from any folder, the scripts of
// the scripts folder, one submenu per plug-in, and the plug-ins folder.
#include "app/ui/menus/scripts_menu.h"

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/commands/frame.h"
#include "app/shell/documents.h"
#include "app/services/service_helpers.h"
#include "app/shell/lang_text.h"
#include "app/shell/saving.h"
#include "app/shell/settings.h"
#include "app/scripts/script_run.h"
#include "platform/file_dialog.h"
#include "app/ui/menu_bodies.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace quillora::ui {
namespace {

namespace fs = std::filesystem;

// "Run a Lua script…": the native chooser, opening in the scripts folder.
void choose_and_run_script(AppState& s) {
  auto chosen =
      open_file_dialog_in(tr(s.lang, "Exécuter un script Lua", "Run a Lua script"), {{"Lua", {"lua"}}}, scripts_dir());
  if (!chosen) return show_error(s, chosen.error());
  if (*chosen) run_script_file(s, **chosen);
}

}  // namespace

void scripts_menu(AppState& s, MenuCtx& ctx) {
  if (menu_item(ctx, tr(s.lang, "Fenêtre Scripts…", "Scripts window…"))) s.scripts.scripts_window_open = true;
  if (menu_item(ctx, tr(s.lang, "Exécuter un script Lua…", "Run a Lua script…"))) choose_and_run_script(s);
  // Listing creates nothing and takes over no earlier settings file (which
  // `settings_dir` does): a folder not there yet simply lists nothing.
  const fs::path settings = app_data_dir();
  const auto scripts = list_scripts(settings / "scripts");
  if (!scripts.empty()) menu_separator(ctx);
  for (size_t i = 0; i < scripts.size(); ++i) {
    if (ctx.mode == MenuMode::Show) ImGui::PushID(int(i));
    if (menu_item(ctx, lossy_text(scripts[i].stem().string()))) run_script_file(s, scripts[i]);
    if (ctx.mode == MenuMode::Show) ImGui::PopID();
  }
  const auto plugins = list_plugins(settings / "plugins");
  if (!plugins.empty()) menu_separator(ctx);
  for (size_t i = 0; i < plugins.size(); ++i) {
    if (ctx.mode == MenuMode::Show) ImGui::PushID(int(1000 + i));
    submenu(ctx, plugins[i].name, [&](MenuCtx& c) {
      for (size_t k = 0; k < plugins[i].entries.size(); ++k) {
        if (c.mode == MenuMode::Show) ImGui::PushID(int(k));
        if (menu_item(c, plugins[i].entries[k].label)) run_script_file(s, plugins[i].entries[k].path);
        if (c.mode == MenuMode::Show) ImGui::PopID();
      }
    });
    if (ctx.mode == MenuMode::Show) ImGui::PopID();
  }
  menu_separator(ctx);
  if (menu_item(ctx, tr(s.lang, "Ouvrir le dossier des greffons", "Open the plugins folder")))
    open_in_explorer(s, plugins_dir());
}

}  // namespace quillora::ui
