// The frames of every view in the real window, at rest, scrolling and during
// its main drag, on the one session runner of frame_session.h. Run it under
// xvfb-run with Mesa's software renderer:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" ./build/bench/bench_frames
//
// BM_<View>_<Session>, Session one of Rest, Scroll, Drag. Views and scenes:
//   FontViewCjk      Noto Sans CJK (fonts-noto-cjk; skipped when absent), grid;
//                    drag: the cell size slider
//   FontViewLexend   the Lexend family source (tests/data), grid; drag: the same
//   Edit             a 3 000-glyph font in 3 masters, a 30-glyph line, the
//                    edited layer grown to 2 000 nodes, guides, every snap on;
//                    drag: four nodes of the edited glyph
//   Preview          DejaVu Sans set with every test sentence; drag: its size
//   Poster           an A4 poster of 50 text frames and 20 shapes; drag: the
//                    selected frame
//   Board            1 000 glyphs, 60 text lines, 80 drawings, 20 glyph copies,
//                    4 pictures, 10 staves, 20 guides, 50 items selected;
//                    drag: the selection
//   Collisions       Noto Sans (else DejaVu Sans) scanned; drag: the table's
//                    scroll bar
//   Cross            DejaVu Sans × DejaVu Serif, a–z A–Z; drag: the strain
//                    threshold
//   LabModules       the module grid of DejaVu Sans a–z A–Z; drag: painting cells
//   LabGenerative    Inflate on the same letters; drag: the variation, so that
//                    preview jobs restart
//   Liquid           200 glyphs, 100 with liquid strokes; drag: the Melt slider
//   Filters          the Offset window on DejaVu Sans's "at" split to 1 500
//                    nodes; drag: its horizontal offset (the live preview)
//   FontBrush        the font brush window on DejaVu Sans a–z A–Z skeletonised
//                    in two masters; drag: its Size slider
// BM_EmptyWindow_Rest: one empty ImGui window over the whole window, the floor.
//
// Counters: routine_p50_ms, routine_p95_ms, routine_max_ms (the interface
// thread's CPU from a frame's input to its draw data), routine_wall_p95_ms
// (the same in wall time), triangles (the most in any measured frame),
// frame_cpu_ms (the process CPU per frame, every thread), cpu_vs_empty
// (frame_cpu_ms over the empty window's in this run), and what the session
// did (meshes built, previews received). The table at the end checks the
// targets: routine p95 ≤ 2 ms at rest and scrolling, ≤ 4 ms dragging,
// triangles ≤ 40 000, cpu_vs_empty ≤ 1.5.
// QUILLORA_BENCH_FRAMES sets the measured frames (120 by default); with
// QUILLORA_BENCH_CAPTURE naming a folder, each session's window after its
// measured frames is written there as <View>_<Session>.png.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <fmt/format.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_ratios.h"
#include "edit_scene.h"
#include "frame_session.h"
#include "view_scenes.h"

#include "app/board/board_hits.h"
#include "app/board/board_items.h"
#include "app/board/board_pointer.h"
#include "app/dock/dock_state.h"
#include "app/filters/filters_dialog.h"
#include "app/fontbrush/font_brush.h"
#include "app/fontview/shell_link.h"
#include "app/liquid/liquid_preview.h"
#include "app/poster/poster_canvas.h"
#include "app/services/preview_build.h"
#include "app/shell/app_state.h"
#include "app/shell/png_image.h"
#include "app/ui/fontview/fills_ahead.h"
#include "app/ui/liquid/liquid_view.h"
#include "core/formats/glyphs/glyphs_file.h"
#include "core/formats/load_font_file.h"
#include "core/interpolation/crossing.h"
#include "core/model/board.h"
#include "core/scan/scan_image.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

using bench::DragPath;
using bench::Session;
using bench::ViewScene;

