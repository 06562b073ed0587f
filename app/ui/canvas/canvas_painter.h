#pragma once
// The painter of the glyph canvas: draws into a draw list of the toolkit when
// it has one, and records every primitive it is given (texts with their
// rectangles), so that tests read what a frame painted without a window.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/theme/palette.h"
#include "app/theme/theme.h"
#include "app/shell/geometry.h"
#include "app/ui/glyph_mesh.h"

struct ImDrawList;

namespace quillora::ui {

// A colour with all four channels of its premultiplied value times f: the
// unmultiplied colour with its alpha times f.
Rgba faded(Rgba colour, float f);

struct Stroke {
  float width = 1;
  Rgba colour;
};

enum class TextAnchor : uint8_t { LeftTop, CentreTop, LeftCentre, CentreCentre, RightCentre, LeftBottom };

struct PaintPrimitive {
  enum class Kind : uint8_t { Line, Polyline, Circle, Disc, Rect, FilledRect, Text, Mesh, FilledPolygon, Image };
  Kind kind = Kind::Line;
  std::vector<Point2> points;  // Line: two; Polyline, FilledPolygon: all; Circle, Disc: the centre
  bool closed = false;
  float width = 1;   // stroke width
  float radius = 0;  // circles, rectangle corners
  Rgba colour;
  Rect rect;         // rectangles; a text's box
  std::string text;
  FontId font;
  std::size_t triangles = 0;  // Mesh
  uint64_t texture = 0;       // Image: the toolkit's texture
};

// The bounds CanvasPainter::mesh reads of a fill (app/shell/tessellation.h).
MeshBounds mesh_bounds(const Tessellation& t);

// Appends `part`, its vertices mapped to (dx + x·s, dy + y·s), to `whole` as
// one more piece.
void append_mesh_piece(Tessellation& whole, std::vector<MeshPiece>& pieces, const Tessellation& part, double dx,
                       double dy, double s);

class CanvasPainter {
 public:
  // `list` may be null: the painter then only records. With `recording`
  // false a painter with a list draws only (a window's canvas, which nobody
  // reads back).
  CanvasPainter(ImDrawList* list, Rect clip, bool recording = true);

