/*
 * Draws the Export window and links its choices to the export run. On each frame export_window
 * first calls export_frame_step, then, while the window is open and a font is loaded, draws four
 * blocks in order: formats, folder, warnings with the file list, and the Export button with the
 * log. The blocks share ExportState: the first two edit the choices, the file listing is worked
 * out from them afterwards, and the last block starts or cancels the run. The choices are disabled
 * while a run is going, so they hold still under it.
 */
#include "app/ui/windows/export_window.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <imgui.h>

#include "app/commands/commands.h"
#include "app/services/export_run.h"
#include "app/services/service_helpers.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/info/font_info.h"
#include "app/ui/placement.h"
#include "app/ui/progress.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "core/formats/ufo/ascii_fold.h"
#include "core/model/font.h"
#include "platform/file_dialog.h"
#include "core/common/text.h"

namespace quillora::ui {
namespace {

// A no-break space in UTF-8 followed by a colon. French sets a space before the colon, and this
// one keeps the colon from starting a wrapped line. English text passes a bare ":" in its place.
constexpr const char* kNoBreakColon = "\xC2\xA0:";

// The first eight names joined by `sep`, then " …" for nine or more.
std::string first_names(const std::vector<std::string>& names, const char* sep) {
  const size_t shown = std::min<size_t>(names.size(), 8);
  std::string out;
  for (size_t i = 0; i < shown; ++i) out += (i ? sep : "") + names[i];
  if (names.size() >= 9) out += " \xE2\x80\xA6";
  return out;
}

// Wraps the text 440 pixels from the left edge of the window's content. The window sizes itself to
// its content, so an unwrapped sentence would stretch it. The push and the pop must stay paired,
// or the wrap width would carry over to the widgets that follow.
void warning_text(const Palette& p, const std::string& text) {
  ImGui::PushTextWrapPos(ImGui::GetWindowContentRegionMin().x + 440);
  small_coloured_label(text, p.warning);
  ImGui::PopTextWrapPos();
}

void note_text(const Palette& p, const std::string& text) {
  ImGui::PushTextWrapPos(ImGui::GetWindowContentRegionMin().x + 440);
  small_coloured_label(text, p.text_muted);
  ImGui::PopTextWrapPos();
}

// Edits the output choices in `x` directly. `possible` tells whether the font can give a variable
// font, and `hinter` holds the path of ttfautohint, or nothing when it was not found; each of them
// greys out the rows that depend on it and picks the note shown.
void formats_rows(AppState& s, ExportState& x, bool possible, const std::optional<std::filesystem::path>& hinter) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  const Font& f = *doc(s).font;
  tiny_label(p, "FORMATS");
  // Greying a row does not clear its tick: x.variable keeps its value, and the box shows it again
  // as it was once the font has enough axes and masters.
  ImGui::BeginDisabled(!possible);
  check_box(p, tr(l, "Fonte variable (un seul fichier TTF)", "Variable font (single TTF file)"), x.variable);
  ImGui::EndDisabled();
  if (!possible)
    note_text(p, tr(l, "Une fonte variable demande au moins un axe et deux masters (Infos de fonte).",
                    "A variable font needs at least one axis and two masters (Font info)."));
  ImGui::BeginDisabled(f.instances.empty());
  check_box(p, fmt::format(fmt::runtime(tr(l, "Instances statiques ({})", "Static instances ({})")), f.instances.size()),
            x.static_instances);
  ImGui::EndDisabled();
  check_box(p, fmt::format(fmt::runtime(tr(l, "Masters statiques ({})", "Static masters ({})")), f.masters.size()),
            x.static_masters);
  if (!possible)
    note_text(p, tr(l, "Avec un seul master, la fonte sort comme fichier statique : c'est le cas normal d'une fonte "
                       "à une graisse.",
                    "With a single master the font comes out as a static file: the normal case for a one-weight font."));
  caption_label(p, tr(l, "Contours des fontes statiques", "Static font outlines"));
  ImGui::SameLine(0, 8);
  // The labels sit beside their values, so the loop below can both light the current kind and
  // store the clicked one. Its bound of 3 has to follow the length of this table.
  const std::pair<OutlineKind, std::string> kinds[] = {{OutlineKind::TrueType, "TrueType (.ttf)"},
                                                       {OutlineKind::PostScript, "PostScript (.otf, CFF)"},
                                                       {OutlineKind::Both, tr(l, "les deux", "both")}};
  for (size_t i = 0; i < 3; ++i) {
    if (i) ImGui::SameLine(0, 8);
    if (radio_button(p, kinds[i].second, x.outlines == kinds[i].first).clicked) x.outlines = kinds[i].first;
  }
  caption_label(p, tr(l, "Conditionnements web de chaque fichier", "Web packaging of each file"));
  ImGui::SameLine(0, 8);
  check_box(p, "WOFF", x.woff);
  ImGui::SameLine(0, 8);
  check_box(p, "WOFF2", x.woff2);
  note_text(p, tr(l, "La fonte variable reste en TrueType (pas de CFF2). L'OTF garde les cubiques du dessin telles "
                     "quelles, sans indications (hints).",
                  "The variable font stays TrueType (no CFF2). The OTF keeps the drawing's cubics as they are, "
                  "without hints."));
  ImGui::BeginDisabled(!hinter);
  check_box(p, tr(l, "Hinting TrueType automatique des fontes statiques (ttfautohint)",
                  "Automatic TrueType hinting of static fonts (ttfautohint)"),
            x.autohint);
  ImGui::EndDisabled();
  // Both tests are needed: the tick can still be set when ttfautohint is not found, and the size
  // fields would then describe hinting that cannot run.
  if (x.autohint && hinter) {
    ImGui::Indent(22);
    caption_label(p, tr(l, "corps", "sizes"));
    ImGui::SameLine(0, 6);
    const NumberStyle min_style{0.25f, 1.0, 200.0, "%.0f px"}, max_style{0.25f, 2.0, 400.0, "%.0f px"};
    // The fields edit copies in double, since the settings are unsigned integers. A copy goes back
    // only when its field reports a change, and it is clamped first: 0 typed as the smallest size
    // is stored as 1, and 500 typed as the largest as 400.
    double lo = x.hint.range_min, hi = x.hint.range_max;
    const std::string smallest = tr(l, "Corps minimal", "Smallest size"), largest = tr(l, "Corps maximal", "Largest size");
    if (with_hover_text(number_field("hint-min", smallest, lo, 70, min_style), smallest).changed)
      x.hint.range_min = uint32_t(std::clamp(lo, 1.0, 200.0));
    ImGui::SameLine(0, 6);
    if (with_hover_text(number_field("hint-max", largest, hi, 70, max_style), largest).changed)
      x.hint.range_max = uint32_t(std::clamp(hi, 2.0, 400.0));
    ImGui::SameLine(0, 10);
    with_hover_text(check_box(p, tr(l, "fûts forts", "strong stems"), x.hint.strong_stems),
                    tr(l, "Fûts calés au pixel entier, nets sans lissage ; plus lourds avec le lissage sous-pixel",
                       "Stems snapped to whole pixels, crisp without anti-aliasing; heavier with sub-pixel smoothing"));
    ImGui::SameLine(0, 10);
    with_hover_text(check_box(p, tr(l, "caler la hauteur d'x", "snap x-height"), x.hint.snap_x_height),
                    tr(l, "Aligne la hauteur d'x sur le pixel aux petits corps",
                       "Aligns the x-height to the pixel grid at small sizes"));
    ImGui::Unindent(22);
  }
  if (!hinter)
    note_text(p, tr(l, "ttfautohint introuvable : les fontes partent sans instructions.",
                    "ttfautohint not found: fonts go out without instructions."));
  else
    note_text(p, std::string(tr(l, "ttfautohint :", "ttfautohint:")) + " " + display_path(*hinter));
  check_box(p, tr(l, "Sources UFO + designspace", "UFO + designspace sources"), x.sources);
}

// Shows the target folder and lets the user choose another. The choice goes both to the export
// state, for this run, and to the settings, which are saved at once.
void folder_rows(AppState& s, ExportState& x) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  vertical_space(8);
  tiny_label(p, tr(l, "DOSSIER", "FOLDER"));
  if (text_button(p, tr(l, "Choisir…", "Choose…")).clicked) {
    // The dialog's answer is an optional inside an optional, and both levels must hold a value
    // before the folder is replaced. With either one empty, the earlier folder and the saved
    // setting stay as they are.
    if (auto chosen = folder_dialog(""); chosen && *chosen) {
      x.folder = **chosen;
      s.settings.export_dir = x.folder->string();
      save_settings(s.settings);
    }
  }
  ImGui::SameLine(0, 8);
  ImGui::AlignTextToFramePadding();
  if (x.folder) small_coloured_label(display_path(*x.folder), p.text);
  else small_coloured_label(tr(l, "aucun dossier choisi", "no folder chosen"), p.text_muted);
}