// The scrolled panel that hides the lower part of the rectangle, if any: the
// smallest child window across whose width it lies, below its bottom edge.
ImGuiWindow* panel_hiding(const ui::Rect& r) {
  ImGuiWindow* found = nullptr;
  for (ImGuiWindow* w : GImGui->Windows) {
    if (!(w->Flags & ImGuiWindowFlags_ChildWindow) || !w->WasActive || w->ScrollMax.y <= 0) continue;
    const ImRect& clip = w->InnerClipRect;
    if (r.min.x < clip.Min.x || r.max.x > clip.Max.x || r.min.y < clip.Min.y || r.max.y <= clip.Max.y) continue;
    if (!found || w->Size.x * w->Size.y < found->Size.x * found->Size.y) found = w;
  }
  return found;
}

// The rectangle of the control of that role recorded in the last frame under
// one of the labels; a control its panel hides is scrolled into view first
// (and found again in the next frame).
std::function<std::optional<ui::Rect>(AppState&)> control(ui::WidgetRole role, const char* fr, const char* en) {
  return [=](AppState&) -> std::optional<ui::Rect> {
    const auto r = bench::recorded_control(role, {fr, en});
    if (!r) return r;
    if (ImGuiWindow* w = panel_hiding(*r)) {
      ImGui::SetScrollY(w, w->Scroll.y + (r->max.y - w->InnerClipRect.Max.y) + 40);
      return std::nullopt;
    }
    return r;
  };
}

uint64_t fills_built(const AppState& s) { return s.glyph_meshes.builds; }

// ---- Font view

const char* const kCjkPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const std::string kLexendPath = std::string(QUILLORA_BENCH_THIRD_PARTY_DATA) + "/glyphs/Lexend.glyphs";

const Font* cjk_font() {
  static const std::optional<Font> font = []() -> std::optional<Font> {
    if (!std::filesystem::exists(kCjkPath)) return std::nullopt;
    auto f = load_font_file(kCjkPath, Lang::Fr);
    return f ? std::optional<Font>(std::move(f).value()) : std::nullopt;
  }();
  return font ? &*font : nullptr;
}

const Font* lexend_font() {
  static const std::optional<Font> font = []() -> std::optional<Font> {
    auto f = read_glyphs_file(kLexendPath, Lang::Fr);
    return f ? std::optional<Font>(std::move(f).value()) : std::nullopt;
  }();
  return font ? &*font : nullptr;
}

ViewScene font_view_scene(std::string name, const Font* (*font)(), std::string missing) {
  ViewScene v;
  v.name = std::move(name);
  v.missing = [=] { return font() ? std::string() : missing; };
  v.prepare = [=](AppState& s) {
    make_active_document(s, std::make_shared<Font>(*font()), std::nullopt);
    doc(s).view = View::Font;
    s.show_welcome = false;
    s.settings.font_list = false;
  };
  v.ready = [](AppState& s) { return font_view_background_idle(s) && ui::glyph_fills_ahead_idle(s); };
  v.grip = control(ui::WidgetRole::TextField, "Taille des cases", "Cell size");
  v.path = DragPath::Sweep;
  v.tally = [](const AppState& s) { return std::map<std::string, double>{{"fills_built", double(fills_built(s))}}; };
  return v;
}

// ---- Edit

