/*
 * Paints the Liquid canvas and the strip of small glyphs under it, and turns the toolkit's
 * pointer, key and touch state into the input that edits the strokes. liquid_edit_area splits its
 * rectangle between the matter panel and liquid_view, which paints the canvas, lays an invisible
 * button over it, reads the gesture from that button, passes it to liquid_canvas_interaction and
 * then draws the strip. The gesture and the triangles of the fills live in a LiquidCanvasCache
 * hung on the view's state, so they last from frame to frame. A fill that is not ready is left
 * undrawn and asked for again on the next frame.
 */
#include "app/ui/liquid/liquid_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <imgui.h>

#include "app/edit/canvas_view.h"
#include "app/liquid/liquid_canvas.h"
#include "app/liquid/liquid_nodes.h"
#include "app/liquid/liquid_preview.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/opaque_fill.h"
#include "app/shell/touch.h"
#include "app/ui/canvas/canvas_backdrops.h"
#include "app/ui/canvas/canvas_paint.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/lab/lab_ghost.h"
#include "app/ui/canvas/edit_canvas.h"
#include "app/ui/glyph_mesh.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "core/model/font.h"
#include "core/model/outline.h"

namespace quillora {

// The gesture on the Liquid canvas as the view reads it across frames: ImGui
// gives presses, drags past its threshold and releases; the view wants drag
// start, drag, drag stop, click and double click.
struct LiquidCanvasGesture {
  // Set on the frame the pointer passes the drag threshold, cleared at the release and again at
  // the next press. It decides whether a release ends a drag or counts as a click.
  bool dragging = false;
  // Noted at the press, because the click itself is reported only at the release.
  bool double_press = false;
  // Where the button went down, in screen points; empty between gestures.
  std::optional<ui::Point2> press;
};

// The tessellated previews, each stamped with the last frame that drew it;
// those not drawn for a frame go once the store grows past its bound.
struct LiquidPreviewFills {
  struct Item {
    // Null while the fill is still being made on a thread.
    SharedTessellation fill;
    int drawn = 0;
  };
  // Keyed by the preview's key and its tolerance, the latter negated for a reduced fill. A plain
  // and a reduced fill of one preview at tolerance 10 therefore sit side by side under 10 and -10.
  std::map<std::pair<uint64_t, double>, Item> items;
  // The frame of the last sweep, so that the many calls of one frame sweep at most once.
  int swept = -1;
};

// What the view's canvas keeps from frame to frame: the gesture, the fill of
// the glyph's drawing and the melted previews' fills, with the jobs making
// those too large for a frame.
struct LiquidCanvasCache {
  LiquidCanvasGesture gesture;
  // A single slot: the canvas shows one drawing at a time, so a new one replaces the old. The
  // tolerance of -1 marks a slot not yet filled.
  struct Kept {
    Path drawing;
    double tolerance = -1;
    SharedTessellation fill;
  } drawing;
  OutlineFillJobs drawing_jobs;
  LiquidPreviewFills previews;
  OutlineFillJobs preview_jobs;
};

}  // namespace quillora

