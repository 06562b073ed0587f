#pragma once
// The fills of the glyphs just above and below the rows in view, made ahead on
// a worker at the scale the cells draw them: the rows a scroll brings into
// view then find their fills in the cache instead of tessellating them in
// the frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/tasks.h"

namespace quillora {

struct AppState;
struct GlyphFillBatch;

struct FontFillsAhead {
  std::optional<Task<std::shared_ptr<GlyphFillBatch>>> task;
  // The worker's copy of the font, kept while the document and its edit
  // generation hold.
  std::shared_ptr<const Font> copy;
  uint64_t copy_document = 0, copy_generation = 0;
  // What was last asked for: the positions [first, end) of the document's
  // sequence at the generation, under the master, drawn at the level (the
  // cache keeps fills by level).
  std::shared_ptr<const std::vector<std::size_t>> sequence;
  uint64_t document = 0, generation = 0;
  std::string master;
  int level = 0;
  std::size_t first = 0, end = 0;
};

namespace ui {

// The frame's look, once the positions [first, end) of the visible sequence
// are drawn at `scale` points per unit: a finished batch goes into the glyph
// fills; when the positions in view come within a screen of the edge of what
// was asked for (or the sequence, generation, master or level changed), the
// fills the cache lacks within three screens above and below are asked for.
void fill_glyphs_ahead(AppState& state, const std::shared_ptr<const std::vector<std::size_t>>& visible,
                       std::size_t first, std::size_t end, double scale);
// Whether no such fills are being made.
bool glyph_fills_ahead_idle(const AppState& state);

}  // namespace ui
}  // namespace quillora