// The edited layer grown to 2 000 nodes (a ring of line nodes inside the
// counter), guides in the layer and the masters, every snap target on.
void prepare_edit(AppState& s) {
  make_active_document(s, bench::edit_bench_font(), std::nullopt);
  doc(s).view = View::Edit;
  s.show_welcome = false;
  std::vector<std::string> line;
  for (int i = 0; i < 30; ++i) line.push_back("g" + std::to_string(i));
  open_glyph_tab(doc(s).editor, line);
  Settings& st = s.settings;
  st.snap = st.snap_metrics = st.snap_guides = st.snap_nodes = st.snap_grid = true;
  Layer& l = edit_glyph(*doc(s).font, 0).layers.at(doc(s).current_master);
  const std::size_t extra = 2000 - bench::layer_node_count(l);
  Contour ring;
  ring.closed = true;
  for (std::size_t i = 0; i < extra; ++i) {
    const double a = 2 * 3.14159265358979 * double(i) / double(extra), r = i % 2 ? 60 : 64;
    ring.nodes.push_back({280 + r * std::cos(a), 350 + r * std::sin(a), NodeKind::Line});
  }
  l.contours.push_back(std::move(ring));
  for (int i = 0; i < 8; ++i) l.guides.push_back({0, 100.0 * i, 0, false});
  for (auto& m : doc(s).font->masters)
    for (int i = 0; i < 8; ++i) m.guides.push_back({70.0 * i, 0, 90, false});
  doc(s).editor.node_selection = {{0, 0}, {0, 3}, {0, 4}, {0, 7}};
}

// The first node of the edited glyph on screen, once the canvas is laid out.
std::optional<ui::Rect> edit_node_grip(AppState& s) {
  if (!s.canvas_area) return std::nullopt;
  const EditorState& e = doc(s).editor;
  const Node& n = doc(s).font->glyphs[0]->layers.at(doc(s).current_master).contours[0].nodes[0];
  const ui::Point2 p{s.canvas_area->min.x + e.pan.x + e.zoom * float(n.x), s.canvas_area->min.y + e.pan.y - e.zoom * float(n.y)};
  return ui::Rect{p, p};
}

ViewScene edit_scene() {
  ViewScene v;
  v.name = "Edit";
  v.prepare = prepare_edit;
  v.ready = [](AppState& s) { return s.canvas_area.has_value(); };
  v.scroll_area = [](AppState& s) { return s.canvas_area; };
  v.grip = edit_node_grip;
  v.tally = [](const AppState& s) { return std::map<std::string, double>{{"fills_built", double(fills_built(s))}}; };
  return v;
}

// ---- Preview

ViewScene preview_scene() {
  ViewScene v;
  v.name = "Preview";
  v.missing = [] { return bench::dejavu_sans() ? std::string() : std::string("DejaVu Sans is not installed (fonts-dejavu-core)"); };
  v.prepare = [](AppState& s) { bench::prepare_preview_state(s, false); };
  v.ready = [](AppState& s) { return !doc(s).preview.building() && doc(s).preview.preview_font.has_value(); };
  v.grip = control(ui::WidgetRole::TextField, "Corps", "Size");
  v.path = DragPath::Sweep;
  v.tally = [](const AppState& s) {
    return std::map<std::string, double>{{"shapes_tessellated", double(s.preview_paint.shapes.tessellated)}};
  };
  return v;
}

// ---- Poster

// A few box glyphs, so that the preview builds stay small.
std::shared_ptr<Font> poster_bench_font() {
  auto font = std::make_shared<Font>();
  for (char c = 'a'; c <= 'z'; ++c) {
    Glyph g = new_glyph(std::string(1, c), uint32_t(c));
    Layer l;
    l.width = 560;
    Contour box;
    box.closed = true;
    for (auto [x, y] : {std::pair{40.0, 0.0}, {520.0, 0.0}, {520.0, 700.0}, {40.0, 700.0}}) box.nodes.push_back(Node{x, y});
    l.contours.push_back(box);
    g.layers[font->masters[0].id] = std::move(l);
    font->glyphs.push_back(std::move(g));
  }
  reindex_glyphs(*font);
  return font;
}

