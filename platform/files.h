#pragma once
// Whole-file reading, the safe write that every writer uses, read-only checks and
// private temporary folders.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/io_error.h"

namespace quillora {

Result<std::string, IoError> read_file(const std::filesystem::path& path);

// A regular file read whole, as readers of outside files need it: a symbolic
// link (as the last part of the path), anything but a regular file, and a file
// larger than `limit` bytes are refused before a byte is read. Opening never
// waits (a named pipe is refused, not read). Four system calls in all, since
// sources with thousands of small files are read this way.
enum class BoundedReadFault { Missing, SymbolicLink, NotRegular, CannotOpen, TooLarge, CannotRead };
Result<std::string, BoundedReadFault> read_regular_file(const std::filesystem::path& path, size_t limit);

// A file the user named, opened for reading as it stands: a symbolic link is
// followed, and opening never waits (a named pipe opens at once and reads
// nothing). What it is and its size are known before a byte is read, so a
// caller can refuse a device, a pipe or a file too large, and read the first
// bytes of a file to test them before the rest.
class OpenedFile {
 public:
  static Result<OpenedFile, IoError> open(const std::filesystem::path& path);
  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&&) = delete;
  ~OpenedFile();
  bool is_regular() const { return regular_; }
  std::uint64_t size() const { return size_; }
  // Appends up to `count` further bytes to `out`; fewer at the end of the file.
  Result<void, IoError> read_more(std::string& out, size_t count);

 private:
  OpenedFile(int fd, bool regular, std::uint64_t size) : fd_(fd), regular_(regular), size_(size) {}
  int fd_ = -1;
  bool regular_ = false;
  std::uint64_t size_ = 0;
};

