#pragma once
// The confirm and cancel rows that end two small prompts: the board-name
// prompt ("OK" / "Annuler") and the SVG paste window ("Coller" / "Annuler"),
// with their keyboard equivalents.
#include <optional>
#include <string>

#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "app/ui/widgets.h"

namespace quillora::ui {

enum class PasteDecision : uint8_t { Undecided, Paste, Cancel };

// What the paste row decides from this frame's clicks and keys: Enter pastes
// wherever the focus is, Escape cancels, and a cancel wins over a paste.
PasteDecision paste_decision(bool paste_clicked, bool cancel_clicked, bool enter, bool escape);
// Whether the board-name row confirms: "OK", or the name field letting the
// focus go in a frame in which Enter is pressed.
bool board_name_confirms(bool ok_clicked, bool field_lost_focus, bool enter);

// The rows themselves, drawn horizontally.
void svg_paste_buttons(const Palette& palette, Lang lang, PasteDecision& decision);
void board_name_buttons(const Palette& palette, const Response& name_field, bool& confirm, Lang lang,
                        std::optional<std::string>& pending_name);

}  // namespace quillora::ui