// A4, 5 × 10 text frames of about sixty letters in the caption face, a
// headline every fifth one, and 20 shapes (rectangles, ellipses and rules).
Poster bench_poster() {
  Poster p;
  p.name = "Banc";
  for (int i = 0; i < 50; ++i) {
    TextFrame f;
    f.x = 15 + 36.5 * (i % 5);
    f.y = 20 + 26 * (i / 5);
    f.w = 34;
    f.h = 22;
    f.text = "Frame " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog, 0123456789.";
    f.size = i % 5 == 0 ? 11 : 8;
    f.face = i % 5 == 0 ? Face::LabelBold : Face::Label;
    p.items.push_back(std::move(f));
  }
  for (int i = 0; i < 20; ++i) {
    ShapeItem s;
    s.kind = i % 3 == 0 ? ShapeKind::Rect : i % 3 == 1 ? ShapeKind::Ellipse : ShapeKind::Line;
    s.x = 15 + 9 * i;
    s.y = 280;
    s.w = 7;
    s.h = s.kind == ShapeKind::Line ? 0 : 7;
    if (s.kind == ShapeKind::Line) {
      s.fill.reset();
      s.stroke = Rgb{17, 17, 17};
    }
    p.items.push_back(std::move(s));
  }
  return p;
}

ViewScene poster_scene() {
  ViewScene v;
  v.name = "Poster";
  v.prepare = [](AppState& s) {
    auto font = poster_bench_font();
    font->posters = {bench_poster()};
    make_active_document(s, font, std::nullopt);
    doc(s).view = View::Poster;
    s.show_welcome = false;
    doc(s).poster.selection = 0;
  };
  v.ready = [](AppState& s) { return !doc(s).preview.building() && doc(s).preview.preview_font.has_value(); };
  // The first frame, selected: 15 to 49 mm across, 20 to 42 mm down.
  v.grip = [](AppState& s) -> std::optional<ui::Rect> {
    const auto canvas = bench::recorded_control(ui::WidgetRole::Button, {"Page de l’affiche", "Poster page"});
    if (!canvas || !doc(s).poster.fitted) return std::nullopt;
    return poster_screen_rect(doc(s).poster, *canvas, Rect{15, 20, 49, 42});
  };
  v.tally = [](const AppState& s) {
    return std::map<std::string, double>{{"relayouts", double(doc(s).poster.relayouts)},
                                         {"relayouts_unchanged", double(doc(s).poster.relayouts_unchanged)}};
  };
  return v;
}

// ---- Board

constexpr int kBoardGlyphs = 1000;
constexpr uint32_t kBoardFirstCode = 0xE000;

ScanImage board_picture(int seed, double x, double y) {
  const GreyImage g = bench::patterned_grey_picture(seed);
  ScanImage im;
  im.w = g.width;
  im.h = g.height;
  if (auto png = encode_grey_png(g)) im.png = std::move(*png);
  im.x = x;
  im.y = y;
  im.scale = 1;
  return im;
}

// The board's items, in this order: 60 text lines, 80 drawings, 20 glyph
// copies, 4 pictures, 10 staves, 20 guides.
Board board_scene() {
  Board b;
  for (int i = 0; i < 60; ++i) {
    std::u32string chars;
    for (int k = 0; k < 20; ++k) chars.push_back(char32_t(kBoardFirstCode + uint32_t((i * 20 + k) % kBoardGlyphs)));
    TextLine t;
    t.text = unicode::utf32_to_utf8(chars);
    t.size = 100;
    t.x = (i % 3) * 1400.0;
    t.y = (i / 3) * 150.0;
    t.locked = false;
    b.items.push_back(std::move(t));
  }
  for (int i = 0; i < 80; ++i) {
    Drawing d;
    d.layer.width = 300;
    const double ox = 4500 + (i % 10) * 350.0, oy = (i / 10) * 350.0;
    for (int k = 0; k < 20; ++k) {
      const double x = ox + (k % 5) * 60.0, y = oy + (k / 5) * 60.0;
      d.layer.contours.push_back(bench::rounded_box(x, y, x + 50, y + 50, 12));
    }
    b.items.push_back(std::move(d));
  }
  for (int i = 0; i < 20; ++i) {
    GlyphCopy c;
    c.glyph = "g" + std::to_string(i * 37 % kBoardGlyphs);
    c.x = i * 350.0;
    c.y = -600;
    c.scale = 0.5;
    b.items.push_back(std::move(c));
  }
  for (int i = 0; i < 4; ++i) {
    Picture p;
    p.image = board_picture(i, i * 2500.0, -1000);
    b.items.push_back(std::move(p));
  }
  for (int i = 0; i < 10; ++i) {
    Staff st;
    st.x = i * 1100.0;
    st.y = 3500;
    b.items.push_back(std::move(st));
  }
  for (int i = 0; i < 20; ++i) {
    Guide g{};
    g.x = i < 10 ? i * 800.0 : 0;
    g.y = i < 10 ? 0 : (i - 10) * 400.0;
    g.angle = i < 10 ? 90 : (i % 3 == 0 ? 30 : 0);
    b.items.push_back(g);
  }
  return b;
}

