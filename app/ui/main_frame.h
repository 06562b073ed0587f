#pragma once
// The top bar of the main window: wordmark, menu bar, document tabs, the
// new-document button and the view tabs, and its two small menus.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/theme/theme.h"
#include "base/lang_text.h"

namespace quillora {
struct AppState;
enum class View : uint8_t;
}  // namespace quillora

namespace quillora::ui {

struct ViewItem {
  const char* fr;
  View view;
  const char* en;
};

// The view tabs in display order; Crossing only when the font has crossing sources.
std::vector<ViewItem> view_tab_items(bool has_cross);

// Label widths in the tab font plus twice the inner margin.
std::vector<float> view_tab_widths(const std::vector<ViewItem>& items, Lang lang, FontId font, float margin);

// How many view tabs fit beside `documents` document tabs; the rest go to "…".
struct ViewTabPlan {
  bool compact = false;
  size_t visible = 0;
  float width = 0;  // W: the width the view tabs (and "…") take
};
ViewTabPlan plan_view_tabs(const std::vector<float>& widths, const std::vector<float>& compact_widths,
                           size_t documents, float available, float ellipsis_width);

// The views menu of "…": the chosen view, if any.
std::optional<View> view_menu(const std::vector<ViewItem>& items, View current, Lang lang);

struct DocumentMenuRequests {
  bool new_font = false;
  bool open = false;
  std::optional<std::filesystem::path> recent;
};
DocumentMenuRequests document_menu(Lang lang, const std::vector<std::string>& recent);

struct DocumentEntry {
  std::string label;
  bool modified = false;
  friend bool operator==(const DocumentEntry&, const DocumentEntry&) = default;
};
// The document tabs' labels: each font's family, and where two tabs would
// read the same, its master, file name or folder to tell them apart.
std::vector<DocumentEntry> document_entries(const AppState& state);

// The label without the leading words it shares with the other labels.
std::string split_at_separator(std::string_view label, const std::vector<std::string>& all);

// The label shortened until label + 44 fits `budget` (the " •" mark kept):
// first the leading words it shares with the other labels, then the start it
// shares with the one it is most like (in its place "…"), then a character
// at a time from its end; never below one character.
std::string fit_document_label(std::string_view name, bool modified, float budget, FontId font,
                               const std::vector<std::string>& all);

void main_frame(AppState& state);

}  // namespace quillora::ui
