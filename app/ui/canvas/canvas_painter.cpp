#include "app/ui/canvas/canvas_painter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/opaque_fill.h"
#include "app/ui/widgets.h"

namespace quillora::ui {
namespace {

ImVec2 iv(Point2 p) { return ImVec2(p.x, p.y); }

bool visible(Rgba c) { return c.a != 0; }

// Triangles of vertex colours alone (fills, without the smoothed fringe that
// fades to transparent) drawn as a flat fill while it lives; opaque when the
// colour is.
class FlatFill {
 public:
  FlatFill(ImDrawList* list, Rgba colour) : list_(list), on_(begin_flat_fill(list, colour.a == 255)) {}
  ~FlatFill() {
    if (on_) end_flat_fill(list_);
  }
  FlatFill(const FlatFill&) = delete;
  FlatFill& operator=(const FlatFill&) = delete;

 private:
  ImDrawList* list_;
  bool on_;
};

// From this area (in square points) up a rectangle's pixels cost more to
// shade through the font texture than the two changes of program of a flat
// fill.
constexpr float kFlatRectArea = 64 * 64;

// Point2 and ImVec2 are both two floats: point lists go to the toolkit as they are.
static_assert(sizeof(Point2) == sizeof(ImVec2) && alignof(Point2) == alignof(ImVec2));

// A smoothed stroke through the points. A stroke a little over one point
// wide (outlines are 1.2) goes as the toolkit's textured one-point line, two
// triangles a segment, its band widened about the centre line to the width:
// the same ink (coverage falling off linearly over the width on each side in
// place of a flat core and one-point ramps) for a third of the triangles of
// the toolkit's own stroke of that width.
void stroke_points(ImDrawList* list, const ImVec2* pts, int n, ImU32 col, bool closed, float width) {
  const ImDrawFlags flags = closed ? ImDrawFlags_Closed : 0;
  const bool textured = (list->Flags & ImDrawListFlags_AntiAliasedLines) &&
                        (list->Flags & ImDrawListFlags_AntiAliasedLinesUseTex) && list->_FringeScale == 1.0f;
  if (!(width > 1.0f && width <= 1.25f) || !textured) {
    list->AddPolyline(pts, n, col, flags, width);
    return;
  }
  const int first = list->VtxBuffer.Size;
  list->AddPolyline(pts, n, col, flags, 1.0f);
  // The textured line writes two vertices a point, either side of it.
  if (list->VtxBuffer.Size - first != 2 * n) return;
  for (int i = first; i + 1 < list->VtxBuffer.Size; i += 2) {
    ImDrawVert& a = list->VtxBuffer[i];
    ImDrawVert& b = list->VtxBuffer[i + 1];
    const ImVec2 m((a.pos.x + b.pos.x) * 0.5f, (a.pos.y + b.pos.y) * 0.5f);
    a.pos = ImVec2(m.x + (a.pos.x - m.x) * width, m.y + (a.pos.y - m.y) * width);
    b.pos = ImVec2(m.x + (b.pos.x - m.x) * width, m.y + (b.pos.y - m.y) * width);
  }
}

// Channel by channel, `over` at coverage `t` on the opaque `under`.
ImU32 blend_over(Rgba under, Rgba over, float t) {
  t = std::clamp(t * float(over.a) / 255.0f, 0.0f, 1.0f);
  auto mix = [t](uint8_t u, uint8_t o) { return uint8_t(std::lround(float(u) + (float(o) - float(u)) * t)); };
  return packed(Rgba{mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b), 255});
}

// A marker's smoothed disc: below six points an octagon of the disc's area
// (its corners a quarter point out, its sides a quarter point in, which the
// one-point smoothing hides), else the toolkit's circle.
void marker_disc(ImDrawList* list, ImVec2 c, float r, ImU32 col) {
  // sqrt(2π / (8 sin(2π / 8))): the octagon's circumradius over the disc's radius.
  constexpr float kOctagonOfSameArea = 1.0539f;
  if (r < 6) list->AddCircleFilled(c, r * kOctagonOfSameArea, col, 8);
  else list->AddCircleFilled(c, r, col);
}

}  // namespace

