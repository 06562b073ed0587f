/*
 * Saves the active document on the calling thread or on a background one; both ways end in
 * take_save_outcome, which updates the path, recent files, modified flag and rescue copy, or
 * reports the failure. A background save occupies the state's single `saving` slot:
 * save_in_background fills it, poll_background_save looks at it without waiting, and
 * finish_background_save blocks until it is done. The document id and edit generation recorded at
 * the start tell whether its outcome still applies in full. Both ways write through
 * save_font_copy, which refuses to overwrite a file from a newer version.
 */
#include "app/shell/saving.h"
#include "app/shell/scenario.h"

#include <chrono>
#include <iostream>

#include <fmt/format.h>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/filter_preview.h"
#include "app/shell/lang_text.h"
#include "app/shell/opening.h"
#include "app/shell/rescue_hooks.h"
#include "platform/file_dialog.h"
#include "core/common/text.h"
#include "core/formats/load_font_file.h"
#include "core/project/project_file.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

bool is_same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  return same_document_path(canonical_or_same(a), canonical_or_same(b));
}

}  // namespace

std::optional<std::filesystem::path> newer_project_source(const Font& font, const std::filesystem::path& read_from) {
  // Both conditions count: a font read from a .ufo or .glyphs file has no source to protect,
  // whatever its format tag says.
  if (!is_project_file(read_from) || !is_newer_format(font.format)) return std::nullopt;
  return read_from;
}

Status refuse_newer_source(const std::filesystem::path& path, const std::optional<std::filesystem::path>& newer_source,
                           Lang lang) {
  if (!newer_source || !is_same_file(path, *newer_source)) return {};
  return fail(std::string(tr(lang,
                             "ce fichier a été écrit par une version plus récente de Quillora : enregistrez "
                             "une copie sous un autre nom",
                             "this file was written by a newer version of Quillora: save a copy under "
                             "another name")));
}

Status save_font_copy(const Font& font, const std::filesystem::path& path,
                      const std::optional<std::filesystem::path>& newer_source, Lang lang) {
  // Checked here as well as in save_document, because a path picked in Save As can turn out to be
  // the protected file.
  if (auto refused = refuse_newer_source(path, newer_source, lang); !refused) return refused;
  // A copy written here holds what this version knows, and says so by its tag.
  Font written = font;  // glyphs shared: the copy costs pointers
  written.format = std::string(kCurrentFormat);
  return save_font_file(written, path, lang);
}

// These are runs with nobody there to close a box, which would hold them up for ever.
bool reports_on_stderr(const AppState& s) { return s.scripted || s.scenario || s.screenshot_request; }

void show_error(AppState& s, const std::string& message) {
  s.status_text = message;
  if (reports_on_stderr(s)) {
    std::cerr << tr(s.lang, "erreur : ", "error: ") << message << '\n';
    return;
  }
  if (s.gui) s.gui->show_message_box(MessageLevel::Error, "Quillora", message, {"OK"});
}

// The advice appears only in the box; the status line and standard error carry the title and the
// reason.
void show_error_details(AppState& s, const std::string& title, const std::string& advice, const std::string& reason) {
  s.status_text = title + name_separator(s.lang) + " " + reason;
  if (reports_on_stderr(s)) {
    std::cerr << (tr(s.lang, "erreur : ", "error: ")) << title << (tr(s.lang, " : ", ": ")) << reason << '\n';
    return;
  }
  std::string text = advice;
  if (!reason.empty())
    text += "\n\n" + std::string(tr(s.lang, "Détail", "Details")) + name_separator(s.lang) + " " + reason;
  if (s.gui) s.gui->show_message_box(MessageLevel::Error, title, text, {"OK"});
}

// The three replaced characters separate folders or drives on one system or another. Spaces stay,
// and an empty family gives just ".quillora".
std::string default_save_name(const std::string& family) {
  std::string name = family;
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '-';
  return name + ".quillora";
}

// With `background`, true means that the write has started, not that the file is on disk. Once a
// newer-version file has been saved under another project name, the document's path differs from
// `newer_source` and a plain save works again.
bool save_document(AppState& s, bool background) {
  if (doc(s).path && !(doc(s).newer_source && is_same_file(*doc(s).path, *doc(s).newer_source)))
    return background ? save_in_background(s, *doc(s).path) : save_to(s, *doc(s).path);
  return save_as(s, background);
}

