/*
 * Runs one frame of the Poster view: the tool rail on the left, the canvas beside it and the
 * export window. poster_view first settles state and the preview font, then takes the pointer and
 * keys into a PosterInput and hands it to poster_canvas_input, and draws from the document as that
 * call leaves it. Fills are kept in AppState's poster_meshes, per glyph, per text frame and per
 * shape, in page units with y upwards, so panning moves an origin and rebuilds nothing. A new
 * build drops the glyph meshes of the compiled font before anything is painted.
 */
#include "app/ui/poster/poster_view.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/poster/poster_canvas.h"
#include "app/poster/poster_ops.h"
#include "app/services/preview_build.h"
#include "app/shell/app_state.h"
#include "app/shell/export_dialog.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/icons.h"
#include "app/ui/placement.h"
#include "app/ui/poster/poster_panels.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "platform/file_dialog.h"
#include "core/poster/caption_faces.h"
#include "core/poster/paint_list.h"
#include "core/poster/poster_geometry.h"

namespace quillora::ui {
namespace {

constexpr float kPosterRailWidth = 40;

// The letter in `key` is what the tooltip shows, while `scancode` is what gets tested, so a
// changed shortcut needs both edited together.
struct PosterToolRow {
  PosterTool tool;
  const char* key;
  IconKind icon;
  int scancode;  // the key's code in the toolkit's key table
};

// The order here is the order of the buttons down the rail and also the index into
// PosterInput::tool_keys, so a reader of tool_keys depends on it.
constexpr PosterToolRow kPosterToolRows[kPosterToolCount] = {
    {PosterTool::Select, "V", IconKind::Select, 25},
    {PosterTool::TextFrame, "T", IconKind::Text, 23},
    {PosterTool::Rectangle, "F", IconKind::Rect, 9},
    {PosterTool::Ellipse, "O", IconKind::Ellipse, 18},
    {PosterTool::Rule, "L", IconKind::Measure, 15},
    {PosterTool::Hand, "H", IconKind::Hand, 11},
    {PosterTool::Zoom, "Z", IconKind::Zoom, 29},
};

constexpr int kKeyBackspace = 42, kKeyDelete = 76, kKeyRight = 79, kKeyLeft = 80, kKeyDown = 81, kKeyUp = 82;

ImVec2 iv(Point2 p) { return {p.x, p.y}; }

// Repeats while the key is held, so a held arrow keeps reporting presses; the tool keys ask ImGui
// without repeat instead.
bool poster_key_pressed(int code) { return ImGui::IsKeyPressed(code, true); }

// Gathers ImGui's state into a plain PosterInput, so the canvas logic gets one consistent set of
// values for the frame. `pointer` stays at its default when ImGui has no valid mouse position.
PosterInput poster_input_snapshot(Rect canvas, bool hovered) {
  const ImGuiIO& io = ImGui::GetIO();
  PosterInput in;
  in.canvas = canvas;
  in.hovered = hovered;
  if (ImGui::IsMousePosValid()) in.pointer = Point2{io.MousePos.x, io.MousePos.y};
  in.pointer_delta = {io.MouseDelta.x, io.MouseDelta.y};
  // A NaN or infinite delta counts as no movement; once added to a position it could not be undone
  // by later deltas.
  if (!std::isfinite(in.pointer_delta.x) || !std::isfinite(in.pointer_delta.y)) in.pointer_delta = {};
  // A press or double-click must start over the canvas, but `down` and `released` are taken
  // wherever the pointer is, so a drag that leaves the canvas still sees its end.
  in.pressed = hovered && ImGui::IsMouseClicked(0);
  in.down = io.MouseDown[0];
  in.released = ImGui::IsMouseReleased(0);
  in.double_clicked = hovered && ImGui::IsMouseDoubleClicked(0);
  // A wheel notch is 50 points of scroll; with Ctrl it zooms by 1.1.
  if (io.KeyCtrl && io.MouseWheel != 0) in.zoom_factor = std::pow(1.1f, io.MouseWheel);
  else in.scroll = {io.MouseWheelH * 50, io.MouseWheel * 50};
  in.ctrl = io.KeyCtrl;
  in.shift = io.KeyShift;
  in.alt = io.KeyAlt;
  // Keys are reported even while a text field has the keyboard; this flag is what lets the
  // receiver tell the two cases apart.
  in.text_focus = field_has_keyboard();
  in.left = poster_key_pressed(kKeyLeft);
  in.right = poster_key_pressed(kKeyRight);
  in.up = poster_key_pressed(kKeyUp);
  in.down_key = poster_key_pressed(kKeyDown);
  in.delete_key = poster_key_pressed(kKeyDelete) || poster_key_pressed(kKeyBackspace);
  // Tool letters are ignored with Ctrl or Super held, so that Ctrl+V does not also pick the tool
  // on V.
  if (!io.KeyCtrl && !io.KeySuper)
    for (std::size_t i = 0; i < kPosterToolCount; ++i) in.tool_keys[i] = ImGui::IsKeyPressed(kPosterToolRows[i].scancode, false);
  return in;
}

// The shape can be set in two places, the gui object, which may be null, and ImGui's own cursor.
// Resize and Default hand the pointer back to the toolkit, otherwise a crosshair or open hand set
// earlier would stay.
void apply_cursor(AppState& s, PosterCursor cursor) {
  switch (cursor) {
    case PosterCursor::ZoomIn:
      if (s.gui) s.gui->set_pointer_shape(PointerShape::ZoomIn);
      return;
    case PosterCursor::Grab:
      if (s.gui) s.gui->set_pointer_shape(PointerShape::OpenHand);
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      return;
    case PosterCursor::Crosshair:
      if (s.gui) s.gui->set_pointer_shape(PointerShape::Crosshair);
      return;
    case PosterCursor::Resize:
      ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
      if (s.gui) s.gui->set_pointer_shape(PointerShape::Toolkit);
      return;
    case PosterCursor::Default:
      if (s.gui) s.gui->set_pointer_shape(PointerShape::Toolkit);
      return;
  }
}

void poster_rail(AppState& s, Rect rail) {
  const Palette& p = s.palette;
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(iv(rail.min), iv(rail.max), packed(p.panel_alt));
  list->AddLine(ImVec2(rail.max.x - 0.5f, rail.min.y), ImVec2(rail.max.x - 0.5f, rail.max.y), packed(p.border));
  for (std::size_t i = 0; i < kPosterToolCount; ++i) {
    const PosterToolRow& row = kPosterToolRows[i];
    // Buttons of 30 pixels with 5 on either side fill the rail's width of 40, and a pitch of 34
    // leaves gaps of 4: the third button starts 6 + 68 = 74 pixels below the rail's top.
    const Rect button = rect_from_size({rail.min.x + 5, rail.min.y + 6 + 34.0f * float(i)}, 30, 30);
    ImGui::SetCursorScreenPos(iv(button.min));
    ImGui::PushID("poster-tool");
    // The buttons share the label "##tool"; the row index on the ID stack is what gives each its
    // own ImGui identity.
    ImGui::PushID(int(i));
    const bool clicked = ImGui::InvisibleButton("##tool", ImVec2(30, 30));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    ImGui::PopID();
    const bool active = doc(s).poster.tool == row.tool;
    const std::string label = fmt::format("{} ({})", poster_tool_name(row.tool, s.lang), row.key);
    if (active) list->AddRectFilled(iv(button.min), iv(button.max), packed(p.accent), 4);
    else if (hovered) list->AddRectFilled(iv(button.min), iv(button.max), packed(p.hover), 4);
    const Point2 c = button.centre();
    draw_icon(list, {{c.x - 10, c.y - 10}, {c.x + 10, c.y + 10}}, row.icon, active ? p.on_accent : p.text);
    if (hovered) ImGui::SetTooltip("%s", label.c_str());
    RecordedWidget w;
    w.role = WidgetRole::RadioButton;
    w.label = label;
    w.selected = active;
    w.rect = button;
    w.hovered = hovered;
    w.id = ImGui::GetItemID();
    record_widget(std::move(w));
    // Applied after the row is drawn, so a newly chosen tool shows its highlight from the next
    // frame.
    if (clicked) doc(s).poster.tool = row.tool;
  }
}

// Negates y, so a point at y = 20 goes to y = -20, matching the y-up fills that frame_mesh builds.
// The path is taken by value and the caller's copy is untouched.
Path flipped(Path path) {
  transform_path(path, Affine{1, 0, 0, -1, 0, 0});
  return path;
}

Rgba opaque(const Rgb& c) { return Rgba{c.r, c.g, c.b, 255}; }

// The key of a frame's meshes: its face and its variation values.
std::string mesh_key(const TextFrame& frame) {
  // The face number has to come first: poster_view finds the compiled font's meshes by that
  // prefix. Frames with the same face and the same variation values get equal keys and so share
  // glyph meshes.
  std::string key = std::to_string(int(frame.face));
  if (frame.face == Face::Font)
    for (const auto& [tag, value] : frame.vars) key += fmt::format(" {}={}", tag, value);
  return key;
}

// Glyph meshes are flattened within 2 units; where a glyph is drawn so small
// that kPosterCoarsePixels on screen span at least 8 units, within the largest
// power of two under that span instead, so that a glyph of a few pixels costs
// a few triangles. Larger zooms keep the fine meshes.
constexpr double kPosterFineTolerance = 2;
constexpr double kPosterCoarsePixels = 0.4;
constexpr double kPosterCoarseFromUnits = 8;

// The power of two of a coarse mesh's tolerance at `scale` pixels per unit
// (an em of `em` units); 0: the fine mesh. Where the em covers fewer than
// kPosterFewPixelsEm pixels, kPosterFewPixels stand for kPosterCoarsePixels.
constexpr double kPosterFewPixels = 0.7;
constexpr double kPosterFewPixelsEm = 16;
int poster_mesh_level(double scale, double em) {
  // Written as a negation so that NaN is caught along with zero and negative scales, before the
  // division below.
  if (!(scale > 0) || !std::isfinite(scale)) return 0;
  const double span = (scale * em < kPosterFewPixelsEm ? kPosterFewPixels : kPosterCoarsePixels) / scale;
  // The cap at 1e6 holds the level to 19 at most, so very small zooms share one mesh instead of
  // adding a new one at each halving.
  return span < kPosterCoarseFromUnits ? 0 : int(std::floor(std::log2(std::min(span, 1e6))));
}

// The glyph's fill; none while it is made on a thread (an outline too large
// or crossing itself too often to be filled by a frame).
SharedTessellation glyph_mesh(AppState& s, const ShapingFont& face, const TextFrame& frame, uint32_t glyph,
                              const std::string& key, int level) {
  // The level is joined on after a space, as in " ~3", which keeps the face number followed by a
  // space or the end of the key; the clearing of old meshes in poster_view relies on that.
  const std::pair<uint32_t, std::string> at{glyph, level == 0 ? key : key + " ~" + std::to_string(level)};
  auto& slot = s.poster_meshes.meshes[at];
  // An empty slot means not made yet or still being made. Later calls then ask again under the
  // same job name until a fill arrives, and from there on the kept one is returned.
  if (!slot) {
    // A coarse mesh's curves are flattened within its tolerance, then each
    // polygon reduced within as much: a glyph of a few pixels keeps the few
    // points it needs.
    const Path path = face.glyph_path(glyph, text_frame_location(frame));
    slot = level == 0 ? outline_fill_off_thread(s.poster_meshes.jobs, fmt::format("{} {}", at.first, at.second), path,
                                                kPosterFineTolerance)
                      : outline_fill_off_thread(s.poster_meshes.jobs, fmt::format("{} {}", at.first, at.second), path,
                                                2 * std::ldexp(1.0, level), OutlineFillKind::Reduced);
  }
  return slot;
}

// The frame's glyph fills put together, in page millimetres with y upwards:
// kept while the frame has the same layout and the zoom is the same.
const PosterFrameMesh& frame_mesh(AppState& s, std::size_t index, const TextFrame& frame, const ShapingFont& face,
                                  const std::shared_ptr<const CachedFrameLayout>& layout) {
  const float zoom = doc(s).poster.zoom;
  // Kept by the item's index, not by its identity. Moving items around is still sound, because the
  // layout pointer is compared before the mesh is reused.
  PosterFrameMesh& mesh = s.poster_meshes.frames[index];
  // The mesh holds a share of its layout, so the old one's address cannot be reused by a new
  // layout while it is compared here. A pending mesh is put together again on each call until no
  // glyph is missing.
  if (mesh.layout == layout && mesh.zoom == zoom && !mesh.pending) return mesh;
  mesh = PosterFrameMesh{layout, zoom, {}, {}, {}, false};
  const std::string key = mesh_key(frame);
  const double em = face.units_per_em ? face.units_per_em() : 1000.0;
  for (const LaidOutLine& line : layout->layout.lines)
    for (const PlacedGlyph& g : line.glyphs) {
      // g.scale is millimetres per font unit and zoom is pixels per millimetre, so the product is
      // pixels per unit: 0.01 at zoom 4 gives 0.04.
      const int level = poster_mesh_level(float(g.scale * zoom), em);
      const SharedTessellation glyph = glyph_mesh(s, face, frame, g.glyph, key, level);
      mesh.pending = mesh.pending || !glyph;
      // A missing fill has just marked the frame pending; a fill without triangles, as for a glyph
      // with no outline, is complete and adds nothing.
      if (!glyph || glyph->indices.empty()) continue;
      append_mesh_piece(mesh.fill, mesh.pieces, *glyph, g.x, -g.y, g.scale);
    }
  mesh.bounds = mesh_bounds(mesh.fill);
  s.poster_meshes.frame_builds += 1;
  return mesh;
}

// The shape's fill at the zoom, tessellated again only when the shape or the zoom changes.
const PosterShapeFill& shape_fill(AppState& s, std::size_t index, const ShapeItem& shape, const Path& path) {
  const float zoom = doc(s).poster.zoom;
  PosterShapeFill& kept = s.poster_meshes.shapes[index];
  // The test for points makes a newly created entry count as stale, even if its default shape and
  // zoom happened to match.
  if (kept.zoom == zoom && kept.shape == shape && !kept.fill.xy.empty()) return kept;
  kept.shape = shape;
  kept.zoom = zoom;
  kept.fill = tessellate_outline(path, fill_tolerance(zoom));
  kept.bounds = mesh_bounds(kept.fill);
  s.poster_meshes.shape_builds += 1;
  return kept;
}

// Draws in millimetres turned to screen points by `at`. The margins are stored top, right, bottom,
// left: a poster 210 wide with margins[1] = 10 has its right edge at 200.
void paint_grid(CanvasPainter& painter, const Poster& poster, const PosterViewState& v, const Rect& canvas) {
  const auto at = [&](double x, double y) { return poster_screen_point(v, canvas, {x, y}); };
  const double top = poster.margins[0], right = poster.width - poster.margins[1],
               bottom = poster.height - poster.margins[2], left = poster.margins[3];
  const Rgba cyan = rgb_hex(0x4ac8de);
  // quillora::Rect is the model's rectangle in millimetres; a bare Rect here would be the screen
  // one. Only the x range of a column is used, as its fill runs from the top margin to the bottom
  // one.
  for (const quillora::Rect& col : grid_column_rects(poster))
    painter.filled_rect({at(col.x_min, top), at(col.x_max, bottom)}, Rgba{cyan.r, cyan.g, cyan.b, 22});
  for (const quillora::Rect& row : grid_row_rects(poster))
    painter.rect({at(row.x_min, row.y_min), at(row.x_max, row.y_max)}, {1, Rgba{cyan.r, cyan.g, cyan.b, 90}});
  if (poster.grid.baseline > 0) {
    const Rgba amber = rgb_hex(0xe0a33a, 80);
    for (double y : grid_baselines(poster)) painter.line(at(left, y), at(right, y), {1, amber});
  }
  painter.rect({at(left, top), at(right, bottom)}, {1, Rgba{cyan.r, cyan.g, cyan.b, 110}});
}

// Paints in list order, so later items cover earlier ones. Without a drawing font it returns at
// once, and shapes are not drawn either.
void paint_items(AppState& s, CanvasPainter& painter, const Poster& poster, const Rect& canvas) {
  const PosterViewState& v = doc(s).poster;
  const ShapingFont* font = poster_drawing_font(s);
  if (!font) return;
  // The screen position of the page's top left corner. Meshes and paths are placed from it and
  // scaled by the zoom, which is why a pan leaves the caches valid.
  const Point2 origin = poster_screen_point(v, canvas, {0, 0});
  // Both caches are keyed by item index, so entries past the end of a shortened list would
  // otherwise linger.
  std::erase_if(s.poster_meshes.frames, [&](const auto& e) { return e.first >= poster.items.size(); });
  std::erase_if(s.poster_meshes.shapes, [&](const auto& e) { return e.first >= poster.items.size(); });
  bool fill_pending = false;
  for (std::size_t i = 0; i < poster.items.size(); ++i) {
    if (const auto* shape = std::get_if<ShapeItem>(&poster.items[i])) {
      const Path path = flipped(shape_item_path(*shape));
      if (shape->kind != ShapeKind::Line && shape->fill) {
        const PosterShapeFill& fill = shape_fill(s, i, *shape, path);
        painter.mesh(fill.fill, origin.x, origin.y, v.zoom, opaque(*shape->fill), fill.bounds);
      }
      // The stroke is at least 0.05 mm and at least one pixel wide: 0.1 mm at zoom 4 would be 0.4
      // pixels and is drawn as 1, while 2 mm gives 8.
      if (shape->stroke)
        painter.stroke_path(path, origin.x, origin.y, v.zoom,
                            {std::max(float(std::max(shape->stroke_width, 0.05)) * v.zoom, 1.0f), opaque(*shape->stroke)});
      continue;
    }
    // Whatever is not a ShapeItem is taken to be a TextFrame; a further kind of item would make
    // std::get throw here.
    const auto& frame = std::get<TextFrame>(poster.items[i]);
    const TextLayout* layout = poster_frame_layout(s, i);
    // Leaving here also keeps layouts[i] below from being read for a frame that has no layout.
    if (!layout) continue;
    const ShapingFont& face = text_frame_face(frame, *font);
    const PosterFrameMesh& mesh = frame_mesh(s, i, frame, face, doc(s).poster.layouts[i]);
    painter.mesh_pieces(mesh.fill, mesh.pieces, origin.x, origin.y, v.zoom, opaque(frame.color), mesh.bounds);
    fill_pending = fill_pending || mesh.pending;
    // Text that does not fit is flagged by a 7 pixel square just inside the frame's bottom right
    // corner, the same size at each zoom.
    if (layout->overflow) {
      const Point2 corner = poster_screen_point(v, canvas, {frame.x + frame.w, frame.y + frame.h});
      painter.filled_rect({{corner.x - 7.5f, corner.y - 7.5f}, {corner.x - 0.5f, corner.y - 0.5f}}, s.palette.error, 1);
    }
  }
  // A glyph slow to fill is left out of its frame until its fill comes.
  if (fill_pending)
    painter.text({canvas.min.x + 16, canvas.max.y - 16}, TextAnchor::LeftCentre, proportional(12), s.palette.text_muted,
                 fill_pending_text(s.lang));
}

// Goes over the items, so outlines and handles stay visible. An empty selection differs from every
// index, so with nothing selected all text frames get the faint outline.
void paint_selection(AppState& s, CanvasPainter& painter, const Poster& poster, const Rect& canvas) {
  const PosterViewState& v = doc(s).poster;
  const Palette& p = s.palette;
  for (std::size_t i = 0; i < poster.items.size(); ++i)
    if (std::holds_alternative<TextFrame>(poster.items[i]) && v.selection != i)
      painter.rect(poster_screen_rect(v, canvas, poster_item_rect(poster.items[i])), {1, rgb_hex(0x4ade80, 60)});
  // The index is checked against the list, since a selection may point past its end once items are
  // gone.
  if (v.selection && *v.selection < poster.items.size()) {
    const PosterItem& item = poster.items[*v.selection];
    const quillora::Rect r = poster_item_rect(item);
    const ui::Rect sr = poster_screen_rect(v, canvas, r);
    painter.rect(sr, {1, p.accent});
    for (const Point2 c : handle_centres(sr)) painter.filled_rect({{c.x - 3, c.y - 3}, {c.x + 3, c.y + 3}}, p.accent);
    // Position, then size, in millimetres: a rectangle from (10, 20) to (130, 60) reads "10.0,
    // 20.0 · 120.0 × 40.0 mm".
    const std::string label = fmt::format("{} · {:.1f}, {:.1f} · {:.1f} × {:.1f} mm", poster_item_label(item, s.lang), r.x_min,
                                          r.y_min, r.x_max - r.x_min, r.y_max - r.y_min);
    painter.text({sr.min.x, sr.max.y + 4}, TextAnchor::LeftTop, proportional(10), p.accent, label);
  }
  if (v.rubber_band) painter.rect(poster_screen_rect(v, canvas, *v.rubber_band), {1, p.accent});
}

void poster_export_window(AppState& s) {
  PosterViewState& v = doc(s).poster;
  if (!v.export_open) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  bool open = true;
  // ImGui takes the window's identity from "###" onwards, so it stays the same window when the
  // language changes. The save dialog gets the title cut off before that mark.
  const std::string title = std::string(tr(s.lang, "Exporter l'affiche", "Export poster")) + "###poster-export";
  std::optional<std::string> chosen;
  if (begin_placed_window(title, &open, ImGuiWindowFlags_NoCollapse,
                          {.at = Point2{vp->Pos.x + vp->Size.x - 380, vp->Pos.y + 72}, .pivot = {0, 0}, .width = 340}))
    chosen = poster_export_panel(s);
  // ImGui wants End for each Begin, even when the window is collapsed and its body was skipped, so
  // this stays outside the condition.
  ImGui::End();
  if (!open) v.export_open = false;
  if (!chosen) return;
  const auto [name, id] = export_file_choice(s, *chosen);
  // "pdf-all" is a choice of content, not a file extension: the file is offered as .pdf, while
  // export_poster still receives the full id.
  const std::string extension = id == "pdf-all" ? "pdf" : id;
  std::string upper = extension;
  // The cast matters because toupper is undefined for negative values, which a plain char can
  // hold.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  auto path = export_save_dialog(s, title.substr(0, title.find("###")), {{upper, {extension}}}, name + "." + extension);
  // Three outcomes: an error goes to the status text, a result without a path exports nothing, and
  // a path starts the export.
  if (!path) {
    s.status_text = path.error();
    return;
  }
  if (*path) export_poster(s, id, **path);
}

}  // namespace

void poster_view(AppState& s, Rect area) {
  const Palette& p = s.palette;
  const Lang lang = s.lang;
  // 1. Housekeeping and the compiled font: the view draws with whatever build is there.
  ensure_poster_state(s);
  // A gesture's undo step can span many frames of dragging; it is closed on the first frame where
  // no ImGui item is active.
  if (doc(s).poster.gesture_step && !ImGui::IsAnyItemActive()) end_poster_gesture(s);
  adopt_build_for_poster_edits(s);
  refresh_preview_font(s);
  ensure_poster_state(s);  // a build that just came in serves waiting work at once
  const Rect rail{area.min, {area.min.x + kPosterRailWidth, area.max.y}};
  const Rect canvas{{rail.max.x, area.min.y}, area.max};
  // 2. Rail.
  poster_rail(s, rail);
  // The canvas senses the pointer: windows and menus above it take their clicks first.
  ImGui::SetCursorScreenPos(iv(canvas.min));
  // ImGui asserts on an invisible button of zero size, hence the minimum of one pixel when the
  // area is squeezed away.
  ImGui::InvisibleButton("poster-canvas", ImVec2(std::max(canvas.width(), 1.0f), std::max(canvas.height(), 1.0f)));
  // These queries are about the last submitted item, so they must follow the button directly. The
  // second half keeps the canvas hovered while a press that began on it is held outside.
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) ||
                       (ImGui::IsItemActive() && ImGui::IsMouseDown(0));
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = tr(lang, "Page de l’affiche", "Poster page");
  w.rect = canvas;
  w.hovered = ImGui::IsItemHovered();
  w.id = ImGui::GetItemID();
  record_widget(std::move(w));
  // 3. to 9. Fitting, wheel, press, drag, release, double-click and keys.
  const PosterCanvasOutcome outcome = poster_canvas_input(s, poster_input_snapshot(canvas, hovered));
  if (hovered) apply_cursor(s, outcome.cursor);