namespace quillora::ui {
namespace {

// Makes the cache on first use, even through a const view. This is how liquid_input_snapshot can
// advance the gesture while it takes the application state as const.
LiquidCanvasCache& canvas_cache(const LiquidViewState& view) {
  if (!view.canvas) view.canvas = std::make_shared<LiquidCanvasCache>();
  return *view.canvas;
}

// Must run after the canvas's invisible button and before any other widget, since the IsItem calls
// below ask about the last item submitted. Call it once a frame: it moves the kept gesture on as
// it reads it.
LiquidInput liquid_input_snapshot(const AppState& s, bool hovered, bool active) {
  const ImGuiIO& io = ImGui::GetIO();
  LiquidCanvasGesture& g = canvas_cache(s.liquid).gesture;
  LiquidInput in;
  in.shift = io.KeyShift;
  in.alt = io.KeyAlt;
  in.command = io.KeyCtrl;
  in.over_canvas = hovered;
  in.keyboard_free = !field_has_keyboard();
  if (ImGui::IsMousePosValid()) in.pointer = Point2{io.MousePos.x, io.MousePos.y};
  // A drag that leaves the canvas keeps its pointer, as the button is still active; a pointer that
  // merely passes elsewhere is dropped.
  if (!hovered && !active) in.pointer.reset();
  in.scroll_y = hovered ? io.MouseWheel * 50 : 0;
  for (CanvasKey k : {CanvasKey::Delete, CanvasKey::Backspace, CanvasKey::A, CanvasKey::Left, CanvasKey::Right,
                      CanvasKey::Up, CanvasKey::Down, CanvasKey::J, CanvasKey::K, CanvasKey::I, CanvasKey::S,
                      CanvasKey::D, CanvasKey::V}) {
    const int code = key_code_of(k);
    // The true lets a held key repeat, so that holding an arrow gives a run of presses. Keys
    // without a code in the toolkit are skipped.
    if (code >= 0 && ImGui::IsKeyPressed(code, true)) in.keys.push_back(k);
  }
  for (const CanvasEvent& e : s.frame_touches)
    if (e.kind == CanvasEvent::Kind::Touch) in.touches.push_back(e);
  // The press frame. The position is that of the button going down, not of the pointer now, and
  // any drag left from before is forgotten.
  if (ImGui::IsItemActivated()) {
    g.press = Point2{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
    g.double_press = io.MouseDoubleClicked[0];
    g.dragging = false;
  }
  // Copied before the release branch below clears it, so the frame that ends a gesture still knows
  // where it began.
  in.press_origin = g.press;
  // The frame that crosses the threshold reports drag_started alone, and dragging is reported from
  // the next one. With a press on frame 10 and the threshold crossed on 12, the view gets
  // drag_started on 12, dragging from 13, and drag_stopped at the release.
  if (active && !g.dragging && ImGui::IsMouseDragging(0)) {
    g.dragging = true;
    in.drag_started = true;
  } else if (active && g.dragging) {
    in.dragging = true;
  }
  // A drag ends wherever the pointer is, but a click counts only if the button comes up over the
  // canvas. A double click also sets clicked, so the reader of the input sees both.
  if (ImGui::IsItemDeactivated()) {
    if (g.dragging) in.drag_stopped = true;
    else if (hovered) {
      in.clicked = true;
      in.double_clicked = g.double_press;
    }
    g.dragging = false;
    g.press.reset();
  }
  return in;
}

// The outline in the current master, empty if the glyph has no layer there. Contours come from the
// inked layer, when there is one, while components are read from the layer itself, each base
// glyph's outline being placed by the component's transform.
Path glyph_drawing(AppState& s, std::size_t g) {
  Path path;
  const Glyph& glyph = *doc(s).font->glyphs[g];
  auto it = glyph.layers.find(doc(s).current_master);
  if (it == glyph.layers.end()) return path;
  if (auto inked = inked_layer(s, g))
    for (const Contour& c : inked->contours) append_contour_path(c, path);
  for (const Component& c : it->second.components)
    append_path(path, glyph_outline(*doc(s).font, c.base, doc(s).current_master), c.xform);
  return path;
}

// The canvas's fill of the glyph's drawing, kept while the drawing and its
// tolerance stand: a frame that changes neither compares the outline with
// the kept one and draws the kept triangles. Keyed by the outline itself,
// so that any change of it (an edit, undo, another master, glyph or font)
// makes it again.
// A drawing too large or crossing itself too often to be filled by a frame
// is filled on a thread: none until it is ready.
const Tessellation* drawing_fill(LiquidViewState& view, const Path& drawing, double tolerance) {
  LiquidCanvasCache& cache = canvas_cache(view);
  LiquidCanvasCache::Kept& kept = cache.drawing;
  // The tolerance is compared first, which spares the longer comparison of outlines when the zoom
  // has changed.
  if (kept.tolerance != tolerance || kept.drawing != drawing) {
    SharedTessellation fill = outline_fill_off_thread(cache.drawing_jobs, "dessin", drawing, tolerance);
    // The slot is left as it was, so the next frame finds the same mismatch and asks again.
    // Storing the drawing here would pair it with the triangles of the previous one.
    if (!fill) return nullptr;
    kept.fill = std::move(fill);
    kept.drawing = drawing;
    kept.tolerance = tolerance;
  }
  return kept.fill.get();
}

// The segments of a node's ring or dot: as few as keep the polygon within
// half a point of the circle (the toolkit's own count keeps it within 0.3,
// half as many again on the rings of 40 nodes).
int node_circle_segments(float r) {
  // Written as a negation so that a NaN radius also takes this way out. Below a quarter of a point
  // the formula would take the arc cosine of a number under -1.
  if (!(r > 0.5f)) return 6;
  // A radius of 3 gives pi / acos(0.833), about 5.4, so 6 segments; a radius of 40 gives about
  // 19.8, so 20.
  return std::clamp(int(std::ceil(3.14159265f / std::acos(1 - 0.5f / r))), 6, 128);
}

// Infinities and NaN become 0 and far values stop at ten million either way, so the cast always
// yields a finite float.
float held_to_float(double v) { return float(std::clamp(std::isfinite(v) ? v : 0.0, -1e7, 1e7)); }

// The layer's background picture and the glyph's scan behind it, through
// the texture cache the Edit view's canvas fills too.
void paint_liquid_pictures(AppState& s, CanvasPainter& p, std::size_t g, const LiquidFit& fit) {
  if (!s.gui) return;
  WindowTextures uploader(*s.gui);
  const Glyph& glyph = *doc(s).font->glyphs[g];
  const std::string& name = glyph.name;
  auto layer = glyph.layers.find(doc(s).current_master);
  auto paint = [&](const ScanImage& im, const std::string& key, const std::string& texture_name, bool scan,
                   const std::optional<Affine>& then, uint8_t alpha) {
    const auto texture = cached_texture(s.canvas_textures, &uploader, key, texture_name, im.png,
                                        [&]() -> std::optional<GreyImage> {
                                          if (scan) return decode_scan_image(im);
                                          auto decoded = decode_image(im.png, s.lang);
                                          // A picture whose decoded size differs from the recorded
                                          // one is refused, and nothing is drawn for it.
                                          if (!decoded || decoded->width != im.w || decoded->height != im.h)
                                            return std::nullopt;
                                          return std::move(*decoded);
                                        });
    if (!texture) return;
    const auto q = picture_corners(im, then);
    std::array<Point2, 4> corners;
    for (int i = 0; i < 4; ++i) corners[i] = {held_to_float(fit.sx(q[i].x)), held_to_float(fit.sy(q[i].y))};
    p.image(*texture, corners, {255, 255, 255, alpha});
  };
  // The suffix keeps this picture's cache entry apart from the scan's, which is keyed by the
  // glyph's name alone.
  if (layer != glyph.layers.end() && layer->second.image && s.settings.show_background)
    paint(*layer->second.image, name + "#image", "image-" + name + "#image", false, std::nullopt, 110);
  if (s.settings.show_scan) {
    // Scans are matched to the glyph by name. The placement comes from the current master's layer,
    // so a glyph without that layer shows its scan with no transform.
    const auto scan = std::find_if(doc(s).font->scans.begin(), doc(s).font->scans.end(), [&](const ScanGlyph& sg) { return sg.name == name; });
    if (scan != doc(s).font->scans.end() && scan->image)
      paint(*scan->image, name, "scan-" + name, true,
            layer != glyph.layers.end() ? layer->second.scan_xform : std::nullopt, 70);
  }
}

std::string no_decimals(double v) { return fmt::format("{:.0f}", v); }

// Paints from back to front: metric lines, pictures, ghost, the glyph's drawing, the melted
// preview, then strokes and marquee on top. Moving a step changes what hides what.
void paint_canvas(AppState& s, CanvasPainter& p, std::size_t g, const LiquidFit& fit, Rect R, Rect C,
                  const std::vector<LiquidStroke>& strokes, double mass) {
  const Palette& pal = s.palette;
  const Lang lang = s.lang;
  const MasterMetrics m = master_metrics(*doc(s).font, doc(s).current_master);
  const Glyph& glyph = *doc(s).font->glyphs[g];
  const double advance = liquid_advance(glyph, doc(s).current_master);
  const FontId label_font = proportional(11);
  const std::pair<const char*, const char*> names[] = {{"ascendante", "ascender"}, {"capitales", "cap height"},
                                                       {"hauteur d'x", "x-height"}, {"ligne de base", "baseline"},
                                                       {"descendante", "descender"}};
  const double values[] = {m.ascender, m.cap_height, m.x_height, 0, m.descender};
  std::vector<std::string> labels;
  for (const auto& n : names) labels.push_back(tr(lang, n.first, n.second));
  labels = shared_height_names(labels, {std::begin(values), std::end(values)});
  for (int i = 0; i < 5; ++i) {
    const float y = float(fit.sy(values[i]));
    p.line({R.min.x, y}, {R.max.x, y}, {1, values[i] == 0 ? pal.dim_line : pal.metric_line});
    // A height whose label came back empty from shared_height_names still has its line, only no
    // text.
    if (labels[i].empty()) continue;
    const std::string text = labels[i] + " " + no_decimals(values[i]);
    const Point2 size = measure_text(label_font, text);
    p.text({R.max.x - 20 - size.x, y - 14}, TextAnchor::LeftTop, label_font, pal.text_faint, text);
  }
  for (double x : {0.0, advance}) p.line({float(fit.sx(x)), C.min.y}, {float(fit.sx(x)), C.max.y}, {1, pal.metric_line});
  p.text({float(fit.sx(advance) + 4), float(fit.by + 4)}, TextAnchor::LeftTop, label_font, pal.text_faint,
         std::string(tr(lang, "chasse", "width")) + " " + no_decimals(advance));
  paint_liquid_pictures(s, p, g, fit);
  // With strokes the ghost's position moves from 50 to 68 points below the top, because
  // liquid_view may write its note on the row at 50.
  lab_ghost_drawing(s, p, g, float(fit.ox), float(fit.by), float(fit.s), R.min.x + 20,
                    R.min.y + (strokes.empty() ? 50 : 68));
  const Path drawing = glyph_drawing(s, g);
  // Stays true when there is nothing to fill. Either fill still pending turns it false, which
  // brings up the waiting text below.
  bool filled = true;
  if (!drawing.empty()) {
    const Tessellation* fill = drawing_fill(s.liquid, drawing, fill_tolerance(float(fit.s)));
    if (fill) p.mesh(*fill, float(fit.ox), float(fit.by), float(fit.s), faded(pal.text_strong, 0.16f));
    // Stroked whether or not the fill is ready, so a heavy drawing shows its outline at once.
    p.stroke_path(drawing, float(fit.ox), float(fit.by), float(fit.s), {1, pal.text_muted});
    filled = fill != nullptr;
  }
  const std::optional<LiquidPreview> preview = liquid_preview_latest(s, g);
  // The paint call stands before the && on purpose: with the operands swapped, a pending drawing
  // fill would keep the preview from being painted or even requested.
  if (preview)
    filled = paint_liquid_preview(s.liquid, p, *preview, liquid_preview_key(s, g), float(fit.ox), float(fit.by), float(fit.s),
                                  fill_tolerance(float(fit.s)), pal.text_strong) &&
             filled;
  if (!filled)
    p.text({C.min.x + 16, C.max.y - 16}, TextAnchor::LeftCentre, proportional(12), pal.text_muted,
           fill_pending_text(lang));
  const std::vector<LiquidRef> acted = liquid_working_list(s.liquid);
  // Coordinates a file or a script may hold far away are held to what a float carries.
  auto held = [](double v) { return float(std::clamp(std::isfinite(v) ? v : 0.0, -1e7, 1e7)); };
  auto screen = [&](const LiquidNode& n) { return Point2{held(fit.sx(n.x)), held(fit.sy(n.y))}; };
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    const auto& nodes = strokes[i].nodes;
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) p.line(screen(nodes[k]), screen(nodes[k + 1]), {1, pal.text_faint});
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      // A node is named by its stroke's index and its own index within that stroke; those in the
      // working list get the accent colour.
      const bool on = std::find(acted.begin(), acted.end(), LiquidRef{i, k}) != acted.end();
      // The node's radius after the mass, in screen points: at a scale of 0.5 with mass 1.2, a
      // radius of 40 gives a ring of 24.
      const float ring = held(fit.s * mass * nodes[k].r);
      const Point2 at = screen(nodes[k]);
      if (std::isfinite(ring) && ring > 0)
        list->AddCircle(ImVec2(at.x, at.y), ring, packed(on ? pal.accent : pal.dim_line), node_circle_segments(ring),
                        on ? 2.0f : 1.0f);
      // The plain circle is drawn only when dot_mark reports that it drew nothing.
      if (!dot_mark(list, at, on ? pal.accent : pal.text_muted))
        list->AddCircleFilled(ImVec2(at.x, at.y), 3, packed(on ? pal.accent : pal.text_muted), node_circle_segments(3));
    }
  }
  if (preview)
    p.text({float(fit.sx(advance / 2)), float(fit.by + 22)}, TextAnchor::CentreTop, monospace(11), pal.text_faint,
           glyph.name + " · " + no_decimals(preview->width));
  if (const auto& mq = s.liquid.marquee) {
    const Point2 a{float(fit.sx(mq->first.x)), float(fit.sy(mq->first.y))};
    const Point2 b{float(fit.sx(mq->second.x)), float(fit.sy(mq->second.y))};
    // The marquee is kept as two corners in font units, in whatever order the drag made them, so
    // they are sorted into a proper rectangle on screen.
    const Rect r{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    p.filled_rect(r, faded(pal.accent, 0.08f));
    p.rect(r, {1, pal.accent});
  }
}

void liquid_strip(AppState& s, CanvasPainter& p, Rect R, double box_h, double descender) {
  // Fits the canvas's box height into the strip's 50 points. With a box of 1000 units the scale is
  // 0.05: a glyph 600 wide takes 30 points, and a descender of -200 puts the baseline 10 points
  // above the strip's bottom.
  const double t = 50 / box_h;
  const float y0 = R.max.y - 68, y1 = R.max.y - 18;
  const float yb = float(y1 + t * descender);
  float x = R.min.x + 20;
  // The open glyph's preview is the canvas's (built on the worker); the others
  // share the frame's budget with the Glyphs grid, a stale one drawn until its turn.
  const auto until = liquid_rebuild_deadline(s.liquid);
  for (std::size_t g : liquid_strip_glyphs(s, s.liquid.glyph)) {
    const std::optional<LiquidPreview> preview =
        s.liquid.glyph == g ? liquid_preview_latest(s, g) : liquid_preview_budgeted(s, g, until, ImGui::GetFrameCount());
    // A narrow glyph still gets 14 points to click on, and one without a preview gets 30 for its
    // name.
    const float width = preview ? std::max(float(t * preview->width), 14.0f) : 30.0f;
    // The strip ends at the first glyph that does not fit, even if a later one is narrower.
    if (x + width > R.max.x - 20) break;
    const bool open = s.liquid.glyph == g;
    const std::string& name = doc(s).font->glyphs[g]->name;
    ImGui::SetCursorScreenPos(ImVec2(x, y0));
    // The cells share one widget label, so the glyph's index is what tells them apart to the
    // toolkit.
    ImGui::PushID(int(g));
    Response r = clickable_area("liquid-strip", width, y1 - y0);
    ImGui::PopID();
    describe_response(r, open, name);
    if (preview)
      paint_liquid_preview(s.liquid, p, *preview, liquid_preview_key(s, g), x, yb, float(t), liquid_thumbnail_tolerance(t),
                           open ? s.palette.text_strong : s.palette.text_muted, true);
    else p.text({x + width / 2, (y0 + y1) / 2}, TextAnchor::CentreCentre, proportional(14), s.palette.text_faint, name);
    if (open) p.line({x, R.max.y - 12}, {x + width, R.max.y - 12}, {2, s.palette.accent});
    // The list of glyphs was built before the loop, so changing the open glyph here does not
    // disturb it. The primary node is dropped because it belonged to the glyph being left.
    if (r.clicked) {
      s.liquid.glyph = g;
      s.liquid.primary.reset();
    }
    x += width + 12;
  }
}

}  // namespace

