/*
 * Turns a path into an open document: the path is checked against the open documents, read by
 * load_font_file, then installed or explained in an error. open_path chooses between reading at
 * once and reading on a worker, and both ways end in install_opened_font. The worker is given no
 * access to the application state: its outcome waits in s.opening until poll_opening, called with
 * the frames, takes it. One file at a time is read in the background; later requests wait in
 * s.opening_queue, and poll_opening starts them in order.
 */
#include "app/shell/opening.h"

#include <iostream>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/saving.h"
#include "core/formats/import/import_report.h"
#include "core/common/text.h"
#include "core/formats/load_font_file.h"
#include "core/formats/openable_files.h"
#include "platform/file_dialog.h"
#include "core/project/board_canvas.h"
#include "core/project/project_file.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

std::string file_name_text(const std::filesystem::path& path) { return lossy_text(path.filename().string()); }

}  // namespace

bool is_project_file(const std::filesystem::path& path) {
  return openable_kind(font_file_extension(path)) == FontFileKind::Project;
}

void open_dialog(AppState& s) {
  const std::string title = tr(s.lang, "Ouvrir", "Open");
  if (!modal_dialog_allowed(s, title)) return;
  const std::vector<FileFilter> filters = {
      {tr(s.lang, "Fontes et sources", "Fonts and sources"), openable_extensions()},
      {"Quillora", offered_extensions({FontFileKind::Project})},
      {"Glyphs", offered_extensions({FontFileKind::Glyphs})},
      {"UFO / designspace", offered_extensions({FontFileKind::Ufo, FontFileKind::Designspace})},
      {"TrueType / OpenType / WOFF",
       offered_extensions({FontFileKind::Compiled, FontFileKind::Woff, FontFileKind::Woff2})},
  };
  // The result holds an optional path, so two tests are needed before the path is used: the dialog
  // worked, and a file was chosen.
  auto chosen = open_file_dialog(title, filters);
  // A dialog that fails counts as a cancelled choice.
  if (chosen && *chosen) open_path(s, **chosen);
}

void open_path(AppState& s, const std::filesystem::path& path) {
  if (reports_on_stderr(s)) open_path_now(s, path);
  else open_path_in_background(s, path);
}

void open_path_in_background(AppState& s, const std::filesystem::path& path) {
  // A reading is under way, so the path can only join the queue. It is compared in canonical form
  // with the file being read and those waiting, so asking twice for one file adds one entry.
  // Whether it is already open is checked when its turn comes, as this function then runs again
  // for it.
  if (s.opening) {
    const auto canonical = canonical_or_same(path);
    if (same_document_path(canonical, s.opening_path)) return;
    for (const auto& queued : s.opening_queue)
      if (same_document_path(canonical, queued)) return;
    s.opening_queue.push_back(canonical);
    return;
  }
  const auto canonical = check_already_open(s, path);
  if (!canonical) return;
  const std::string status = std::string(tr(s.lang, "Ouverture de", "Opening")) + " " + file_name_text(*canonical);
  // The task takes its own copies of the path and the language, because the interface goes on
  // changing the state while the worker reads.
  auto task = spawn_task<Result<Font>>(s.edit_generation, s.active, status,
                                       [p = *canonical, lang = s.lang](TaskProgress&) {
                                         return load_font_file(p, lang);
                                       });
  s.opening = OpeningJob{std::move(task)};
  s.opening_path = *canonical;
  // Keeps the active document and its view as they are now, so that poll_opening can tell whether
  // the view was changed during the reading.
  s.opening_origin = OpeningOrigin{s.active, doc(s).view};
}

// Holds up the caller until the file is read; neither the task slot nor the queue is used.
void open_path_now(AppState& s, const std::filesystem::path& path) {
  const auto canonical = check_already_open(s, path);
  if (!canonical) return;
  install_opened_font(s, *canonical, load_font_file(*canonical, s.lang));
}

