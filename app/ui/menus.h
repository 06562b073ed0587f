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

namespace quillora {
struct AppState;
}  // namespace quillora

namespace quillora::ui {

enum class MenuMode : uint8_t { Show, Collect, Invoke };

// The menu titles above an entry, the bar's first. Entries of one submenu
// share a single immutable list, so collecting the bar copies no titles.
class MenuPath {
 public:
  MenuPath() = default;
  MenuPath(std::vector<std::string> titles)
      : titles_(std::make_shared<const std::vector<std::string>>(std::move(titles))) {}
  MenuPath(std::initializer_list<std::string> titles) : MenuPath(std::vector<std::string>(titles)) {}
  explicit MenuPath(std::shared_ptr<const std::vector<std::string>> titles) : titles_(std::move(titles)) {}

  const std::vector<std::string>& titles() const { return titles_ ? *titles_ : none(); }
  operator const std::vector<std::string>&() const { return titles(); }
  auto begin() const { return titles().begin(); }
  auto end() const { return titles().end(); }
  std::size_t size() const { return titles().size(); }
  bool empty() const { return titles().empty(); }
  const std::string& back() const { return titles().back(); }
  const std::string& operator[](std::size_t i) const { return titles()[i]; }
  // Whether both are the very same shared list (then equal too).
  bool same_list(const MenuPath& other) const { return titles_ == other.titles_; }
  friend bool operator==(const MenuPath& a, const MenuPath& b) { return a.same_list(b) || a.titles() == b.titles(); }

 private:
  static const std::vector<std::string>& none() {
    static const std::vector<std::string> empty;
    return empty;
  }
  std::shared_ptr<const std::vector<std::string>> titles_;
};

struct MenuEntry {
  MenuPath path;
  std::string label;
  std::string shortcut;
  // The label as the search compares it, filled by the Collect pass (empty
  // when the entry was made otherwise: the search then folds the label).
  std::string folded_label;
  friend bool operator==(const MenuEntry& a, const MenuEntry& b) {
    return a.path == b.path && a.label == b.label && a.shortcut == b.shortcut;
  }
};

struct MenuTarget {
  std::vector<std::string> path;
  std::string label;
  friend bool operator==(const MenuTarget&, const MenuTarget&) = default;
};

// The Glyph menu's three counts, worked out again only when the font, its
// edit generation or the current master changes: the menu bar is collected
// every frame for the search, and the counts walk the whole Latin set.
struct GlyphMenuCounts {
  const void* font = nullptr;
  uint64_t generation = 0;
  std::string master;
  std::vector<uint32_t> accented;
  std::vector<std::string> ligatures, doubled;
};

struct MenuCtx {
  std::vector<std::string> path;
  std::vector<MenuEntry> entries;
  // Entries of an earlier Collect pass, taken in order: the new entries reuse
  // their strings and, where the label is the same, its folded form, so
  // collecting the bar every frame allocates and folds almost nothing.
  std::vector<MenuEntry> spare;
  std::size_t spare_used = 0;
  // The shared copy of `path` the entries being collected take; submenu()
  // renews it as it enters and leaves.
  MenuPath collected_path;
  std::optional<MenuTarget> target;
  bool done = false;
  MenuMode mode = MenuMode::Show;
  // Where the fired entry's place is recorded ("Fichier › Enregistrer").
  std::string* last_action = nullptr;
};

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
bool menu_search_matches(const std::vector<std::string>& words, const MenuEntry& entry);
std::vector<MenuEntry> menu_search_results(const std::vector<MenuEntry>& entries, const std::vector<std::string>& words);

}  // namespace quillora::ui
