#pragma once
// What the proof band under the Edit view keeps from frame to frame: its own
// coarser fills of the glyphs it shows and the text typed in a cell of its
// spacing table. The application state holds it; never saved.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "app/shell/tessellation.h"

struct ImGuiContext;

namespace quillora {

// The band's letters are a few tens of pixels high, while the shared fills
// are flattened within a quarter unit for the canvas: the band keeps fills
// within half a pixel at its scale. Each is valid while the shared fill it
// was made beside is the glyph cache's current one: an edit replaces that one.
struct BandFill {
  SharedTessellation shared;  // held, so that its address is never another fill's
  double tolerance = 0;
  SharedTessellation fill;
};
struct BandFills {
  ImGuiContext* context = nullptr;
  std::map<std::pair<std::size_t, std::string>, BandFill> fills;
};

// What the focused spacing cell is being typed into. Only one cell has the
// keyboard focus, so one draft is kept, under the cell's identifier in the
// toolkit's context.
struct SpacingCellDraft {
  std::string text;
  long long value = 0;
  bool undo_done = false;
};
struct SpacingDraftSlot {
  ImGuiContext* context = nullptr;
  uint32_t id = 0;
  SpacingCellDraft draft;
  uint32_t focus_next = 0;  // the cell Enter sent the focus to
};

struct ProofBandState {
  BandFills fills;
  SpacingDraftSlot draft;
};

}  // namespace quillora
