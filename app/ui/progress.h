#pragma once
// The one progress line of long jobs: title, thin bar, a fixed-width text
// with percentage, counts and remaining time, and a Cancel button.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/shell/settings.h"
#include "app/theme/palette.h"

namespace quillora::ui {

// "42 % · 126 / 300 · reste 3 min 07 s" (no-break spaces inside); "…" while
// the total is unknown. The remaining time shows after 5 seconds.
std::string format_progress(Lang lang, uint64_t done, uint64_t total, double elapsed_seconds);
std::string format_progress(Lang lang, uint64_t done, uint64_t total, std::chrono::steady_clock::time_point started);

// The text in a column as wide as the widest text of the language.
void progress_bar_line(const Palette& palette, Lang lang, const std::string& text);
// The whole line; true in the frame Cancel was clicked.
bool progress_with_cancel(const Palette& palette, Lang lang, const std::string& title, uint64_t done, uint64_t total,
                          std::chrono::steady_clock::time_point started);

}  // namespace quillora::ui
