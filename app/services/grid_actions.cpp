/*
 * Lays out the writing grid as a PDF or as an Edit view tab, and turns a picture of a filled sheet
 * back into glyphs. An import puts the picture and its markers into the grid state, then
 * reread_writing_grid compares a text key of the reading's inputs with the key of the cells held
 * and of the reading under way, and spawns a task on its own copies when neither matches. A later
 * call of the same function collects the answer, so it has to be called repeatedly, as
 * finish_writing_grid_read does. create_glyphs_from_grid then writes the cells held. The panel's
 * requests and the scenario words drive the same functions.
 */
#include "app/services/grid_actions.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <span>
#include <thread>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/saving.h"
#include "core/common/text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "base/lang_text.h"
#include "core/grid/grid_pdf.h"
#include "core/grid/write_cells.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"
#include "platform/file_dialog.h"
#include "platform/files.h"

namespace quillora {
namespace {

std::string yes_no(bool v, Lang l) { return v ? tr(l, "oui", "yes") : tr(l, "non", "no"); }

// The reading of a picture, with copies of everything it reads: it runs on
// a worker and never touches the application.
struct GridReadJob {
  std::shared_ptr<const Font> font;
  std::string master;
  std::shared_ptr<const GreyScan> image;
  GridMarkers markers;
  WritingGridSheet sheet;
  GridReadSettings settings;

