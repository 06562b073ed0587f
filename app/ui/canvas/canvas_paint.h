#pragma once
// Painting of the glyph canvas, back to front: the text line, the grids, the
// metric lines, the other masters, the background, the guides, the components,
// the fill or the colour layers, the outline and its legend; then the
// reading-line strip. Everything goes through one CanvasPainter.
#include <cstdint>
#include <string>
#include <vector>

#include "app/edit/canvas_frame.h"
#include "app/theme/palette.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/canvas/canvas_textures.h"
#include "app/ui/glyph_mesh.h"

namespace quillora {

struct Board;
struct GhostCache;
class MarkCache;
struct ReferenceProfile;

struct PaintContext {
  const Font& font;
  const EditorState& editor;
  const Settings& settings;
  const ui::Palette& palette;
  Lang lang = Lang::Fr;
  std::string current_master;
  std::string layer_key;
  GlyphMeshCache& meshes;
  uint64_t generation = 0;
  // The pictures behind the glyph and its ghost; none without them.
  ui::TextureCache* textures = nullptr;
  ui::TextureUploader* uploader = nullptr;
  GhostCache* ghosts = nullptr;
  const ReferenceProfile* reference = nullptr;
  // The board whose drawing is edited (with `board_drawing`), painted behind it.
  const Board* board = nullptr;
  // The contour marks kept between frames (a window's canvas); none: drawn anew.
  MarkCache* marks = nullptr;
};

void paint_canvas(const PaintContext& ctx, const CanvasFrame& frame, ui::CanvasPainter& painter);
// The band under the canvas: the line small, the active glyph underlined.
// The names of metric lines as their labels read: metrics at one height share
// the first one's label ("ascender · cap height"), the others get an empty
// name, so no two labels print over each other.
std::vector<std::string> shared_height_names(const std::vector<std::string>& names, const std::vector<double>& heights);

void paint_reading_strip(const PaintContext& ctx, const CanvasFrame& frame, ui::CanvasPainter& painter);

}  // namespace quillora
