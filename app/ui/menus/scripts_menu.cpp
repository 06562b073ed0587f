// Scripts: one submenu per scripts folder once the scripts window lists them;
// until then the menu says it has none.
#include "app/app_state.h"
#include "app/commands/frame.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

void scripts_menu(AppState& s, MenuCtx& ctx) {
  if (ctx.mode == MenuMode::Show) muted_label(s.palette, english(s) ? "(no scripts)" : "(aucun script)");
}

}  // namespace quillora::ui
