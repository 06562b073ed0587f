/*
 * Turns one frame's clicks and keys into a decision by plain boolean tests, keeping no state, so
 * callers must ask again every frame.
 */
#include "app/ui/prompt_rows.h"

namespace quillora::ui {

PasteDecision paste_decision(bool paste_clicked, bool cancel_clicked, bool enter, bool escape) {
  PasteDecision d = PasteDecision::Undecided;
  if (paste_clicked || enter) d = PasteDecision::Paste;
  if (cancel_clicked || escape) d = PasteDecision::Cancel;
  return d;
}

bool board_name_confirms(bool ok_clicked, bool field_lost_focus, bool enter) {
  return ok_clicked || (field_lost_focus && enter);
}

}  // namespace quillora::ui
