/*
 * Paints the editing marks of one layer through a CanvasPainter, with positions converted from
 * glyph units to screen points while marker sizes stay fixed in points at each zoom.
 * paint_point_marks runs the passes in stacking order, and the contour pass takes one of two
 * routes: straight to the painter, or through MarkCache, which draws a contour into a scratch
 * list, copies the vertices out and replays them on later frames. A cached contour is reused only
 * while the shared Setup and its own entry both compare equal, so whatever newly influences a
 * mark's look must join one of those comparisons. MarkCache also keeps the outline's path and
 * stroke by contour, and its marks and strokes share one scratch list, which is emptied before
 * each use.
 */
#include "app/ui/canvas/canvas_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/edit/snapping.h"
#include "core/model/outline.h"
#include "core/outline/edit_point.h"

namespace quillora {
namespace {

using ui::Point2;

using ui::Stroke;

// The view's conversion takes care of zoom, offset and the direction of y, so the marks below add
// their sizes in points only after this call.
Point2 screen(const MarkContext& c, double x, double y) { return c.view.to_screen(x, y); }
Point2 screen(const MarkContext& c, const Node& n) { return c.view.to_screen(n.x, n.y); }

// The half is half the side: a half of 3.5 gives a square 7 points wide.
ui::Rect square(Point2 p, float half) { return {{p.x - half, p.y - half}, {p.x + half, p.y + half}}; }

// A rectangle stroked with its whole width inside (inset > 0) or outside
// (inset < 0) its edge.
ui::Rect inset(ui::Rect r, float d) { return {{r.min.x + d, r.min.y + d}, {r.max.x - d, r.max.y - d}}; }

// Here r is the distance from the centre to a corner, not half a side, and the corners run
// clockwise on screen from the top.
std::vector<Point2> diamond(Point2 p, float r) {
  return {{p.x, p.y - r}, {p.x + r, p.y}, {p.x, p.y + r}, {p.x - r, p.y}};
}

// Four points R from p straight up, right, down and left, with inner corners
// at (±2.1213202, ±2.1213202), clockwise on screen from the top.
std::vector<Point2> star(Point2 p, float R) {
  const float k = 2.1213202f;
  return {{p.x, p.y - R}, {p.x + k, p.y - k}, {p.x + R, p.y}, {p.x + k, p.y + k},
          {p.x, p.y + R}, {p.x - k, p.y + k}, {p.x - R, p.y}, {p.x - k, p.y - k}};
}

// Gives an off-curve node at most one line, to a neighbouring on-curve node, the previous one
// being preferred. In on, off, off, on the nodes 1 and 2 are tied to 0 and 3; in on, off, on the
// middle node is tied to 0 only. An off-curve node between two others of its kind gets no line.
void handle_lines(const MarkContext& c, const Contour& ct, ui::CanvasPainter& p) {
  const auto& nodes = ct.nodes;
  const std::size_t n = nodes.size();
  // Below two nodes there is no neighbour, and the reads of nodes 1 and n - 1 further down rely on
  // this check.
  if (n < 2) return;
  const Stroke s{1.0f, c.palette.text_faint};
  auto on = [&](std::size_t i) { return is_on_curve(nodes[i].kind); };
  for (std::size_t j = 0; j < n; ++j) {
    if (on(j)) continue;
    std::optional<std::size_t> to;
    // Node 0 has a previous node only on a closed contour, where it is the last one; otherwise
    // node 1 is tried.
    if (j == 0) {
      if (ct.closed && on(n - 1)) to = n - 1;
      else if (on(1)) to = 1;
    } else if (on(j - 1)) {
      to = j - 1;
    } else {
      // The node after the last is node 0, which counts as a neighbour only when the contour is
      // closed.
      const std::size_t k = j + 1 < n ? j + 1 : 0;
      if ((j + 1 < n || ct.closed) && on(k)) to = k;
    }
    if (to) p.line(screen(c, nodes[j]), screen(c, nodes[*to]), s);
  }
}

// Shows where the contour starts and which way it runs, by a triangle just ahead of the first
// segment's start. A contour with no segments, or whose first segment has no usable direction,
// gets none.
void start_arrow(const MarkContext& c, const Contour& ct, ui::CanvasPainter& p) {
  const auto segments = contour_segments(ct);
  if (segments.empty()) return;
  const Segment& sg = segments.front();
  const Point p0 = sg.start;
  Point d;
  switch (sg.kind) {
    case SegmentKind::Line: d = {sg.p1.x - p0.x, sg.p1.y - p0.y}; break;
    case SegmentKind::Quad: d = {sg.p2.x - p0.x, sg.p2.y - p0.y}; break;
    case SegmentKind::Cubic:
      // This is the cubic's derivative at its start. It vanishes when the first handle lies on the
      // start point, and the chord to the end then gives the direction.
      d = {3 * (sg.p1.x - p0.x), 3 * (sg.p1.y - p0.y)};
      if (std::hypot(d.x, d.y) < 1e-6) d = {sg.p3.x - p0.x, sg.p3.y - p0.y};
      break;
  }
  const double len = std::hypot(d.x, d.y);
  // Written as a negation so that a NaN length returns here as well, before the divisions by len.
  if (!(len > 1e-6)) return;
  // The direction is found on screen by converting the start and a point one unit further on,
  // which lets the view settle the direction of y. Normalising it again removes the zoom, so the
  // arrow keeps its size.
  const Point2 a = screen(c, p0.x, p0.y), b = screen(c, p0.x + d.x / len, p0.y + d.y / len);
  Point2 u{b.x - a.x, b.y - a.y};
  const float ul = std::hypot(u.x, u.y);
  // If the two points coincide on screen, u stays zero and the triangle shrinks to a point instead
  // of dividing by zero.
  if (ul > 0) u = {u.x / ul, u.y / ul};
  const Point2 v{-u.y, u.x};
  // The tip is 16 points from the start and the base 9 points, with a half width of 4. For a
  // contour leaving to the right from (100, 50) that gives (116, 50), (109, 54) and (109, 46).
  p.filled_polygon({{a.x + 16 * u.x, a.y + 16 * u.y},
                    {a.x + 9 * u.x + 4 * v.x, a.y + 9 * u.y + 4 * v.y},
                    {a.x + 9 * u.x - 4 * v.x, a.y + 9 * u.y - 4 * v.y}},
                   c.palette.text_faint);
}

// A node's marker as it is painted: its shape, size and colours, and the
// accent ring of a hovered node.
struct Marker {
  enum class Shape : uint8_t { Handle, Diamond, Square, Star, Round } shape = Shape::Square;
  Point2 at;
  float size = 0;  // radius, or half the square's side
  ui::Rgba fill;
  Stroke edge;
  bool hovered = false;
};

// Decides a node's look without drawing it, so that node_markers can compare markers before
// painting. The order of the branches is the precedence: off-curve, spiro, star, smooth, then
// corner, so a star node on a spiro contour appears as a diamond or a square. Off-curve nodes of a
// spiro contour yield nothing, in keeping with contour_marks, which leaves out their handle lines.
std::optional<Marker> marker_of(const MarkContext& c, std::size_t ci, const Contour& ct, std::size_t ni, bool spiro) {
  using Shape = Marker::Shape;
  const ui::Palette& pal = c.palette;
  const Node& node = ct.nodes[ni];
  const bool on = is_on_curve(node.kind);
  if (spiro && !on) return std::nullopt;
  const bool selected = c.editor.node_selection.count(NodeRef{ci, ni}) != 0;
  const bool hovered = c.hover.kind == HoverKind::Node && c.hover.a == ci && c.hover.b == ni;
  Marker m;
  m.at = screen(c, node);
  m.fill = selected ? pal.accent : pal.panel;
  m.hovered = hovered;
  const ui::Rgba edge = selected ? pal.accent : pal.text_strong;
  if (!on) {
    m.shape = Shape::Handle;
    m.size = selected ? 4.0f : 3.0f;
    // A handle shows hover by its edge colour; paint_marker draws no ring for this shape although
    // hovered stays set.
    m.edge = {1.0f, selected || hovered ? pal.accent : pal.text_muted};
  } else if (spiro) {
    // A spiro node shows the hover in its edge, with no ring.
    m.hovered = false;
    m.edge = {1.5f, selected || hovered ? pal.accent : pal.text_strong};
    m.shape = node.smooth ? Shape::Diamond : Shape::Square;
    m.size = node.smooth ? (selected ? 6.0f : 5.0f) : (selected ? 4.8f : 4.0f);
  } else if (node.star) {
    m.shape = Shape::Star;
    m.size = selected ? 7.5f : 6.5f;
    m.edge = {1.5f, edge};
  } else if (node.smooth) {
    m.shape = Shape::Round;
    m.size = selected ? 5.0f : 4.0f;
    m.edge = {1.5f, edge};
  } else {
    m.shape = Shape::Square;
    m.size = selected ? 4.5f : 3.5f;
    m.edge = {1.5f, edge};
  }
  return m;
}

// The hover ring lies 3 points beyond the marker's size: a selected star of 7.5 gets a ring of
// radius 10.5. Handles and diamonds have none.
void paint_marker(const Marker& m, const ui::Palette& pal, ui::CanvasPainter& p) {
  using Shape = Marker::Shape;
  switch (m.shape) {
    case Shape::Handle: p.round_mark(m.at, m.size, m.fill, m.edge); return;
    case Shape::Diamond: {
      const auto d = diamond(m.at, m.size);
      p.filled_polygon(d, m.fill);
      p.polyline(d, true, m.edge);
      return;
    }
    case Shape::Star: {
      const auto st = star(m.at, m.size);
      p.filled_polygon(st, m.fill);
      p.polyline(st, true, m.edge);
      if (m.hovered) p.circle(m.at, m.size + 3, {1.0f, pal.accent});
      return;
    }
    case Shape::Round:
      p.round_mark(m.at, m.size, m.fill, m.edge);
      if (m.hovered) p.circle(m.at, m.size + 3, {1.0f, pal.accent});
      return;
    case Shape::Square:
      p.square_mark(square(m.at, m.size), m.fill, m.edge);
      if (m.hovered) p.rect(square(m.at, m.size + 3), {1.0f, pal.accent});
      return;
  }
}

// Collects the markers first and paints them second, since whether a square is needed depends on
// those that come after it. Painting follows node order, so a later node lies over an earlier one.
void node_markers(const MarkContext& c, std::size_t ci, const Contour& ct, bool spiro, ui::CanvasPainter& p) {
  std::vector<Marker> markers;
  markers.reserve(ct.nodes.size());
  for (std::size_t ni = 0; ni < ct.nodes.size(); ++ni)
    if (auto m = marker_of(c, ci, ct, ni, spiro)) markers.push_back(*m);
  // Drawing into a list (with no record to keep), a square left wholly
  // under a later square of the same pixels, both of opaque quads, is not
  // drawn: the later one paints over every pixel of it whatever lies between.
  // Dense nodes seen from afar (many to a pixel) then cost a marker a pixel.
  std::vector<bool> hidden(markers.size(), false);
  if (p.draw_list() && !p.recording()) {
    std::set<std::array<float, 4>> later;
    // Walks from the last marker to the first, so that the set holds just the squares painted
    // after the current one. The decrement inside the test lets the unsigned index end at 0
    // without wrapping.
    for (std::size_t k = markers.size(); k-- > 0;) {
      const Marker& m = markers[k];
      if (m.shape != Marker::Shape::Square) continue;
      const auto pixels = ui::CanvasPainter::square_mark_pixels(square(m.at, m.size), m.fill, m.edge);
      // With no pixel rectangle to compare, a square neither hides another nor is hidden.
      if (!pixels) continue;
      // A hovered square is kept because its ring reaches outside the pixels that the later square
      // covers.
      hidden[k] = !m.hovered && later.count(*pixels) != 0;
      later.insert(*pixels);
    }
  }
  for (std::size_t k = 0; k < markers.size(); ++k)
    if (!hidden[k]) paint_marker(markers[k], c.palette, p);
}

// One contour's marks: handle lines (not on a spiro contour), the start
// arrow, the node markers.
void contour_marks(const MarkContext& c, std::size_t ci, bool spiro, ui::CanvasPainter& p) {
  const Contour& ct = c.layer.contours[ci];
  // Calls are in stacking order: the markers come last so that they cover the ends of the handle
  // lines.
  if (!spiro) handle_lines(c, ct, p);
  start_arrow(c, ct, p);
  node_markers(c, ci, ct, spiro, p);
}

}  // namespace

// Vertices a painting left in a scratch list, with the draw commands they
// came in (a list of 16-bit indices starts a command every 64 Ki vertices):
// vertices and indices of each, the indices counted from the command's first
// vertex.
struct MarkCache::Kept {
  // draw() measures its shift from this point, so it has to be the origin in force when the
  // vertices were made.
  Point2 origin;  // the origin they were drawn at
  std::vector<ImDrawVert> vertices;
  std::vector<ImDrawIdx> indices;
  // Each pair is a vertex count and an index count. The pieces follow one another in the two
  // arrays, so draw() has to go through them in order.
  std::vector<std::pair<int, int>> pieces;