Rgba faded(Rgba c, float f) {
  const float a = std::clamp(float(c.a) * f + 0.5f, 0.0f, 255.0f);
  return {c.r, c.g, c.b, uint8_t(a)};
}

Point2 measure_text(FontId font, std::string_view text) {
  if (ImGui::GetCurrentContext()) return text_size(font, text);
  // No toolkit: an even estimate, so that boxes still have a size.
  size_t chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  return {float(chars) * font.size * 0.6f, font.size * 1.2f};
}

CanvasPainter::CanvasPainter(ImDrawList* list, Rect clip, bool recording)
    : list_(list), clips_{clip}, recording_(recording || !list) {}

void CanvasPainter::push_clip(Rect r) {
  const Rect c = clips_.back();
  r = {{std::max(r.min.x, c.min.x), std::max(r.min.y, c.min.y)}, {std::min(r.max.x, c.max.x), std::min(r.max.y, c.max.y)}};
  clips_.push_back(r);
  if (list_) list_->PushClipRect(iv(r.min), iv(r.max), false);
}

void CanvasPainter::pop_clip() {
  if (clips_.size() <= 1) return;
  clips_.pop_back();
  if (list_) list_->PopClipRect();
}

void CanvasPainter::line(Point2 a, Point2 b, Stroke s) {
  if (recording_) {
    PaintPrimitive p;
    p.kind = PaintPrimitive::Kind::Line;
    p.points = {a, b};
    p.width = s.width;
    p.colour = s.colour;
    record_.push_back(std::move(p));
  }
  if (list_ && visible(s.colour) && s.width > 0) list_->AddLine(iv(a), iv(b), packed(s.colour), s.width);
}

void CanvasPainter::dashed_line(Point2 a, Point2 b, Stroke s, float dash, float gap) {
  const float len = std::hypot(b.x - a.x, b.y - a.y);
  if (!(len > 0) || !(dash > 0) || !std::isfinite(len)) return;
  const float ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
  for (float t = 0; t < len && t < 1e5f; t += dash + gap) {
    const float e = std::min(t + dash, len);
    line({a.x + ux * t, a.y + uy * t}, {a.x + ux * e, a.y + uy * e}, s);
  }
}

void CanvasPainter::dashed_polyline(const std::vector<Point2>& pts, bool closed, Stroke s, float dash, float gap) {
  if (pts.size() < 2 || !(dash > 0) || !(gap >= 0)) return;
  const std::size_t n = closed ? pts.size() + 1 : pts.size();
  // `phase` is how far into the current dash-and-gap period the walk is.
  float phase = 0, drawn = 0;
  int pieces = 0;  // bounds the walk whatever the rounding
  for (std::size_t i = 1; i < n && drawn < 1e5f && pieces < 100000; ++i) {
    const Point2 a = pts[i - 1], b = pts[i % pts.size()];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(len)) return;
    if (!(len > 0)) continue;
    const float ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    for (float t = 0; t < len && ++pieces < 100000;) {
      const bool on = phase < dash;
      const float step = std::min(len - t, on ? dash - phase : dash + gap - phase);
      if (on) line({a.x + ux * t, a.y + uy * t}, {a.x + ux * (t + step), a.y + uy * (t + step)}, s);
      t += step, drawn += step, phase += step;
      if (phase >= dash + gap) phase = 0;
    }
  }
}

void CanvasPainter::polyline(const std::vector<Point2>& pts, bool closed, Stroke s) {
  if (pts.size() < 2) return;
  if (list_ && visible(s.colour) && s.width > 0)
    stroke_points(list_, reinterpret_cast<const ImVec2*>(pts.data()), int(pts.size()), packed(s.colour), closed, s.width);
  if (!recording_) return;
  PaintPrimitive p;
  p.kind = PaintPrimitive::Kind::Polyline;
  p.points = pts;
  p.closed = closed;
  p.width = s.width;
  p.colour = s.colour;
  record_.push_back(std::move(p));
}

void CanvasPainter::circle(Point2 c, float r, Stroke s) {
  if (recording_) {
    PaintPrimitive p;
    p.kind = PaintPrimitive::Kind::Circle;
    p.points = {c};
    p.radius = r;
    p.width = s.width;
    p.colour = s.colour;
    record_.push_back(std::move(p));
  }
  if (list_ && visible(s.colour)) list_->AddCircle(iv(c), r, packed(s.colour), 0, s.width);
}

