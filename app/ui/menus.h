#pragma once
// The menus of the main window. Every menu is a plain function run again each
// frame with a MenuCtx: it draws and reacts (Show), lists its entries for the
// menu search (Collect), or fires the one entry the search chose (Invoke).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/menu_model.h"

namespace quillora {
struct AppState;
}  // namespace quillora

namespace quillora::ui {

// True exactly when the entry is chosen in this run; the caller then runs it.
bool menu_item(MenuCtx& ctx, std::string_view label, std::string_view shortcut = {}, std::string_view tooltip = {});
// True when the entry was chosen, `value` already toggled.
bool menu_checkbox(MenuCtx& ctx, std::string_view label, bool& value);
// "Fichier › Enregistrer": the titles and the label joined by " › ".
std::string menu_action_text(const std::vector<std::string>& path, std::string_view label);
void record_menu_action(MenuCtx& ctx, std::string_view label);
void submenu(MenuCtx& ctx, std::string_view title, const std::function<void(MenuCtx&)>& body);
// The body of a menu, whose popup is at most max(window height − 120, 120)
// high and scrolls beyond.
void scrolling_menu(std::string_view title, const std::function<void()>& body);
float menu_max_height(float screen_height);

// The menus of the bar, in order, for the interface language of the state.
void menu_bar(AppState& state, MenuCtx& ctx);
// Runs the bar in a Collect or Invoke context, in an area far outside the window.
void run_menu_bar_offscreen(AppState& state, MenuCtx& ctx);

// The menu search.
std::string fold_for_search(std::string_view text);
std::vector<MenuEntry> menu_search_results(const std::vector<MenuEntry>& entries, const std::vector<std::string>& words);

}  // namespace quillora::ui
