/*
 * Turns an IoError into a short phrase in French or English, chosen by the core_messages_english
 * flag read at each call; kinds with no phrase of their own fall back on the error's description.
 */
#include "common/io_error_text.h"

#include "common/text.h"

namespace quillora {

std::string io_error_text(const IoError& error) {
  const bool en = core_messages_english;
  // Both wordings sit side by side at each case, so a new kind needs its two languages together.
  auto pick = [en](const char* fr, const char* english) { return std::string(en ? english : fr); };
  switch (error.kind) {
    case IoErrorKind::NotFound: return pick("dossier ou fichier introuvable", "folder or file not found");
    case IoErrorKind::PermissionDenied: return pick("accès refusé", "permission denied");
    case IoErrorKind::AlreadyExists: return pick("le fichier existe déjà", "the file already exists");
    case IoErrorKind::NotADirectory:
      return pick("un élément du chemin n\u2019est pas un dossier", "a part of the path is not a folder");
    case IoErrorKind::IsADirectory: return pick("c\u2019est un dossier", "it is a folder");
    case IoErrorKind::ReadOnlyFileSystem: return pick("disque en lecture seule", "read-only disk");
    case IoErrorKind::InvalidData:
      return pick("ce n\u2019est pas un fichier texte (UTF-8)", "not a text file (UTF-8)");
    case IoErrorKind::StorageFull: return pick("disque plein", "disk full");
    case IoErrorKind::TimedOut:
    // Leaves the switch for the fallback below, the one place where error.description is used.
    case IoErrorKind::Other: break;
  }
  // The description is not translated: "abc" stays "abc" in English and becomes "erreur du système
  // (abc)" in French.
  return en ? error.description : "erreur du système (" + error.description + ")";
}

}  // namespace quillora