void CanvasPainter::disc(Point2 c, float r, Rgba colour) {
  if (recording_) {
    PaintPrimitive p;
    p.kind = PaintPrimitive::Kind::Disc;
    p.points = {c};
    p.radius = r;
    p.colour = colour;
    record_.push_back(std::move(p));
  }
  if (list_ && visible(colour)) list_->AddCircleFilled(iv(c), r, packed(colour));
}

void CanvasPainter::dot(Point2 c, Rgba colour) {
  if (!dot_mark(list_, c, colour)) {
    disc(c, 3, colour);
    return;
  }
  if (!recording_) return;
  PaintPrimitive p;
  p.kind = PaintPrimitive::Kind::Disc;
  p.points = {c};
  p.radius = 3;
  p.colour = colour;
  record_.push_back(std::move(p));
}

void CanvasPainter::rect(Rect r, Stroke s, float rounding) {
  if (recording_) {
    PaintPrimitive p;
    p.kind = PaintPrimitive::Kind::Rect;
    p.rect = r;
    p.width = s.width;
    p.radius = rounding;
    p.colour = s.colour;
    record_.push_back(std::move(p));
  }
  if (list_ && visible(s.colour)) list_->AddRect(iv(r.min), iv(r.max), packed(s.colour), rounding, 0, s.width);
}

void CanvasPainter::filled_rect(Rect r, Rgba colour, float rounding) {
  if (recording_) {
    PaintPrimitive p;
    p.kind = PaintPrimitive::Kind::FilledRect;
    p.rect = r;
    p.radius = rounding;
    p.colour = colour;
    record_.push_back(std::move(p));
  }
  if (!list_ || !visible(colour)) return;
  if (rounding > 0 || !(r.width() * r.height() >= kFlatRectArea)) {
    list_->AddRectFilled(iv(r.min), iv(r.max), packed(colour), rounding);
    return;
  }
  const FlatFill flat(list_, colour);
  list_->AddRectFilled(iv(r.min), iv(r.max), packed(colour));
}

void CanvasPainter::opaque_rect(Rect r, Rgba colour) {
  if (!list_ || colour.a != 255) {
    filled_rect(r, colour);
    return;
  }
  if (recording_) {
    ImDrawList* list = list_;
    list_ = nullptr;
    filled_rect(r, colour);
    list_ = list;
  }
  fill_opaque_rect(list_, r, packed(colour));
}

void CanvasPainter::framed_rect(Rect r, Rgba fill, Stroke edge) {
  filled_rect(r, fill);
  const float d = edge.width / 2;
  const Rect inner{{r.min.x + d, r.min.y + d}, {r.max.x - d, r.max.y - d}};
  // The toolkit strokes a rectangle half a point inside the one it is given,
  // so the whole stroke, its smoothed edge included, lies on the fill.
  if (fill == edge.colour && fill.a == 255) {
    if (!recording_) return;
    PaintPrimitive p;
    p.kind = PaintPrimitive::Kind::Rect;
    p.rect = inner;
    p.width = edge.width;
    p.colour = edge.colour;
    record_.push_back(std::move(p));
    return;
  }
  rect(inner, edge);
}

void CanvasPainter::square_mark(Rect r, Rgba fill, Stroke edge) {
  if (!list_ || fill.a != 255 || !(edge.width > 0 && edge.width <= 4)) {
    framed_rect(r, fill, edge);
    return;
  }
  if (recording_) {
    ImDrawList* list = list_;
    list_ = nullptr;
    framed_rect(r, fill, edge);
    list_ = list;
  }
  // The pixels whose centres the square covers, as the toolkit's fill takes them.
  const float x0 = std::ceil(r.min.x - 0.5f), y0 = std::ceil(r.min.y - 0.5f);
  const float x1 = std::ceil(r.max.x - 0.5f), y1 = std::ceil(r.max.y - 0.5f);
  if (!(x1 > x0 && y1 > y0) || !std::isfinite(x0 + x1 + y0 + y1)) return;
  auto quad = [&](int k, ImU32 colour) {
    list_->PrimReserve(6, 4);
    list_->PrimRect(ImVec2(x0 + float(k), y0 + float(k)), ImVec2(x1 - float(k), y1 - float(k)), colour);
  };
  auto fits = [&](int k) { return x1 - x0 > float(2 * k) && y1 - y0 > float(2 * k); };
  int k = 0;
  // The toolkit strokes the edge centred width / 2 + 0.5 inside, a core of
  // width − 1 with a one-point ramp either side: ring k of pixels (from the
  // outside) holds the edge at coverage (width + 1) / 2 − |k − width / 2|.
  if (!(fill == edge.colour)) {
    const float w = edge.width;
    for (; fits(k); ++k) {
      const float cover = std::clamp((w + 1) / 2 - std::fabs(float(k) - w / 2), 0.0f, 1.0f);
      if (!(cover > 0)) break;
      quad(k, blend_over(fill, edge.colour, cover));
    }
  }
  if (fits(k)) quad(k, packed(fill));
}

