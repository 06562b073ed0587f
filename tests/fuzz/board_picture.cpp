// Any bytes placed on a board as a picture: a picture item at the front of
// the board with one undo step, or a message and no change. Never a crash.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <variant>

#include "app/board/board_actions.h"
#include "app/board/board_items.h"
#include "app/shell/app_state.h"
#include "core/model/font.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  AppState s;
  doc(s).font = std::make_shared<Font>();
  doc(s).current_master = doc(s).font->masters[0].id;
  ensure_board(s);
  doc(s).font->boards.edit()[0].items.push_back(Staff{});
  const Board before = doc(s).font->boards[0];
  const bool placed = board_place_picture_bytes(s, std::span<const uint8_t>(data, size), 0, 0);
  const Board& after = doc(s).font->boards[0];
  if (placed) {
    if (doc(s).undo.size() != 1 || after.items.size() != 2 || !std::holds_alternative<Picture>(after.items[0])) std::abort();
    const Picture& p = std::get<Picture>(after.items[0]);
    if (!(p.image.scale > 0) || p.image.w > 2400 || p.image.h > 2400) std::abort();
  } else if (!doc(s).undo.empty() || !(after == before) || doc(s).board.board_status.empty()) {
    std::abort();
  }
  return 0;
}
