// Any text pasted onto a board goes through the board view's paste: an SVG
// import, the clip's items or outlines, or a refusal that changes nothing.
// Never a crash or a hang.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/board/board_items.h"
#include "app/board/board_keys.h"
#include "app/shell/app_state.h"
#include "core/model/font.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  AppState s;
  doc(s).font = std::make_shared<Font>();
  doc(s).current_master = doc(s).font->masters[0].id;
  ensure_board(s);
  Drawing d;
  d.layer.contours.push_back(Contour{{Node{0, 0}, Node{10, 0}, Node{10, 10}}, true, {}});
  doc(s).font->boards.edit()[0].items.push_back(d);
  const Board before = doc(s).font->boards[0];
  board_paste_text(s, text);
  // A refused paste records no step and leaves the board as it was.
  if (doc(s).undo.empty() && !(doc(s).font->boards[0] == before)) std::abort();
  return 0;
}