std::optional<std::array<float, 4>> CanvasPainter::square_mark_pixels(Rect r, Rgba fill, Stroke edge) {
  if (fill.a != 255 || !(edge.width > 0 && edge.width <= 4)) return std::nullopt;
  const float x0 = std::ceil(r.min.x - 0.5f), y0 = std::ceil(r.min.y - 0.5f);
  const float x1 = std::ceil(r.max.x - 0.5f), y1 = std::ceil(r.max.y - 0.5f);
  if (!(x1 > x0 && y1 > y0) || !std::isfinite(x0 + x1 + y0 + y1)) return std::nullopt;
  return std::array<float, 4>{x0, y0, x1, y1};
}

void CanvasPainter::round_mark(Point2 c, float r, Rgba fill, Stroke edge) {
  if (recording_) {
    ImDrawList* list = list_;
    list_ = nullptr;
    disc(c, r, fill);
    circle(c, r, edge);
    list_ = list;
  }
  if (!list_) return;
  if (fill.a != 255 || edge.colour.a != 255 || !(edge.width >= 1 && edge.width <= 2) ||
      !(list_->Flags & ImDrawListFlags_AntiAliasedFill)) {
    if (visible(fill)) list_->AddCircleFilled(iv(c), r, packed(fill));
    if (visible(edge.colour)) list_->AddCircle(iv(c), r, packed(edge.colour), 0, edge.width);
    return;
  }
  // The toolkit strokes the circle on radius r − 0.5, its ink falling off
  // over one point past the core (width − 1) on either side, or linearly
  // either side of a one-point line: the edge disc's smoothed rim (one point
  // across) ends where the stroke's ink ends outside, the fill disc's where
  // it ends inside.
  const float outer = r - 0.5f + edge.width / 2, inner = r - 0.5f - edge.width / 2;
  marker_disc(list_, iv(c), outer, packed(edge.colour));
  if (inner > 0 && !(fill == edge.colour)) marker_disc(list_, iv(c), inner, packed(fill));
}