  void line(Point2 a, Point2 b, Stroke s);
  void dashed_line(Point2 a, Point2 b, Stroke s, float dash, float gap);
  void polyline(const std::vector<Point2>& points, bool closed, Stroke s);
  // A polyline cut into dashes (each recorded as a line) that run on round
  // its corners: the dash pattern does not restart at every point.
  void dashed_polyline(const std::vector<Point2>& points, bool closed, Stroke s, float dash, float gap);
  void circle(Point2 c, float r, Stroke s);
  void disc(Point2 c, float r, Rgba colour);
  // A disc of radius 3: recorded as disc(c, 3, colour), drawn by dot_mark
  // when it can.
  void dot(Point2 c, Rgba colour);
  // Stroke centred on the edge.
  void rect(Rect r, Stroke s, float rounding = 0);
  void filled_rect(Rect r, Rgba colour, float rounding = 0);
  // The same without rounding, the pixels an opaque colour covers whole
  // drawn as a clear of the window's buffer where it offers one (the
  // software renderer clears them for less than it shades them): recorded as
  // filled_rect(r, colour).
  void opaque_rect(Rect r, Rgba colour);
  // A filled rectangle with its edge stroked inside it (`edge.width` wide,
  // flush with the rectangle): recorded as the fill and the stroke; the stroke
  // is not drawn where it cannot show, on an opaque fill of its own colour.
  void framed_rect(Rect r, Rgba fill, Stroke edge);
  // The marker of a corner node: recorded as framed_rect(r, fill, edge);
  // drawn as nested quads on whole pixels, the edge's smoothed rings in their
  // blend over the fill, so that it costs a few triangles and no fringe.
  void square_mark(Rect r, Rgba fill, Stroke edge);
  // The whole pixels square_mark covers when it draws into a list as quads,
  // every one of them opaque (x and y of the pixels' first corners, then
  // their last plus one); none when it draws otherwise or nothing. A later
  // mark over the same pixels leaves nothing of an earlier one.
  static std::optional<std::array<float, 4>> square_mark_pixels(Rect r, Rgba fill, Stroke edge);
  // The marker of a round node: recorded as disc(c, r, fill) then
  // circle(c, r, edge); drawn as two smoothed discs of few segments, the
  // edge's colour under the fill's, whose rims fall where the stroke's do.
  void round_mark(Point2 c, float r, Rgba fill, Stroke edge);
  // A polygon filled; a concave one must be star-shaped about its vertices'
  // mean (markers such as the four-pointed star).
  void filled_polygon(const std::vector<Point2>& points, Rgba colour);
  // The text's box placed by its anchor at `pos`; returns the box.
  Rect text(Point2 pos, TextAnchor anchor, FontId font, Rgba colour, std::string_view text);
  // A text turned a quarter turn so that it reads upwards, its layout
  // origin (the top-left corner before turning) at `origin`; returns the
  // turned box.
  Rect upward_text(Point2 origin, FontId font, Rgba colour, std::string_view text);
  // A fill placed at (ox, oy) with `scale` points per unit, in chunks the
  // toolkit's 16-bit indices can address; one wholly outside the clip is
  // recorded but not drawn.
  void mesh(const Tessellation& t, float ox, float oy, float scale, Rgba colour);
  // The same with the fill's bounds as mesh_bounds(t) gives them.
  void mesh(const Tessellation& t, float ox, float oy, float scale, Rgba colour, const MeshBounds& bounds);
  // A fill put together from pieces, bounded by `bounds`: sent whole when it
  // lies inside the clip, else (or when it is past 65 535 vertices) piece by
  // piece, those wholly outside left out. Recorded as one mesh.
  void mesh_pieces(const Tessellation& t, const std::vector<MeshPiece>& pieces, float ox, float oy, float scale,
                   Rgba colour, const MeshBounds& bounds);
  // Strokes an outline or open path (flattened within 0.15 / scale units).
  void stroke_path(const Path& path, float ox, float oy, float scale, Stroke s);
  // Fills an outline tessellated at fill_tolerance(scale).
  void fill_path(const Path& path, float ox, float oy, float scale, Rgba colour);

  // A texture on a quadrilateral (corners for texture coordinates (0, 0),
  // (1, 0), (1, 1), (0, 1)), multiplied by the tint.
  void image(uint64_t texture, const std::array<Point2, 4>& corners, Rgba tint);

  // Later primitives keep inside `clip` (within the current clip).
  void push_clip(Rect clip);
  void pop_clip();

  const std::vector<PaintPrimitive>& record() const { return record_; }
  Rect clip() const { return clips_.back(); }
  // The draw list painted into (null when the painter only records), and
  // whether the primitives are recorded: what painted without a record may
  // be drawn again from the vertices it left.
  ImDrawList* draw_list() const { return list_; }
  bool recording() const { return recording_; }

 private:
  ImDrawList* list_;
  std::vector<Rect> clips_;
  std::vector<PaintPrimitive> record_;
  bool recording_ = true;
  // Where the bounds drawn at (ox, oy, scale) lie against the clip: 0 wholly
  // outside, 1 partly inside, 2 wholly inside.
  int placed_in_clip(const MeshBounds& b, float ox, float oy, float scale) const;
  void record_mesh(float ox, float oy, float scale, Rgba colour, std::size_t triangles);
  void write_shared_vertices(const float* xy, std::size_t vertices, const uint32_t* indices, std::size_t count,
                             uint32_t first_vertex, float ox, float oy, float scale, uint32_t col);
};

// A filled disc of radius 3 (a node's dot) as one quad of the atlas's dot
// sprite: two triangles in place of the toolkit's sixteen or more, the same
// smoothed disc to the eye. False, with nothing drawn, when the atlas has no
// sprite or the list is drawing another texture.
bool dot_mark(ImDrawList* list, Point2 centre, Rgba colour);

// The flattening tolerance, in units, of a fill drawn at `scale` points per
// unit: clamp(0.2 / scale, 0.002, 2).
double fill_tolerance(float scale);

// The size of a text in the interface font; an estimate without a toolkit context.
Point2 measure_text(FontId font, std::string_view text);

}  // namespace quillora::ui
