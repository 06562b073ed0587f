#pragma once
// The Board view's lines in the state report of a scripted run: the viewport,
// the tool, the selection counts and one line per item of the current board.
#include <cstddef>
#include <string>
#include <vector>

#include "base/lang_text.h"

namespace quillora {

struct AppState;

// A number rounded to 0.01 and written without trailing zeros ("12.5", "-3", "0").
std::string board_number(double value);

// An item's line: "objet 2 <what> verrouillé", "item 2 <what> locked".
std::string board_item_line(std::size_t index, const std::string& what, bool locked, Lang lang);

std::vector<std::string> board_report_lines(const AppState& state);

}  // namespace quillora
