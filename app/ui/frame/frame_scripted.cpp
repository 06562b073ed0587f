// The scripted runs' side of the frame: the start-up options of the command
// line, the screenshot run (its wait for a settled interface, the capture, the
// closing) and the plain-text state report (`--dump`) and accessibility survey.
#include "app/ui/frame/frame_parts.h"

#include <cmath>
#include <iostream>

#include <fmt/format.h>

#include "app/board/board_export.h"
#include "app/board/board_report.h"
#include "app/collide/collision_table.h"
#include "app/cross/cross_list.h"
#include "app/edit/line_layout.h"
#include "app/filters/filters_dialog.h"
#include "app/fontbrush/font_brush.h"
#include "app/lab/lab.h"
#include "app/liquid/liquid_matter.h"
#include "app/poster/poster_ops.h"
#include "app/proofs/proof_report.h"
#include "app/services/export_run.h"
#include "app/services/grid_actions.h"
#include "app/services/reference_fonts.h"
#include "app/shell/app_state.h"
#include "app/shell/font_facts.h"
#include "app/shell/lang_text.h"
#include "app/shell/png_image.h"
#include "app/shell/saving.h"
#include "app/specimen/specimen_jobs.h"
#include "app/ui/dock/dock_frame.h"
#include "app/ui/info/font_info.h"
#include "app/ui/preview/preview_painters.h"
#include "app/ui/scripts/scripts_window.h"
#include "app/ui/status_line.h"
#include "app/ui/widget_record.h"
#include "core/common/io_error_text.h"
#include "core/common/text.h"
#include "core/glyphdata/charsets.h"
#include "core/glyphdata/demo.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "platform/files.h"

