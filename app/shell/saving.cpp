#include "app/shell/saving.h"

#include <iostream>

#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/entry.h"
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
  if (auto refused = refuse_newer_source(path, newer_source, lang); !refused) return refused;
  // A copy written here holds what this version knows, and says so by its tag.
  Font written = font;  // glyphs shared: the copy costs pointers
  written.format = std::string(kCurrentFormat);
  return save_font_file(written, path, lang);
}

bool reports_on_stderr(const AppState& s) { return s.scenario || s.screenshot_request || is_scripted_mode(); }

void show_error(AppState& s, const std::string& message) {
  s.status_text = message;
  if (reports_on_stderr(s)) {
    std::cerr << tr(s.lang, "erreur : ", "error: ") << message << '\n';
    return;
  }
  if (s.gui) s.gui->show_message_box(MessageLevel::Error, "Quillora", message, {"OK"});
}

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

std::string default_save_name(const std::string& family) {
  std::string name = family;
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '-';
  return name + ".quillora";
}

bool save_document(AppState& s) {
  if (s.path && !(s.newer_source && is_same_file(*s.path, *s.newer_source))) return save_to(s, *s.path);
  return save_as(s);
}

bool save_as(AppState& s) {
  const std::string title = tr(s.lang, "Enregistrer sous", "Save As");
  if (!modal_dialog_allowed(title)) return false;
  auto chosen = save_file_dialog(title, {{"Quillora", {"quillora"}}}, default_save_name(s.font->info.family));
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
  if (!*chosen) return false;
  return save_to(s, **chosen);
}

bool save_to(AppState& s, const std::filesystem::path& path) {
  revert_filter_preview(s);
  std::string reason;
  {
    // The format follows the extension; a .ufo or .glyphs copy leaves the
    // document tied to its project file, if any.
    auto saved = save_font_copy(*s.font, path, s.newer_source, s.lang);
    if (saved && !is_project_file(path)) {
      s.status_text = std::string(tr(s.lang, "Enregistré\xC2\xA0:", "Saved:")) + " " + lossy_text(path.string());
      return true;
    }
    if (saved) {
      s.path = path;
      s.modified = false;
      // The saved file holds the work now: its rescue copy goes, once a
      // writer still busy with it has finished.
      if (rescue_hooks().drop_copy) rescue_hooks().drop_copy(s);
      add_recent_file(s.settings.recent, path);
      save_settings(s.settings);
      s.status_text = std::string(tr(s.lang, "Enregistré\xC2\xA0:", "Saved:")) + " " + lossy_text(path.string());
      return true;
    }
    reason = saved.error();
  }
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

bool confirm_close(AppState& s) {
  if (!s.modified) return true;
  const std::string name = quoted_name(document_title(s, s.path), s.lang);
  const std::string title =
      tr(s.lang, "Enregistrer les modifications de " + name + "\xC2\xA0?", "Save changes to " + name + "?");
  if (!modal_dialog_allowed(title)) return false;
  if (!s.gui) return false;
  const auto answer =
      s.gui->show_message_box(MessageLevel::Warning, title,
                              tr(s.lang, "Si vous n’enregistrez pas, les modifications seront perdues.",
                                 "If you don’t save, your changes will be lost."),
                              {tr(s.lang, "Enregistrer", "Save"), tr(s.lang, "Ne pas enregistrer", "Don’t save"),
                               tr(s.lang, "Annuler", "Cancel")});
  if (answer == 0) return save_document(s);
  return answer == 1;
}

void add_recent_file(std::vector<std::string>& recent, const std::filesystem::path& path) {
  const std::string text = lossy_text(canonical_or_same(path).string());
  std::erase(recent, text);
  recent.insert(recent.begin(), text);
  if (recent.size() > kRecentFilesLimit) recent.resize(kRecentFilesLimit);
}

}  // namespace quillora