namespace {

bool convex(const std::vector<Point2>& pts) {
  int sign = 0;
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
    const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (cross == 0) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

}  // namespace

void CanvasPainter::filled_polygon(const std::vector<Point2>& pts, Rgba colour) {
  if (pts.size() < 3) return;
  for (auto q : pts)
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return;
  if (recording_) {
    PaintPrimitive p;
    p.kind = PaintPrimitive::Kind::FilledPolygon;
    p.points = pts;
    p.colour = colour;
    record_.push_back(std::move(p));
  }
  if (!list_ || !visible(colour)) return;
  const ImU32 col = packed(colour);
  if (convex(pts)) {
    list_->AddConvexPolyFilled(reinterpret_cast<const ImVec2*>(pts.data()), int(pts.size()), col);
    return;
  }
  // A fan around the mean of the corners; the outline drawn over it smooths the edge.
  Point2 mid{0, 0};
  for (auto q : pts) mid = {mid.x + q.x, mid.y + q.y};
  mid = {mid.x / float(pts.size()), mid.y / float(pts.size())};
  for (std::size_t i = 0; i < pts.size(); ++i)
    list_->AddTriangleFilled(iv(mid), iv(pts[i]), iv(pts[(i + 1) % pts.size()]), col);
}

Rect CanvasPainter::text(Point2 pos, TextAnchor anchor, FontId font, Rgba colour, std::string_view s) {
  const Point2 size = measure_text(font, s);
  Point2 tl = pos;
  switch (anchor) {
    case TextAnchor::LeftTop: break;
    case TextAnchor::CentreTop: tl.x -= size.x / 2; break;
    case TextAnchor::LeftCentre: tl.y -= size.y / 2; break;
    case TextAnchor::CentreCentre: tl = {pos.x - size.x / 2, pos.y - size.y / 2}; break;
    case TextAnchor::RightCentre: tl = {pos.x - size.x, pos.y - size.y / 2}; break;
    case TextAnchor::LeftBottom: tl.y -= size.y; break;
  }
  Rect box{tl, {tl.x + size.x, tl.y + size.y}};
  // Through the kit, so that the text is recorded for the scripted mode too.
  if (ImGui::GetCurrentContext()) box = paint_text(list_, font, tl, colour, s);
  PaintPrimitive p;
  p.kind = PaintPrimitive::Kind::Text;
  p.rect = box;
  p.text = std::string(s);
  p.font = font;
  p.colour = colour;
  record_.push_back(std::move(p));
  return box;
}

Rect CanvasPainter::upward_text(Point2 origin, FontId font, Rgba colour, std::string_view s) {
  const Point2 size = measure_text(font, s);
  if (ImGui::GetCurrentContext() && list_) {
    const int first = list_->VtxBuffer.Size;
    paint_text(list_, font, origin, colour, s);
    // A quarter turn against the clock about the layout origin: (dx, dy) → (dy, −dx).
    for (int i = first; i < list_->VtxBuffer.Size; ++i) {
      ImDrawVert& v = list_->VtxBuffer[i];
      const float dx = v.pos.x - origin.x, dy = v.pos.y - origin.y;
      v.pos = ImVec2(origin.x + dy, origin.y - dx);
    }
  }
  PaintPrimitive p;
  p.kind = PaintPrimitive::Kind::Text;
  p.rect = {{origin.x, origin.y - size.x}, {origin.x + size.y, origin.y}};
  p.text = std::string(s);
  p.font = font;
  p.colour = colour;
  const Rect box = p.rect;
  record_.push_back(std::move(p));
  return box;
}

namespace {
constexpr std::size_t kMaxMeshVertices = 65535;

}  // namespace

MeshBounds mesh_bounds(const Tessellation& t) {
  const std::size_t vertices = t.vertex_count();
  constexpr float inf = std::numeric_limits<float>::infinity();
  MeshBounds b{inf, inf, -inf, -inf, false};
  for (std::size_t i = 0; i < vertices; ++i) {
    b.x0 = std::min(b.x0, t.xy[2 * i]), b.x1 = std::max(b.x1, t.xy[2 * i]);
    b.y0 = std::min(b.y0, t.xy[2 * i + 1]), b.y1 = std::max(b.y1, t.xy[2 * i + 1]);
  }
  b.shared_vertices = vertices <= kMaxMeshVertices &&
                      std::all_of(t.indices.begin(), t.indices.end(), [&](uint32_t i) { return i < vertices; });
  return b;
}

void append_mesh_piece(Tessellation& whole, std::vector<MeshPiece>& pieces, const Tessellation& part, double dx,
                       double dy, double s) {
  MeshPiece piece;
  piece.first_vertex = uint32_t(whole.vertex_count());
  piece.first_index = uint32_t(whole.indices.size());
  Tessellation own;
  own.xy.reserve(part.xy.size());
  for (std::size_t k = 0; k + 1 < part.xy.size(); k += 2) {
    own.xy.push_back(float(dx + double(part.xy[k]) * s));
    own.xy.push_back(float(dy + double(part.xy[k + 1]) * s));
  }
  own.indices = part.indices;
  piece.bounds = mesh_bounds(own);
  piece.vertex_count = uint32_t(own.vertex_count());
  piece.index_count = uint32_t(own.indices.size());
  whole.xy.insert(whole.xy.end(), own.xy.begin(), own.xy.end());
  for (const uint32_t i : own.indices) whole.indices.push_back(piece.first_vertex + i);
  pieces.push_back(piece);
}

void CanvasPainter::mesh(const Tessellation& t, float ox, float oy, float scale, Rgba colour) {
  if (t.triangle_count() == 0) return;
  mesh(t, ox, oy, scale, colour, list_ && visible(colour) ? mesh_bounds(t) : MeshBounds{});
}

void CanvasPainter::mesh(const Tessellation& t, float ox, float oy, float scale, Rgba colour, const MeshBounds& b) {
  const std::size_t triangles = t.triangle_count();
  if (triangles == 0) return;
  record_mesh(ox, oy, scale, colour, triangles);
  if (!list_ || !visible(colour)) return;
  // Glyphs of the text line beyond the canvas are not sent to the toolkit.
  const std::size_t vertices = t.vertex_count();
  if (placed_in_clip(b, ox, oy, scale) == 0) return;
  const ImVec2 uv = list_->_Data->TexUvWhitePixel;
  const ImU32 col = packed(colour);
  const FlatFill flat(list_, colour);
  // Each vertex written once and shared by its triangles, as the fill has
  // it: the software renderer transforms every vertex sent, and a fill has
  // about a third as many vertices as corners.
  if (b.shared_vertices) {
    write_shared_vertices(t.xy.data(), vertices, t.indices.data(), t.indices.size(), 0, ox, oy, scale, col);
    return;
  }
  // Larger fills (or one with a stray index): chunks of whole triangles, each
  // written with its own corners, so that no chunk needs more than 65 535
  // vertices.
  constexpr std::size_t kChunkTriangles = kMaxMeshVertices / 3;
  for (std::size_t first = 0; first < triangles; first += kChunkTriangles) {
    const std::size_t n = std::min(kChunkTriangles, triangles - first);
    list_->PrimReserve(int(n * 3), int(n * 3));
    const ImDrawIdx base = ImDrawIdx(list_->_VtxCurrentIdx);
    for (std::size_t k = 0; k < n * 3; ++k) {
      const uint32_t i = t.indices[first * 3 + k];
      const float x = i < vertices ? t.xy[2 * i] : 0, y = i < vertices ? t.xy[2 * i + 1] : 0;
      list_->PrimWriteVtx(ImVec2(ox + x * scale, oy - y * scale), uv, col);
      list_->PrimWriteIdx(ImDrawIdx(base + k));
    }
  }
}

void CanvasPainter::record_mesh(float ox, float oy, float scale, Rgba colour, std::size_t triangles) {
  if (!recording_) return;
  PaintPrimitive p;
  p.kind = PaintPrimitive::Kind::Mesh;
  p.points = {{ox, oy}};
  p.radius = scale;
  p.colour = colour;
  p.triangles = triangles;
  record_.push_back(std::move(p));
}

int CanvasPainter::placed_in_clip(const MeshBounds& b, float ox, float oy, float scale) const {
  const Rect c = clips_.back();
  const float left = ox + std::min(b.x0 * scale, b.x1 * scale), right = ox + std::max(b.x0 * scale, b.x1 * scale);
  const float top = oy - std::max(b.y0 * scale, b.y1 * scale), bottom = oy - std::min(b.y0 * scale, b.y1 * scale);
  if (right < c.min.x - 1 || left > c.max.x + 1 || bottom < c.min.y - 1 || top > c.max.y + 1) return 0;
  return left >= c.min.x - 1 && right <= c.max.x + 1 && top >= c.min.y - 1 && bottom <= c.max.y + 1 ? 2 : 1;
}

void CanvasPainter::write_shared_vertices(const float* xy, std::size_t vertices, const uint32_t* indices,
                                          std::size_t count, uint32_t first_vertex, float ox, float oy, float scale,
                                          uint32_t col) {
  list_->PrimReserve(int(count), int(vertices));
  const ImVec2 uv = list_->_Data->TexUvWhitePixel;
  // Through local pointers, as PrimWriteVtx and PrimWriteIdx write, so that
  // the loops need not reload the list's write pointers.
  const ImDrawIdx base = ImDrawIdx(list_->_VtxCurrentIdx - first_vertex);
  ImDrawVert* out = list_->_VtxWritePtr;
  for (std::size_t i = 0; i < vertices; ++i, ++out) {
    out->pos = ImVec2(ox + xy[2 * i] * scale, oy - xy[2 * i + 1] * scale);
    out->uv = uv;
    out->col = col;
  }
  list_->_VtxWritePtr = out;
  list_->_VtxCurrentIdx += unsigned(vertices);
  ImDrawIdx* idx = list_->_IdxWritePtr;
  for (std::size_t k = 0; k < count; ++k) idx[k] = ImDrawIdx(base + indices[k]);
  list_->_IdxWritePtr = idx + count;
}

void CanvasPainter::mesh_pieces(const Tessellation& t, const std::vector<MeshPiece>& pieces, float ox, float oy,
                                float scale, Rgba colour, const MeshBounds& b) {
  const bool pieces_alone =
      std::all_of(pieces.begin(), pieces.end(), [](const MeshPiece& piece) { return piece.bounds.shared_vertices; });
  if (!b.shared_vertices && !pieces_alone) {
    mesh(t, ox, oy, scale, colour, b);
    return;
  }
  const std::size_t triangles = t.triangle_count();
  if (triangles == 0) return;
  record_mesh(ox, oy, scale, colour, triangles);
  if (!list_ || !visible(colour)) return;
  const int where = placed_in_clip(b, ox, oy, scale);
  if (where == 0) return;
  const ImU32 col = packed(colour);
  const FlatFill flat(list_, colour);
  if (where == 2 && b.shared_vertices) {
    write_shared_vertices(t.xy.data(), t.vertex_count(), t.indices.data(), t.indices.size(), 0, ox, oy, scale, col);
    return;
  }
  for (const MeshPiece& piece : pieces)
    if (piece.index_count > 0 && placed_in_clip(piece.bounds, ox, oy, scale) != 0)
      write_shared_vertices(t.xy.data() + 2 * std::size_t(piece.first_vertex), piece.vertex_count,
                            t.indices.data() + piece.first_index, piece.index_count, piece.first_vertex, ox, oy, scale,
                            col);
}

void CanvasPainter::image(uint64_t texture, const std::array<Point2, 4>& q, Rgba tint) {
  for (auto c : q)
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
  if (recording_) {
    PaintPrimitive p;
    p.kind = PaintPrimitive::Kind::Image;
    p.points.assign(q.begin(), q.end());
    p.colour = tint;
    p.texture = texture;
    record_.push_back(std::move(p));
  }
  if (!list_ || !visible(tint)) return;
  list_->AddImageQuad(ImTextureID(intptr_t(texture)), iv(q[0]), iv(q[1]), iv(q[2]), iv(q[3]), ImVec2(0, 0), ImVec2(1, 0),
                      ImVec2(1, 1), ImVec2(0, 1), packed(tint));
}

void CanvasPainter::stroke_path(const Path& path, float ox, float oy, float scale, Stroke s) {
  const bool none = !(s.width > 0) || s.colour.a == 0;
  for (const auto& pl : flatten_path(path, ox, oy, scale)) {
    if (none) continue;
    std::vector<Point2> pts;
    pts.reserve(pl.points.size());
    for (auto [x, y] : pl.points) pts.push_back({x, y});
    polyline(pts, pl.closed, s);
  }
}

bool dot_mark(ImDrawList* list, Point2 c, Rgba colour) {
  if (!list || !ImGui::GetCurrentContext() || list->_CmdHeader.TextureId != ImGui::GetIO().Fonts->TexID) return false;
  const std::optional<DotSprite> sprite = dot_sprite();
  if (!sprite || !std::isfinite(c.x) || !std::isfinite(c.y)) return false;
  if (!visible(colour)) return true;
  const float half = float(kDotSpriteSize) / 2;
  list->PrimReserve(6, 4);
  list->PrimRectUV(ImVec2(c.x - half, c.y - half), ImVec2(c.x + half, c.y + half), ImVec2(sprite->u0, sprite->v0),
                   ImVec2(sprite->u1, sprite->v1), packed(colour));
  return true;
}

double fill_tolerance(float scale) { return std::clamp(0.2 / std::max(double(scale), 1e-9), 0.002, 2.0); }

void CanvasPainter::fill_path(const Path& path, float ox, float oy, float scale, Rgba colour) {
  mesh(tessellate_outline(path, fill_tolerance(scale)), ox, oy, scale, colour);
}

}  // namespace quillora::ui
