#pragma once
// A filter's live preview on the edited glyph: the layer as it was, kept
// until the preview is confirmed or put back.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/model/layer.h"
#include "core/outline/edit_point.h"

namespace quillora {

struct AppState;
struct Font;

struct FilterPreviewSnapshot {
  std::string glyph;  // the previewed glyph, by name: an index moves when glyphs are added or removed
  std::string layer_key;
  Layer layer;
  NodeSelection selection;
  bool modified = false;
};

// Puts the snapshot back (no undo step, no touch): the layer when the glyph
// still exists, the selection and the modified flag always; the edit
// generation is raised. Nothing without a snapshot.
void revert_filter_preview(AppState& state);
// A copy of the active font with the previewed layer as it was, for the
// timed rescue copy, which must not cut the preview the user looks at.
std::shared_ptr<const Font> font_without_filter_preview(const AppState& state);

}  // namespace quillora
