#pragma once
// The Text tool's group of the options bar: the reading direction of the edit
// line (automatic for Arabic or Hebrew text, or forced either way) and the
// menu of test sentences that replaces the line.
#include <string>
#include <vector>

#include "app/edit/editor_state.h"

namespace quillora {
struct AppState;
struct Font;
}

namespace quillora::ui {

// Whether the line would be right to left with the direction left automatic.
bool automatic_line_rtl(EditorState& editor, const Font& font, const std::string& master);
// The click on the direction button: inverts what the button shows; landing
// on the automatic direction returns to automatic. Asks the view to fit.
void toggle_line_direction(EditorState& editor, bool automatic_rtl);
// Replaces the edit line with a sentence's glyphs, the caret at its end.
void set_test_sentence(EditorState& editor, const Font& font, const std::string& sentence);

void text_tool_options(AppState& state);

}  // namespace quillora::ui