bool paint_liquid_preview(LiquidViewState& view, CanvasPainter& p, const LiquidPreview& preview, uint64_t key, float ox,
                          float oy, float scale, double tolerance, Rgba colour, bool reduced) {
  LiquidCanvasCache& cache = canvas_cache(view);
  // A preview too large or crossing itself too often to be filled by a frame
  // is filled on a thread.
  auto tessellate = [&] {
    return outline_fill_off_thread(cache.preview_jobs, fmt::format("{} {}", key, reduced ? -tolerance : tolerance), preview.path,
                                   tolerance, reduced ? OutlineFillKind::Reduced : OutlineFillKind::Plain);
  };
  if (key == 0) {  // nothing to keep it under
    const SharedTessellation fill = tessellate();
    if (fill) p.mesh(*fill, ox, oy, scale, colour);
    return fill != nullptr;
  }
  LiquidPreviewFills& store = cache.previews;
  // Callable without a toolkit context, in which case each call counts as frame 0.
  const int frame = ImGui::GetCurrentContext() ? ImGui::GetFrameCount() : 0;
  if (store.items.size() > 512 && store.swept != frame) {
    // Keeps what was drawn on this frame or the last: on frame 100, entries stamped 99 and 100
    // stay and 98 goes. The previous frame must count, since the sweep may run before this frame
    // has drawn its own previews.
    std::erase_if(store.items, [&](const auto& e) { return e.second.drawn < frame - 1; });
    // Without frames (no toolkit) nothing ages: the store starts again.
    if (store.items.size() > 512) store.items.clear();
    store.swept = frame;
  }
  // Creates an empty entry when there is none. While its fill is pending the entry stays null, and
  // each later call asks again.
  LiquidPreviewFills::Item& item = store.items[{key, reduced ? -tolerance : tolerance}];
  if (!item.fill) item.fill = tessellate();
  // Stamped even while the fill is pending, so that a sweep does not take an entry still being
  // waited for.
  item.drawn = frame;
  if (!item.fill) return false;
  p.mesh(*item.fill, ox, oy, scale, colour);
  return true;
}

