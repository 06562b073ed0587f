#include "app/ui/central_area.h"

#include "app/shell/app_state.h"
#include "app/ui/frame/view_table.h"
#include "app/ui/welcome_screen.h"

namespace quillora::ui {

void central_view(bool welcome, AppState& s, Rect area) {
  // The welcome screen stands over any view.
  if (welcome) {
    welcome_screen(s, area);
    return;
  }
  view_entry(doc(s).view).central(s, area);
}

}  // namespace quillora::ui
