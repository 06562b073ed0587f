#pragma once
// What the status line keeps from frame to frame: the count of exported
// glyphs that cannot be interpolated, kept for one document, edit generation
// and master, and the texts of the items the last frame drew.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quillora::ui {

struct NotInterpolableMemo {
  bool valid = false;
  uint64_t document = 0;
  uint64_t generation = 0;
  std::string master;
  size_t glyph_count = 0;
  size_t master_count = 0;
  size_t count = 0;
};

// The row's texts as drawn; the Edit view's items are empty in the other views.
struct StatusLineTexts {
  std::string zoom;
  std::string master;
  bool master_layer = false;  // the edited layer is not the current master's: accent colour
  std::string pointer;
  std::string counts;
  std::string right;
  bool right_warning = false;  // a compatibility problem or non-interpolable glyphs
};

struct StatusLineState {
  NotInterpolableMemo not_interpolable;
  std::optional<StatusLineTexts> shown;  // none until the row is drawn
};

}  // namespace quillora::ui
