#pragma once
// The board tool rows of the board view's rail: their key, their French and
// English labels and their tool. The rail draws them; scripts find a tool by
// its label.
#include "app/board/board_state.h"

namespace quillora {

struct BoardRailRow {
  const char* key;
  const char* fr;
  const char* en;
  BoardTool tool;
};
extern const BoardRailRow kBoardRailRows[6];

}  // namespace quillora