namespace quillora {
namespace {

// Frames counted before a screenshot is taken, so that the interface settles.
constexpr int kScreenshotFrame = 30;

void write_capture(AppState& s, const CapturedImage& image) { write_capture_to(s, image, s.screenshot_request->path); }

// Not ready while a scenario still has steps to play, while an export runs
// or waits to start, in the Preview view before its build has answered, nor
// in the Font view while its suggestion lines are computed, nor while glyph
// fills are made on workers.
bool ready_for_screenshot(const AppState& s) {
  const PreviewState& p = doc(s).preview;
  if (doc(s).view == View::Preview && (p.building() || (!p.preview_font && !p.build_error))) return false;
  // So is the autohinter run by the screen rendering, whose hinted rasters
  // it draws when the run ends.
  if (doc(s).view == View::Preview && s.screen_rendering.job.running) return false;
  if (doc(s).view == View::Lab && lab_jobs_busy(s)) return false;
  // The suggestion lines the Font view computes in the background are waited for.
  if (doc(s).view == View::Font && doc(s).font_view.suggestions.job) return false;
  // So are the fills made on worker threads: the cells' fills of inked
  // glyphs, and in every view the fills of outlines too large or crossing
  // themselves too often to be filled by the frame.
  if (glyph_fills_busy(s.glyph_meshes)) return false;
  return !scenario_playing(s.scenario) && !s.export_state.running() && !s.export_state.pending_request;
}

// The edited glyph's lines of the state report: its contours, then its width,
// node selection and the glyph line.
std::vector<std::string> glyph_report_lines(const AppState& s) {
  std::vector<std::string> out;
  const auto g = edited_glyph(s);
  if (!g) return out;
  const Glyph& glyph = *doc(s).font->glyphs[*g];
  const auto it = glyph.layers.find(doc(s).current_master);
  if (it == glyph.layers.end()) return out;
  const Layer& layer = it->second;
  const Lang l = s.lang;
  for (const Contour& c : layer.contours) {
    std::string line = c.closed ? tr(l, "fermé", "closed") : tr(l, "ouvert", "open");
    if (c.ink) line += fmt::format(" [{} {}–{}]", c.ink->name, std::llround(c.ink->min), std::llround(c.ink->max));
    for (const Node& n : c.nodes) {
      const char kind = n.kind == NodeKind::Move ? 'M' : n.kind == NodeKind::Line ? 'L' : n.kind == NodeKind::Curve ? 'C' : 'o';
      line += fmt::format(" {}{},{}{}", kind, std::llround(n.x), std::llround(n.y), n.smooth ? "s" : "");
    }
    out.push_back(std::move(line));
  }
  std::string selection = "[";
  for (const NodeRef& r : doc(s).editor.node_selection)
    selection += fmt::format("{}({}, {})", selection.size() > 1 ? ", " : "", r.contour, r.node);
  selection += "]";
  std::string tabs = "[";
  for (size_t i = 0; i < doc(s).editor.tabs.size() && i < 12; ++i)
    tabs += fmt::format("{}\"{}\"", i ? ", " : "", doc(s).editor.tabs[i]);
  tabs += "]";
  out.push_back(fmt::format(fmt::runtime(tr(l, "chasse {} · sélection {} · glyphe actif {} ({}) · texte {}",
                                            "width {} · selection {} · active glyph {} ({}) · text {}")),
                            layer.width, selection, glyph.name, doc(s).editor.active_tab, tabs));
  return out;
}

}  // namespace

// Writes the capture; a failure ends the run with status 1, so that a missing
// image never passes for a successful run.
void write_capture_to(AppState& s, const CapturedImage& image, const std::filesystem::path& path) {
  auto png = encode_png_rgba(image, s.lang);
  std::string error;
  if (!png) error = png.error();
  else if (auto w = write_file_safely(path, *png); !w) error = io_error_text(w.error(), s.lang);
  if (!error.empty()) {
    std::cerr << tr(s.lang, "erreur : capture d’écran non écrite dans ", "error: screenshot not written to ")
              << path.string() << tr(s.lang, " : ", ": ") << error << '\n';
    s.exit_status = 1;
  }
}

// Scripted runs end by closing the window: nothing counts as unsaved any more.
void close_without_questions(AppState& s, GuiContext& ctx) {
  for (auto& d : s.documents) d.modified = false;
  ctx.close_window();
}

// What a scripted run's `waitidle` still waits for: the first background job
// of the active document or of the program that has not answered (the Font
// view's measures while it shows), a menu entry chosen but not fired yet, a
// keyboard focus asked for but not given yet, a script running (not one waiting for its question's answer); nothing when
// all is done.
std::string work_in_progress(const AppState& s) {
  const PreviewState& p = doc(s).preview;
  const bool preview_due = (doc(s).view == View::Preview || doc(s).view == View::Poster) && !p.preview_font && !p.build_error;
  const std::pair<bool, TextPair> jobs[] = {
      {s.pending_menu_action.has_value(), TextPair{"entrée de menu", "menu entry"}},
      {ui::focus_request_pending(), TextPair{"focus à donner", "focus to give"}},
      {s.opening.has_value(), TextPair{"ouverture", "opening"}},
      {s.computation.has_value(), TextPair{"calcul", "computation"}},
      {p.building() || preview_due, TextPair{"fonte d'aperçu", "preview font"}},
      {doc(s).view == View::Preview && s.screen_rendering.job.running.has_value(), TextPair{"rendu écran hinté", "hinted screen rendering"}},
      {s.lab.job.has_value() || lab_jobs_busy(s), TextPair{"Labo", "Lab"}},
      {s.collisions.task.has_value(), TextPair{"recherche de paires", "pair search"}},
      {s.cross.task.has_value(), TextPair{"croisements", "crossings"}},
      {s.export_state.running() || s.export_state.pending_request.has_value(), TextPair{"export", "export"}},
      {doc(s).view == View::Font && (doc(s).font_view.suggestions.job || doc(s).font_view.measuring || doc(s).font_view.measurement_missing),
       TextPair{"mesures de la vue Fonte", "Font view measures"}},
      {s.specimen.job.has_value() || s.specimen.batch_job.has_value() || s.specimen.naming_job.has_value() ||
           s.specimen.signs_job.has_value(),
       TextPair{"spécimen", "specimen"}},
      {s.reference_download.has_value(), TextPair{"téléchargement", "download"}},
      {s.scripts.script_run && !s.scripts.script_run->pending, TextPair{"script", "script"}},
      {s.svg_import && s.svg_import->reading, TextPair{"lecture du SVG", "SVG reading"}},
      {s.saving.has_value(), TextPair{"enregistrement", "saving"}},
  };
  for (const auto& [running, name] : jobs)
    if (running) return std::string(name.in(s.lang));
  return {};
}

void screenshot_step(AppState& s, GuiContext& ctx) {
  ScreenshotRequest& req = *s.screenshot_request;
  if (req.done) return;
  if (s.pending_capture) {
    write_capture(s, *s.pending_capture);
    s.pending_capture.reset();
    req.done = true;
    if (s.dump_requested) std::cout << state_report(s) << std::flush;
    close_without_questions(s, ctx);
    return;
  }
  req.counter += 1;
  ctx.request_repaint();
  if (req.counter == kScreenshotFrame) {
    if (ready_for_screenshot(s)) ctx.request_screenshot();
    else req.counter = kScreenshotFrame - 1;
  }
}

void apply_startup_options(AppState& s, const std::vector<std::string>& args) {
  // Options of later parts of the program (brushes, filters, specimens,
  // reference fonts) join as those parts land.
  for (const auto& a : args) {
    if (a == "--dump") s.dump_requested = true;
    if (begins_with(a, "--view=")) {
      if (auto v = view_from_name(a.substr(7))) doc(s).view = *v;
    }
    if (a == "--demo") make_active_document(s, std::make_shared<Font>(build_demo_project()), std::nullopt);
    if (a == "--info") ui::show_font_info(s);
    if (a == "--cursive") s.handwritten.open = true;
    if (begins_with(a, "--info=")) ui::show_font_info(s, ui::font_info_tab_from_name(a.substr(7)));
    if (begins_with(a, "--charset=")) {
      const auto chars = charset_chars(a.substr(10));
      add_glyphs_for_code_points(*doc(s).font, chars);
      reindex_glyphs(*doc(s).font);
      s.edit_generation += 1;
    }
    if (begins_with(a, "--text=")) {
      const std::string text = a.substr(7);
      open_glyph_tab(doc(s).editor, glyph_names_for_text(text, *doc(s).font));
      apply_contextual_forms(doc(s).editor, *doc(s).font, doc(s).preview.preview_font ? &*doc(s).preview.preview_font : nullptr);
      s.preview_text_override = with_line_breaks(text);
    }
    if (begins_with(a, "--var=")) {
      const std::string rest = a.substr(6);
      const auto colon = rest.find(':');
      if (colon != std::string::npos) {
        const std::string value = rest.substr(colon + 1);
        char* end = nullptr;
        float v = std::strtof(value.c_str(), &end);
        if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(v)) v = 0;
        doc(s).preview.axis_values.emplace_back(rest.substr(0, colon), v);
      }
    }
    if (begins_with(a, "--filter="))
      if (auto kind = filter_kind_from_name(a.substr(9))) open_filter_dialog(s, *kind);
    if (begins_with(a, "--ghost-font=")) load_reference_font(s, std::filesystem::path(a.substr(13)));
    if (begins_with(a, "--specimen=")) {
      const std::string path = a.substr(11);
      if (auto error = specimen_worker(s, path)) show_error(s, path + " : " + *error);
    }
    if (a == "--recognize") recognise_specimen_now(s);
    if (a == "--specimen-apply") {
      apply_specimen_now(s);
      s.specimen.window_open = false;
    }
    if (begins_with(a, "--sample=")) {
      s.settings.sample = with_line_breaks(a.substr(9));
      s.preview_text_override.reset();
    }
  }
}

