#pragma once
// What the confirm and cancel rows that end two small prompts decide: the
// board-name prompt ("OK" / "Annuler") and the SVG paste window ("Coller" /
// "Annuler"), with their keyboard equivalents.
#include <cstdint>

namespace quillora::ui {

enum class PasteDecision : uint8_t { Undecided, Paste, Cancel };

// What the paste row decides from this frame's clicks and keys: Enter pastes
// wherever the focus is, Escape cancels, and a cancel wins over a paste.
PasteDecision paste_decision(bool paste_clicked, bool cancel_clicked, bool enter, bool escape);
// Whether the board-name row confirms: "OK", or the name field letting the
// focus go in a frame in which Enter is pressed.
bool board_name_confirms(bool ok_clicked, bool field_lost_focus, bool enter);

}  // namespace quillora::ui
