#pragma once
// The controls around the Liquid view: the apply buttons and the tool bar
// of the options strip, the glyph stepper, the help line, and the Result
// and Glyphs tabs of the dock with their glyph grid.
#include <cstddef>
#include <optional>
#include <string>

#include "app/shell/settings.h"

namespace quillora {
struct AppState;
}

namespace quillora::ui {

struct Palette;

// "Apply to glyph", "Apply to all n drawn", then the tool bar.
void liquid_apply_buttons(AppState& state);
void liquid_toolbar(AppState& state, const Palette& palette);
void liquid_glyph_stepper(AppState& state, const Palette& palette);
void liquid_help_label(const Palette& palette, Lang lang);

// The dock's Result and Glyphs tabs in liquid mode.
void liquid_result_tab(AppState& state, const Palette& palette);
void liquid_glyphs_tab(AppState& state, const Palette& palette);
// The cells of every glyph, wrapped; the index of a clicked cell.
std::optional<std::size_t> liquid_glyph_grid(AppState& state, double em_height, double descender);

// The label of the button that applies the work of the view (Liquid, Lab) to
// every drawn glyph: "Apply to all 12 drawn"; one drawn glyph has its own
// wording, "Apply to the 1 drawn".
std::string apply_to_all_drawn_label(Lang lang, std::size_t drawn);
// "3 contours · 42 nodes · width 560".
std::string liquid_result_stats_text(Lang lang, std::size_t contours, std::size_t nodes, double width);
// The matter value texts of the panel's grids: "500 %", "40 u", "+0.00", "1.00".
std::string liquid_percent(double v);
std::string liquid_units(double v);

}  // namespace quillora::ui