std::chrono::steady_clock::time_point liquid_rebuild_deadline(LiquidViewState& view) {
  LiquidRebuildBudget& budget = view.rebuild_budget;
  const int now_frame = ImGui::GetCurrentContext() ? ImGui::GetFrameCount() : -1;
  // The first call of a frame sets the deadline and the later ones share it. Without a toolkit
  // context there are no frames to count, so each call gets a fresh 2 ms.
  if (now_frame != budget.frame || now_frame < 0) {
    budget.frame = now_frame;
    budget.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
  }
  return budget.deadline;
}

// A scale of 0.05 gives 10 units, while 0.005 would give 100 and is held to 50. The inner maximum
// avoids a division by zero.
double liquid_thumbnail_tolerance(double scale) { return std::clamp(0.5 / std::max(scale, 1e-9), 0.002, 50.0); }

const char* liquid_no_glyph_text(Lang lang) {
  return tr(lang, "Aucun glyphe : ajoutez-en dans la vue Fonte.", "No glyph: add some in the Font view.");
}
const char* liquid_canvas_label(Lang lang) { return tr(lang, "Zone de dessin Liquide", "Liquid canvas"); }

std::vector<std::size_t> liquid_strip_glyphs(const AppState& s, std::optional<std::size_t> liquid_glyph) {
  std::vector<std::size_t> out;
  // The open glyph is listed even before it has a stroke; an empty optional equals no index and so
  // adds nothing.
  for (std::size_t g = 0; g < doc(s).font->glyphs.size(); ++g)
    if (!doc(s).font->glyphs[g]->liquid.empty() || liquid_glyph == g) out.push_back(g);
  return out;
}