  // The progress argument is ignored: a reading reports no steps and does not look at a cancel
  // request, so it runs to its end once started.
  std::vector<ReadCell> operator()(TaskProgress&) const {
    return read_grid_cells(*font, master, *image, markers, sheet, settings);
  }
};

// Takes the reading's answer when it came; cells of a key that is no longer
// wanted are dropped.
void take_grid_read(AppState& s, const std::string& wanted) {
  GridState& g = s.grid;
  if (!g.reading) return;
  TaskOutcome<std::vector<ReadCell>> outcome = take_task_outcome(g.reading->task);
  // A pending task stays in g.reading; the repaint asked for 50 ms later gives the next frame a
  // chance to poll again.
  if (outcome.kind == OutcomeKind::Pending) {
    if (s.gui) s.gui->request_repaint_after(0.05);
    return;
  }
  // The key is moved out first because the reset destroys the reading that holds it. From here on
  // no reading is under way, whatever the outcome was.
  const std::string key = std::move(g.reading->key);
  g.reading.reset();
  if (outcome.kind == OutcomeKind::Failed) {
    s.status_text = std::string(tr(s.lang, "Lecture de la grille : ", "Reading the grid: ")) + outcome.text;
    return;
  }
  if (outcome.kind != OutcomeKind::Done || key != wanted) return;
  g.cells = std::move(*outcome.value);
  g.read_key = key;
  // The exchange lowers the flag as it tests it, so an import prints its cells once and later
  // readings, after a changed setting for instance, print nothing.
  if (std::exchange(g.dump_cells, false))
    for (const ReadCell& c : g.cells) std::cout << grid_cell_dump_line(c, s.lang) << '\n';
}

std::size_t node_count(const Layer& layer) {
  std::size_t n = 0;
  for (const Contour& c : layer.contours) n += c.nodes.size();
  return n;
}

}  // namespace

WritingGridSheet current_grid_sheet(const AppState& s) {
  // Without a font the sheet is made from an empty one, so callers get a sheet in both cases and
  // need no test of their own.
  if (!doc(s).font) return writing_grid_sheet(Font{}, doc(s).current_master);
  return writing_grid_sheet(*doc(s).font, doc(s).current_master);
}

std::string grid_pdf_file_name(std::string_view family, Lang lang) {
  std::string name(family);
  // These characters would be taken as path separators or a drive mark: the family "A/B" gives
  // "Grid A-B.pdf".
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '-';
  return std::string(tr(lang, "Grille ", "Grid ")) + name + ".pdf";
}

std::string grid_date_text(int64_t seconds) {
  if (seconds < 0) return "1970-01-01";
  // The integer division drops the time of day: 86399 is still day 0, 1970-01-01, and 86400 is day
  // 1, 1970-01-02.
  const std::chrono::sys_days day{std::chrono::days(seconds / 86400)};
  const std::chrono::year_month_day ymd{day};
  return fmt::format("{:04}-{:02}-{:02}", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
}

std::optional<std::string> write_writing_grid_pdf(AppState& s, const std::string& path) {
  const WritingGridSheet sheet = current_grid_sheet(s);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string date = grid_date_text(std::chrono::duration_cast<std::chrono::seconds>(now).count());
  const std::vector<std::uint8_t> bytes = writing_grid_pdf(sheet, date, s.lang);
  // Through a temporary sibling renamed over the old file: a failed write
  // leaves the old sheet whole.
  auto written = write_file_safely(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!written) return written.error().description;
  return std::nullopt;
}

void start_writing_grid_on_screen(AppState& s) {
  if (!doc(s).font) return;
  bool missing = false;
  for (char32_t c : writing_grid_chars())
    if (!glyph_index_by_unicode(*doc(s).font, c)) missing = true;
  std::vector<std::string> names;
  if (missing) {
    // The step is named by the button that lays the cells, from the window
    // or a script alike.
    record_font_undo_labelled(s, std::string(tr(s.lang, "Remplir dans l'app", "Fill in the app")));
    // The undo step above has to be recorded before this call, which changes the font.
    names = ensure_writing_grid_glyphs(*doc(s).font);
    touch(s);
  } else {
    // With nothing to add the font is left alone: no undo step and no touch, just a lookup of the
    // names the tab needs.
    for (char32_t c : writing_grid_chars()) names.push_back(grid_cell_glyph_name(*doc(s).font, c));
  }
  open_glyph_tab(doc(s).editor, names);
  doc(s).editor.writing_grid = true;
  doc(s).view = View::Edit;
  s.grid.window_open = false;
  s.status_text = tr(s.lang,
                     "Grille d\u2019écriture\u00A0: zoomez où vous voulez et dessinez dans n\u2019importe quelle "
                     "case\u00A0; Tab, Maj+Tab ou les flèches passent à la case voisine, la vue suit.",
                     "Writing grid: zoom where you like and draw in any cell; Tab, Shift+Tab or the arrows move to "
                     "the next cell, the view follows.");
}

std::optional<std::string> import_filled_grid(AppState& s, const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) return bytes.error().description;
  const std::string& data = *bytes;
  auto image = load_scan_image(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), s.lang);
  if (!image) return image.error();
  GridState& g = s.grid;
  g.window_open = true;
  g.file_name = lossy_text(std::filesystem::path(path).filename().string());
  // The texture is released before its identifier is forgotten, as nothing else here could name it
  // afterwards. Runs without a window have no gui.
  if (g.texture && s.gui) s.gui->release_texture(*g.texture);
  g.texture.reset();
  g.step = 1;
  g.cells.clear();
  // An empty key equals no result of grid_read_key, which contains separators at the least, so the
  // new picture cannot pass for one already read.
  g.read_key.clear();
  g.markers.reset();
  g.marker_error.reset();
  g.reading.reset();
  // The marker search words its fault in the window's language.
  auto markers = locate_grid_markers(*image, s.lang);
  // A picture without markers is still a successful import: it is kept, the fault goes to
  // marker_error and the function returns none. No reading starts for it.
  if (!markers) {
    g.marker_error = markers.error();
  } else {
    g.markers = *markers;
    // The threshold found with the markers replaces the one set for the previous picture, in the
    // settings the reader gets and in the live float copy alike.
    g.settings.threshold = markers->threshold;
    g.live_threshold = float(markers->threshold);
  }
  // The image is moved away here, so the marker search has to come before. Shared and const, it
  // stays alive for a worker still reading it when another import replaces g.image.
  g.image = std::make_shared<const GreyScan>(std::move(*image));
  // The count is part of the reading key: importing the same file twice with equal settings still
  // gives two different keys.
  ++g.picture;
  if (s.dump_requested) {
    std::cout << grid_markers_dump_line(g, current_grid_sheet(s).code, s.lang) << '\n';
    // Raised before the reading starts, and left down without markers, since no cells would come
    // to lower it again.
    g.dump_cells = g.markers.has_value();
  }
  reread_writing_grid(s);
  return std::nullopt;
}

