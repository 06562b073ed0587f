/*
 * Sorts errno values into kinds and words an error for the user in French or English. An error
 * starts either from an errno, which keeps the number and the system's text, or from a kind with a
 * written detail and code 0. The wording then depends on the kind first and on the code only when
 * the kind has no words of its own.
 */
#include "platform/io_error.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "base/lang_text.h"

namespace quillora {

// Distinct errno values can share a kind (EACCES and EPERM, ENOSPC and EDQUOT), so a caller that
// must tell them apart has to read the code. SymbolicLink and NotRegularFile never come from here:
// ELOOP, for one, gives Other.
IoErrorKind io_error_kind_from_errno(int err) {
  switch (err) {
    case ENOENT: return IoErrorKind::NotFound;
    case EACCES:
    case EPERM: return IoErrorKind::PermissionDenied;
    case EEXIST: return IoErrorKind::AlreadyExists;
    case ENOTDIR: return IoErrorKind::NotADirectory;
    case EISDIR: return IoErrorKind::IsADirectory;
    case EROFS: return IoErrorKind::ReadOnlyFileSystem;
    case EILSEQ: return IoErrorKind::InvalidData;
    case ENOSPC:
    case EDQUOT: return IoErrorKind::StorageFull;
    case ETIMEDOUT: return IoErrorKind::TimedOut;
    default: return IoErrorKind::Other;
  }
}

IoError io_error_from_errno(int err) {
  // The text is copied into the string at once, since a later strerror call may overwrite the
  // buffer it returns.
  return IoError{io_error_kind_from_errno(err), err, std::strerror(err)};
}

// The description is shown only for TimedOut and Other; with NotFound, say, the kind's fixed words
// replace it.
IoError io_error(IoErrorKind kind, std::string description) { return IoError{kind, 0, std::move(description)}; }

std::string io_error_text(const IoError& error, Lang lang) {
  // Without a default, a compiler that checks switches over enums can point out a new kind left
  // unworded.
  switch (error.kind) {
    case IoErrorKind::NotFound: return std::string(tr(lang, "dossier ou fichier introuvable", "folder or file not found"));
    case IoErrorKind::PermissionDenied: return std::string(tr(lang, "accès refusé", "permission denied"));
    case IoErrorKind::AlreadyExists: return std::string(tr(lang, "le fichier existe déjà", "the file already exists"));
    case IoErrorKind::NotADirectory:
      return std::string(tr(lang, "un élément du chemin n\u2019est pas un dossier", "a part of the path is not a folder"));
    case IoErrorKind::IsADirectory: return std::string(tr(lang, "c\u2019est un dossier", "it is a folder"));
    case IoErrorKind::ReadOnlyFileSystem: return std::string(tr(lang, "disque en lecture seule", "read-only disk"));
    case IoErrorKind::InvalidData:
      return std::string(tr(lang, "ce n\u2019est pas un fichier texte (UTF-8)", "not a text file (UTF-8)"));
    case IoErrorKind::StorageFull: return std::string(tr(lang, "disque plein", "disk full"));
    case IoErrorKind::SymbolicLink:
      return std::string(tr(lang, "c\u2019est un lien symbolique\u00a0: il n\u2019est ni suivi ni remplacé",
                                    "it is a symbolic link: it is neither followed nor replaced"));
    case IoErrorKind::NotRegularFile:
      return std::string(tr(lang, "ce n\u2019est pas un fichier ordinaire (tube, périphérique ou socket)\u00a0: il n\u2019est pas remplacé",
                                    "it is not a regular file (a pipe, a device or a socket): it is not replaced"));
    case IoErrorKind::TimedOut:
    case IoErrorKind::Other: break;
  }
  // A detail of our own (no system code) is already worded by its maker.
  if (error.code == 0) return error.description;
  // The system's errors that reach the user most, in words of both languages.
  switch (error.code) {
    // ENAMETOOLONG and ENXIO arrive here as Other, told apart by their code alone.
    case ENAMETOOLONG:
      return std::string(tr(lang, "nom trop long : un nom de fichier ou de dossier a 255 octets au plus, un chemin 4 095",
                                    "name too long: a file or folder name has 255 bytes at most, a path 4,095"));
    case ENXIO:
      return std::string(tr(lang, "ce n’est pas un fichier ordinaire (tube, périphérique ou socket)",
                                    "not a regular file (a pipe, a device or a socket)"));
    default: break;
  }
  // The system's own text is English whatever the interface: the French one
  // gives the number alone rather than mix the two languages.
  if (lang == Lang::Fr) return "erreur du système n\u00B0\u00A0" + std::to_string(error.code);
  // On Linux, ELOOP ends here as "Too many levels of symbolic links (os error 40)"; in French it
  // has already returned with the number 40 alone.
  return error.description + " (os error " + std::to_string(error.code) + ")";
}

std::string io_error_text_from_errno(int err, Lang lang) { return io_error_text(io_error_from_errno(err), lang); }

}  // namespace quillora