void liquid_view(AppState& s, Rect R) {
  const Palette& pal = s.palette;
  const Lang lang = s.lang;
  // The index may outlive the glyph it named, for instance when the font has become shorter. Then
  // only the centred message is drawn, with neither canvas nor strip.
  if (!s.liquid.glyph || *s.liquid.glyph >= doc(s).font->glyphs.size()) {
    const std::string text = liquid_no_glyph_text(lang);
    const Point2 size = text_size(proportional(kBodyTextSize), text);
    ImGui::SetCursorScreenPos(ImVec2(R.centre().x - size.x / 2, R.centre().y - size.y / 2));
    muted_label(pal, text);
    return;
  }
  const std::size_t g = *s.liquid.glyph;
  const Glyph& glyph = *doc(s).font->glyphs[g];
  // A copy, so that an edit made by the interaction below does not change the list it is working
  // from.
  const std::vector<LiquidStroke> strokes = glyph.liquid;
  const LiquidStyle style = displayed_liquid_style(s);
  // Held to at least 0.05, also when the style's mass is not a finite number, so that the rings of
  // the nodes do not shrink to nothing.
  const double mass = std::isfinite(style.mass) ? std::max(style.mass, 0.05) : 0.05;
  const MasterMetrics m = master_metrics(*doc(s).font, doc(s).current_master);
  const double advance = liquid_advance(glyph, doc(s).current_master);
  CanvasPainter p(ImGui::GetWindowDrawList(), R);
  p.text({R.min.x + 20, R.min.y + 14}, TextAnchor::LeftTop, proportional(13), pal.text_muted, liquid_header_text(glyph, lang));
  p.text({R.min.x + 20, R.min.y + 32}, TextAnchor::LeftTop, proportional(11), pal.text_faint,
         s.liquid.tool == LiquidTool::Draw
             ? tr(lang,
                  "glisser : tracer un trait (la pression du stylet règle le rayon) · clic : une goutte · V : déplacer",
                  "drag: draw a stroke (pen pressure sets the radius) · click: a drop · V: move")
             : tr(lang,
                  "clic : choisir · Maj+clic : ajouter · double-clic : le trait · glisser dans le vide : cerner · "
                  "glisser : déplacer · flèches : décaler · Alt+molette : rayons · J K I S · Suppr · D : tracer",
                  "click: pick · Shift+click: add · double-click: the stroke · drag in empty space: marquee · drag: "
                  "move · arrows: nudge · Alt+wheel: radii · J K I S · Delete · D: draw"));
  if (liquid_note_due(glyph, doc(s).current_master))
    p.text({R.min.x + 20, R.min.y + 50}, TextAnchor::LeftTop, proportional(12.5f), pal.warning,
           tr(lang, "Pas encore dans la fonte : « Appliquer au glyphe » écrit cette silhouette dans le calque.",
              "Not in the font yet: “Apply to glyph” writes this outline into the layer."));
  // Leaves 50 points above for the header and 100 below for the strip: in a view 600 high the
  // canvas runs from 50 to 500 and the strip's cells from 532 to 582. The maximum keeps it at
  // least a point high in a tiny view.
  const Rect C{{R.min.x, R.min.y + 50}, {R.max.x, std::max(R.min.y + 51, R.max.y - 100)}};
  const LiquidFit fit = liquid_fit(C.min.x, C.min.y, C.max.x, C.max.y, advance, m.ascender, m.descender);
  // Painted before this frame's input is handled, so an edit to the strokes shows on the next
  // frame.
  paint_canvas(s, p, g, fit, R, C, strokes, mass);

  ImGui::SetCursorScreenPos(ImVec2(C.min.x, C.min.y));
  ImGui::InvisibleButton("liquid-canvas", ImVec2(std::max(C.width(), 1.0f), std::max(C.height(), 1.0f)));
  // With this flag the canvas counts as hovered even while another item is active; the recorded
  // widget below uses the plain test.
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  const bool active = ImGui::IsItemActive();
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = liquid_canvas_label(lang);
  w.rect = C;
  w.hovered = ImGui::IsItemHovered();
  record_widget(std::move(w));
  const LiquidInput in = liquid_input_snapshot(s, hovered, active);
  liquid_canvas_interaction(s, g, fit, strokes, in);
  liquid_strip(s, p, R, fit.box_h, m.descender);
}