  // Copies the buffers, because the scratch list is emptied for the next contour that is drawn.
  void take(const ImDrawList& s, Point2 at) {
    origin = at;
    vertices.assign(s.VtxBuffer.begin(), s.VtxBuffer.end());
    indices.assign(s.IdxBuffer.begin(), s.IdxBuffer.end());
    pieces.clear();
    for (int k = 0; k < s.CmdBuffer.Size; ++k) {
      const ImDrawCmd& cmd = s.CmdBuffer[k];
      // A command does not store its vertex count, so it is taken from where the next one starts.
      // With offsets 0 and 60000 in a buffer of 70000 vertices the counts are 60000 and 10000.
      const int end = k + 1 < s.CmdBuffer.Size ? int(s.CmdBuffer[k + 1].VtxOffset) : s.VtxBuffer.Size;
      // Commands with neither vertices nor indices, such as the one a freshly reset list begins
      // with, are left out.
      if (end > int(cmd.VtxOffset) || cmd.ElemCount > 0) pieces.push_back({end - int(cmd.VtxOffset), int(cmd.ElemCount)});
    }
  }

  // Into the list, moved from `origin` to `at`: the setup keeps the
  // origin's fraction, so the move is by whole points, exactly.
  void draw(ImDrawList& list, Point2 at) const {
    const float dx = at.x - origin.x, dy = at.y - origin.y;
    const ImDrawVert* v = vertices.data();
    const ImDrawIdx* i = indices.data();
    for (const auto& [nv, ni] : pieces) {
      // Reserving may start a new command and set the current index back to 0, and may move the
      // buffers. The base and the write pointers are therefore read after this call.
      list.PrimReserve(ni, nv);
      const unsigned base = list._VtxCurrentIdx;
      ImDrawVert* to = list._VtxWritePtr;
      if (dx == 0 && dy == 0) {
        std::copy(v, v + nv, to);
      } else {
        for (int k = 0; k < nv; ++k) {
          to[k] = v[k];
          // Only positions move; texture coordinates and colours are kept as they were copied.
          to[k].pos.x += dx;
          to[k].pos.y += dy;
        }
      }
      ImDrawIdx* out = list._IdxWritePtr;
      // Kept indices count from their piece's first vertex, so with a base of 500 the indices 0,
      // 1, 2 become 500, 501, 502.
      for (int k = 0; k < ni; ++k) out[k] = ImDrawIdx(base + i[k]);
      // PrimReserve makes room but leaves the write position alone. Without these three advances
      // the next primitive would overwrite this piece and reuse its indices.
      list._VtxWritePtr += nv;
      list._IdxWritePtr += ni;
      list._VtxCurrentIdx += unsigned(nv);
      v += nv;
      i += ni;
    }
  }
};

// The marks of one contour with the inputs they were drawn from. Entries are found by contour
// index, and paint() compares each input before it reuses the vertices.
struct MarkCache::Entry {
  // False for a slot that resize() has just made, which forces the first drawing.
  bool valid = false;
  // A full copy compared by value, so edits need not notify the cache.
  Contour contour;
  bool spiro = false;
  std::vector<std::size_t> selected;  // the contour's selected nodes, in order
  std::optional<std::size_t> hovered;
  Kept kept;
};

// Selection, hover and spiro state are absent because the stroke depends on the contour and the
// Setup alone.
struct MarkCache::StrokeEntry {
  bool valid = false;
  Contour contour;
  Kept kept;
};

// The inputs common to all entries, taken as a snapshot from the list about to be drawn into.
// paint() leaves the stroke at its default and stroke_contours() leaves the palette so, and each
// has its own Setup, so a change in one does not drop the entries of the other.
struct MarkCache::Setup {
  ui::Palette palette;
  ui::Stroke stroke;
  float zoom = 0;
  Point offset;
  // The whole part of the origin is not compared. A pan from 100.25 to 140.25 keeps the fraction
  // 0.25, so the entries survive and draw() moves them by 40.
  Point2 fraction;
  const ImDrawListSharedData* data = nullptr;
  ImDrawListFlags flags = 0;
  float fringe = 0;
  // The texture coordinates are copied, not reached through the pointer, because the atlas may be
  // rebuilt while the shared data stays at the same address.
  ImVec2 white;
  ImVec4 line;
  float circle_error = 0;

