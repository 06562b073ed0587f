#pragma once
// File-system and process errors as kinds the interface can word, with the
// operating system's own description kept for the "other" case.
#include <string>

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

}  // namespace quillora
