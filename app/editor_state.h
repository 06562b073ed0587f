#pragma once
// What the shell keeps of the Edit view and the Font view per document: the
// glyph editor's state (app/edit/editor_state.h) and the Font view's glyph
// selection.
#include <cstddef>
#include <set>

#include "app/edit/editor_state.h"
#include "app/edit/line_layout.h"

namespace quillora {

struct FontViewState {
  std::set<std::size_t> selection;  // glyph indices
};

}  // namespace quillora