bool save_as(AppState& s, bool background) {
  const std::string title = tr(s.lang, "Enregistrer sous", "Save As");
  if (!modal_dialog_allowed(s, title)) return false;
  auto chosen = save_file_dialog(title, {{"Quillora", {"quillora"}}}, default_save_name(doc(s).font->info.family));
  if (!chosen) {
    show_error(s, tr(s.lang,
                     "La fenêtre «\xC2\xA0"
                     "Enregistrer\xC2\xA0» n’a pas pu s’ouvrir. Votre fonte est toujours "
                     "ouverte et une copie de secours a été faite. Réessayez Fichier \xE2\x80\xBA Enregistrer "
                     "sous\xE2\x80\xA6\xC2\xA0; si la fenêtre ne s’ouvre toujours pas, relancez Quillora\xC2\xA0: la "
                     "copie vous sera proposée.",
                     "The Save window could not open. Your font is still open and a backup copy was made. Try "
                     "File \xE2\x80\xBA Save As\xE2\x80\xA6 again; if the window still does not open, restart "
                     "Quillora: the copy will be offered to you."));
    return false;
  }
  // The answer has two levels: an empty outer value means that the window failed to open and is
  // reported above, an empty inner one that no file was chosen, which passes without a message.
  if (!*chosen) return false;
  return background ? save_in_background(s, **chosen) : save_to(s, **chosen);
}

namespace {

// What a save's outcome does to the document: a project file becomes its
// path and, unless the document was edited since the copy was taken, clears
// its modified flag; a failure is reported. `same_document` is false when
// another document became the active one meanwhile: only the status says it.
bool take_save_outcome(AppState& s, const std::filesystem::path& path, const Status& saved, bool same_document,
                       bool edited_since) {
  if (saved) {
    s.status_text = std::string(tr(s.lang, "Enregistré\xC2\xA0:", "Saved:")) + " " + lossy_text(path.string());
    // The format follows the extension; a .ufo or .glyphs copy leaves the
    // document tied to its project file, if any.
    if (!is_project_file(path) || !same_document) return true;
    // From here on the file is the active document's own project file. Its path and recent entry
    // are updated even when edits came later, since the file does exist.
    doc(s).path = path;
    add_recent_file(s.settings.recent, path);
    save_settings(s.settings);
    // The later edits are not in the file, so the document stays modified and keeps its rescue
    // copy.
    if (edited_since) return true;
    doc(s).modified = false;
    // The saved file holds the work now: its rescue copy goes, once a
    // writer still busy with it has finished.
    if (rescue_hooks().drop_copy) rescue_hooks().drop_copy(s);
    return true;
  }
  const std::string reason = saved.error();
  const std::string title = std::string(tr(s.lang, "Impossible d’enregistrer", "Couldn’t save")) + " " +
                            quoted_name(shown_file_name(path), s.lang);
  const std::string advice =
      tr(s.lang,
         "Vos modifications restent ouvertes dans Quillora. Choisissez Fichier \xE2\x80\xBA Enregistrer "
         "sous\xE2\x80\xA6 pour les enregistrer ailleurs, ou vérifiez que le disque n’est pas plein et que le "
         "dossier accepte l’écriture.",
         "Your changes are still open in Quillora. Choose File \xE2\x80\xBA Save As\xE2\x80\xA6 to save them "
         "somewhere else, or check that the disk isn’t full and that the folder can be written to.");
  show_error_details(s, title, advice, reason);
  return false;
}

// The seconds appear once one has passed, rounded to the nearest: 0.6 s shows none, 2.6 s shows 3.
std::string saving_text(const AppState& s, const BackgroundSave& job) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - job.task.started).count();
  return fmt::format("{} {}{} {}", tr(s.lang, "Enregistrement de", "Saving"),
                     quoted_name(shown_file_name(job.path), s.lang), "\xE2\x80\xA6",
                     seconds >= 1 ? fmt::format("{:.0f}\xC2\xA0s", seconds) : std::string());
}

void take_background_outcome(AppState& s, BackgroundSave job, TaskOutcome<Status> outcome) {
  const bool same_document = job.task.document == doc(s).id;
  const bool edited_since = job.task.generation != s.edit_generation;
  // A task that ended without a Status is turned into a failed one, so it gets the same report as
  // a write error.
  const bool ok = outcome.kind == OutcomeKind::Done
                      ? take_save_outcome(s, job.path, *outcome.value, same_document, edited_since)
                      : take_save_outcome(s, job.path, fail(outcome.text), same_document, edited_since);
  if (s.scenario) std::cerr << scripted_result_line("saveasync " + lossy_text(job.path.string()), ok, s.lang) << '\n';
}

}  // namespace