// Tells, before anything is written, what the current choices would produce and what would go
// wrong. Each warning appears only when its list has entries or its condition holds, so a font
// without problems shows little more than the file names.
void warnings_and_files(AppState& s, ExportState& x, bool possible, const ExportListing& listing) {
  const std::vector<std::string>& files = listing.names;
  const Palette& p = s.palette;
  const Lang l = s.lang;
  const Font& f = *doc(s).font;
  const ExportReports& reports = export_reports(x, f, s.edit_generation);
  if (!reports.open_contours.empty()) {
    vertical_space(6);
    // Two counts are kept apart: `total` adds up the open contours, while `names` has one entry
    // for each glyph listed. A glyph "A" with 2 open contours and a "B" with 1 give 3 contours in
    // 2 glyphs (A B).
    size_t total = 0;
    std::vector<std::string> names;
    for (const auto& [name, count] : reports.open_contours) {
      total += count;
      names.push_back(name);
    }
    const std::string list = first_names(names, " ");
    const std::string contours = counted(total, {"contour ouvert non encré", "open contour without ink"},
                                         {"contours ouverts non encrés", "open contours without ink"}, l);
    const std::string glyphs = counted(names.size(), {"glyphe", "glyph"}, {"glyphes", "glyphs"}, l);
    warning_text(p, tr(l,
                       fmt::format("{} dans {} ({}) : ils ne seront pas remplis à l'export. Fermer le contour "
                                   "(Édition \xE2\x80\xBA Fermer) ou encrer le calque.",
                                   contours, glyphs, list),
                       fmt::format("{} in {} ({}): they will not be filled at export. Close the contour "
                                   "(Edit \xE2\x80\xBA Close) or ink the layer.",
                                   contours, glyphs, list)));
  }
  vertical_space(8);
  tiny_label(p, tr(l, "FICHIERS PRODUITS", "FILES PRODUCED"));
  if (files.empty()) {
    warning_text(p, tr(l, "Rien n'est coché : cochez au moins un format.", "Nothing is ticked: tick at least one format."));
  } else {
    const std::string line = shown_export_files(files);
    ImGui::PushTextWrapPos(ImGui::GetWindowContentRegionMin().x + 440);
    coloured_label(monospace(10.5f), p.text, line);
    ImGui::PopTextWrapPos();
  }
  // Files whose name an earlier file of the export already has are not
  // written: said here, before the export, not only in its report.
  if (const auto& clashes = listing.clashes; !clashes.empty()) {
    // The count covers all the clashes, the names only the first four. Five clashes of one file
    // each therefore read as 5 files not written, followed by four names and an ellipsis.
    size_t left_out = 0;
    std::string names;
    for (size_t i = 0; i < clashes.size(); ++i) {
      left_out += clashes[i].second;
      if (i < 4) names += (i ? ", " : "") + clashes[i].first;
    }
    if (clashes.size() > 4) names += ", \xE2\x80\xA6";
    warning_text(p, fmt::format("{} {}{} {}",
                                counted(left_out, {"fichier non écrit", "file not written"},
                                        {"fichiers non écrits", "files not written"}, l),
                                tr(l, "(nom déjà pris par un autre fichier de cet export)",
                                   "(name already taken by another file of this export)"),
                                tr(l, kNoBreakColon, ":"), names));
  }
  // A master and an instance can compete for a file name only when static files of both are asked
  // for and instances can be made, so the check is skipped in the other cases.
  if (x.static_masters && x.static_instances && possible && !f.instances.empty()) {
    std::vector<std::string> masters;
    // A master is listed when the stem its file would get differs from the plain stem of its name,
    // which is the sign that the name was altered to avoid an instance.
    for (const Master& m : f.masters)
      if (master_file_stem(f, m.name, true) != ascii_file_stem(m.name)) masters.push_back(m.name);
    if (!masters.empty()) {
      std::string joined;
      for (size_t i = 0; i < masters.size(); ++i) joined += (i ? ", " : "") + masters[i];
      warning_text(p, fmt::format("{} {}{} {}",
                                  tr(l, "Master et instance de même nom", "Master and instance with the same name"),
                                  joined, tr(l, kNoBreakColon, ":"),
                                  tr(l, "le fichier du master prend le suffixe -Master.",
                                     "the master's file gets the -Master suffix.")));
    }
  }
  vertical_space(8);
  if (possible && !reports.non_interpolable.empty())
    warning_text(
        p, fmt::format("{}{} {}",
                       counted(reports.non_interpolable.size(), {"glyphe non interpolable", "glyph not interpolable"},
                               {"glyphes non interpolables", "glyphs not interpolable"}, l),
                       tr(l, kNoBreakColon, ":"),
                       tr(l,
                          "la fonte variable et les instances ne peuvent pas être générées tant qu'ils ne "
                          "sont pas corrigés (filtre « Non interpolables » de la vue Fonte).",
                          "the variable font and the instances cannot be generated until they are fixed "
                          "(\"Not interpolable\" filter in the Font view).")));
  vertical_metrics_summary(s);
  if (!reports.stale_anchors.empty()) {
    const size_t n = reports.stale_anchors.size();
    const std::string what = n == 1 ? tr(l, "glyphe a des ancres de liaison périmées", "glyph has stale connection anchors")
                                    : tr(l, "glyphes ont des ancres de liaison périmées", "glyphs have stale connection anchors");
    warning_text(p, fmt::format("{}\xC2\xA0{} ({}){} {}", n, what, first_names(reports.stale_anchors, " "),
                                tr(l, kNoBreakColon, ":"),
                                tr(l,
                                   "à la compilation, chaque lettre serait accrochée trop loin (ou trop près) de la "
                                   "précédente.",
                                   "when compiled, each letter would be attached too far from (or too close to) the "
                                   "previous one.")));
    // The literal is cut in two after \x99 because a hexadecimal escape takes in as many
    // hexadecimal digits as follow: the "a" of "après" would be read as part of the number.
    if (text_button(p, tr(l, "Recalculer d\xE2\x80\x99" "après le dessin", "Recompute from the drawing")).clicked)
      recompute_connection_anchors(s);
    ImGui::SameLine(0, 6);
    if (text_button(p, tr(l, "Retirer (lettres détachées)", "Remove (unjoined letters)")).clicked)
      remove_connection_anchors(s);
    vertical_space(6);
  }
}

