#include "platform/io_error.h"

#include <cerrno>
#include <cstring>

namespace quillora {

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
  return IoError{io_error_kind_from_errno(err), err, std::strerror(err)};
}

IoError io_error(IoErrorKind kind, std::string description) { return IoError{kind, 0, std::move(description)}; }

}  // namespace quillora
