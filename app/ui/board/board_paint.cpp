#include "app/ui/board/board_paint.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/board/board_hits.h"
#include "app/board/board_items.h"
#include "app/board/board_objects.h"
#include "app/board/board_pointer.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_textures.h"
#include "core/board/item_geometry.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/scan/scan_image.h"

namespace quillora::ui {
namespace {

constexpr Rgba kBoardGuideColour{74, 200, 222, 255};
constexpr double kBoardPi = 3.14159265358979323846;
// Where kBoardCoarsePixels on screen span at least kBoardCoarseFromUnits
// units, a fill is flattened within that span (its largest power of two)
// instead of its usual tolerance, and within kBoardFewPixels where an em
// covers fewer than kBoardFewPixelsEm points: a glyph of a few pixels then
// costs a few triangles. Zooms from 0.1 up keep their fills.
constexpr double kBoardCoarsePixels = 0.4;
constexpr double kBoardCoarseFromUnits = 4;
constexpr double kBoardFewPixels = 1;
constexpr double kBoardFewPixelsEm = 16;
// The coarse fills kept before the dead ones are swept out.
constexpr std::size_t kBoardCoarseSweep = 4096;

const Rgba& colour(const AppState& s, int n) { return palette_colour(s.palette, n); }

// The master a text line or glyph copy is drawn in: its own when the font has
// it, else the current one.
std::string drawn_master(const AppState& s, const std::string& id) {
  for (const auto& m : doc(s).font->masters)
    if (m.id == id) return id;
  return doc(s).current_master;
}

// The picture's texture, made again only when its stored bytes change.
std::optional<uint64_t> picture_texture(AppState& s, std::size_t index, const Picture& pic, TextureUploader* up) {
  if (!up) return std::nullopt;
  const auto& png = pic.image.png;
  auto& cache = doc(s).board.board_picture_cache;
  const auto it = cache.find(index);
  // The entry holds the bytes it was made from: while the picture shares
  // them, no copy could have written them.
  if (it != cache.end() && it->second.bytes.shares_with(png)) {
    if (it->second.texture == 0) return std::nullopt;
    return it->second.texture;
  }
  const uint64_t hash = png_hash(png);
  if (it != cache.end() && it->second.length == png.size() && it->second.hash == hash) {
    it->second.bytes = png;
    if (it->second.texture == 0) return std::nullopt;
    return it->second.texture;
  }
  if (it != cache.end() && it->second.texture != 0) up->release(it->second.texture);
  BoardPictureTexture entry{png.size(), hash, 0, png};
  if (const auto image = decode_scan_image(pic.image))
    if (const auto handle = up->upload("board-image-" + std::to_string(index), *image)) entry.texture = *handle;
  cache[index] = entry;
  if (entry.texture == 0) return std::nullopt;
  return entry.texture;
}

// The power of two, in units, that a fill drawn at `scale` points per unit is
// flattened within at a small zoom (an em of `em` units); none at the zooms
// that keep their fills.
std::optional<int> board_coarse_level(double scale, double em) {
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
  const double pixels = scale * em < kBoardFewPixelsEm ? kBoardFewPixels : kBoardCoarsePixels;
  return coarse_fill_level(pixels / scale, kBoardCoarseFromUnits);
}

double board_em(const AppState& s) { return doc(s).font->info.upm > 0 ? double(doc(s).font->info.upm) : 1000.0; }

// A fill for a small zoom, its curves flattened within `tolerance` units (a
// fraction of a point there) and each polygon then reduced within as much:
// the few points a glyph or drawing of a few pixels needs, the corners a
// flattening leaves on a curve a pixel across gone.
Tessellation coarse_fill(const Path& outline, double tolerance) {
  return tessellate_outline_reduced(outline, 2 * tolerance);
}

// The glyph's fill as drawn at `scale` points per unit: the cached fill, or at
// a small zoom a coarser one made from the same outline.
SharedTessellation board_glyph_fill(AppState& s, const SharedTessellation& fine, std::size_t glyph,
                                    const std::string& master, double scale) {
  const auto level = board_coarse_level(scale, board_em(s));
  if (!level || fine->indices.empty() || glyph >= doc(s).font->glyphs.size()) return fine;
  auto& coarse = s.board_meshes.coarse;
  const auto key = std::make_pair(fine.get(), *level);
  if (const auto it = coarse.find(key); it != coarse.end() && !it->second.fine.expired()) return it->second.fill;
  if (coarse.size() >= kBoardCoarseSweep)
    std::erase_if(coarse, [](const auto& entry) { return entry.second.fine.expired(); });
  const Path outline = glyph_outline(*doc(s).font, doc(s).font->glyphs[glyph]->name, master);
  // An outline slow to fill (its fine fill came from a thread) is drawn
  // with that fill rather than filled again here.
  if (!fill_is_quick(outline)) return fine;
  auto fill = std::make_shared<const Tessellation>(coarse_fill(outline, std::ldexp(1.0, *level)));
  s.board_meshes.coarse_builds += 1;
  auto& entry = coarse[key];
  entry = BoardCoarseFill{fine, std::move(fill)};
  return entry.fill;
}

// The step (dx, dy) when `now` is exactly `before` moved by it, as a drag
// moves a drawing; none for any other change.
std::optional<Point> moved_by(const Layer& before, const Layer& now) {
  const Node* a = nullptr;
  const Node* b = nullptr;
  for (std::size_t c = 0; c < before.contours.size() && c < now.contours.size() && !a; ++c)
    if (!before.contours[c].nodes.empty() && !now.contours[c].nodes.empty()) {
      a = &before.contours[c].nodes.front();
      b = &now.contours[c].nodes.front();
    }
  if (!a) return std::nullopt;
  const Point step{b->x - a->x, b->y - a->y};
  if (!std::isfinite(step.x) || !std::isfinite(step.y)) return std::nullopt;
  Layer moved = before;
  transform_layer_outline(moved, translation(step.x, step.y));
  if (!(moved == now)) return std::nullopt;
  return step;
}

// A drawing's fill and open contours at the zoom, made again only when the
// drawing or the tolerance changed; a drawing only moved keeps them, shifted.
// Boards left as they were checked (the same stamp) are not compared again.
const BoardDrawingMesh& board_drawing_mesh(AppState& s, std::size_t slot, const Layer& layer, float zoom,
                                           const std::optional<BoardStamp>& stamp) {
  const auto level = board_coarse_level(zoom, board_em(s));
  const double tolerance = level ? std::max(fill_tolerance(zoom), std::ldexp(1.0, *level)) : fill_tolerance(zoom);
  auto& mesh = s.board_meshes.drawings[slot];
  if (mesh.fill && mesh.tolerance == tolerance && stamp && mesh.stamp == stamp) return mesh;
  mesh.stamp = stamp;
  if (mesh.fill && mesh.tolerance == tolerance && layer_unchanged(mesh.layer, layer)) return mesh;
  if (mesh.fill && mesh.tolerance == tolerance) {
    if (const auto step = moved_by(mesh.layer, layer)) {
      mesh.layer = layer;
      mesh.offset_x += step->x;
      mesh.offset_y += step->y;
      return mesh;
    }
  }
  auto [closed, open] = drawing_outline_path(layer);
  mesh.offset_x = mesh.offset_y = 0;
  mesh.layer = layer;
  mesh.tolerance = tolerance;
  mesh.fill = std::make_shared<const Tessellation>(level ? coarse_fill(closed, tolerance)
                                                         : tessellate_outline(closed, tolerance));
  mesh.bounds = mesh_bounds(*mesh.fill);
  mesh.open = std::move(open);
  s.board_meshes.drawing_builds += 1;
  return mesh;
}

// Whether every glyph a line's fills were made from is still the font's.
bool line_glyphs_held(const Font& font, const BoardLineMesh& line) {
  for (const auto& [i, h] : line.held)
    if (i >= font.glyphs.size() || !font.glyphs[i].shares_with(h)) return false;
  return true;
}

// Puts the line's glyph fills together in one, in board units from the
// line's point, when every fill can send its vertices once each and all of
// them fit 16-bit indices.
void join_line_fills(BoardLineMesh& line) {
  std::size_t vertices = 0, indices = 0;
  for (const BoardLineMesh::Placed& g : line.glyphs) {
    if (!g.bounds.shared_vertices) return;
    vertices += g.fill->vertex_count();
    indices += g.fill->indices.size();
  }
  if (vertices > 65535) return;
  Tessellation& t = line.fill;
  t.xy.reserve(2 * vertices);
  t.indices.reserve(indices);
  for (const BoardLineMesh::Placed& g : line.glyphs) append_mesh_piece(t, line.pieces, *g.fill, g.x, g.y, g.scale);
  line.bounds = mesh_bounds(t);
  line.joined = true;
}

// The text line's glyphs and fills as drawn at the zoom: those kept for it
// while they hold, else laid out again, the font's code points indexed once a
// frame (on the first line laid out).
const BoardLineMesh& board_line_mesh(AppState& s, std::size_t slot, const TextLine& t, const std::string& master,
                                     float zoom, std::optional<CodePointIndex>& code_points) {
  const Font& font = *doc(s).font;
  BoardLineMesh& mesh = s.board_meshes.lines[slot];
  if (mesh.font == &font && mesh.generation == s.edit_generation && mesh.text == t.text && mesh.size == t.size &&
      mesh.line_master == t.master && mesh.master == master &&
      mesh.level == board_coarse_level(zoom * float(mesh.scale), board_em(s)) && line_glyphs_held(font, mesh))
    return mesh;
  if (!code_points) code_points.emplace(font);
  TextLine at_origin = t;
  at_origin.x = at_origin.y = 0;
  const std::vector<BoardGlyph> placed = layout_board_text(at_origin, font, &*code_points);
  mesh = BoardLineMesh{};
  mesh.text = t.text;
  mesh.size = t.size;
  mesh.line_master = t.master;
  mesh.master = master;
  mesh.font = &font;
  mesh.generation = s.edit_generation;
  mesh.scale = placed.empty() ? 1 : placed.front().scale;
  mesh.level = board_coarse_level(zoom * float(mesh.scale), board_em(s));
  for (const BoardGlyph& g : placed) {
    const auto fine = cached_glyph_fill(s.glyph_meshes, font, s.edit_generation, g.glyph, master);
    if (!fine) continue;
    const auto entry = s.glyph_meshes.fills.find(std::make_pair(g.glyph, master));
    if (entry != s.glyph_meshes.fills.end())
      for (const auto& h : entry->second.held)
        if (std::none_of(mesh.held.begin(), mesh.held.end(), [&](const auto& k) { return k.first == h.first; }))
          mesh.held.push_back(h);
    SharedTessellation fill = board_glyph_fill(s, fine, g.glyph, master, zoom * float(g.scale));
    const ui::MeshBounds bounds = mesh_bounds(*fill);
    mesh.glyphs.push_back({g.x, g.y, g.scale, std::move(fill), bounds});
  }
  join_line_fills(mesh);
  s.board_meshes.line_layouts += 1;
  return mesh;
}

void paint_grid(CanvasPainter& p, const AppState& s, Rect canvas, BoardScreen v) {
  const double step = s.settings.grid_step;
  if (s.settings.show_grid && step > 0) {
    if (step * v.zoom < 5) return;
    const Point tl = screen_to_board(s, canvas, canvas.min), br = screen_to_board(s, canvas, canvas.max);
    for (double k = std::ceil(tl.x / step); k * step <= br.x; ++k) {
      const float x = v.origin.x + float(k * step) * v.zoom;
      p.line({x, canvas.min.y}, {x, canvas.max.y}, {1, colour(s, k == 0 ? 8 : 6)});
    }
    for (double k = std::ceil(br.y / step); k * step <= tl.y; ++k) {
      const float y = v.origin.y - float(k * step) * v.zoom;
      p.line({canvas.min.x, y}, {canvas.max.x, y}, {1, colour(s, k == 0 ? 8 : 6)});
    }
    return;
  }
  p.line({v.origin.x - 8, v.origin.y}, {v.origin.x + 8, v.origin.y}, {1, colour(s, 8)});
  p.line({v.origin.x, v.origin.y - 8}, {v.origin.x, v.origin.y + 8}, {1, colour(s, 8)});
}

void paint_item(CanvasPainter& p, AppState& s, Rect canvas, BoardScreen v, std::size_t i, const BoardItem& item,
                std::optional<std::size_t> edited, TextureUploader* up, std::optional<CodePointIndex>& code_points,
                const std::optional<BoardStamp>& stamp) {
  const Font& font = *doc(s).font;
  const bool selected = doc(s).board.board_selection.count(i) > 0;
  const bool is_edited = edited == i;
  const float z = v.zoom;
  auto at = [&](double x, double y) { return Point2{v.origin.x + float(x) * z, v.origin.y - float(y) * z}; };
  if (const auto* d = std::get_if<Drawing>(&item)) {
    const BoardDrawingMesh& mesh = board_drawing_mesh(s, i, d->layer, z, stamp);
    const float mx = v.origin.x + float(mesh.offset_x) * z, my = v.origin.y - float(mesh.offset_y) * z;
    if (!is_edited || s.settings.show_fill) p.mesh(*mesh.fill, mx, my, z, colour(s, is_edited ? 15 : 10), mesh.bounds);
    if (!is_edited) p.stroke_path(mesh.open, mx, my, z, {1, colour(s, 10)});
    if (is_edited || d->layer.ink)
      p.stroke_path(contours_path(d->layer), v.origin.x, v.origin.y, z, {1, colour(s, is_edited ? 11 : 12)});
    if (is_edited) paint_board_nodes(p, s.palette, d->layer.contours, v, doc(s).board.board_node_selection);
  } else if (const auto* t = std::get_if<TextLine>(&item)) {
    const auto trimmed = t->text.find_first_not_of(" \t\r\n");
    if (trimmed == std::string::npos) {
      p.text(at(t->x, t->y), TextAnchor::LeftBottom, proportional(11.5f), colour(s, 12),
             tr(s.lang, "Texte vide", "Empty text"));
      return;
    }
    const BoardLineMesh& line = board_line_mesh(s, i, *t, drawn_master(s, t->master), z, code_points);
    if (line.joined) {
      const Point2 q = at(t->x, t->y);
      p.mesh_pieces(line.fill, line.pieces, q.x, q.y, z, colour(s, 10), line.bounds);
    } else {
      for (const BoardLineMesh::Placed& g : line.glyphs) {
        const Point2 q = at(t->x + g.x, t->y + g.y);
        p.mesh(*g.fill, q.x, q.y, z * float(g.scale), colour(s, 10), g.bounds);
      }
    }
  } else if (const auto* pic = std::get_if<Picture>(&item)) {
    const auto texture = picture_texture(s, i, *pic, up);
    if (!texture) return;
    const ScanImage& im = pic->image;
    const double opacity = std::isfinite(pic->opacity) ? std::clamp(pic->opacity, 0.0, 1.0) : 0.0;
    const uint8_t tint = uint8_t(opacity * 255);
    const Point2 tl = at(im.x, im.y), br = at(im.x + double(im.w) * im.scale, im.y - double(im.h) * im.scale);
    p.image(*texture, {tl, Point2{br.x, tl.y}, br, Point2{tl.x, br.y}}, {tint, tint, tint, tint});
  } else if (const auto* st = std::get_if<Staff>(&item)) {
    const char* labels[] = {"desc", "base", "x", "cap", "asc"};
    const double heights[] = {st->descender, 0, st->x_height, st->cap_height, st->ascender};
    for (int k = 0; k < 5; ++k) {
      const Point2 a = at(st->x, st->y + heights[k]), b = at(st->x + st->width, st->y + heights[k]);
      p.line(a, b, {1, colour(s, selected ? 14 : 9)});
      if (z > 0.08f) p.text({a.x - 4, a.y}, TextAnchor::RightCentre, proportional(10), colour(s, 13), labels[k]);
    }
  } else if (const auto* g = std::get_if<Guide>(&item)) {
    const double extent = (canvas.width() + canvas.height()) / std::max(double(z), 1e-9);
    const Point c = screen_to_board(s, canvas, {(canvas.min.x + canvas.max.x) / 2, (canvas.min.y + canvas.max.y) / 2});
    const double a = g->angle * kBoardPi / 180, ux = std::cos(a), uy = std::sin(a);
    // The guide's point nearest the view centre, so that the line crosses the view whole.
    const double t = (c.x - g->x) * ux + (c.y - g->y) * uy;
    const double mx = g->x + t * ux, my = g->y + t * uy;
    p.line(at(mx - ux * extent, my - uy * extent), at(mx + ux * extent, my + uy * extent),
           {1, selected ? colour(s, 14) : kBoardGuideColour});
  } else if (const auto* copy = std::get_if<GlyphCopy>(&item)) {
    const auto index = glyph_index(font, copy->glyph);
    if (!index) return;
    const Point2 q = at(copy->x, copy->y);
    const std::string master = drawn_master(s, copy->master);
    if (const auto fill = cached_glyph_fill(s.glyph_meshes, font, s.edit_generation, *index, master)) {
      const float scale = z * float(copy->scale);
      p.mesh(*board_glyph_fill(s, fill, *index, master, scale), q.x, q.y, scale, colour(s, is_edited ? 15 : 10));
    }
    if (is_edited) {
      const Layer outline = glyph_copy_outline(*copy, font);
      p.stroke_path(contours_path(outline), v.origin.x, v.origin.y, z, {1, colour(s, 11)});
      paint_board_nodes(p, s.palette, outline.contours, v, doc(s).board.board_node_selection);
    }
  }
}

}  // namespace

void paint_board_nodes(CanvasPainter& p, const Palette& palette, const std::vector<Contour>& contours,
                       BoardScreen v, const NodeSelection& selection) {
  auto at = [&](const Node& n) { return Point2{v.origin.x + float(n.x) * v.zoom, v.origin.y - float(n.y) * v.zoom}; };
  const Rgba& faint = palette_colour(palette, 13);
  const Rgba& muted = palette_colour(palette, 12);
  for (std::size_t c = 0; c < contours.size(); ++c) {
    const auto& nodes = contours[c].nodes;
    const std::size_t n = nodes.size();
    for (std::size_t k = 0; k < n; ++k) {
      if (!is_on_curve(nodes[k].kind)) continue;
      const Point2 here = at(nodes[k]);
      // The neighbour before, then the one after; across the contour's ends only when it is closed.
      const bool first = k == 0, last = k + 1 == n;
      const std::size_t before = first ? n - 1 : k - 1, after = last ? 0 : k + 1;
      const std::pair<std::size_t, bool> neighbours[2] = {{before, first}, {after, last}};
      for (const auto& [j, wraps] : neighbours) {
        if (j == k || nodes[j].kind != NodeKind::Off || (wraps && !contours[c].closed)) continue;
        const Point2 h = at(nodes[j]);
        p.line(here, h, {1, faint});
        p.disc(h, 2.5f, muted);
      }
      const bool selected = selection.count({c, k}) > 0;
      const Rgba& fill = palette_colour(palette, selected ? 14 : 1);
      const Rgba& edge = palette_colour(palette, selected ? 14 : 11);
      if (nodes[k].smooth) {
        p.disc(here, 3.5f, fill);
        p.circle(here, 3.5f, {1, edge});
      } else {
        const Rect r{{here.x - 3, here.y - 3}, {here.x + 3, here.y + 3}};
        p.filled_rect(r, fill);
        p.rect(r, {1, edge});
      }
    }
  }
}

void paint_board(CanvasPainter& p, AppState& s, Rect canvas, TextureUploader* up) {
  p.push_clip(canvas);
  p.filled_rect(canvas, colour(s, 1));
  const BoardScreen v{board_to_screen(s, canvas, {0, 0}), doc(s).board.board_zoom};
  paint_grid(p, s, canvas, v);
  const Board* b = current_board(std::as_const(s));
  if (!b || !doc(s).font) {
    p.pop_clip();
    return;
  }
  // Textures of pictures whose index is gone (deletion, undo) are given back;
  // one whose index now holds other bytes is made again when it is drawn.
  if (up)
    for (auto it = doc(s).board.board_picture_cache.begin(); it != doc(s).board.board_picture_cache.end();) {
      const bool gone = it->first >= b->items.size() || !std::holds_alternative<Picture>(b->items[it->first]);
      if (!gone) {
        ++it;
        continue;
      }
      if (it->second.texture != 0) up->release(it->second.texture);
      it = doc(s).board.board_picture_cache.erase(it);
    }
  // Drawing fills of indexes that hold no drawing any more are dropped.
  std::erase_if(s.board_meshes.drawings, [&](const auto& entry) {
    return entry.first != kBoardFreeDrawingSlot &&
           (entry.first >= b->items.size() || !std::holds_alternative<Drawing>(b->items[entry.first]));
  });
  std::erase_if(s.board_meshes.lines, [&](const auto& entry) {
    return entry.first >= b->items.size() || !std::holds_alternative<TextLine>(b->items[entry.first]);
  });
  const auto edited = sole_editable_item(s);
  std::optional<CodePointIndex> code_points;
  const auto stamp = current_board_stamp(s);
  for (std::size_t i = 0; i < b->items.size(); ++i)
    paint_item(p, s, canvas, v, i, b->items[i], edited, up, code_points, stamp);
  // The free drawing above every item.
  b = current_board(std::as_const(s));
  if (!b->canvas.contours.empty()) {
    const BoardDrawingMesh& mesh = board_drawing_mesh(s, kBoardFreeDrawingSlot, b->canvas, v.zoom, stamp);
    const float mx = v.origin.x + float(mesh.offset_x) * v.zoom, my = v.origin.y - float(mesh.offset_y) * v.zoom;
    p.mesh(*mesh.fill, mx, my, v.zoom, colour(s, 10), mesh.bounds);
    p.stroke_path(mesh.open, mx, my, v.zoom, {1, colour(s, 10)});
    for (std::size_t c : doc(s).board.board_canvas_selection)
      if (c < b->canvas.contours.size())
        p.stroke_path(contour_path(b->canvas.contours[c]), v.origin.x, v.origin.y, v.zoom, {1.5f, colour(s, 14)});
  }
  if (const auto frame = board_selection_frame(s)) {
    const Point2 a = board_to_screen(s, canvas, {frame->x_min, frame->y_max});
    const Point2 c = board_to_screen(s, canvas, {frame->x_max, frame->y_min});
    p.rect({a, c}, {1, colour(s, 14)});
    for (const Point2 corner : {a, Point2{c.x, a.y}, c, Point2{a.x, c.y}})
      p.filled_rect({{corner.x - 3.5f, corner.y - 3.5f}, {corner.x + 3.5f, corner.y + 3.5f}}, colour(s, 14), 1);
  }
  if (doc(s).board.board_drag.kind == BoardDrag::Kind::Marquee && doc(s).board.board_moved && doc(s).board.board_press) {
    const Point2 a = board_to_screen(s, canvas, *doc(s).board.board_press);
    const Point2 c = board_to_screen(s, canvas, doc(s).board.board_pointer);
    const Rect r{{std::min(a.x, c.x), std::min(a.y, c.y)}, {std::max(a.x, c.x), std::max(a.y, c.y)}};
    const Rgba& accent = colour(s, 14);
    auto eight = [](uint8_t ch) { return uint8_t(std::lround(ch * 0.08)); };
    p.filled_rect(r, Rgba{eight(accent.r), eight(accent.g), eight(accent.b), eight(accent.a)});
    p.rect(r, {1, accent});
  }
  if (b->items.empty() && b->canvas.contours.empty()) {
    const std::string hint = tr(s.lang,
                                "Planche vide\xC2\xA0: un canevas libre. Dessinez avec les outils du rail (plume, "
                                "pinceau, Spiro…), posez un texte (T), une portée (M) ou un glyphe (panneau Planche).",
                                "Empty board: a free canvas. Draw with the rail tools (pen, brush, Spiro…), place a "
                                "text (T), a staff (M) or a glyph (Board panel).");
    // One centred line when it fits, else lines broken between words.
    const FontId font = proportional(12.5f);
    std::vector<std::string> lines{""};
    std::size_t start = 0;
    while (start < hint.size()) {
      const std::size_t end = std::min(hint.find(' ', start), hint.size());
      const std::string word = hint.substr(start, end - start);
      const std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
      if (!lines.back().empty() && measure_text(font, joined).x > canvas.width() - 32) lines.push_back(word);
      else lines.back() = joined;
      start = end + 1;
    }
    const float height = measure_text(font, "Ag").y + 2;
    float y = canvas.centre().y - height * float(lines.size() - 1) / 2;
    for (const auto& line : lines) {
      p.text({canvas.centre().x, y}, TextAnchor::CentreCentre, font, colour(s, 12), line);
      y += height;
    }
  }
  p.pop_clip();
}

}  // namespace quillora::ui
