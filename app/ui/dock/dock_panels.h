#pragma once
// The tab bodies the dock itself holds: the Masters tab, the Font info tab,
// the Font view's Categories tab, and the glyph inspector's tabs and the Edit
// view's lower tabs drawn as dock bodies.
namespace quillora {
struct AppState;
}

namespace quillora::ui {

struct Palette;

// A row per master (a click makes it current), then the footer.
void masters_panel(AppState& state, const Palette& palette);
// The note, the compatibility line and "Infos de fonte…".
void masters_panel_footer(AppState& state, const Palette& palette);

// The font card, then the collapsible Colours section with the palette editor.
void font_info_tab(AppState& state, const Palette& palette);
void font_info_colours_body(AppState& state);

// The filters with their counts, the scripts present, the legend; a click
// makes a row the Font view's filter.
void glyph_filter_panel(AppState& state, const Palette& palette);

void dock_properties_body(AppState& state, const Palette& palette);
void dock_glyph_body(AppState& state, const Palette& palette);
void dock_layers_body(AppState& state, const Palette& palette);
void dock_history_body(AppState& state, const Palette& palette);

}  // namespace quillora::ui