std::shared_ptr<Font> board_font() {
  auto font = bench::edit_bench_font(1, kBoardGlyphs);
  font->boards.edit().push_back(board_scene());
  return font;
}

// A screen point over a selected item, searched on a 20-point grid of the canvas.
std::optional<ui::Rect> board_grip(AppState& s) {
  const auto& r = doc(s).board.board_canvas_rect;
  const Board* board = current_board(s);
  if (!r || !board) return std::nullopt;
  const ui::Rect canvas{{float(r->x_min), float(r->y_min)}, {float(r->x_max), float(r->y_max)}};
  for (float y = canvas.min.y + 80; y < canvas.max.y - 80; y += 20)
    for (float x = canvas.min.x + 80; x < canvas.max.x - 80; x += 20) {
      const Point p = screen_to_board(s, canvas, {x, y});
      const auto hit = hit_board_item(s, board->items, p.x, p.y, board_tolerance(s));
      if (hit && doc(s).board.board_selection.count(*hit)) return ui::Rect{{x, y}, {x, y}};
    }
  return std::nullopt;
}

ViewScene board_view_scene() {
  ViewScene v;
  v.name = "Board";
  v.prepare = [](AppState& s) {
    make_active_document(s, board_font(), std::nullopt);
    doc(s).view = View::Board;
    s.show_welcome = false;
    // 25 text lines, 20 drawings and 5 glyph copies.
    for (std::size_t i = 0; i < 25; ++i) doc(s).board.board_selection.insert(i);
    for (std::size_t i = 60; i < 80; ++i) doc(s).board.board_selection.insert(i);
    for (std::size_t i = 140; i < 145; ++i) doc(s).board.board_selection.insert(i);
  };
  v.ready = [](AppState& s) { return doc(s).board.board_canvas_rect.has_value(); };
  v.grip = board_grip;
  v.tally = [](const AppState& s) { return std::map<std::string, double>{{"fills_built", double(fills_built(s))}}; };
  return v;
}

// ---- Collisions and Cross

const Font* collisions_font() {
  static const std::optional<Font> font = [] {
    auto f = test::installed_font(test::kNotoSansPath);
    return f ? f : test::installed_font(test::kDejaVuSansPath);
  }();
  return font ? &*font : nullptr;
}

const Font* cross_font() {
  static const std::optional<Font> font = []() -> std::optional<Font> {
    auto b = test::installed_font(test::kDejaVuSerifPath);
    if (!bench::dejavu_letters() || !b) return std::nullopt;
    return cross_fonts(*bench::dejavu_letters(), test::latin_letters(*b)).font;
  }();
  return font ? &*font : nullptr;
}

// The scrolled child window of a table, found by the name ImGui gives it
// ("<parent>/<id>_<hash>").
ImGuiWindow* table_window(const char* id) {
  const std::string part = std::string("/") + id + "_";
  for (ImGuiWindow* w : GImGui->Windows)
    if (std::strstr(w->Name, part.c_str())) return w;
  return nullptr;
}