  Setup(const ui::Palette& p, ui::Stroke s, const CanvasView& view, Point2 origin, const ImDrawList& list)
      : palette(p), stroke(s), zoom(view.zoom), offset(view.offset), fraction{fraction_of(origin.x), fraction_of(origin.y)},
        data(list._Data), flags(list.Flags), fringe(list._FringeScale) {
    // Without shared data the texture fields keep their defaults instead of being read through a
    // null pointer.
    if (!data) return;
    white = data->TexUvWhitePixel;
    line = data->TexUvLines[1];
    circle_error = data->CircleSegmentMaxError;
  }
  // Floats are compared exactly, so the slightest change of zoom counts as a new set-up.
  bool operator==(const Setup& o) const {
    return palette == o.palette && stroke.width == o.stroke.width && stroke.colour == o.stroke.colour &&
           zoom == o.zoom && offset.x == o.offset.x && offset.y == o.offset.y && fraction == o.fraction &&
           data == o.data && flags == o.flags && fringe == o.fringe && white.x == o.white.x && white.y == o.white.y &&
           line.x == o.line.x && line.y == o.line.y && line.z == o.line.z && line.w == o.line.w &&
           circle_error == o.circle_error;
  }
  // The fraction of a point of an origin coordinate: exact in floats.
  static float fraction_of(float v) { return v - std::floor(v); }
};

// Constructor and destructor are defined here because the header only declares the nested types
// and the draw list, while the vectors and unique_ptrs need them complete.
MarkCache::MarkCache() = default;
MarkCache::~MarkCache() = default;

namespace {

// A scratch list with the set-up of `list`, empty.
ImDrawList& fresh_scratch(std::unique_ptr<ImDrawList>& scratch, const ImDrawList& list) {
  // The list is built again only for other shared data; otherwise it is reused. The returned
  // reference shows new contents after the next call, so callers take their copy first.
  if (!scratch || scratch->_Data != list._Data) scratch = std::make_unique<ImDrawList>(list._Data);
  // The reset also puts the flags and the fringe scale back to defaults, so the two assignments
  // have to come after it.
  scratch->_ResetForNewFrame();
  scratch->Flags = list.Flags;
  scratch->_FringeScale = list._FringeScale;
  return *scratch;
}

}  // namespace

// Appends the marks of every contour to the list, drawing anew only those whose entry no longer
// matches. Fresh and kept marks both reach the list through Kept::draw, in contour order.
void MarkCache::paint(const MarkContext& c, ImDrawList& list) {
  Setup setup(c.palette, {}, c.view, c.view.origin, list);
  if (!setup_ || !(*setup_ == setup)) {
    entries_.clear();
    setup_ = std::make_unique<Setup>(std::move(setup));
  }
  const std::vector<std::size_t> spiro = spiro_contours(c.layer);
  const std::size_t n = c.layer.contours.size();
  // Entries go by position. Removing a contour from the middle makes the following ones meet their
  // neighbour's entry and, unless equal, be drawn anew.
  entries_.resize(n);
  drawn_ = 0;
  // One cursor walks the selection alongside the contours, which relies on the selection being
  // ordered by contour.
  auto selected = c.editor.node_selection.begin();
  const auto selection_end = c.editor.node_selection.end();
  for (std::size_t ci = 0; ci < n; ++ci) {
    Entry& e = entries_[ci];
    const Contour& ct = c.layer.contours[ci];
    const bool is_spiro = std::find(spiro.begin(), spiro.end(), ci) != spiro.end();
    const std::optional<std::size_t> hovered =
        c.hover.kind == HoverKind::Node && c.hover.a == ci ? std::optional<std::size_t>(c.hover.b) : std::nullopt;
    while (selected != selection_end && selected->contour < ci) ++selected;
    // From first to the advanced cursor lie this contour's selected nodes. With (0, 2), (2, 1),
    // (2, 4) selected, contour 1 gets an empty range and contour 2 gets nodes 1 and 4.
    auto first = selected;
    while (selected != selection_end && selected->contour == ci) ++selected;
    // Given both ends of both ranges, std::equal also answers false when the lengths differ.
    const bool same_selection = std::equal(first, selected, e.selected.begin(), e.selected.end(),
                                           [](const NodeRef& r, std::size_t k) { return r.node == k; });
    // The node by node comparison stands last, so it is skipped when a cheaper test has already
    // failed.
    if (!e.valid || e.spiro != is_spiro || e.hovered != hovered || !same_selection || !(e.contour == ct)) {
      ImDrawList& s = fresh_scratch(scratch_, list);
      ui::CanvasPainter painter(&s, c.view.area, false);
      contour_marks(c, ci, is_spiro, painter);
      e.valid = true;
      e.contour = ct;
      e.spiro = is_spiro;
      e.hovered = hovered;
      e.selected.clear();
      for (auto it = first; it != selected; ++it) e.selected.push_back(it->node);
      e.kept.take(s, c.view.origin);
      ++drawn_;
    }
    e.kept.draw(list, c.view.origin);
  }
}

// Returns a reference to the cache's own path, which a later call may rewrite.
const Path& MarkCache::outline(const Layer& layer) {
  if (layer.ink) {
    // The pieces describe an uninked outline, so they are dropped, and the cleared flag makes the
    // next uninked call join its path afresh.
    pieces_.clear();
    outline_kept_ = false;
    outline_ = layer_outline_path(layer);
    return outline_;
  }
  // The count is compared too: removing the last contour alters no remaining piece, yet its
  // elements must leave the joined path.
  bool changed = !outline_kept_ || pieces_.size() != layer.contours.size();
  pieces_.resize(layer.contours.size());
  for (std::size_t i = 0; i < layer.contours.size(); ++i) {
    const Contour& ct = layer.contours[i];
    if (pieces_[i] && pieces_[i]->contour == ct) continue;
    pieces_[i] = OutlinePiece{ct, contour_path(ct)};
    changed = true;
  }
  if (changed) {
    outline_.elements.clear();
    // Every slot was filled by the loop above, so the optionals can be dereferenced without a
    // test.
    for (const auto& piece : pieces_)
      outline_.elements.insert(outline_.elements.end(), piece->path.elements.begin(), piece->path.elements.end());
    outline_kept_ = true;
  }
  return outline_;
}

void MarkCache::stroke_contours(const Layer& layer, const CanvasView& view, Point2 origin, ui::Stroke stroke,
                                ImDrawList& list) {
  // This origin is the glyph's on screen, not the view's as in paint(), and the same one must go
  // to the painter, take() and draw().
  Setup setup({}, stroke, view, origin, list);
  if (!stroke_setup_ || !(*stroke_setup_ == setup)) {
    strokes_.clear();
    stroke_setup_ = std::make_unique<Setup>(std::move(setup));
  }
  strokes_.resize(layer.contours.size());
  strokes_drawn_ = 0;
  for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
    StrokeEntry& e = strokes_[ci];
    const Contour& ct = layer.contours[ci];
    if (!e.valid || !(e.contour == ct)) {
      ImDrawList& s = fresh_scratch(scratch_, list);
      ui::CanvasPainter painter(&s, view.area, false);
      painter.stroke_path(contour_path(ct), origin.x, origin.y, view.zoom, stroke);
      e.valid = true;
      e.contour = ct;
      e.kept.take(s, origin);
      ++strokes_drawn_;
    }
    e.kept.draw(list, origin);
  }
}

