#pragma once
// The menu model: the titles above an entry, the entries the menu search lists,
// the target it chose, the Glyph menu's counts and the context a menu runs with
// (show, collect, invoke). Data only: app/ui/menus.h draws the menus; the
// application state keeps the menu search's state in these types.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
};

}  // namespace quillora::ui