std::optional<ui::Rect> table_scroll_bar(const char* id) {
  ImGuiWindow* w = table_window(id);
  if (!w || !w->ScrollbarY) return std::nullopt;
  const ImRect r = ImGui::GetWindowScrollbarRect(w, ImGuiAxis_Y);
  return ui::Rect{{r.Min.x, r.Min.y}, {r.Max.x, r.Max.y}};
}

ViewScene collisions_scene() {
  ViewScene v;
  v.name = "Collisions";
  v.missing = [] { return collisions_font() ? std::string() : std::string("Noto Sans and DejaVu Sans are not installed"); };
  v.prepare = [](AppState& s) {
    make_active_document(s, std::make_shared<Font>(*collisions_font()), std::nullopt);
    doc(s).view = View::Collisions;
    s.show_welcome = false;
  };
  v.ready = [](AppState& s) {
    const CollisionsState& c = s.collisions;
    return !c.task && c.results && !c.results->rows.empty();
  };
  v.grip = [](AppState&) { return table_scroll_bar("cl-table"); };
  v.path = DragPath::Sweep;
  v.tally = [](const AppState& s) { return std::map<std::string, double>{{"fills_built", double(fills_built(s))}}; };
  return v;
}

ViewScene cross_scene() {
  ViewScene v;
  v.name = "Cross";
  v.missing = [] { return cross_font() ? std::string() : std::string("DejaVu Sans and Serif are not installed (fonts-dejavu-core)"); };
  v.prepare = [](AppState& s) {
    make_active_document(s, std::make_shared<Font>(*cross_font()), std::nullopt);
    doc(s).view = View::Cross;
    s.show_welcome = false;
  };
  v.ready = [](AppState& s) { return !s.cross.task.has_value() && !s.cross.rows.empty(); };
  v.grip = control(ui::WidgetRole::TextField, "Seuil de tension", "Strain threshold");
  v.path = DragPath::Sweep;
  v.tally = [](const AppState& s) { return std::map<std::string, double>{{"previews_built", double(s.cross.previews_built)}}; };
  return v;
}

// ---- Lab

std::string dejavu_missing() {
  return bench::dejavu_letters() ? std::string() : std::string("DejaVu Sans is not installed (fonts-dejavu-core)");
}

ViewScene lab_scene(LabMode mode) {
  ViewScene v;
  v.name = mode == LabMode::Modules ? "LabModules" : "LabGenerative";
  v.missing = dejavu_missing;
  v.prepare = [mode](AppState& s) {
    make_active_document(s, std::make_shared<Font>(*bench::dejavu_letters()), std::nullopt);
    doc(s).view = View::Lab;
    s.show_welcome = false;
    s.lab.mode = mode;
    s.gen_params = effect_defaults(EffectKind::Inflate);
  };
  if (mode == LabMode::Modules) {
    v.grip = control(ui::WidgetRole::Button, "Grille des modules", "Module grid");
  } else {
    // The preview job of the opening has delivered and ended.
    v.ready = [](AppState& s) { return !s.lab.job && s.lab.results_received > 0; };
    v.grip = control(ui::WidgetRole::TextField, "Variation", "Variation");
    v.path = DragPath::Sweep;
  }
  v.tally = [](const AppState& s) {
    return std::map<std::string, double>{{"results", double(s.lab.results_received)}, {"restarts", double(s.lab.restarts)}};
  };
  return v;
}

// ---- Liquid

std::shared_ptr<Font> liquid_bench_font() {
  auto font = bench::edit_bench_font(1, 200);
  for (std::size_t g = 0; g < 100; ++g) {
    std::vector<LiquidStroke> strokes(5);
    for (std::size_t k = 0; k < strokes.size(); ++k)
      for (int n = 0; n < 8; ++n)
        strokes[k].nodes.push_back({80.0 + 50 * n, 80.0 + 120 * double(k) + 10 * std::sin(n + double(g)), 30});
    edit_glyph(*font, g).liquid = std::move(strokes);
  }
  return font;
}