std::vector<std::size_t> spiro_contours(const Layer& layer) {
  std::vector<std::size_t> out;
  for (const auto& seam : layer.seams) {
    if (seam.kind != SeamKind::Spiro) continue;
    for (std::size_t ci = 0; ci < layer.contours.size(); ++ci) {
      const auto& nodes = layer.contours[ci].nodes;
      // A seam without any bound node adds nothing. Two spiro seams on one contour add its index
      // twice, which does not matter to the callers here, as they only search the list.
      if (std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) { return n.seam() == seam.id; })) {
        out.push_back(ci);
        break;
      }
    }
  }
  return out;
}

void paint_contour_marks(const MarkContext& c, ui::CanvasPainter& p) {
  // Kept vertices go into the draw list past the painter, so a painter that records, or has no
  // list, gets each mark through its own calls instead.
  if (c.cache && p.draw_list() && !p.recording()) {
    c.cache->paint(c, *p.draw_list());
    return;
  }
  const auto spiro = spiro_contours(c.layer);
  for (std::size_t ci = 0; ci < c.layer.contours.size(); ++ci)
    contour_marks(c, ci, std::find(spiro.begin(), spiro.end(), ci) != spiro.end(), p);
}

void paint_selection_box(const MarkContext& c, ui::CanvasPainter& p) {
  if (selected_node_count(c.layer, c.editor.node_selection) < 2) return;
  const auto box = selection_bounds(c.layer, c.editor.node_selection);
  if (!box) return;
  const Point2 a = screen(c, box->x_min, box->y_min), b = screen(c, box->x_max, box->y_max);
  // The box is ordered again after conversion because a y axis that points up turns the bounds
  // over on screen. It then grows by 6 points on each side to clear the markers.
  const ui::Rect r{{std::min(a.x, b.x) - 6, std::min(a.y, b.y) - 6}, {std::max(a.x, b.x) + 6, std::max(a.y, b.y) + 6}};
  const Stroke s{1.0f, c.palette.accent};
  // The first corner is repeated at the end, so four steps close the outline.
  const Point2 corners[5] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}, r.min};
  for (int i = 0; i < 4; ++i) p.dashed_line(corners[i], corners[i + 1], s, 6, 4);
  // The 12 points of margin count towards the limit of 14, so the nodes themselves must span more
  // than 2 points in both directions. A span of 1.5 gives a box of 13.5 and no handles.
  if (c.effective != Tool::Select || !(r.width() > 14) || !(r.height() > 14)) return;
  const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2;
  // Corners and edge middles alternate clockwise from the top left.
  const Point2 handles[8] = {r.min, {cx, r.min.y}, {r.max.x, r.min.y}, {r.max.x, cy},
                             r.max, {cx, r.max.y}, {r.min.x, r.max.y}, {r.min.x, cy}};
  for (const Point2 h : handles) {
    p.filled_rect(square(h, 3.5f), c.palette.panel, 1);
    p.rect(square(h, 3.5f), s, 1);
  }
}

