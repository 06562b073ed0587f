#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <vector>

#include "platform/paths.h"
#include "platform/thread_pool.h"

namespace quillora {
namespace fs = std::filesystem;
namespace {

std::atomic<SafeWriteFault> g_fault{SafeWriteFault::None};
std::atomic<int> g_fault_after{0};

// The fault this write meets: none while writes are still to pass untouched.
SafeWriteFault fault_of_this_write() {
  const SafeWriteFault fault = g_fault.load(std::memory_order_relaxed);
  if (fault == SafeWriteFault::None) return fault;
  int left = g_fault_after.load(std::memory_order_relaxed);
  while (left > 0 && !g_fault_after.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  return left > 0 ? SafeWriteFault::None : fault;
}

Failure<IoError> errno_failure(int err) { return fail_with(io_error_from_errno(err)); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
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
  // Hands the descriptor over without closing it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

constexpr size_t kSuffixLength = 8;

std::string random_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(kSuffixLength, '0');
  for (auto& c : s) c = kChars[rng() % 36];
  return s;
}

// The temporary sibling of `name`: ".<name>.<writer's pid>.<random>.tmp". The
// process id lets a later save tell a sibling abandoned by a killed writer
// from one that a running writer is still filling.
std::string temporary_name(const std::string& name) {
  return "." + name + "." + std::to_string(::getpid()) + "." + random_suffix() + ".tmp";
}

// The writer's process id when `entry` is a temporary sibling of `name` as
// temporary_name() makes them, nothing otherwise.
std::optional<pid_t> temporary_writer(std::string_view entry, const std::string& name) {
  const std::string head = "." + name + ".";
  if (!entry.starts_with(head) || !entry.ends_with(".tmp")) return std::nullopt;
  entry.remove_prefix(head.size());
  entry.remove_suffix(4);
  // What is left is "<pid>.<suffix>".
  if (entry.size() < kSuffixLength + 2 || entry[entry.size() - kSuffixLength - 1] != '.') return std::nullopt;
  for (char c : entry.substr(entry.size() - kSuffixLength))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return std::nullopt;
  const std::string_view digits = entry.substr(0, entry.size() - kSuffixLength - 1);
  pid_t pid = 0;
  auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (err != std::errc() || end != digits.data() + digits.size() || digits[0] == '0' || pid <= 0) return std::nullopt;
  return pid;
}

// Only a process that no longer exists has abandoned its sibling; EPERM means
// the process lives under another user.
bool process_is_gone(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Siblings left by killed writers. A package of thousands of files is saved
// file by file, so listing the folder at each save would cost time in the
// square of its size: a folder is listed again only when it changed since
// this process last saved into it (its modification time, inode and device),
// and the siblings found wait there for the save of their own target.
class AbandonedSiblings {
 public:
  // Before a save into `dir`.
  void prepare(const fs::path& dir) {
    const auto now = stamp(dir);
    std::lock_guard lock(mutex_);
    if (by_folder_.size() > kFoldersKept) by_folder_.clear();
    Folder& folder = by_folder_[dir.string()];
    if (!now || !folder.seen || *folder.seen != *now) folder.waiting = list_temporary_entries(dir);
    folder.seen.reset();  // until this save has finished
  }

  // After a successful save of dir/name: removes the abandoned siblings of
  // that target and notes the folder as this process leaves it.
  void finish(const fs::path& dir, const std::string& name) {
    std::vector<std::string> entries;
    {
      std::lock_guard lock(mutex_);
      auto& waiting = by_folder_[dir.string()].waiting;
      for (auto it = waiting.begin(); it != waiting.end();) {
        if (temporary_writer(*it, name)) {
          entries.push_back(std::move(*it));
          it = waiting.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (const auto& entry : entries) {
      const fs::path sibling = dir / entry;
      struct stat st {};
      auto pid = temporary_writer(entry, name);
      if (pid && process_is_gone(*pid) && ::lstat(sibling.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(sibling.c_str());
    }
    const auto now = stamp(dir);
    std::lock_guard lock(mutex_);
    by_folder_[dir.string()].seen = now;
  }

 private:
  static constexpr size_t kFoldersKept = 4096;

  struct Stamp {
    dev_t device;
    ino_t inode;
    time_t seconds;
    long nanoseconds;
    bool operator==(const Stamp&) const = default;
  };
  struct Folder {
    std::optional<Stamp> seen;  // the folder as the last finished save left it
    std::vector<std::string> waiting;
  };

  static std::optional<Stamp> stamp(const fs::path& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  }

  // The entries that may be abandoned temporary siblings: hidden, ending in
  // ".tmp", with a process id that is gone. Which target each belongs to is
  // checked again when that target is saved.
  static std::vector<std::string> list_temporary_entries(const fs::path& dir) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    while (const dirent* e = ::readdir(d)) {
      std::string_view entry = e->d_name;
      if (!entry.starts_with('.') || !entry.ends_with(".tmp")) continue;
      // ".<name>.<pid>.<suffix>.tmp": the name ends at the second last dot.
      const std::string_view stem = entry.substr(0, entry.size() - 4);
      const size_t suffix_dot = stem.rfind('.');
      if (suffix_dot == std::string_view::npos || suffix_dot == 0) continue;
      const size_t pid_dot = stem.rfind('.', suffix_dot - 1);
      if (pid_dot == std::string_view::npos || pid_dot == 0) continue;
      const std::string name(stem.substr(1, pid_dot - 1));
      if (auto pid = temporary_writer(entry, name); pid && process_is_gone(*pid)) out.emplace_back(entry);
    }
    ::closedir(d);
    return out;
  }

  std::mutex mutex_;
  std::map<std::string, Folder> by_folder_;
};

AbandonedSiblings& abandoned_siblings() {
  // Never destroyed: a writer thread may still save while the process exits.
  static AbandonedSiblings& siblings = *new AbandonedSiblings;
  return siblings;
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

void set_safe_write_fault(SafeWriteFault fault, int after_writes) {
  g_fault_after.store(after_writes);
  g_fault.store(fault);
}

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

Result<OpenedFile, IoError> OpenedFile::open(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return errno_failure(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno_failure(errno);
  if (S_ISDIR(st.st_mode)) return errno_failure(EISDIR);
  const bool regular = S_ISREG(st.st_mode);
  return OpenedFile(fd.release(), regular, regular && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0);
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept : fd_(other.fd_), regular_(other.regular_), size_(other.size_) {
  other.fd_ = -1;
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void, IoError> OpenedFile::read_more(std::string& out, size_t count) {
  // Into the room the string already has, in pieces, so that asking for more
  // than the file holds costs nothing; without room, through a buffer, so
  // that meeting the end of the file never makes the string grow.
  constexpr size_t kPiece = size_t{1} << 20;
  size_t got = 0;
  while (got < count) {
    const size_t room = out.capacity() - out.size();
    ssize_t n = 0;
    int err = 0;
    if (room == 0) {
      char buffer[65536];
      n = ::read(fd_, buffer, std::min(sizeof buffer, count - got));
      err = errno;
      if (n > 0) out.append(buffer, static_cast<size_t>(n));
    } else {
      const size_t start = out.size();
      const size_t piece = std::min({room, kPiece, count - got});
      out.resize(start + piece);
      n = ::read(fd_, out.data() + start, piece);
      err = errno;
      out.resize(start + (n > 0 ? static_cast<size_t>(n) : 0));
    }
    if (n < 0) {
      if (err == EINTR) continue;
      return errno_failure(err);
    }
    if (n == 0) break;  // the end of the file
    got += static_cast<size_t>(n);
  }
  return {};
}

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

std::vector<std::string> OpenFolder::regular_file_names() const {
  std::vector<std::string> out;
  // A descriptor of its own: the listing moves its offset, and closedir closes it.
  const int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return out;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return out;
  }
  while (const dirent* e = ::readdir(d)) {
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      // Some file systems leave the type out of the listing: asked of the entry itself.
      struct stat st {};
      if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_REG) out.emplace_back(e->d_name);
  }
  ::closedir(d);
  return out;
}

namespace {

// What an existing entry at a write's target says: a folder cannot be written
// over, and a symbolic link, a named pipe, a device or a socket is refused
// rather than replaced by the rename (a link is never followed either). A
// regular file gives its permission bits, which the new file keeps.
Result<std::optional<mode_t>, IoError> existing_target_mode(int dir, const char* name) {
  struct stat st {};
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::optional<mode_t>();
    return errno_failure(errno);
  }
  if (S_ISDIR(st.st_mode)) return errno_failure(EISDIR);
  if (S_ISLNK(st.st_mode)) {
    IoError e = io_error_from_errno(ELOOP);
    e.kind = IoErrorKind::SymbolicLink;
    return fail_with(e);
  }
  if (!S_ISREG(st.st_mode)) {
    IoError e = io_error_from_errno(ENXIO);
    e.kind = IoErrorKind::NotRegularFile;
    return fail_with(e);
  }
  return std::optional<mode_t>(st.st_mode & 07777);
}

// The safe write of `name` in the folder open as `dir` (whose path is `folder`,
// for the abandoned siblings).
// How a confined writer limits a safe write: no target with an execute bit,
// and a new file only when allowed.
struct TargetRule {
  bool refuse_executable = false;
  NewFile new_file = NewFile::Allowed;
};

Result<void, IoError> write_safely_at(int dir, const fs::path& folder, const std::string& name,
                                      std::string_view bytes, TargetRule rule = {}) {
  // Keep the permissions of an existing target; a new file gets the usual 0666 & ~umask.
  auto existing = existing_target_mode(dir, name.c_str());
  if (!existing) return fail_with(existing.error());
  const bool keep_mode = existing->has_value();
  if (!keep_mode && rule.new_file == NewFile::Refused) return errno_failure(EDQUOT);
  if (keep_mode && rule.refuse_executable && (**existing & 0111) != 0) return errno_failure(ETXTBSY);
  const mode_t mode = keep_mode ? **existing : 0666;
  const SafeWriteFault fault = fault_of_this_write();
  auto inject = [fault](SafeWriteFault step) { return fault == step; };

  abandoned_siblings().prepare(folder);
  std::string temp;
  Fd fd;
  for (int attempt = 0; attempt < 64; ++attempt) {
    temp = temporary_name(name);
    if (inject(SafeWriteFault::Create)) return errno_failure(EACCES);
    int f = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (f >= 0) {
      fd.adopt(f);
      break;
    }
    if (errno != EEXIST) return errno_failure(errno);
  }
  if (fd.get() < 0) return errno_failure(EEXIST);

  auto abandon = [&](int err) {
    fd.close();
    ::unlinkat(dir, temp.c_str(), 0);
    return errno_failure(err);
  };
  if (keep_mode && ::fchmod(fd.get(), mode) != 0) return abandon(errno);
  if (inject(SafeWriteFault::Write)) return abandon(ENOSPC);
  if (auto w = write_all(fd.get(), bytes); !w) return abandon(w.error().code ? w.error().code : EIO);
  if (inject(SafeWriteFault::Sync)) return abandon(EIO);
  if (::fsync(fd.get()) != 0) return abandon(errno);
  if (fd.close() != 0) return abandon(errno);
  if (inject(SafeWriteFault::Kill)) ::raise(SIGKILL);
  if (inject(SafeWriteFault::Rename)) return abandon(EACCES);
  if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) return abandon(errno);
  // Flush the folder so the rename itself survives a power cut.
  ::fsync(dir);
  abandoned_siblings().finish(folder, name);
  return {};
}

// The folder `relative` (plain names only) below `root`, opened part by part
// without following a link: a link met, or a "..", fails with ELOOP. The root
// itself is the caller's and is opened as its path says.
Result<int, IoError> open_folder_beneath(const fs::path& root, const fs::path& relative) {
  Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return errno_failure(errno);
  for (const fs::path& part : relative) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    if (name == ".." || name.find('/') != std::string::npos) return errno_failure(ELOOP);
    const int next = ::openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      int err = errno;
      struct stat st {};
      if (err == ENOTDIR && ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        err = ELOOP;
      return errno_failure(err);
    }
    dir.adopt(next);
  }
  return dir.release();
}

// The folder part and the last name of a relative path below a root; a path
// without a last name (empty, or ending in "." or "..") fails with EISDIR or ELOOP.
Result<std::pair<int, std::string>, IoError> open_parent_beneath(const fs::path& root, const fs::path& relative) {
  const std::string name = relative.filename().string();
  if (name == "..") return errno_failure(ELOOP);
  if (name.empty() || name == ".") return errno_failure(EISDIR);
  auto dir = open_folder_beneath(root, relative.parent_path());
  if (!dir) return fail_with(dir.error());
  return std::pair<int, std::string>(*dir, name);
}

}  // namespace

Result<void, IoError> write_file_safely(const fs::path& path, std::string_view bytes) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string name = path.filename().string();
  if (name.empty()) return errno_failure(EISDIR);
  Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return errno_failure(errno);
  return write_safely_at(folder.get(), dir, name, bytes);
}

Result<void, IoError> write_new_file(const fs::path& path, std::string_view bytes) {
  const SafeWriteFault fault = fault_of_this_write();
  if (fault == SafeWriteFault::Create) return errno_failure(EACCES);
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return errno_failure(errno);
  auto abandon = [&](int err) {
    fd.close();
    ::unlink(path.c_str());
    return errno_failure(err);
  };
  if (fault == SafeWriteFault::Write) return abandon(ENOSPC);
  if (auto w = write_all(fd.get(), bytes); !w) return abandon(w.error().code ? w.error().code : EIO);
  if (fd.close() != 0) return abandon(errno);
  if (fault == SafeWriteFault::Kill) ::raise(SIGKILL);
  return {};
}

// Flushing files waits on the disk, not the processor: a thread joins for
// each this many.
constexpr size_t kFilesPerSyncThread = 16;

Result<void, IoError> sync_files_below(const fs::path& folder) {
  std::vector<fs::path> files, folders{folder};
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    const fs::file_type type = it->symlink_status(type_ec).type();
    if (type == fs::file_type::regular) files.push_back(it->path());
    else if (type == fs::file_type::directory) folders.push_back(it->path());
  }
  if (ec) return errno_failure(ec.value());
#ifdef __linux__
  // The data of every file is sent to the disk without waiting; the flushes
  // below then mostly find it written.
  for_each_index(files.size(), kFilesPerSyncThread, [&](size_t i) {
    Fd fd(::open(files[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() >= 0) (void)::sync_file_range(fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  });
#endif
  // Flushes made at once from several threads share the file system's
  // commits, where one after the other each would wait for its own.
  std::vector<int> failure_of(files.size(), 0);
  for_each_index(files.size(), kFilesPerSyncThread, [&](size_t i) {
    Fd fd(::open(files[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) failure_of[i] = errno;
  });
  for (int err : failure_of)
    if (err) return errno_failure(err);
  // The deepest folders first, so that each folder's entries are flushed
  // after those of the folders it holds.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    Fd fd(::open(it->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0) return errno_failure(errno);
  }
  return {};
}

Result<void, IoError> sync_folder(const fs::path& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return errno_failure(errno);
  if (::fsync(fd.get()) != 0) return errno_failure(errno);
  return {};
}

Result<void, ExchangeFault> exchange_entries(const fs::path& a, const fs::path& b) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return {};
  const int err = errno;
  return fail_with(ExchangeFault{io_error_from_errno(err), err == EINVAL || err == ENOSYS || err == ENOTSUP});
#else
  (void)a, (void)b;
  return fail_with(ExchangeFault{io_error_from_errno(ENOSYS), true});
#endif
}

bool process_has_ended(std::int64_t pid) { return pid > 0 && pid <= INT32_MAX && process_is_gone(pid_t(pid)); }

bool met_a_link(const IoError& error) { return error.code == ELOOP; }

Result<void, IoError> refuse_unwritable_target(const fs::path& path) {
  auto existing = existing_target_mode(AT_FDCWD, path.c_str());
  if (!existing) return fail_with(existing.error());
  return {};
}

Result<bool, IoError> write_file_safely_beneath(const fs::path& root, const fs::path& relative,
                                                std::string_view bytes, NewFile new_file) {
  auto parent = open_parent_beneath(root, relative);
  if (!parent) return fail_with(parent.error());
  Fd dir(parent->first);
  struct stat st {};
  const bool existed = ::fstatat(dir.get(), parent->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  auto written = write_safely_at(dir.get(), root / relative.parent_path(), parent->second, bytes,
                                 TargetRule{.refuse_executable = true, .new_file = new_file});
  if (!written) return fail_with(written.error());
  return !existed;
}

Result<void, IoError> make_folder_beneath(const fs::path& root, const fs::path& relative, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return errno_failure(EINVAL);
  auto opened = open_folder_beneath(root, relative);
  if (!opened) return fail_with(opened.error());
  Fd dir(*opened);
  if (::mkdirat(dir.get(), name.c_str(), 0777) == 0) return {};
  if (errno != EEXIST) return errno_failure(errno);
  struct stat st {};
  if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno_failure(errno);
  if (S_ISLNK(st.st_mode)) return errno_failure(ELOOP);
  if (!S_ISDIR(st.st_mode)) return errno_failure(ENOTDIR);
  return {};
}

Result<std::string, BoundedReadFault> read_regular_file_beneath(const fs::path& root, const fs::path& relative,
                                                               size_t limit) {
  auto parent = open_parent_beneath(root, relative);
  if (!parent) {
    switch (parent.error().code) {
      case ELOOP: return fail_with(BoundedReadFault::SymbolicLink);
      case ENOENT:
      case ENOTDIR: return fail_with(BoundedReadFault::Missing);
      case EISDIR: return fail_with(BoundedReadFault::NotRegular);
      default: return fail_with(BoundedReadFault::CannotOpen);
    }
  }
  Fd dir(parent->first);
  return read_regular_at(dir.get(), parent->second.c_str(), limit);
}

Result<std::FILE*, IoError> open_stream_beneath(const fs::path& root, const fs::path& relative,
                                                std::string_view mode) {
  if (mode.empty() || mode[0] != 'r' || mode.find_first_not_of('b', 1) != std::string_view::npos)
    return errno_failure(EINVAL);
  auto parent = open_parent_beneath(root, relative);
  if (!parent) return fail_with(parent.error());
  Fd dir(parent->first);
  // Opening never waits (a named pipe) and never follows a link.
  Fd fd(::openat(dir.get(), parent->second.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return errno_failure(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno_failure(errno);
  if (S_ISDIR(st.st_mode)) return errno_failure(EISDIR);
  if (!S_ISREG(st.st_mode)) return errno_failure(ENXIO);
  // The count of the opened file itself: a second name swapped in later
  // changes nothing of what this descriptor reads.
  if (st.st_nlink != 1) return errno_failure(EMLINK);
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return errno_failure(errno);
  std::FILE* stream = ::fdopen(fd.get(), "r");
  if (!stream) return errno_failure(errno);
  fd.release();  // the stream owns it now
  return stream;
}

bool refused_new_file(const IoError& error) { return error.code == EDQUOT; }
bool has_other_names(const IoError& error) { return error.code == EMLINK; }
bool is_executable_file(const IoError& error) { return error.code == ETXTBSY; }

namespace {

// The file of a watched stream: each write is told to the watch, which may
// refuse it in part or whole.
struct WatchedFile {
  int fd;
  bool append;
  WriteWatch* watch;
  // A copy written in place of an existing file: its folder (held open), its
  // temporary name and the name it is renamed to at the close, and the
  // folder's path for the removal of abandoned copies.
  int dir = -1;
  std::string temporary, name;
  fs::path folder;
};

ssize_t watched_read(void* cookie, char* buffer, size_t size) {
  return ::read(static_cast<WatchedFile*>(cookie)->fd, buffer, size);
}

// A refusal or a failure returns 0 with errno set, never a negative count:
// the C library takes the count as unsigned and would read past the caller's
// bytes.
ssize_t watched_write(void* cookie, const char* buffer, size_t size) {
  auto* file = static_cast<WatchedFile*>(cookie);
  const off_t at = ::lseek(file->fd, 0, file->append ? SEEK_END : SEEK_CUR);
  struct stat st {};
  if (at < 0 || ::fstat(file->fd, &st) != 0) return 0;
  const auto where = static_cast<std::uint64_t>(at), end = static_cast<std::uint64_t>(st.st_size);
  size = std::min(size, file->watch->allow(where, end, size));
  if (size == 0) {
    errno = EFBIG;
    return 0;
  }
  const ssize_t written = ::write(file->fd, buffer, size);
  if (written <= 0) return 0;
  file->watch->wrote(where, end, static_cast<std::size_t>(written));
  return written;
}

int watched_seek(void* cookie, off64_t* offset, int whence) {
  const off64_t at = ::lseek64(static_cast<WatchedFile*>(cookie)->fd, *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int watched_close(void* cookie) {
  auto* file = static_cast<WatchedFile*>(cookie);
  int closed = ::close(file->fd);
  if (file->dir >= 0) {
    if (closed == 0) closed = ::renameat(file->dir, file->temporary.c_str(), file->dir, file->name.c_str());
    if (closed != 0) {
      const int err = errno;
      ::unlinkat(file->dir, file->temporary.c_str(), 0);
      errno = err;
    } else if (!file->folder.empty()) {
      abandoned_siblings().finish(file->folder, file->name);
    }
    ::close(file->dir);
  }
  delete file;
  return closed;
}

// The stream of the descriptor (which it takes over, closed on failure)
// with its writes told to the watch; `mode` as fopen's, without "b".
Result<std::FILE*, IoError> watched_stream(Fd fd, const char* mode, bool append, WriteWatch& watch,
                                           WatchedFile copy = {}) {
  auto* file = new (std::nothrow) WatchedFile{fd.get(), append, &watch, copy.dir, copy.temporary, copy.name, copy.folder};
  if (!file) {
    if (copy.dir >= 0) {
      ::unlinkat(copy.dir, copy.temporary.c_str(), 0);
      ::close(copy.dir);
    }
    return errno_failure(ENOMEM);
  }
  fd.release();
  std::FILE* stream = ::fopencookie(file, mode, {watched_read, watched_write, watched_seek, watched_close});
  if (!stream) {
    const int e = errno;
    if (file->dir >= 0) {
      ::unlinkat(file->dir, file->temporary.c_str(), 0);
      ::close(file->dir);
      file->dir = -1;
    }
    watched_close(file);
    return errno_failure(e);
  }
  return stream;
}

}  // namespace

Result<WrittenStream, IoError> open_written_stream_beneath(const fs::path& root, const fs::path& relative,
                                                           std::string_view mode, NewFile new_file, WriteWatch& watch) {
  // The modes of fopen that write: w, a, r+, each with an optional "+", then any "b".
  if (mode.empty() || std::string_view("rwa").find(mode[0]) == std::string_view::npos) return errno_failure(EINVAL);
  const bool plus = mode.size() > 1 && mode[1] == '+';
  if (mode.find_first_not_of('b', plus ? 2 : 1) != std::string_view::npos) return errno_failure(EINVAL);
  if (mode[0] == 'r' && !plus) return errno_failure(EINVAL);
  int flags = (plus ? O_RDWR : O_WRONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  if (mode[0] == 'a') flags |= O_APPEND;
  auto parent = open_parent_beneath(root, relative);
  if (!parent) return fail_with(parent.error());
  Fd dir(parent->first);
  const char* name = parent->second.c_str();
  // Never truncated on opening: the file is checked first. A new file is made
  // exclusively, so `created` cannot be wrong.
  WrittenStream out;
  Fd fd;
  const bool may_create = mode[0] != 'r' && new_file == NewFile::Allowed;
  for (int attempt = 0; attempt < 8 && fd.get() < 0; ++attempt) {
    if (may_create) {
      fd.adopt(::openat(dir.get(), name, flags | O_CREAT | O_EXCL, 0666));
      if (fd.get() >= 0) {
        out.created = true;
        break;
      }
      if (errno != EEXIST) return errno_failure(errno);
    }
    fd.adopt(::openat(dir.get(), name, flags));
    if (fd.get() >= 0) break;
    if (errno != ENOENT) return errno_failure(errno);
    // Missing: a new file refused, or one removed between the two opens.
    if (!may_create) return errno_failure(mode[0] == 'r' ? ENOENT : EDQUOT);
  }
  if (fd.get() < 0) return errno_failure(ENOENT);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno_failure(errno);
  if (S_ISDIR(st.st_mode)) return errno_failure(EISDIR);
  if (!S_ISREG(st.st_mode)) return errno_failure(ENXIO);
  if ((st.st_mode & 0111) != 0) return errno_failure(ETXTBSY);
  // One name, the one opened, seen at one instant: the name's own status
  // gives the file and its count of names together. (Two looks, one at the
  // descriptor and one at the name, could each miss a second name that a
  // link swapped in and out of the folder gives the file.)
  struct stat named {};
  if (st.st_nlink != 1 || ::fstatat(dir.get(), name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != st.st_dev || named.st_ino != st.st_ino || named.st_nlink != 1)
    return errno_failure(EMLINK);
  const std::string plain = std::string(1, mode[0]) + (plus ? "+" : "");
  if (out.created) {
    // Made here exclusively: no other name can lead to it.
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) return errno_failure(errno);
    auto stream = watched_stream(std::move(fd), plain.c_str(), mode[0] == 'a', watch);
    if (!stream) return fail_with(stream.error());
    out.stream = *stream;
    return out;
  }
  // An existing file is never written in place: no look at it can rule out a
  // second name that a link swapped in and out of the folder gives it for an
  // instant. The bytes go to a new sibling, a copy of it (empty for "w"),
  // renamed over the name at the close.
  const fs::path folder = root / relative.parent_path();
  abandoned_siblings().prepare(folder);
  const std::string temp = temporary_name(name);
  Fd copy(::openat(dir.get(), temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (copy.get() < 0) return errno_failure(errno);
  auto abandon = [&](int err) {
    copy.close();
    ::unlinkat(dir.get(), temp.c_str(), 0);
    return errno_failure(err);
  };
  if (::fchmod(copy.get(), st.st_mode & 0666) != 0) return abandon(errno);
  if (mode[0] != 'w') {
    // The same file as the one checked, read through a descriptor of its own
    // (the one checked may be open for writing only).
    Fd reader(::openat(dir.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (reader.get() < 0) return abandon(errno);
    struct stat read_st {};
    if (::fstat(reader.get(), &read_st) != 0) return abandon(errno);
    if (read_st.st_ino != st.st_ino || read_st.st_dev != st.st_dev) return abandon(EMLINK);
    // The copy is written as the stream's bytes are: the watch counts it.
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(read_st.st_size, 0));
    if (size > 0 && watch.allow(0, 0, static_cast<std::size_t>(size)) < size) return abandon(EFBIG);
    char buffer[65536];
    std::uint64_t copied = 0;
    while (copied < size) {
      const ssize_t n = ::read(reader.get(), buffer, static_cast<size_t>(std::min<std::uint64_t>(sizeof buffer, size - copied)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return abandon(errno);
      if (n == 0) break;  // the file shrank while being copied
      if (auto w = write_all(copy.get(), std::string_view(buffer, static_cast<size_t>(n))); !w)
        return abandon(w.error().code ? w.error().code : EIO);
      copied += static_cast<std::uint64_t>(n);
    }
    if (copied > 0) watch.wrote(0, 0, static_cast<std::size_t>(copied));
    if (::lseek(copy.get(), 0, SEEK_SET) < 0) return abandon(errno);
  }
  fd.close();
  if (mode[0] == 'a') {
    const int status = ::fcntl(copy.get(), F_GETFL);
    if (status < 0 || ::fcntl(copy.get(), F_SETFL, status | O_APPEND) != 0) return abandon(errno);
  }
  const int kept_dir = ::dup(dir.get());
  if (kept_dir < 0) return abandon(errno);
  WatchedFile replacing{-1, false, nullptr, kept_dir, temp, name, folder};
  auto stream = watched_stream(std::move(copy), plain.c_str(), mode[0] == 'a', watch, replacing);
  if (!stream) return fail_with(stream.error());
  out.stream = *stream;
  return out;
}

Result<std::FILE*, IoError> open_anonymous_file_in(const fs::path& folder, WriteWatch& watch) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return errno_failure(errno);
  // O_TMPFILE: a file with no name in the folder's file system, gone at its
  // last close; no name means no link can be put in its place.
  Fd fd(::openat(dir.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd.get() < 0) return errno_failure(errno);
  return watched_stream(std::move(fd), "w+", false, watch);
}

Result<std::vector<FolderFile>, IoError> list_regular_files_beneath(const fs::path& root, const fs::path& relative) {
  auto opened = open_folder_beneath(root, relative);
  if (!opened) return fail_with(opened.error());
  DIR* d = ::fdopendir(*opened);
  if (!d) {
    const int err = errno;
    ::close(*opened);
    return errno_failure(err);
  }
  std::vector<FolderFile> out;
  while (const dirent* e = ::readdir(d)) {
    struct stat st {};
    // Links are not followed: what a link inside names may lie anywhere.
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back(FolderFile{e->d_name, static_cast<std::int64_t>(st.st_mtim.tv_sec)});
  }
  ::closedir(d);
  return out;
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