// What the messages need is copied out of the font before install_document takes it over, and the
// document's own fields are set after that call, when doc(s) is the new document. The status line
// may be assigned several times and the last one that applies stays: glyph count, import report,
// repaired values, renamed glyphs.
void install_opened_font(AppState& s, const std::filesystem::path& path, Result<Font> result) {
  const bool en = s.lang == Lang::En;
  const bool project = is_project_file(path);
  if (!result) {
    report_open_failure(s, path, result.error());
    return;
  }
  auto font = std::make_shared<Font>(std::move(result).value());
  // The comments an import wrote into the feature code, in the interface language.
  set_import_comments_language(*font, s.lang);
  const bool newer = project && is_newer_format(font->format);
  const std::string name = file_name_text(path);
  const std::string sep = name_separator(s.lang) + " ";
  const std::uint64_t repaired = font->repaired_count;
  const std::vector<std::string> broken = font->broken_cycles;
  const auto changed = font->opening_repairs;
  // A glyph of the file bearing a board drawing's hidden name would replace
  // that drawing at the next frame: it is renamed instead.
  const std::vector<std::string> renamed_canvas = rename_stray_canvas_glyphs(*font);
  const size_t glyphs = font->glyphs.size();
  const std::shared_ptr<const ImportReport> report = font->import_report;
  // Only a project keeps its path as the document's own. An imported font is installed without
  // one, and read_from alone remembers where it came from.
  install_document(s, std::move(font), project ? std::optional(path) : std::nullopt);
  doc(s).read_from = path;
  if (newer) {
    doc(s).newer_source = path;
    show_error(s, quoted_name(name, s.lang) + " " +
                      (tr(s.lang,
                          "a été écrit par une version plus récente de Quillora. Il s’ouvre, mais ce que cette "
                          "version ne connaît pas sera perdu si vous l’enregistrez\xC2\xA0: enregistrez plutôt une "
                          "copie (Enregistrer sous…).",
                          "was written by a newer version of Quillora. It opens, but whatever this version does "
                          "not know will be lost if you save it: save a copy instead (Save As…).")));
  }
  if (project) {
    add_recent_file(s.settings.recent, path);
    save_settings(s.settings);
  }
  if (!newer) s.status_text = name + sep + counted(glyphs, {"glyphe", "glyph"}, {"glyphes", "glyphs"}, s.lang);
  if (report) {
    s.status_text = name + sep + import_report_text(*report, s.lang);
    // Written here, before the messages below can replace the status line, so the import report
    // reaches standard error even when values were repaired or glyphs renamed.
    if (reports_on_stderr(s)) std::cerr << tr(s.lang, "import : ", "import: ") << s.status_text << '\n';
  }
  if (repaired > 0)
    s.status_text =
        counted_format(tr(s.lang,
                          "{} {valeur non finie réparée|valeurs non finies réparées} à l’ouverture\xC2\xA0: "
                          "vérifiez le dessin et réenregistrez.",
                          "{} non-finite {value|values} repaired on opening: check the drawing and save "
                          "again."),
                       s.lang, repaired);
  if (!renamed_canvas.empty()) {
    std::string names;
    for (const auto& n : renamed_canvas) names += (names.empty() ? "" : " \xC2\xB7 ") + n;
    s.status_text =
        std::string(tr(s.lang, "Glyphes renommés à l’ouverture (leur nom est réservé aux planches)\xC2\xA0: ",
                       "Glyphs renamed on opening (their names are kept for boards): ")) +
        names;
  }
  if (!changed.empty()) {
    // The first ten, then how many more: a damaged file may hold thousands.
    std::string list;
    for (std::size_t i = 0; i < changed.size() && i < 10; ++i)
      list += (i ? " \xC2\xB7 " : "") + (en ? changed[i].second : changed[i].first);
    // Twelve changes give ten entries and a count of 2 more; exactly ten give no count.
    if (changed.size() > 10)
      list += counted_format(tr(s.lang, " \xC2\xB7 et {} {autre|autres}", " \xC2\xB7 and {} more"), s.lang, changed.size() - 10);
    show_error(s, std::string(tr(s.lang, "Valeurs changées à l’ouverture", "Values changed on opening")) + sep + list +
                      ". " +
                      tr(s.lang, "Vérifiez-les et réenregistrez.", "Check them and save again."));
  }
  if (!broken.empty()) {
    std::string names;
    for (const auto& b : broken) names += (names.empty() ? "" : " \xC2\xB7 ") + b;
    show_error(
        s, std::string(tr(s.lang, "Composants en cycle rompus à l’ouverture", "Component cycles broken on opening")) +
               sep + names + ". " +
               (tr(s.lang,
                   "Le dernier composant de chaque boucle a été retiré\xC2\xA0: vérifiez ces glyphes et "
                   "réenregistrez.",
                   "The last component of each loop was removed: check these glyphs and save again.")));
  }
}