void paint_anchor_marks(const MarkContext& c, ui::CanvasPainter& p) {
  const ui::Palette& pal = c.palette;
  for (std::size_t j = 0; j < c.layer.anchors.size(); ++j) {
    const Anchor& an = c.layer.anchors[j];
    const bool selected = c.editor.anchor_selection.count(j) != 0;
    const Point2 at = screen(c, an.x, an.y);
    const auto d = diamond(at, selected ? 6.0f : 4.5f);
    p.filled_polygon(d, selected ? pal.warning : pal.panel);
    p.polyline(d, true, {1.2f, pal.warning});
    const ui::FontId font = ui::monospace(10);
    const Point2 size = ui::measure_text(font, an.name);
    // The label sits above and to the right of the diamond, its box leaving 2 points beside the
    // text and 1 above and below.
    const ui::Rect box{{at.x + 6, at.y - 10 - size.y}, {at.x + 6 + size.x + 4, at.y - 10 + 2}};
    p.filled_rect(box, pal.panel, 2);
    p.text({box.min.x + 2, box.min.y + 1}, ui::TextAnchor::LeftTop, font, pal.warning, an.name);
  }
}

void paint_note_marks(const MarkContext& c, ui::CanvasPainter& p) {
  const ui::Palette& pal = c.palette;
  for (std::size_t k = 0; k < c.layer.notes.size(); ++k) {
    const Note& note = c.layer.notes[k];
    const ui::Rgba colour = c.editor.note_selection == k ? pal.accent : pal.warning;
    const Point2 at = screen(c, note.x, note.y);
    p.disc(at, 3.5f, colour);
    const ui::FontId font = ui::proportional(11.5f);
    const Point2 size = ui::measure_text(font, note.text);
    const ui::Rect box{{at.x + 8, at.y - 8 - size.y}, {at.x + 8 + size.x + 10, at.y - 8 + 6}};
    p.filled_rect(box, pal.raised, 3);
    // The frame is moved out by half its width, so the one point stroke lies around the fill
    // instead of over its edge.
    p.rect(inset(box, -0.5f), {1.0f, colour}, 3);
    p.text({box.min.x + 5, box.min.y + 3}, ui::TextAnchor::LeftTop, font, pal.text_strong, note.text);
  }
}

