#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>

#include "platform/paths.h"

namespace quillora {
namespace fs = std::filesystem;
namespace {

std::atomic<SafeWriteFault> g_fault{SafeWriteFault::None};

bool inject(SafeWriteFault step) { return g_fault.load(std::memory_order_relaxed) == step; }

Failure<IoError> errno_failure(int err) { return fail_with(io_error_from_errno(err)); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void adopt(int fd) {
    reset();
    fd_ = fd;
  }
  int close() {
    int r = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return r;
  }
  void reset() { close(); }

 private:
  int fd_;
};

std::string random_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(8, '0');
  for (auto& c : s) c = kChars[rng() % 36];
  return s;
}

Result<void, IoError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_failure(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

void set_safe_write_fault(SafeWriteFault fault) { g_fault.store(fault); }

Result<std::string, IoError> read_file(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno_failure(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno_failure(errno);
  if (S_ISDIR(st.st_mode)) return errno_failure(EISDIR);
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_failure(errno);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

namespace {

// The bounded read, of `name` relative to the folder `dir` (AT_FDCWD: the
// working folder, or none for an absolute name).
Result<std::string, BoundedReadFault> read_regular_at(int dir, const char* name, size_t limit) {
  Fd fd(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    switch (errno) {
      case ENOENT:
      case ENOTDIR: return fail_with(BoundedReadFault::Missing);
      case ELOOP: return fail_with(BoundedReadFault::SymbolicLink);
      case ENXIO:  // a socket
      case EISDIR: return fail_with(BoundedReadFault::NotRegular);
      default: return fail_with(BoundedReadFault::CannotOpen);
    }
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail_with(BoundedReadFault::CannotRead);
  if (!S_ISREG(st.st_mode)) return fail_with(BoundedReadFault::NotRegular);
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) return fail_with(BoundedReadFault::TooLarge);
  std::string out(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_with(BoundedReadFault::CannotRead);
    }
    if (n == 0) break;  // the file shrank while being read
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  return out;
}

}  // namespace

Result<std::string, BoundedReadFault> read_regular_file(const fs::path& path, size_t limit) {
  return read_regular_at(AT_FDCWD, path.c_str(), limit);
}

std::optional<OpenFolder> OpenFolder::open(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return OpenFolder(fd);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::string, BoundedReadFault> OpenFolder::read_regular_file(const std::string& name, size_t limit) const {
  // A name with a separator would reach outside the folder.
  if (name.empty() || name.find('/') != std::string::npos) return fail_with(BoundedReadFault::Missing);
  return read_regular_at(fd_, name.c_str(), limit);
}

Result<void, IoError> write_file_safely(const fs::path& path, std::string_view bytes) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string name = path.filename().string();
  if (name.empty()) return errno_failure(EISDIR);

  // Keep the permissions of an existing target; a new file gets the usual 0666 & ~umask.
  mode_t mode = 0666;
  bool keep_mode = false;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return errno_failure(EISDIR);
    mode = st.st_mode & 07777;
    keep_mode = true;
  }

  fs::path temp;
  Fd fd;
  for (int attempt = 0; attempt < 64; ++attempt) {
    temp = dir / ("." + name + "." + random_suffix() + ".tmp");
    if (inject(SafeWriteFault::Create)) return errno_failure(EACCES);
    int f = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (f >= 0) {
      fd.adopt(f);
      break;
    }
    if (errno != EEXIST) return errno_failure(errno);
  }
  if (fd.get() < 0) return errno_failure(EEXIST);

  auto abandon = [&](int err) {
    fd.close();
    ::unlink(temp.c_str());
    return errno_failure(err);
  };
  if (keep_mode && ::fchmod(fd.get(), mode) != 0) return abandon(errno);
  if (inject(SafeWriteFault::Write)) return abandon(ENOSPC);
  if (auto w = write_all(fd.get(), bytes); !w) return abandon(w.error().code ? w.error().code : EIO);
  if (inject(SafeWriteFault::Sync)) return abandon(EIO);
  if (::fsync(fd.get()) != 0) return abandon(errno);
  if (fd.close() != 0) return abandon(errno);
  if (inject(SafeWriteFault::Rename)) return abandon(EACCES);
  if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(errno);
  // Flush the folder so the rename itself survives a power cut.
  if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

bool is_read_only_file(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) == 0;
}

Result<fs::path, IoError> make_private_temp_dir(std::string_view prefix) {
  return make_private_temp_dir_in(temp_dir(), prefix);
}

Result<fs::path, IoError> make_private_temp_dir_in(const fs::path& parent, std::string_view prefix) {
  std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return errno_failure(errno);
  return fs::path(pattern);
}

}  // namespace quillora
