#pragma once
// The painted side of the editor's commands (app/commands): the submenus that
// offer them (Flip, Align contours, Open and join, Background image, Guides,
// Recent files) and the Font view's section of actions on all selected
// glyphs. Each submenu is a menu body run with a MenuCtx, as the menus of the
// bar are (app/ui/menus.h).
#include <cstddef>

#include "app/shell/menu_model.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;

// Path › Flip.
void flip_submenu(AppState& state, ui::MenuCtx& ctx);
// Path › Align contours.
void align_contours_submenu(AppState& state, ui::MenuCtx& ctx);
// Path › Open and join.
void stroke_commands(AppState& state, ui::MenuCtx& ctx);
// Glyph › Background image.
void place_image(AppState& state, ui::MenuCtx& ctx);
// Glyph › Guides.
void guides_menu(AppState& state, ui::MenuCtx& ctx);
// The entry of Glyph › Guides that adds such a guide.
TextPair guide_entry_label(bool global, double angle);
// File › Recent files.
void open_recent_menu(ui::MenuCtx& ctx, AppState& state);

// The Font view's section of actions on all selected glyphs.
struct SelectedGlyphsContext {
  Lang lang = Lang::Fr;
  std::size_t selected = 0;
};
void selected_glyphs_section(AppState& state, const SelectedGlyphsContext& ctx);

}  // namespace quillora