// A folder held open so that its files are read by their names alone: the
// folder's path is looked up once, not again for each of its thousands of
// small files (a lookup each thread reading at once would repeat).
class OpenFolder {
 public:
  // None when the path cannot be opened as a folder (a symbolic link as its
  // last part included).
  static std::optional<OpenFolder> open(const std::filesystem::path& path);
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&&) = delete;
  ~OpenFolder();
  // As read_regular_file for the entry `name` of the folder: one plain name,
  // without "/".
  Result<std::string, BoundedReadFault> read_regular_file(const std::string& name, size_t limit) const;
  // The names of the folder's regular files, in the order the system lists
  // them; links (never followed) and every other kind of entry are left out.
  // A folder that cannot be listed gives the entries read before the fault.
  std::vector<std::string> regular_file_names() const;

 private:
  explicit OpenFolder(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Writes `bytes` to `path` without ever leaving a half-written target: the bytes
// go to a unique new sibling (created exclusively, never through a symbolic
// link), are flushed to disk and renamed over the target, then the folder is
// flushed. On any failure the target is untouched and the sibling removed.
// An existing target keeps its permission bits. A target that exists and is
// not a regular file is refused before anything is written: a folder
// (IsADirectory), a symbolic link (SymbolicLink: neither followed nor
// replaced), a named pipe, a device or a socket (NotRegularFile).
// The sibling is named ".<name>.<process id>.<random>.tmp". A writer killed
// mid-save leaves it behind; a later successful save of the same target
// removes such siblings of that target whose process no longer exists
// (regular files only, nothing of any other name). A folder is listed only
// when it changed since this process's last save into it.
Result<void, IoError> write_file_safely(const std::filesystem::path& path, std::string_view bytes);
// A new file written whole at `path`, inside a folder the caller has just
// created for a set of files made whole by one rename (a package assembled in
// a temporary sibling): created exclusively, never through a link, and not
// flushed, so that the caller flushes the whole set once (sync_files_below)
// before the rename. The test seam below applies as to write_file_safely.
Result<void, IoError> write_new_file(const std::filesystem::path& path, std::string_view bytes);
// Flushes to the disk the files and folders below `folder` (links are not
// followed), and nothing else of its file system: the writing of every file
// starts at once, then each is waited for, so that the system commits them
// together rather than one by one.
Result<void, IoError> sync_files_below(const std::filesystem::path& folder);
// Flushes the folder's own entries (a rename made inside it).
Result<void, IoError> sync_folder(const std::filesystem::path& folder);
// Two entries of one folder (two folders, say) change places in one step, so
// that no moment sees either name missing. `unsupported` when the system or
// the file system cannot do it: the caller then renames in two steps.
struct ExchangeFault {
  IoError error;
  bool unsupported = false;
};
Result<void, ExchangeFault> exchange_entries(const std::filesystem::path& a, const std::filesystem::path& b);
// Whether the process of that id has ended (never this one; one of another
// user still runs), for names of temporary files that carry a writer's id.
bool process_has_ended(std::int64_t pid);
// The same refusal of the target alone, for writers that check every file of
// a run before they write the first.
Result<void, IoError> refuse_unwritable_target(const std::filesystem::path& path);

// ---- Files beneath a folder the caller trusts ----
// The folder's own path is opened as it stands; below it, `relative` (plain
// names, as the canonical path of the file below the folder gives them) is
// walked one part at a time without ever following a link. So neither a "..",
// nor a link inside the folder pointing out of it, nor a link swapped in for a
// folder between the caller's check and the open, leads out of the folder: a
// link met on the way fails with ELOOP (see met_a_link).
bool met_a_link(const IoError& error);

// The file opened for reading as fopen's mode says ("r", with any "b"); a
// link as the last part, anything but a regular file, a file with more than
// one name (EMLINK: a hard link may give a file from anywhere a name below
// the folder) and another mode (EINVAL) are refused. Opening never waits on a
// named pipe.
Result<std::FILE*, IoError> open_stream_beneath(const std::filesystem::path& root,
                                                const std::filesystem::path& relative, std::string_view mode);
// read_regular_file, beneath the folder.
Result<std::string, BoundedReadFault> read_regular_file_beneath(const std::filesystem::path& root,
                                                               const std::filesystem::path& relative, size_t limit);

// What a writer that confines files learns of each write to one of its
// streams: before the bytes go, the offset they go to (`at`), the file's
// size then (`end`: a write past it leaves a hole) and their count; it
// answers how many may go (fewer refuses the rest with EFBIG). Then it hears
// how many went. Called where nothing may throw.
class WriteWatch {
 public:
  virtual std::size_t allow(std::uint64_t at, std::uint64_t end, std::size_t count) noexcept = 0;
  virtual void wrote(std::uint64_t at, std::uint64_t end, std::size_t count) noexcept = 0;

 protected:
  ~WriteWatch() = default;
};

// Whether a write beneath a folder may make a new file there; a new one
// refused fails with EDQUOT (see refused_new_file).
enum class NewFile { Allowed, Refused };
bool refused_new_file(const IoError& error);
// Refusals of a file to write over, found on the opened file itself (so
// nothing swapped in after a check is written): a file with a second name
// (a hard link) would carry the bytes to a file elsewhere (EMLINK), and a
// file with an execute bit is a program (ETXTBSY).
bool has_other_names(const IoError& error);
bool is_executable_file(const IoError& error);

// A file opened for writing as fopen's mode says ("w", "a", "r+", "w+", "a+",
// with any "b"), each write told to the watch (which outlives the stream).
// Opened beneath the folder without following a link and without truncating;
// it must be a regular file with one name and no execute bit. A new file is
// written in place; an existing one never is (a link swapped in for an
// instant would carry the bytes to its other name): the stream writes a copy
// (empty for "w") that replaces the file at its close, as a safe write does;
// the bytes copied are told to the watch as one write from the start. That
// replacement, as a safe write, removes the copies of the same file that
// writers now gone left beside it.
// `created` says whether the file is new (its permission bits are then the
// usual 0666 & ~umask).
struct WrittenStream {
  std::FILE* stream = nullptr;
  bool created = false;
};
Result<WrittenStream, IoError> open_written_stream_beneath(const std::filesystem::path& root,
                                                           const std::filesystem::path& relative,
                                                           std::string_view mode, NewFile new_file, WriteWatch& watch);
// write_file_safely, beneath the folder (a link as the target refused, as
// there); a target with an execute bit is refused too, and the file is new
// only when `new_file` allows. Gives whether the file is new.
Result<bool, IoError> write_file_safely_beneath(const std::filesystem::path& root,
                                                const std::filesystem::path& relative, std::string_view bytes,
                                                NewFile new_file = NewFile::Allowed);
// The folder `name` (one plain name) made inside the folder below the root
// when it is missing; a link or a file of that name is refused (ELOOP,
// ENOTDIR).
Result<void, IoError> make_folder_beneath(const std::filesystem::path& root, const std::filesystem::path& relative,
                                          const std::string& name);
// A new file without a name inside the folder (the folder's own path opened as
// it stands), open for reading and writing and removed at its close, as
// tmpfile makes one in the system's temporary folder; its writes are told to
// the watch. Fails where the folder's file system cannot hold unnamed files.
Result<std::FILE*, IoError> open_anonymous_file_in(const std::filesystem::path& folder, WriteWatch& watch);
// The regular files of the folder below the root (links are not followed), with
// their last-write time in whole seconds since 1970.
struct FolderFile {
  std::string name;
  std::int64_t modified = 0;
};
Result<std::vector<FolderFile>, IoError> list_regular_files_beneath(const std::filesystem::path& root,
                                                                    const std::filesystem::path& relative);

// Whether the file exists and its owner's write bit is clear. This reads the
// mode rather than asking access(), which says yes to root for every file.
bool is_read_only_file(const std::filesystem::path& path);

// A new folder only the current user can enter, under temp_dir(), named
// prefix + six random characters.
Result<std::filesystem::path, IoError> make_private_temp_dir(std::string_view prefix);
// The same under `parent`.
Result<std::filesystem::path, IoError> make_private_temp_dir_in(const std::filesystem::path& parent,
                                                                std::string_view prefix);

// Test seam: makes the next safe writes fail at one step, to show that the
// target survives every failure; Kill ends the process with SIGKILL once the
// sibling is written, before the rename. The first `after_writes` safe writes
// from the call on pass untouched. Not for use outside tests.
enum class SafeWriteFault { None, Create, Write, Sync, Rename, Kill };
void set_safe_write_fault(SafeWriteFault fault, int after_writes = 0);

}  // namespace quillora
