/*
 * Draws, frame by frame, the window where a sheet of handwriting cells is saved, imported, checked
 * and turned into glyphs. writing_grid_window uploads the picture if needed and refreshes the
 * reading, then draws the sheet on the left and the controls on the right from the same GridState.
 * The controls write settings straight into that state, so the refresh at the start of the next
 * frame is the first to see them. File and glyph actions are only flagged in WritingGridRequests,
 * and run_grid_requests gets those flags once the window has ended.
 */
#include "app/ui/windows/writing_grid.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/services/writing_grid_layout.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/placement.h"
#include "app/ui/widgets.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/unicode/unicode.h"

namespace quillora::ui {
namespace {

// Taken off the available width both for the blank sheet and for the picture, so the two leave the
// same room to the controls.
constexpr float kColumnRoom = 352;  // the right column and its gap

// The three stroke presets of the reading, as the buttons show them.
struct StrokePreset {
  const char* fr;
  const char* en;
  // Compared as a whole with the current settings to mark the chosen button, so settings that
  // differ in one value match no preset.
  VecParams vec;
};
const StrokePreset kStrokePresets[] = {
    {"Manuscrit", "Handwriting", {VectorizeEngine::Classic, 1.0, 0.0, 0.03, 2.2, 55.0, 0.0}},
    {"Net", "Clean", {VectorizeEngine::Classic, 0.0, 0.0, 0.0, 1.1, 33.0, 0.0}},
    {"Lisse", "Smooth", {VectorizeEngine::Classic, 1.5, 0.0, 0.04, 3.2, 65.0, 0.0}},
};

std::string utf8_of(char32_t c) {
  std::string out;
  unicode::append_utf8(out, c);
  return out;
}

// Keeps the paths of the first nine cells at most in g.strip, so they are not rebuilt on each
// frame. They are rebuilt when the read key or the number of cells changes; a change to the cells
// that alters neither would leave old shapes on screen. The returned reference points into g and
// its contents change at the next rebuild.
const GridStripShapes& strip_shapes(GridState& g) {
  GridStripShapes& shapes = g.strip;
  if (shapes.key == g.read_key && shapes.count == g.cells.size()) return shapes;
  shapes = GridStripShapes{g.read_key, g.cells.size(), {}, {}};
  for (std::size_t i = 0; i < std::min<std::size_t>(9, g.cells.size()); ++i) {
    const Layer& l = g.cells[i].layer;
    shapes.fills.push_back(layer_outline_path(l));
    // A cell without ink still gets an empty path, so that fills and strokes share one index.
    shapes.strokes.push_back(l.ink ? contours_path(l) : Path{});
  }
  return shapes;
}

// Lays the first read cells side by side on one baseline, scaled to fit the box, with a contour
// count in the lower right corner. The frame is drawn before the empty case is tested, so the
// strip keeps its place in the column when there is nothing to show.
void read_cells_strip(const Palette& p, Lang lang, const WritingGridSheet& sheet, GridState& g) {
  const float w = ImGui::GetContentRegionAvail().x, h = 104;
  auto [box, painter] = framed_box(p, w, h);
  CanvasPainter paint(painter.list, painter.clip);
  const Rect r = box.rect;
  if (g.cells.empty()) {
    paint.text({(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}, TextAnchor::CentreCentre, proportional(11.5f),
               p.text_muted, tr(lang, "Aperçu des cases lues", "Preview of the read cells"));
    return;
  }
  const GridStripShapes& shapes = strip_shapes(g);
  const std::size_t shown = shapes.fills.size();
  double advance = 0;
  for (std::size_t i = 0; i < shown; ++i) advance += g.cells[i].layer.width;
  // A master whose ascender lies below its descender is drawn upright, not mirrored.
  const double em = std::max(sheet.ascender - sheet.descender, 1.0);
  // The tighter of width and height wins, with 8 pixels kept free at each side and 7 above and
  // below. With w = 316, a total advance of 4000 and an em of 1000, that is min(300 / 4000, 90 /
  // 1000) = 0.075. The floor of 1 on the advance avoids a division by zero when the widths add up
  // to nothing.
  const float scale = float(std::min((w - 16) / std::max(advance, 1.0), (h - 14) / em));
  float x = r.min.x + 8;
  // Screen y grows downwards, so the baseline lies one scaled ascender below the top margin: an
  // ascender of 800 at 0.075 puts it 67 pixels under the box top.
  const float base = r.min.y + 7 + float(sheet.ascender) * scale;
  paint.push_clip(painter.clip);
  for (std::size_t i = 0; i < shown; ++i) {
    paint.fill_path(shapes.fills[i], x, base, scale, p.text_strong);
    if (!shapes.strokes[i].empty()) paint.stroke_path(shapes.strokes[i], x, base, scale, Stroke{1, p.accent});
    x += float(g.cells[i].layer.width) * scale;
  }
  paint.pop_clip();
  // The count covers all the read cells, not just the nine drawn.
  std::size_t contours = 0;
  for (const ReadCell& c : g.cells) contours += c.layer.contours.size();
  const bool strokes = g.settings.skeletons;
  const std::string counter = fmt::format("{} {}", contours, strokes ? tr(lang, "traits", "strokes") : "contours");
  const Point2 size = text_size(proportional(10), counter);
  paint.text({r.max.x - 6 - size.x, r.max.y - 4 - size.y}, TextAnchor::LeftTop, proportional(10), p.text_muted,
             counter);
}

}  // namespace

// Draws the control column from top to bottom, stopping early while the picture has no markers.
// Settings, threshold and placement are changed in g at once; saving, filling in, importing and
// creating only raise a flag in requests, because the sheet and cells are still being read here.
void writing_grid_panel(AppState& s, const Palette& p, Lang lang, const WritingGridSheet& sheet, GridState& g,
                        WritingGridRequests& requests) {
  tiny_label(p, tr(lang, "GRILLE D'ÉCRITURE", "WRITING GRID"));
  muted_label(p, tr(lang,
                    "Une feuille A4 de 135 cases : capitales, minuscules, chiffres, ponctuation, lettres accentuées. "
                    "Imprimez-la, écrivez un signe par case sur sa ligne de base, au feutre noir, puis photographiez "
                    "ou scannez la feuille entière, à plat. Les quatre carrés noirs calent la lecture ; la bande de "
                    "code dit de quelle fonte est la feuille.",
                    "An A4 sheet of 135 cells: capitals, lowercase, figures, punctuation, accented letters. Print it, "
                    "write one sign per cell on its baseline in black felt pen, then photograph or scan the whole "
                    "sheet, flat. The four black squares register the reading; the code strip says which font the "
                    "sheet belongs to."));
  section_heading(p, tr(lang, "Feuille", "Sheet"));
  {
    const Rgba a = p.accent;
    // Scales one colour channel to 85 %, rounded: 200 becomes 170. The alpha of the accent is
    // passed on unchanged.
    auto dim = [](uint8_t c) { return uint8_t(std::lround(c * 0.85)); };
    const Response save = styled_button({tr(lang, "Enregistrer le PDF…", "Save the PDF…"), p.on_accent}, a,
                                        faded(a, 0.85f), Rgba{dim(a.r), dim(a.g), dim(a.b), a.a});
    with_hover_text(save,
                    tr(lang, "La feuille à imprimer, à l'échelle, en PDF.", "The sheet to print, to scale, as PDF."));
    if (save.clicked) requests.pdf = true;
    ImGui::SameLine(0, 8);
    const Response fill = text_button(p, tr(lang, "Remplir dans l'app", "Fill in the app"));
    with_hover_text(fill, tr(lang,
                             "Pose les 135 cases dans la vue Édition : on dessine dans chaque case au pinceau, à la "
                             "plume ou au crayon.",
                             "Lays the 135 cells in the Edit view: draw in each cell with the brush, pen or pencil."));
    if (fill.clicked) requests.on_screen = true;
  }
  // The code is padded to three digits, so 7 reads 007. Without a font the raw current_master
  // value stands in for the display name.
  muted_label(p, fmt::format("{} · {} {:03} · {} {}", sheet.name, "code", sheet.code, "master",
                             doc(s).font ? master_display_name(*doc(s).font, doc(s).current_master) : std::string_view(doc(s).current_master)));
  section_heading(p, tr(lang, "Feuille remplie", "Filled sheet"));
  if (text_button(p, tr(lang, "Importer une photo ou un scan…", "Import a photo or a scan…")).clicked)
    requests.import = true;
  if (!g.file_name.empty()) coloured_label(proportional(11), p.text, g.file_name);
  if (g.image && !g.image->partial.empty()) coloured_label(proportional(11.5f), p.warning, g.image->partial);
  if (g.marker_error) {
    coloured_label(proportional(11.5f), p.warning,
                   fmt::format(fmt::runtime(tr(lang, "{} : {}", "{}: {}")), tr(lang, "Repères non trouvés", "Markers not found"), *g.marker_error));
    muted_label(p, tr(lang,
                      "La feuille entière doit être dans l'image, avec ses quatre carrés noirs bien visibles, sur un "
                      "fond plus clair qu'eux.",
                      "The whole sheet must be in the picture, its four black squares clearly visible, on a "
                      "background lighter than them."));
  }
  // Everything below describes or uses a reading, so without markers neither the reading settings
  // nor the create button appear.
  if (!g.markers) return;
  const GridMarkers& m = *g.markers;
  std::string found = fmt::format("{} · {:.1f} px/mm", tr(lang, "Repères trouvés", "Markers found"), m.px_per_mm);
  // The rotation is held in quarter turns: 3 is shown as 270°.
  if (m.rotation != 0) found += fmt::format(" · {} {}°", tr(lang, "tournée de", "turned by"), m.rotation * 90);
  muted_label(p, found);
  // Three outcomes: the code matches this sheet, belongs to another one, or could not be read. The
  // last two only warn; the create button further down depends on the cells alone.
  if (m.code && *m.code == sheet.code)
    coloured_label(proportional(11.5f), p.success,
                   fmt::format("{} ({:03})", tr(lang, "Grille de cette fonte", "Grid of this font"), sheet.code));
  else if (m.code)
    coloured_label(proportional(11.5f), p.warning,
                   fmt::format("{} ({:03}, {} {:03})", tr(lang, "Grille d'une autre fonte", "Grid of another font"),
                               *m.code, tr(lang, "attendu", "expected"), sheet.code));
  else
    coloured_label(proportional(11.5f), p.warning,
                   tr(lang, "Code illisible : vérifiez que c'est bien la grille de cette fonte",
                      "Code unreadable: check that this is the grid of this font"));
  coloured_label(proportional(11.5f), p.text,
                 fmt::format("{} {} {}", g.cells.size(), tr(lang, "cases écrites sur", "written cells out of"),
                             sheet.cells.size()));
  // These cells held ink but ended with no contours. They remain in g.cells and so are included in
  // the count shown above.
  std::string untraced;
  for (const ReadCell& c : g.cells)
    if (c.layer.contours.empty()) untraced += (untraced.empty() ? "" : " ") + c.name;
  if (!untraced.empty())
    coloured_label(proportional(11.5f), p.warning,
                   fmt::format(fmt::runtime(tr(lang, "{} : {}", "{}: {}")),
                               tr(lang, "Encre sans tracé, le glyphe restera tel quel", "Ink traced to nothing, the glyph stays as it is"),
                               untraced));
  // Cells with no contours at all are left out, since they are already named in the list before; a
  // cell is thus named in one list or the other, not both.
  std::string dropped;
  for (const ReadCell& c : g.cells)
    if (c.dropped_marks > 0 && !c.layer.contours.empty()) dropped += (dropped.empty() ? "" : " ") + c.name;
  if (!dropped.empty())
    coloured_label(proportional(11.5f), p.warning,
                   fmt::format(fmt::runtime(tr(lang, "{} : {}", "{}: {}")),
                               tr(lang, "Encre perdue au tracé (point, accent)", "Ink lost in the drawing (a dot, an accent)"),
                               dropped));
  const char* threshold_label = tr(lang, "Seuil d'encre", "Ink threshold");
  muted_label(p, threshold_label);
  ImGui::SameLine(0, 8);
  // The reading follows the slider only once it is let go.
  const Response slider =
      slider_field("grid-threshold", threshold_label, g.live_threshold, 0, 255, ImGui::GetContentRegionAvail().x);
  if (slider.lost_focus) {
    // Rounded and clamped before the narrowing to eight bits: 127.6 gives 128, and 300 would give
    // 255 instead of wrapping to 44.
    const auto t = std::uint8_t(std::clamp(std::lround(g.live_threshold), 0l, 255l));
    if (t != g.settings.threshold) g.settings.threshold = t;
  }
  with_hover_text(
      check_box(p, tr(lang, "Squelettes encrés au pinceau", "Skeletons inked by the brush"), g.settings.skeletons),
      tr(lang,
         "Chaque lettre devient la ligne médiane de ses traits, avec la largeur locale en pression, encrée par un "
         "pinceau commun à toute la feuille : changer le pinceau change la lettre, la graisse devient un axe. "
         "Décoché : des contours figés, comme un spécimen scanné.",
         "Each letter becomes the centreline of its strokes, with the local width as pressure, inked by one brush "
         "shared by the whole sheet: change the brush and the letter changes, weight becomes an axis. Unchecked: "
         "fixed outlines, like a scanned specimen."));
  // The brush is common to the sheet, so the first cell that has ink supplies the width range and
  // the loop stops there. If no cell has ink, no line is shown.
  if (g.settings.skeletons)
    for (const ReadCell& c : g.cells)
      if (c.layer.ink) {
        muted_label(
            p, fmt::format("{} {:.0f} – {:.0f} {}", tr(lang, "Pinceau de la feuille : largeur", "Sheet brush: width"),
                           c.layer.ink->min, c.layer.ink->max, tr(lang, "unités", "units")));
        break;
      }
  read_cells_strip(p, lang, sheet, g);
  muted_label(p, tr(lang, "Trait", "Stroke"));
  // No preset is stored as such: the button is marked by comparing values, and a click copies the
  // preset's parameters into the settings.
  for (const StrokePreset& preset : kStrokePresets) {
    ImGui::SameLine(0, 6);
    if (choice_button(p, tr(lang, preset.fr, preset.en), g.settings.vec == preset.vec).clicked)
      g.settings.vec = preset.vec;
  }
  section_heading(p, tr(lang, "Pose", "Placement"));
  // Both radio buttons edit the one flag, g.direct, so exactly one choice holds at any time.
  if (radio_button(
          p, tr(lang, "Dessiner dans les glyphes du master courant", "Draw into the glyphs of the current master"),
          g.direct)
          .clicked)
    g.direct = true;
  if (radio_button(p, tr(lang, "Poser en fantômes scan, à adopter", "Lay as scan ghosts, to adopt"), !g.direct).clicked)
    g.direct = false;
  muted_label(p, tr(lang,
                    "En dessin direct, la case remplace les contours du glyphe, sa chasse est prise sur le dessin "
                    "(approches 6 % du corps), et le morceau d'image reste en fond pour retoucher. Les cases vides ne "
                    "touchent à rien.",
                    "Drawn directly, the cell replaces the glyph's outlines, its width is taken from the drawing "
                    "(sidebearings 6 % of the em), and the image piece stays behind for retouching. Empty cells "
                    "change nothing."));
  ImGui::Dummy(ImVec2(1, 6));
  const std::string create = fmt::format("{} ({})", tr(lang, "Créer les glyphes", "Create the glyphs"), g.cells.size());
  if (accent_button(p, create, !g.cells.empty()).clicked) requests.create = true;
}

// Fills the left side with one of two views: the blank sheet drawn from its geometry while no
// texture exists, or the imported picture with the markers and cells laid over it. The clip pushed
// at the start has to be popped on both ways out.
void writing_grid_sheet_panel(const Palette& p, const WritingGridSheet& sheet, const GridState& g) {
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float aw = std::max(avail.x - kColumnRoom, 200.0f), ah = std::max(avail.y, 300.0f);
  // Painting through the draw list does not move the layout cursor, so this item reserves the
  // area; the SameLine that places the control column relies on it.
  ImGui::Dummy(ImVec2(aw, ah));
  CanvasPainter paint(dl, Rect{{origin.x, origin.y}, {origin.x + aw, origin.y + ah}});
  paint.push_clip(paint.clip());
  if (!g.texture) {
    // Pixels per millimetre for a 210 by 297 mm page. An area of 840 by 594 pixels gives min(4, 2)
    // = 2, and the page, 420 pixels wide, starts 210 pixels in to be centred.
    const float s = std::min(aw / 210, ah / 297);
    const float left = origin.x + (aw - 210 * s) / 2, top = origin.y;
    // Turns sheet millimetres into screen pixels, so the drawing below can use the sheet's own
    // coordinates.
    auto at = [&](double x, double y) { return Point2{left + float(x) * s, top + float(y) * s}; };
    const Rgba black{0, 0, 0, 255};
    paint.framed_rect(Rect{at(0, 0), at(210, 297)}, Rgba{255, 255, 255, 255}, Stroke{1, p.border});
    // The stored points are centres; 3.5 mm to each side makes squares of 7 mm.
    for (const auto& c : kGridSquareCentres)
      paint.filled_rect(Rect{at(c[0] - 3.5, c[1] - 3.5), at(c[0] + 3.5, c[1] + 3.5)}, black);
    for (const SheetBox& b : code_strip_bars(sheet)) paint.filled_rect(Rect{at(b.x0, b.y0), at(b.x1, b.y1)}, black);
    paint.text(at(21, 15.5), TextAnchor::LeftCentre, proportional(std::max(3.2f * s, 6.0f)), black, "QUILLORA");
    const Rgba frame = rgb_hex(0xB9B9B9), baseline = rgb_hex(0xCDCDCD);
    for (const GridCell& c : sheet.cells) {
      paint.rect(Rect{at(c.x0, c.y0), at(c.x1, c.y1)}, Stroke{0.6f, frame});
      paint.line(at(c.ix0, c.base), at(c.ix1, c.base), Stroke{0.6f, baseline});
      // Text does not go below 6 pixels, so on a small page the labels would outgrow their cells;
      // at 1.6 pixels per millimetre or less they are left out.
      if (s > 1.6f)
        paint.text(at(c.x0 + 1.1, c.y0 + 1.6), TextAnchor::LeftTop, proportional(std::max(2.6f * s, 6.0f)), black,
                   utf8_of(c.ch));
    }
    paint.pop_clip();
    return;
  }
  // Size of the reduced copy: a picture 4000 pixels wide with a step of 4 counts as 1000. With no
  // image the size falls back to 1, which keeps the divisions below defined.
  const float tw = float(g.image ? g.image->width / g.step : 1), th = float(g.image ? g.image->height / g.step : 1);
  // The copy is shrunk to fit but not enlarged past its own size. The lower bound keeps the factor
  // positive even when the window is narrower than the room set aside for the controls.
  const float f = std::max(std::min({(avail.x - kColumnRoom) / tw, (avail.y - 8) / th, 1.0f}), 0.05f);
  // Marker and cell positions are in pixels of the full picture, while f applies to the reduced
  // copy. With a step of 4 and f = 0.5, k is 0.125, so x = 4000 lands 500 pixels in, on the right
  // edge of a copy 1000 pixels wide.
  const float k = f / float(g.step);
  auto at = [&](double x, double y) { return Point2{origin.x + float(x) * k, origin.y + float(y) * k}; };
  paint.image(*g.texture, {Point2{origin.x, origin.y}, Point2{origin.x + tw * f, origin.y}, Point2{origin.x + tw * f, origin.y + th * f},
                           Point2{origin.x, origin.y + th * f}},
              Rgba{255, 255, 255, 255});
  if (g.markers) {
    for (const auto& c : g.markers->corners) {
      const Point2 centre = at(c[0], c[1]);
      paint.rect(Rect{{centre.x - 7, centre.y - 7}, {centre.x + 7, centre.y + 7}}, Stroke{2, p.accent});
    }
    // One flag per sheet cell, as g.cells lists only the cells that were read. An index outside
    // the sheet is ignored.
    std::vector<bool> read(sheet.cells.size(), false);
    for (const ReadCell& c : g.cells)
      if (c.index < read.size()) read[c.index] = true;
    for (std::size_t i = 0; i < sheet.cells.size(); ++i) {
      const GridCell& c = sheet.cells[i];
      std::vector<Point2> corners;
      bool finite = true;
      // The corners go round the box in order, so the closed line forms a quadrilateral and does
      // not cross itself. Each one is mapped separately, because a photographed cell need not be
      // an upright rectangle.
      for (auto [x, y] : {std::pair{c.ix0, c.iy0}, {c.ix1, c.iy0}, {c.ix1, c.iy1}, {c.ix0, c.iy1}}) {
        const auto q = map_sheet_point(g.markers->h, x, y);
        finite = finite && std::isfinite(q[0]) && std::isfinite(q[1]);
        corners.push_back(at(q[0], q[1]));
      }
      // A single corner that maps to infinity or NaN rules the cell out, so such coordinates do
      // not reach the draw list.
      if (!finite) continue;
      if (read[i]) {
        paint.polyline(corners, true, Stroke{1.5f, p.success});
        paint.text({corners[0].x + 2, corners[0].y + 1}, TextAnchor::LeftTop, proportional(10), p.success,
                   utf8_of(c.ch));
      } else {
        paint.polyline(corners, true, Stroke{1, p.dim_line});
      }
    }
  }
  paint.pop_clip();
}

// Runs one frame of the window and does nothing while it is closed or the document has no font.
// The order matters: texture and reading first, then the panels that show them, then the requests.
void writing_grid_window(AppState& s) {
  GridState& g = s.grid;
  if (!g.window_open || !doc(s).font) return;
  // The picture's reduced copy, made once for each imported picture.
  if (!g.texture && g.image && s.gui) {
    const GridPreview preview = grid_preview_pixels(*g.image);
    g.texture = s.gui->upload_grey_texture("grid-sheet", preview.width, preview.height, preview.pixels.data());
    // Stored together with the texture, since the sheet panel divides by it to place the markers
    // over the reduced copy.
    g.step = preview.step;
  }
  reread_writing_grid(s);
  const WritingGridSheet sheet = current_grid_sheet(s);
  const Palette& p = s.palette;
  bool open = true;
  WritingGridRequests requests;
  // ImGui takes the window's identity from the part after ###, so switching language changes the
  // title but keeps the same window and its position.
  const std::string title = std::string(tr(s.lang, "Grille d'écriture", "Writing grid")) + "###writing-grid";
  // The focus call acts on the next window begun, so it must come before it. Clearing the flag
  // limits this to one frame; otherwise the window would take the focus back continually.
  if (g.bring_forward) {
    ImGui::SetNextWindowFocus();
    g.bring_forward = false;
  }
  if (begin_placed_window(title, &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar,
                          {.width = 1180, .height = 760})) {
    close_on_escape(open);
    writing_grid_sheet_panel(p, sheet, g);
    ImGui::SameLine(0, 20);
    grid_controls_column(false, [&] { writing_grid_panel(s, p, s.lang, sheet, g, requests); });
  }
  // Called even when the begin call returned false, as ImGui requires for a window.
  ImGui::End();
  // Combined with the current value, so that if window_open was cleared during the frame, a local
  // open that is still true does not reopen the window.
  g.window_open = g.window_open && open;
  run_grid_requests(s, requests);
}

}  // namespace quillora::ui