// The advice is the same for every failure; the particular cause is in `message`, handed over
// separately as the details.
void report_open_failure(AppState& s, const std::filesystem::path& path, const std::string& message) {
  const std::string name = shown_file_name(path);
  const std::string title =
      std::string(tr(s.lang, "Impossible d’ouvrir", "Couldn’t open")) + " " + quoted_name(name, s.lang);
  const std::string advice =
      tr(s.lang,
         "Quillora ouvre les fichiers .quillora, .glyphs, .glyphspackage, .ufo, .designspace, .ttf, .otf, .ttc "
         "(première fonte), .woff et .woff2. Vérifiez que le fichier est complet et lisible, ou ouvrez-le dans "
         "l’application qui l’a créé et exportez-le dans l’un de ces formats.",
         "Quillora opens .quillora, .glyphs, .glyphspackage, .ufo, .designspace, .ttf, .otf, .ttc (first font), "
         ".woff and .woff2 files. Check that the file is complete and readable, or open it in the app that made it "
         "and export it to one of these formats.");
  show_error_details(s, title, advice, message);
}

void poll_opening(AppState& s) {
  // While the file is read the window shows a still line ("Opening Font.ufo…"
  // and Cancel): a frame every quarter second keeps it live, and the reader
  // asks for one as it answers. Faster frames would take the processors the
  // reader's threads are using (the software renderer draws on all of them).
  auto taken = take_slot_outcome(nullptr, s.opening, &OpeningJob::task);
  // Tested after the outcome was asked for, so the next frame is requested only while the slot
  // still holds a reading.
  if (s.opening && s.gui) s.gui->request_repaint_after(0.25);
  if (!taken) return;
  auto& [job, outcome] = *taken;
  const std::filesystem::path path = s.opening_path;
  // Read before the installation, which can change what doc(s) refers to.
  const View view_now = doc(s).view;
  switch (outcome.kind) {
    case OutcomeKind::Pending: return;
    case OutcomeKind::Done:
      // The path is looked up again because the same file may have become a document during the
      // reading; the font just read is then dropped instead of being installed twice.
      if (!find_document_by_path(s, path)) install_opened_font(s, path, std::move(*outcome.value));
      break;
    case OutcomeKind::Cancelled:
      // Cancelling also drops the files waiting behind this one. A failure leaves the queue alone,
      // and the next file is started below.
      s.opening_queue.clear();
      s.status_text = job.task.name + name_separator(s.lang) + " " + tr(s.lang, "annulée.", "cancelled.");
      break;
    case OutcomeKind::Failed: report_open_failure(s, path, outcome.text); break;
  }
  // Reached after a success, a cancellation or a failure alike. The exchange empties the slot
  // before the options are applied, so they are applied once.
  if (auto options = std::exchange(s.pending_startup_options, std::nullopt)) apply_startup_options(s, *options);
  // If the same document slot is active and its view was changed during the reading, that choice
  // is put back over whatever view the steps above have set.
  if (s.opening_origin.active == s.active && s.opening_origin.view != view_now) doc(s).view = view_now;
  // A queued file may start nothing, for instance when it is open already. The loop then tries the
  // next one, and ends as soon as a reading begins or the queue is empty.
  while (!s.opening && !s.opening_queue.empty()) {
    const auto next = s.opening_queue.front();
    s.opening_queue.pop_front();
    open_path_in_background(s, next);
  }
}

}  // namespace quillora