// Each number is closed by a bar so that neighbours cannot run together: 12 then 3 gives "12|3|",
// 1 then 23 gives "1|23|". A new setting that changes what is read must be added here, or altering
// it would leave the old cells in place.
std::string grid_read_key(const AppState& s) {
  const GridState& g = s.grid;
  const GridReadSettings& r = g.settings;
  const WritingGridSheet sheet = current_grid_sheet(s);
  // What the reader reads: the settings, the metrics and names of the
  // sheet's cells, and the picture. An edit elsewhere in the font keeps it.
  std::string key = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|", r.threshold, r.min_ink, int(r.vec.engine), r.vec.close,
                                r.vec.ink, r.vec.speckle, r.vec.smooth, r.vec.corner, r.vec.straighten, r.skeletons);
  const SkeletonParams& k = r.skel;
  key += fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|", k.close_radius, k.spur_factor, k.smooth_window, k.carried_a,
                     k.width_tolerance, k.max_inserted_nodes, k.carried_b, k.fit_factor, k.optimise_passes);
  key += fmt::format("{}|{}|{}|{}|", k.cap_ends, k.recentre, k.smooth_widths, k.finer_pass);
  key += fmt::format("{}|{}|{}|{}|{}|{}|", sheet.upm, sheet.ascender, sheet.descender, sheet.x_height,
                     sheet.cap_height, g.picture);
  if (doc(s).font)
    for (char32_t c : writing_grid_chars()) key += grid_cell_glyph_name(*doc(s).font, c) + ' ';
  return key;
}

void reread_writing_grid(AppState& s) {
  GridState& g = s.grid;
  const std::string key = grid_read_key(s);
  take_grid_read(s, key);
  // Nothing to do when the cells held or the reading under way already answer this key. Called
  // every frame with unchanged inputs, the function therefore spawns one task, not one per frame.
  if (key == g.read_key || (g.reading && g.reading->key == key)) return;
  // With nothing to read, the key is recorded as handled and the next calls stop at the test
  // above. A font arriving later adds its cell names to the key, and an import clears read_key, so
  // both reopen the question.
  if (!g.image || !g.markers || !doc(s).font) {
    g.read_key = key;
    return;
  }
  // The job gets its own copy of the whole font and shares the const image, so edits made while it
  // runs do not reach it.
  GridReadJob job{std::make_shared<const Font>(*doc(s).font), doc(s).current_master, g.image, *g.markers,
                  current_grid_sheet(s), g.settings};
  // Set on the job's copy, leaving g.settings as it was. Every job carries it, which is why the
  // key does not mention it.
  job.settings.manual_threshold = true;
  // A reading of older inputs still under way is left to end on its own; its
  // answer goes nowhere.
  g.reading = GridRead{spawn_task<std::vector<ReadCell>>(s.edit_generation, s.active, "grille", std::move(job)), key};
  if (s.gui) s.gui->request_repaint_after(0.05);
}

void finish_writing_grid_read(AppState& s) {
  // The steady clock keeps the limit of two minutes independent of changes to the system time.
  // Past it the function returns with the reading still in g.reading, where a later call can take
  // it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  reread_writing_grid(s);
  while (s.grid.reading && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Sleeping alone would not end the loop: this call is what takes the outcome and empties
    // g.reading.
    reread_writing_grid(s);
  }
}