// Draws the Export button, then either the progress of the run or, once a run has left a log and a
// folder is set, the button that opens the folder. The log stays below in both cases.
void action_rows(AppState& s, ExportState& x, bool has_files) {
  const Palette& p = s.palette;
  const Lang l = s.lang;
  // Export needs a folder, no run under way and at least one file to write. `has_files` comes from
  // the listing made in this same frame, so unticking the last format greys the button at once.
  if (accent_button(p, tr(l, "Exporter", "Export"), x.folder && !x.running() && has_files).clicked) start_export(s);
  if (x.running() && x.progress) {
    ImGui::SameLine(0, 10);
    // Cancelling only raises a flag that the run shares through its progress. The run is not ended
    // here, so the progress row stays until x.running() turns false.
    if (progress_with_cancel(p, l, "Export", x.progress->done, x.progress->total, x.started)) x.progress->cancel = true;
    // Asks for another frame within a tenth of a second, so that the bar and the time advance even
    // when the user touches nothing.
    if (s.gui) s.gui->request_repaint_after(0.1);
  } else if (!x.log.empty() && x.folder) {
    ImGui::SameLine(0, 10);
    if (text_button(p, tr(l, "Ouvrir le dossier", "Open the folder")).clicked) open_in_explorer(s, *x.folder);
  }
  if (!x.log.empty()) {
    vertical_space(6);
    const float line = ImGui::GetTextLineHeightWithSpacing();
    // The log grows with its entries up to 160 pixels, then scrolls. With lines of 17 pixels,
    // three entries take 3 * 17 + 8 = 59 pixels, while nine would need 161 and are held to 160.
    const float height = std::min(160.0f, line * float(x.log.size()) + 8);
    ImGui::BeginChild("export-log", ImVec2(0, height), false);
    // A leading "!" marks an entry as an error and picks its colour; the mark itself is shown with
    // the text. The test for an empty entry comes first, so that its first character is not read.
    for (const std::string& entry : x.log)
      coloured_label(monospace(10.5f), !entry.empty() && entry[0] == '!' ? p.error : p.text, entry);
    ImGui::EndChild();
  }
}

}  // namespace