// The lambda draws for one axis and runs once per label present, so a single snap can show two
// targets, say a guide in x and a node in y.
void paint_snap_targets(const MarkContext& c, const SnapResult& r, ui::Rect area, ui::CanvasPainter& p) {
  const Stroke s{1.0f, c.palette.accent};
  const Point2 at = screen(c, r.x, r.y);
  auto target = [&](const SnapLabel& l, bool x_axis) {
    switch (l.kind) {
      case SnapLabelKind::Node: {
        // A node label that carries no source point has nothing to be drawn from.
        if (!l.from) return;
        const Point2 from = screen(c, l.from->x, l.from->y);
        p.dashed_line(from, at, s, 4, 3);
        p.circle(from, 4, s);
        return;
      }
      case SnapLabelKind::Guide:
      case SnapLabelKind::Metric: {
        std::optional<Point> dir;
        // The guide's own direction takes precedence on either axis; the slant applies to the x
        // label only.
        if (r.on_line) dir = *r.on_line;
        else if (x_axis && r.x_slanted) dir = Point{r.slope, 1};
        if (dir) {
          // The line runs 4000 times the direction both ways. With a slope of 0.2 it goes from 800
          // units left and 4000 below the snapped point to 800 right and 4000 above.
          p.line(screen(c, r.x - 4000 * dir->x, r.y - 4000 * dir->y), screen(c, r.x + 4000 * dir->x, r.y + 4000 * dir->y), s);
        } else if (x_axis) {
          p.line({at.x, area.min.y}, {at.x, area.max.y}, s);
        } else {
          p.line({area.min.x, at.y}, {area.max.x, at.y}, s);
        }
        return;
      }
      case SnapLabelKind::Grid: p.disc(at, 2.5f, c.palette.accent); return;
    }
  };
  if (r.x_label) target(*r.x_label, true);
  if (r.y_label) target(*r.y_label, false);
}

void paint_snap_label(const ui::Palette& pal, const SnapResult& r, Lang lang, Point2 pointer, ui::CanvasPainter& p) {
  const std::string text = snap_description(r, lang);
  const ui::FontId font = ui::monospace(11);
  const Point2 size = ui::measure_text(font, text);
  // The box is sized from the measured text plus 6 points at the sides and 3 above and below,
  // which is where the text is then placed.
  const ui::Rect box{{pointer.x + 14, pointer.y - 28}, {pointer.x + 14 + size.x + 12, pointer.y - 28 + size.y + 6}};
  p.filled_rect(box, pal.paper, 3);
  p.rect(box, {1.0f, pal.accent}, 3);
  p.text({box.min.x + 6, box.min.y + 3}, ui::TextAnchor::LeftTop, font, pal.text_strong, text);
}

void paint_point_marks(const MarkContext& c, ui::CanvasPainter& p) {
  // Later calls paint over earlier ones, so notes end up on top and the contour marks at the
  // bottom.
  paint_contour_marks(c, p);
  paint_selection_box(c, p);
  paint_anchor_marks(c, p);
  paint_note_marks(c, p);
}

}  // namespace quillora