void create_glyphs_from_grid(AppState& s) {
  GridState& g = s.grid;
  // Without cells no undo step is recorded and no tab is opened.
  if (g.cells.empty() || !doc(s).font) return;
  std::vector<std::string> names, dropped;
  for (const ReadCell& c : g.cells) {
    names.push_back(c.name);
    // A cell is listed here when marks were dropped but some contours remain; one left with no
    // contours is not counted as having lost part of its ink.
    if (c.dropped_marks > 0 && !c.layer.contours.empty()) dropped.push_back(c.name);
  }
  // Recorded before the write, so that undoing returns to the font without the new glyphs.
  record_font_undo_labelled(s, std::string(tr(s.lang, "Créer les glyphes", "Create the glyphs")));
  const GridWrite w = write_grid_glyphs(*doc(s).font, g.cells, doc(s).current_master, g.direct);
  touch(s);
  s.status_text = counted_format(
      g.direct ? tr(s.lang, "{} {glyphe dessiné|glyphes dessinés} depuis {}", "{} {glyph|glyphs} drawn from {}")
               : tr(s.lang, "{} {fantôme scan tiré|fantômes scan tirés} de {}", "{} scan {ghost|ghosts} taken from {}"),
      s.lang, w.written, g.file_name);
  if (!w.untraced.empty()) {
    // This string hides the outer list of the same name, which the tab opened at the end still
    // needs whole.
    std::string names;
    for (const std::string& name : w.untraced) names += (names.empty() ? "" : " ") + name;
    s.status_text += counted_format(
        tr(s.lang, " ; {} {case encrée sans tracé laisse son glyphe|cases encrées sans tracé laissent leurs glyphes} : {}",
           "; {} inked {cell|cells} traced to nothing {keeps its glyph|keep their glyphs}: {}"),
        s.lang, w.untraced.size(), names);
  }
  if (!dropped.empty()) {
    std::string listed;
    for (const std::string& name : dropped) listed += (listed.empty() ? "" : " ") + name;
    s.status_text += counted_format(
        tr(s.lang, " ; {} {glyphe a perdu|glyphes ont perdu} de l\u2019encre au tracé : {}",
           "; {} {glyph|glyphs} lost ink in the drawing: {}"),
        s.lang, dropped.size(), listed);
  }
  open_glyph_tab(doc(s).editor, names);
  doc(s).view = View::Edit;
  g.window_open = false;
}

GridPreview grid_preview_pixels(const GreyScan& image) {
  GridPreview p;
  // The larger reduction of the two sides wins and 1 is the least: 4200 × 2900 gives max(3, 2, 1)
  // = 3 and a preview of 1400 × 966. A small picture keeps its size, and the divisions below
  // cannot be by zero.
  p.step = std::max({image.width / 1400u, image.height / 1000u, 1u});
  p.width = image.width / p.step;
  p.height = image.height / p.step;
  p.pixels.resize(std::size_t(p.width) * p.height);
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      // Takes the top left pixel of each block without averaging: at step 3, preview pixel (2, 1)
      // comes from source pixel (6, 3). The widening to size_t comes before the products, which
      // could overflow 32 bits on a large scan.
      const uint8_t v = image.pixels[std::size_t(y) * p.step * image.width + std::size_t(x) * p.step];
      p.pixels[std::size_t(y) * p.width + x] = image.light_ink ? uint8_t(255 - v) : v;
    }
  return p;
}

void run_grid_requests(AppState& s, const WritingGridRequests& r) {
  // Scripted runs open no dialog: the scenario words drive the same actions.
  const bool dialogs = !reports_on_stderr(s);
  if (r.pdf && dialogs && doc(s).font) {
    auto chosen =
        save_file_dialog(tr(s.lang, "Enregistrer la grille d'écriture", "Save the writing grid"),
                         {FileFilter{"PDF", {"pdf"}}}, grid_pdf_file_name(doc(s).font->info.family, s.lang));
    // Both layers must hold a value, the dialog's result and the path in it; otherwise the request
    // ends without a message.
    if (chosen && *chosen) {
      const std::string path = (*chosen)->string();
      if (auto error = write_writing_grid_pdf(s, path)) show_error(s, path + " : " + *error);
      else
        s.status_text = std::string(tr(s.lang, "Grille enregistrée :", "Grid saved:")) + " " + path;
    }
  }
  if (r.on_screen) start_writing_grid_on_screen(s);
  if (r.import && dialogs) {
    auto chosen = open_file_dialog(tr(s.lang, "Photo ou scan de la grille remplie", "Photo or scan of the filled grid"),
                                   {FileFilter{"Image", {"png", "jpg", "jpeg", "tif", "tiff", "bmp"}}});
    if (chosen && *chosen) {
      const std::string path = (*chosen)->string();
      if (auto error = import_filled_grid(s, path)) show_error(s, path + " : " + *error);
    }
  }
  if (r.create) create_glyphs_from_grid(s);
}