bool save_to(AppState& s, const std::filesystem::path& path) {
  // Waiting first keeps two writers off the same file and makes this newer content the last one
  // written.
  finish_background_save(s);
  revert_filter_preview(s);
  const Status saved = save_font_copy(*doc(s).font, path, doc(s).newer_source, s.lang);
  return take_save_outcome(s, path, saved, true, false);
}

bool save_in_background(AppState& s, const std::filesystem::path& path) {
  if (s.saving) {
    s.status_text = saving_text(s, *s.saving);
    return false;
  }
  revert_filter_preview(s);
  // The copy shares the glyphs: it costs pointers, and the edits made while
  // it is written copy what they change.
  auto copy = std::make_shared<const Font>(*doc(s).font);
  // The task captures values and not `s`, because the interface thread goes on changing the state
  // while the file is written.
  auto write = [copy, path, newer = doc(s).newer_source, lang = s.lang](TaskProgress&) {
    return save_font_copy(*copy, path, newer, lang);
  };
  s.saving = BackgroundSave{spawn_task<Status>(s.edit_generation, doc(s).id, "enregistrement", std::move(write)), path};
  s.status_text = saving_text(s, *s.saving);
  return true;
}

void poll_background_save(AppState& s) {
  if (!s.saving) return;
  auto taken = take_slot_outcome(s.gui, s.saving, &BackgroundSave::task);
  if (!taken) {
    s.status_text = saving_text(s, *s.saving);
    // Without this request a window receiving no input would neither advance the seconds nor
    // notice the end of the save.
    if (s.gui) s.gui->request_repaint_after(0.25);
    return;
  }
  take_background_outcome(s, std::move(taken->first), std::move(taken->second));
}

void finish_background_save(AppState& s) {
  if (!s.saving) return;
  // The slot is emptied before the outcome is taken, so code called from there sees no save
  // running.
  BackgroundSave job = std::move(*s.saving);
  s.saving.reset();
  auto got = job.task.receiver.receive();
  TaskOutcome<Status> outcome;
  if (!got) {
    outcome.kind = OutcomeKind::Failed;
    outcome.text = kNoAnswerText;
  } else if (auto* failure = std::get_if<TaskFailure>(&*got)) {
    outcome.kind = OutcomeKind::Failed;
    outcome.text = failure->text.value_or(kInternalErrorText);
  } else {
    outcome.kind = OutcomeKind::Done;
    outcome.value = std::move(std::get<0>(*got));
  }
  take_background_outcome(s, std::move(job), std::move(outcome));
}

bool confirm_close(AppState& s) {
  // The running save may clear the modified flag, and then there is no question to ask.
  finish_background_save(s);
  if (!doc(s).modified) return true;
  const std::string name = quoted_name(document_title(s, doc(s).path), s.lang);
  const std::string title =
      tr(s.lang, "Enregistrer les modifications de " + name + "\xC2\xA0?", "Save changes to " + name + "?");
  if (!modal_dialog_allowed(s, title)) return false;
  // Where the question cannot be put, the answer is not to close, which keeps the changes.
  if (!s.gui) return false;
  const auto answer =
      s.gui->show_message_box(MessageLevel::Warning, title,
                              tr(s.lang, "Si vous n’enregistrez pas, les modifications seront perdues.",
                                 "If you don’t save, your changes will be lost."),
                              {tr(s.lang, "Enregistrer", "Save"), tr(s.lang, "Ne pas enregistrer", "Don’t save"),
                               tr(s.lang, "Annuler", "Cancel")});
  // The save runs in the foreground because the caller closes on true; a failed or cancelled save
  // gives false and the document stays open. Answer 1 is Don't save, and any other value counts as
  // Cancel.
  if (answer == 0) return save_document(s);
  return answer == 1;
}

void add_recent_file(std::vector<std::string>& recent, const std::filesystem::path& path) {
  const std::string text = lossy_text(canonical_or_same(path).string());
  // Removing the old entry first makes a repeated path move to the front: c added to [a, b, c]
  // gives [c, a, b]. An eleventh path pushes out the oldest.
  std::erase(recent, text);
  recent.insert(recent.begin(), text);
  if (recent.size() > kRecentFilesLimit) recent.resize(kRecentFilesLimit);
}

}  // namespace quillora
