#pragma once
// The Poster view's pieces outside the canvas: the options bar, the body of
// the export window, and the rows of the dock's Element and Layers tabs.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "core/model/board.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

// The options bar's content for the current view (the Poster view's for now).
void view_options_bar(AppState& state);
void poster_options(AppState& state);

// The export window's body: the options, then the format buttons; the chosen
// format ("pdf", "svg" or "png") when one was clicked.
std::optional<std::string> poster_export_panel(AppState& state);

// An opaque colour button on red, green and blue, recorded with its
// accessible name; its gesture's undo step opens on activation. Whether it changed.
bool poster_colour_button(AppState& state, const char* id, std::string_view label, Rgb& colour);

// The Element tab: the rows of the selected frame or shape.
void poster_element_body(AppState& state, const Palette& palette);
// The Layers tab: the objects from the top one down, the stacking buttons under the selected one.
void poster_layers_body(AppState& state, const Palette& palette);

// A layer row's detail: "texte · 120 × 40" / "shape · 3 × 4".
std::string layer_row_detail(const PosterItem& item, Lang lang);
// The rows of the Element tab's pieces, drawn over the selected item.
void shape_fill_row(AppState& state, const Palette& palette, std::size_t index);
void text_alignment_rows(AppState& state, const Palette& palette, std::size_t index);
void text_colour_row(AppState& state, const Palette& palette, std::size_t index);
void text_frame_features_row(AppState& state, const Palette& palette, std::size_t index);
void text_frame_master_row(AppState& state, const Palette& palette, std::size_t index);
void text_frame_face_row(AppState& state, const Palette& palette, std::size_t index);
// A click on a row leaves its index; a move request (from, to) from the stacking buttons.
void poster_layer_row(const Palette& palette, Lang lang, const PosterItem& item, bool selected, std::size_t index,
                      std::optional<std::size_t>& clicked);
void stacking_buttons(const Palette& palette, Lang lang, std::size_t index, std::size_t count,
                      std::optional<std::pair<std::size_t, std::size_t>>& move);

}  // namespace quillora::ui