void grid_command(AppState& s, const std::vector<std::string>& w) {
  if (!doc(s).font) return;
  // Joins the remaining words with single spaces, so a path containing spaces can be typed
  // unquoted: "my" and "scan.png" give "my scan.png".
  auto path_from = [&](std::size_t first) {
    std::string out;
    for (std::size_t i = first; i < w.size(); ++i) out += (i > first ? " " : "") + w[i];
    return out;
  };
  if (w.empty()) {
    show_writing_grid(s.grid);
  } else if (w[0] == "pdf" && w.size() > 1) {
    const std::string path = path_from(1);
    if (auto error = write_writing_grid_pdf(s, path)) show_error(s, path + " : " + *error);
    else
      s.status_text = std::string(tr(s.lang, "Grille enregistrée :", "Grid saved:")) + " " + path;
  } else if (w[0] == "fill") {
    start_writing_grid_on_screen(s);
  } else if (w[0] == "import" && w.size() > 1) {
    const bool contours = w[1] == "contours";
    // The word "contours" alone names no path; leaving here keeps the skeleton setting unchanged.
    if (contours && w.size() < 3) return;
    // Set before the import, which starts its reading with the settings of that moment.
    s.grid.settings.skeletons = !contours;
    const std::string path = path_from(contours ? 2 : 1);
    if (auto error = import_filled_grid(s, path)) show_error(s, path + " : " + *error);
    // Waiting here lets the next scenario word find the cells read.
    finish_writing_grid_read(s);
  } else if (w[0] == "apply") {
    // Any second word other than "ghost", or none, draws directly into the master.
    s.grid.direct = !(w.size() > 1 && w[1] == "ghost");
    finish_writing_grid_read(s);
    create_glyphs_from_grid(s);
  }
}

std::string grid_report_line(const AppState& s) {
  const GridState& g = s.grid;
  const Lang l = s.lang;
  return counted_format_plain(tr(l, "grille fenêtre {}, {} {case lue|cases lues}, seuil {}, squelettes {}, pose {}",
                                 "grid window {}, {} {cell|cells} read, threshold {}, skeletons {}, placing {}"),
                     l, g.window_open ? tr(l, "ouverte", "open") : tr(l, "fermée", "closed"), g.cells.size(),
                     g.settings.threshold, yes_no(g.settings.skeletons, l),
                     g.direct ? tr(l, "directe", "direct") : tr(l, "fantômes", "ghosts"));
}

std::string grid_markers_dump_line(const GridState& g, std::uint16_t expected, Lang lang) {
  if (!g.markers) return tr(lang, "grille : ", "grid: ") + g.marker_error.value_or(std::string());
  const GridMarkers& m = *g.markers;
  // The rotation counts quarter turns, so 3 prints as 270°. Codes are padded to three digits: 7
  // prints as 007.
  return fmt::format(fmt::runtime(tr(lang, "grille : repères trouvés, {:.1f} px/mm, tournée de {}°, code {} (attendu {:03}), seuil {}",
                                     "grid: markers found, {:.1f} px/mm, turned by {}°, code {} (expected {:03}), threshold {}")),
                     m.px_per_mm, m.rotation * 90,
                     m.code ? fmt::format("{:03}", *m.code) : std::string(tr(lang, "illisible", "unreadable")), expected,
                     m.threshold);
}

std::string grid_cell_dump_line(const ReadCell& c, Lang lang) {
  const Layer& l = c.layer;
  std::string brush;
  // A layer with ink holds skeleton strokes and has a brush range to show; the same test picks the
  // word for the contours below.
  if (l.ink) brush = fmt::format(fmt::runtime(tr(lang, ", pinceau {:.0f}–{:.0f}", ", brush {:.0f}–{:.0f}")), l.ink->min, l.ink->max);
  const std::size_t n = l.contours.size();
  const std::string_view what = l.ink ? counted_word(n, {"trait de squelette", "skeleton stroke"},
                                                     {"traits de squelette", "skeleton strokes"}, lang)
                                      : counted_word(n, {"contour", "contour"}, {"contours", "contours"}, lang);
  // The ink is a fraction shown as a percentage: 0.123 prints as 12.3.
  return counted_format_plain(tr(lang, "case {} {} : {} {}, {} {nœud|nœuds}, chasse {:.0f}, encre {:.1f} %{}",
                                 "cell {} {}: {} {}, {} {node|nodes}, width {:.0f}, ink {:.1f}%{}"),
                              lang, c.index, c.name, n, what, node_count(l), l.width, c.ink * 100, brush);
}

}  // namespace quillora