ViewScene liquid_scene() {
  ViewScene v;
  v.name = "Liquid";
  v.prepare = [](AppState& s) {
    make_active_document(s, liquid_bench_font(), std::nullopt);
    doc(s).view = View::Edit;
    s.show_welcome = false;
    open_glyph_tab(doc(s).editor, {"g0"});
    doc(s).editor.tool = Tool::Liquid;
    s.liquid.glyph = 0;
    s.dock_top_tab[dock_slot(View::Edit)] = 1;  // Glyphs
  };
  v.scroll_area = [](AppState& s) {
    return bench::recorded_control(ui::WidgetRole::Button, {ui::liquid_canvas_label(Lang::Fr), ui::liquid_canvas_label(Lang::En)});
  };
  v.grip = control(ui::WidgetRole::TextField, "Fusion", "Melt");
  v.path = DragPath::Sweep;
  v.tally = [](const AppState&) { return std::map<std::string, double>{{"previews_built", double(liquid_previews_built())}}; };
  return v;
}

// ---- Filters and the font brush

// DejaVu Sans a–z A–Z in two masters, every glyph skeletonised in both.
const Font* brush_bench_font() {
  static const std::optional<Font> font = []() -> std::optional<Font> {
    if (!bench::dejavu_letters()) return std::nullopt;
    AppState s;
    make_active_document(s, std::make_shared<Font>(*bench::dejavu_letters()), std::nullopt);
    const std::string bold = create_master(*doc(s).font, "Bold", doc(s).font->masters[0].id);
    for (const std::string& master : {doc(s).font->masters[0].id, bold}) {
      doc(s).current_master = master;
      for (std::size_t g = 0; g < doc(s).font->glyphs.size(); ++g) doc(s).font_view.selection.insert(g);
      run_console_command(s, "skeletonize");
    }
    return *doc(s).font;
  }();
  return font ? &*font : nullptr;
}

ViewScene filters_scene() {
  ViewScene v;
  v.name = "Filters";
  v.missing = [] { return bench::filter_bench_font() ? std::string() : std::string("DejaVu Sans is not installed (fonts-dejavu-core)"); };
  v.prepare = [](AppState& s) {
    make_active_document(s, std::make_shared<Font>(*bench::filter_bench_font()), std::nullopt);
    doc(s).view = View::Edit;
    s.show_welcome = false;
    open_glyph_tab(doc(s).editor, {"at"});
    open_filter_dialog(s, FilterKind::Offset);
  };
  v.scroll_area = [](AppState& s) { return s.canvas_area; };
  v.grip = control(ui::WidgetRole::TextField, "Décalage horizontal", "Horizontal offset");
  v.path = DragPath::Sweep;
  v.tally = [](const AppState& s) { return std::map<std::string, double>{{"previews", double(s.filters.previews)}}; };
  return v;
}

ViewScene font_brush_scene() {
  ViewScene v;
  v.name = "FontBrush";
  v.missing = [] { return brush_bench_font() ? std::string() : std::string("DejaVu Sans is not installed (fonts-dejavu-core)"); };
  v.prepare = [](AppState& s) {
    make_active_document(s, std::make_shared<Font>(*brush_bench_font()), std::nullopt);
    doc(s).view = View::Font;
    s.show_welcome = false;
    open_font_brush(s);
  };
  v.ready = [](AppState& s) { return font_view_background_idle(s); };
  v.grip = control(ui::WidgetRole::TextField, "Taille", "Size");
  v.path = DragPath::Sweep;
  return v;
}