  CanvasPainter painter(ImGui::GetWindowDrawList(), canvas, false);
  painter.opaque_rect(canvas, p.panel);
  // 10. The meshes follow the build.
  if (doc(s).preview.preview_font && s.poster_meshes.source != doc(s).preview.preview_font->bytes) {
    // The caption faces' meshes do not come from the build: they stay.
    const std::string font_face = std::to_string(int(Face::Font));
    // Matching the number alone would let face 1 claim the keys of face 12, so it must be followed
    // by a space or the end of the key. This covers coarse levels and all variation values.
    std::erase_if(s.poster_meshes.meshes, [&](const auto& entry) {
      const std::string& key = entry.first.second;
      return key.compare(0, font_face.size(), font_face) == 0 && (key.size() == font_face.size() || key[font_face.size()] == ' ');
    });
    // Remembering the build's bytes makes the clearing happen once per build instead of on each
    // frame.
    s.poster_meshes.source = doc(s).preview.preview_font->bytes;
  }
  const Poster* current = current_poster(s);
  if (current) {
    // The poster is copied once per frame, so that the input above may change the document freely.
    const Poster poster = *current;
    const PosterViewState& v = doc(s).poster;
    // 12. Page.
    const ui::Rect page = poster_screen_rect(v, canvas, {0, 0, poster.width, poster.height});
    // The shadow where the page leaves it showing, right and below, so that
    // its pixels are not blended under the page.
    const Rgba shadow{0, 0, 0, 90};
    const ui::Rect cast{{page.min.x + 4, page.min.y + 6}, {page.max.x + 4, page.max.y + 6}};
    // For a page from (100, 100) to (300, 400), the cast is (104, 106) to (304, 406). This strip
    // covers x 300 to 304 over the cast's full height, and the next covers x 104 to 300 from y 400
    // to 406, so the two never overlap and darken the corner.
    painter.filled_rect({{std::max(page.max.x, cast.min.x), cast.min.y}, cast.max}, shadow);
    if (page.max.x > cast.min.x)
      painter.filled_rect({{cast.min.x, std::max(page.max.y, cast.min.y)}, {page.max.x, cast.max.y}}, shadow);
    painter.opaque_rect(page, opaque(poster.background));
    // 13. to 18.
    if (poster.grid.show) paint_grid(painter, poster, v, canvas);
    paint_items(s, painter, poster, canvas);
    if (!doc(s).preview.preview_font)
      painter.text(page.centre(), TextAnchor::CentreCentre, proportional(13), p.text_muted,
                   tr(lang, "Compilation de la fonte…", "Building the font…"));
    paint_selection(s, painter, poster, canvas);
    // 19. Status and hint.
    painter.text({canvas.min.x + 14, canvas.min.y + 10}, TextAnchor::LeftTop, proportional(11), p.text_muted,
                 poster_status_line(poster, lang));
    const std::string hint =
        tr(lang, "glisser pour créer un cadre · double-clic : éditer le texte · Suppr : retirer · flèches : 1 mm",
           "drag to create a frame · double-click: edit text · Delete: remove · arrows: 1 mm");
    // The hint is measured so that its right end sits 14 pixels from the canvas edge in either
    // language.
    const Point2 size = measure_text(proportional(11), hint);
    painter.text({canvas.max.x - 14 - size.x, canvas.min.y + 10}, TextAnchor::LeftTop, proportional(11), p.text_faint, hint);
  }
  // 22. The export window.
  poster_export_window(s);
}

}  // namespace quillora::ui
