#include "app/ui/central_area.h"

#include "app/shell/app_state.h"
#include "app/ui/board/board_view.h"
#include "app/ui/canvas/tool_options.h"
#include "app/ui/collide/collisions_view.h"
#include "app/ui/cross/cross_view.h"
#include "app/ui/fontview/font_grid.h"
#include "app/ui/lab/lab_view.h"
#include "app/ui/poster/poster_view.h"
#include "app/ui/preview/preview_view.h"
#include "app/ui/welcome_screen.h"

namespace quillora::ui {

void central_view(bool welcome, AppState& s, Rect area) {
  // The welcome screen stands over any view.
  if (welcome) {
    welcome_screen(s, area);
    return;
  }
  switch (s.view) {
    case View::Font: font_view_body(s); return;
    case View::Edit: edit_view_central(s, area); return;
    case View::Preview: preview_view(s, area); return;
    case View::Cross: cross_view(s, area); return;
    case View::Collisions: collisions_view(s, area); return;
    case View::Lab: lab_view(s, area); return;
    case View::Poster: poster_view(s, area); return;
    case View::Board: board_view(s, area); return;
  }
}

}  // namespace quillora::ui