const std::vector<ViewScene>& scenes() {
  static const std::vector<ViewScene> all = {
      font_view_scene("FontViewCjk", cjk_font, "fonts-noto-cjk is not installed (or its font does not read)"),
      font_view_scene("FontViewLexend", lexend_font, "tests/data/third_party/glyphs/Lexend.glyphs does not read"),
      edit_scene(),
      preview_scene(),
      poster_scene(),
      board_view_scene(),
      collisions_scene(),
      cross_scene(),
      lab_scene(LabMode::Modules),
      lab_scene(LabMode::Generative),
      liquid_scene(),
      filters_scene(),
      font_brush_scene(),
  };
  return all;
}

// The targets a session misses, in words; empty when it meets them all.
template <class Keeper>
std::string missed_targets(const Keeper& k, const std::string& name, Session session) {
  std::string missed;
  const double p95_target = session == Session::Drag ? 4 : 2;
  if (k.get(name, "routine_p95_ms") > p95_target) missed += fmt::format(" routine p95 > {:.0f} ms;", p95_target);
  if (k.get(name, "triangles") > 40000) missed += " triangles > 40 k;";
  if (k.get(name, "cpu_vs_empty") > 1.5) missed += " cpu_vs_empty > 1.5;";
  return missed;
}

}  // namespace
}  // namespace quillora

// The closing table of the sessions and the targets they miss.
template <class Keeper>
void print_session_table(std::FILE* out, const Keeper& keeper,
                         const std::vector<std::pair<std::string, quillora::bench::Session>>& names, double load_before) {
  using namespace quillora;
  std::fprintf(out, "\nload average %.2f at the start, %.2f at the end\n", load_before, bench::load_average());
  std::fprintf(out, "%-26s %8s %8s %8s %10s %9s  %s\n", "view_session", "p50_ms", "p95_ms", "max_ms", "triangles",
               "cpu/empty", "targets");
  for (const auto& [name, session] : names) {
    if (!keeper.counters.count(name)) continue;
    if (!keeper.counters.at(name).count("routine_p50_ms")) {
      std::fprintf(out, "%-26s skipped (its message is above)\n", name.c_str() + 3);
      continue;
    }
    const std::string missed = missed_targets(keeper, name, session);
    std::fprintf(out, "%-26s %8.2f %8.2f %8.2f %10.0f %9.2f  %s\n", name.c_str() + 3, keeper.get(name, "routine_p50_ms"),
                 keeper.get(name, "routine_p95_ms"), keeper.get(name, "routine_max_ms"), keeper.get(name, "triangles"),
                 keeper.get(name, "cpu_vs_empty"), missed.empty() ? "met" : missed.c_str() + 1);
  }
}

int main(int argc, char** argv) {
  using namespace quillora;
  // Under --benchmark_format=json the standard output holds the JSON alone:
  // the closing table goes to the error output.
  bool json = false;
  for (int i = 1; i < argc; ++i) json = json || std::strcmp(argv[i], "--benchmark_format=json") == 0;
  benchmark::Initialize(&argc, argv);
  std::vector<std::pair<std::string, Session>> names;
  benchmark::RegisterBenchmark("BM_EmptyWindow_Rest",
                               [](benchmark::State& st) { bench::frame_benchmark(st, nullptr, Session::Rest); })
      ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
  for (const ViewScene& v : scenes())
    for (Session s : {Session::Rest, Session::Scroll, Session::Drag}) {
      const std::string name = "BM_" + v.name + "_" + bench::session_name(s);
      names.emplace_back(name, s);
      benchmark::RegisterBenchmark(name.c_str(), [&v, s](benchmark::State& st) { bench::frame_benchmark(st, &v, s); })
          ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
  const double load_before = bench::load_average();
  if (json) {
    bench::CounterKeeping<benchmark::JSONReporter> keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    print_session_table(stderr, keeper, names, load_before);
  } else {
    bench::CounterKeeper keeper;
    benchmark::RunSpecifiedBenchmarks(&keeper);
    print_session_table(stdout, keeper, names, load_before);
  }
  benchmark::Shutdown();
  return 0;
}