void export_window(AppState& s) {
  // Runs before the test on x.open, so the work that goes with an export continues on frames where
  // the window is closed.
  export_frame_step(s);
  ExportState& x = s.export_state;
  if (!x.open || !doc(s).font) return;
  const bool possible = export_variable_possible(*doc(s).font);
  bool open = true;
  const std::string title = std::string(tr(s.lang, "Exporter", "Export")) + "###export-window";
  if (begin_placed_window(title, &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize,
                          {.width = 460})) {
    // An export under way goes on after Escape and reports in the status line.
    close_on_escape(open);
    ImGui::PushItemWidth(-1);
    const std::optional<std::filesystem::path>& hinter = export_autohinter(x);
    // Covers the formats and the folder but not the last block, where Cancel has to stay usable
    // during a run.
    ImGui::BeginDisabled(x.running());
    formats_rows(s, x, possible, hinter);
    folder_rows(s, x);
    ImGui::EndDisabled();
    // Made after the format rows, so a box ticked in this frame already counts in the list, in the
    // warnings and in the state of the Export button.
    const ExportListing listing = export_listing(x, *doc(s).font);
    warnings_and_files(s, x, possible, listing);
    action_rows(s, x, !listing.names.empty());
    ImGui::PopItemWidth();
  }
  ImGui::End();
  // Joins the two ways to close: the window's own closing through `open`, and x.open set to false
  // by other code during the frame, which a plain assignment would undo.
  x.open = x.open && open;
}

}  // namespace quillora::ui
