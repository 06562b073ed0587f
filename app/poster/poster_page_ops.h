#pragma once
// The edits behind the Poster view's Element and Page tabs that need no
// toolkit: the values of a text frame, a shape's outline, an item's rectangle,
// duplicating an item, the page's name, size, margins and background,
// duplicating and deleting the current poster, and choosing the poster shown.
// Each edit is one whole-font undo step (inside a gesture, the gesture's).
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "core/model/board.h"

namespace quillora {

struct AppState;

// The bounds the rows keep their values in.
inline constexpr double kFrameSizeMin = 2, kFrameSizeMax = 600;
inline constexpr double kLeadingMax = 600;
inline constexpr double kTrackingMin = -200, kTrackingMax = 500;
inline constexpr double kItemSideMin = 0.5, kItemSideMax = 2000;
inline constexpr double kStrokeMin = 0.05, kStrokeMax = 20;
inline constexpr double kPageSideMin = 20, kPageSideMax = 2000;
inline constexpr double kMarginMax = 200;

// The text frame at the index (nothing happens for a shape).
void set_frame_size(AppState& state, std::size_t index, double points);
void set_frame_leading(AppState& state, std::size_t index, double points);
void set_frame_tracking(AppState& state, std::size_t index, double per_mille);
void set_frame_text(AppState& state, std::size_t index, const std::string& text);
// The shape at the index: the outline colour (none: no outline) and its width.
void set_shape_stroke(AppState& state, std::size_t index, std::optional<Rgb> stroke, double width);
// The item's rectangle from (x, y), w × h millimetres, through set_item_rect.
void set_poster_item_rect(AppState& state, std::size_t index, double x, double y, double w, double h);
// A copy 5 mm right and down, on top of the others and selected.
void duplicate_poster_item(AppState& state, std::size_t index);

void set_poster_name(AppState& state, const std::string& name);
// Width and height held in 20 … 2000 mm; the view fits the page again.
void set_poster_page_size(AppState& state, double width, double height);
// Top, right, bottom, left, each held in 0 … 200 mm.
void set_poster_margins(AppState& state, std::array<double, 4> margins);
// Top H/9, right 2W/9, bottom 2H/9, left W/9.
std::array<double, 4> margin_canon(double width, double height);
void apply_margin_canon(AppState& state);
void set_poster_background(AppState& state, Rgb colour);

// "{name} (copie)" / "{name} (copy)" appended and shown.
void duplicate_current_poster(AppState& state);
// Only when there are two posters or more; the previous one is shown.
void delete_current_poster(AppState& state);
// Shows the poster: the selection is cleared and the page fitted again.
void choose_poster(AppState& state, std::size_t index);

}  // namespace quillora