std::vector<VisibleText> collect_visible_texts() {
  std::vector<VisibleText> out;
  for (const auto& w : ui::widget_record()) {
    if (w.label.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    out.push_back({w.label, w.rect, w.settling, w.focused});
  }
  return out;
}

std::string state_report(const AppState& s) {
  const Lang l = s.lang;
  std::string r;
  // The view the run ended in, so that scripts can check where a scenario led.
  r += fmt::format("{} {}\n", tr(l, "vue", "view"), view_report_name(doc(s).view, l));
  if (doc(s).font) {
    for (const auto& line : rule_report_lines(*doc(s).font, l)) r += line + '\n';
    for (const auto& line : glyph_report_lines(s)) r += line + '\n';
    if (doc(s).view == View::Edit && s.canvas_area) r += canvas_report_line(doc(s).editor, *s.canvas_area, l) + '\n';
    if (doc(s).view == View::Edit && doc(s).editor.tool == Tool::Liquid && !doc(s).editor.board_drawing) r += liquid_report_line(s) + '\n';
    if (doc(s).view == View::Board)
      for (const auto& line : board_report_lines(s)) r += line + '\n';
    if (doc(s).view == View::Board)
      for (const auto& line : board_export_report_lines(s)) r += line + '\n';
    r += ui::dock_report_line(s) + '\n';
    r += grid_report_line(s) + '\n';
    r += specimen_report_line(s) + '\n';
    for (const auto& line : poster_report_lines(s)) r += line + '\n';
    for (const auto& line : collision_report_lines(s)) r += line + '\n';
    for (const auto& line : cross_report_lines(s)) r += line + '\n';
    for (const auto& line : ui::scripts_report_lines(s)) r += line + '\n';
    r += font_brush_report_line(s) + '\n';
    r += filters_report_line(s) + '\n';
    if (doc(s).view == View::Lab)
      for (const auto& line : lab_report_lines(s)) r += line + '\n';
    for (const auto& line : proof_report_lines(s)) r += line + '\n';
    if (auto line = export_report_line(s)) r += *line + '\n';
    for (const auto& line : preview_report_lines(s)) r += line + '\n';
    // The row's items as the last frame drew them.
    if (auto line = ui::status_line_report_line(s); !line.empty()) r += line + '\n';
  }
  if (!s.status_text.empty()) r += tr(l, "ligne d'état : ", "status line: ") + s.status_text + '\n';
  if (s.slowest_command_ms > 0)
    r += fmt::format(fmt::runtime(tr(l, "image la plus lente pendant le scénario : {} ms\n",
                                     "slowest frame during the scenario: {} ms\n")),
                     std::llround(s.slowest_command_ms));
  return r;
}

std::string accessibility_survey(const AppState& s) {
  const auto& record = ui::widget_record();
  size_t unnamed = 0;
  for (const auto& w : record)
    if (w.label.find_first_not_of(" \t") == std::string::npos) ++unnamed;
  const Lang l = s.lang;
  std::string out = counted_format_plain(tr(l, "relevé a11y ({}) : {} {contrôle|contrôles}, {} sans nom, 0 éléments internes écartés\n",
                                            "a11y survey ({}): {} {control|controls}, {} unnamed, 0 inner items left out\n"),
                                         l, view_report_name(doc(s).view, l), record.size(), unnamed);
  // The role is the toolkit's name for the kind of control, the same in both
  // languages; the label is quoted and the states worded in the run's language.
  for (const auto& w : record) {
    out += fmt::format(fmt::runtime(tr(l, "  {} « {} »", "  {} \u201C{}\u201D")), ui::widget_role_name(w.role), w.label);
    if (w.selected) out += *w.selected ? tr(l, " [sélectionné]", " [selected]") : tr(l, " [non sélectionné]", " [not selected]");
    if (!w.enabled) out += tr(l, " [inactif]", " [disabled]");
    if (w.clipped) out += tr(l, " [hors champ]", " [out of view]");
    if (w.cut) out += tr(l, " [rogné]", " [cut]");
    if (w.in_bar) out += tr(l, " [barre]", " [bar]");
    out += fmt::format(" {},{} {}×{}\n", std::lround(w.rect.min.x), std::lround(w.rect.min.y),
                       std::lround(w.rect.width()), std::lround(w.rect.height()));
  }
  return out;
}

}  // namespace quillora
