#pragma once
// File-system and process errors as kinds the interface can word, with the
// operating system's own description kept for the "other" case.
#include <string>

#include "base/lang_text.h"

namespace quillora {

enum class IoErrorKind {
  NotFound,
  PermissionDenied,
  AlreadyExists,
  NotADirectory,
  IsADirectory,
  ReadOnlyFileSystem,
  InvalidData,
  StorageFull,
  TimedOut,
  // A write refused because its target exists and is a symbolic link, or is
  // neither a regular file nor a folder (a named pipe, a device, a socket).
  SymbolicLink,
  NotRegularFile,
  Other,
};

struct IoError {
  IoErrorKind kind = IoErrorKind::Other;
  int code = 0;             // errno when the error came from the system, else 0
  std::string description;  // the system's text (strerror) or our own detail
};

IoErrorKind io_error_kind_from_errno(int err);
IoError io_error_from_errno(int err);
IoError io_error(IoErrorKind kind, std::string description);

// The short text shown for a file-system error, in `lang`: a kind's own words, else the system's text with its
// number in English and the number alone in French (never the two languages
// in one message). A detail of our own (code 0) is shown as it stands.
std::string io_error_text(const IoError& error, Lang lang);
std::string io_error_text_from_errno(int err, Lang lang);

}  // namespace quillora