void liquid_edit_area(AppState& s, Rect area) {
  if (!doc(s).font) return;
  // Before the view, so that it draws the glyph the editor has open; the second call at the end
  // takes up a glyph picked in the strip on the same frame.
  sync_liquid_glyph(s);
  // The panel gives way before the view does, leaving it 100 points: an area 1000 wide has a panel
  // of 300, one of 350 a panel of 250, and one of 80 none.
  const float side = std::min(300.0f, std::max(area.width() - 100, 0.0f));
  const Rect panel{area.min, {area.min.x + side, area.max.y}};
  const Rect view{{panel.max.x, area.min.y}, area.max};
  fill_opaque_rect(ImGui::GetWindowDrawList(), panel, packed(s.palette.panel_alt));
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(panel.max.x - 1, panel.min.y), ImVec2(panel.max.x, panel.max.y),
                                            packed(s.palette.border));
  // At 20 or less the child's width would be zero or negative, which the toolkit reads as a size
  // relative to the space left rather than as no panel.
  if (side > 20) {
    ImGui::SetCursorScreenPos(ImVec2(panel.min.x + 12, panel.min.y + 8));
    ImGui::BeginChild("liquid-matter", ImVec2(side - 20, std::max(panel.height() - 16, 1.0f)), false,
                      ImGuiWindowFlags_NoBackground);
    liquid_matter_panel(s);
    ImGui::EndChild();
  }
  // The view draws straight into the window's list, so without this clip a wide glyph or a long
  // line of help would run over the matter panel.
  ImGui::PushClipRect(ImVec2(view.min.x, view.min.y), ImVec2(view.max.x, view.max.y), true);
  liquid_view(s, view);
  ImGui::PopClipRect();
  sync_liquid_glyph(s);
}

}  // namespace quillora::ui
