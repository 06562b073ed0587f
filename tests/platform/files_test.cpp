#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace quillora;

TEST(SafeWrite, CreatesAndReplacesWholeFile) {
  TempDir dir;
  fs::path target = dir.path() / "font.quillora";
  ASSERT_TRUE(write_file_safely(target, "first"));
  ASSERT_TRUE(write_file_safely(target, "second, longer"));
  auto back = read_file(target);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, "second, longer");
  // Nothing but the target is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SafeWrite, TargetSurvivesEveryFailingStep) {
  for (auto fault : {SafeWriteFault::Create, SafeWriteFault::Write, SafeWriteFault::Sync, SafeWriteFault::Rename}) {
    TempDir dir;
    fs::path target = dir.path() / "font.quillora";
    ASSERT_TRUE(write_file_safely(target, "precious original"));
    set_safe_write_fault(fault);
    auto r = write_file_safely(target, "replacement");
    set_safe_write_fault(SafeWriteFault::None);
    EXPECT_FALSE(r) << static_cast<int>(fault);
    EXPECT_EQ(*read_file(target), "precious original") << static_cast<int>(fault);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "temporary file left behind at step " << static_cast<int>(fault);
  }
}

TEST(SafeWrite, KeepsPermissionsAndRefusesFolders) {
  TempDir dir;
  fs::path target = dir.path() / "a.txt";
  ASSERT_TRUE(write_file_safely(target, "x"));
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(write_file_safely(target, "y"));
  struct stat st {};
  ::stat(target.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  auto r = write_file_safely(dir.path(), "z");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, IoErrorKind::IsADirectory);
  auto missing = write_file_safely(dir.path() / "no" / "such" / "f", "z");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);
}

TEST(Files, ReadOnlyUsesTheOwnerWriteBit) {
  TempDir dir;
  fs::path f = dir.path() / "ro";
  ASSERT_TRUE(write_file_safely(f, "x"));
  EXPECT_FALSE(is_read_only_file(f));
  ::chmod(f.c_str(), 0444);
  EXPECT_TRUE(is_read_only_file(f));  // also when the tests run as root
  EXPECT_FALSE(is_read_only_file(dir.path() / "missing"));
}

TEST(Files, ReadErrorsHaveKinds) {
  TempDir dir;
  auto missing = read_file(dir.path() / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, IoErrorKind::NotFound);
  auto folder = read_file(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind, IoErrorKind::IsADirectory);
}

// Reading outside files: what is refused is refused before reading, a named
// pipe without waiting for a writer.
TEST(Files, BoundedReadRefusesWhatIsNotASmallRegularFile) {
  TempDir dir;
  const fs::path file = dir.path() / "a.glif", link = dir.path() / "link", pipe = dir.path() / "pipe";
  ASSERT_TRUE(write_file_safely(file, "12345"));
  fs::create_symlink(file, link);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto whole = read_regular_file(file, 5);
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, "12345");
  ASSERT_TRUE(write_file_safely(file, ""));
  ASSERT_TRUE(read_regular_file(file, 5));
  EXPECT_EQ(read_regular_file(file, 5)->size(), 0u);
  ASSERT_TRUE(write_file_safely(file, "123456"));
  const std::pair<fs::path, BoundedReadFault> refused[] = {
      {file, BoundedReadFault::TooLarge},         {dir.path() / "missing", BoundedReadFault::Missing},
      {file / "x", BoundedReadFault::Missing},    {link, BoundedReadFault::SymbolicLink},
      {dir.path(), BoundedReadFault::NotRegular}, {pipe, BoundedReadFault::NotRegular},
  };
  for (const auto& [path, fault] : refused) {
    auto r = read_regular_file(path, 5);
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error(), fault) << path;
  }
  // The same through the folder held open, by name; a name that would leave
  // the folder reads nothing.
  auto folder = OpenFolder::open(dir.path());
  ASSERT_TRUE(folder);
  ASSERT_TRUE(write_file_safely(file, "12345"));
  EXPECT_EQ(folder->read_regular_file("a.glif", 5).value(), "12345");
  ASSERT_TRUE(write_file_safely(file, "123456"));
  const std::pair<std::string, BoundedReadFault> refused_by_name[] = {
      {"a.glif", BoundedReadFault::TooLarge}, {"missing", BoundedReadFault::Missing},
      {"link", BoundedReadFault::SymbolicLink}, {"pipe", BoundedReadFault::NotRegular},
      {"../" + dir.path().filename().string() + "/a.glif", BoundedReadFault::Missing}, {"", BoundedReadFault::Missing},
  };
  for (const auto& [name, fault] : refused_by_name) {
    auto r = folder->read_regular_file(name, 5);
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(), fault) << name;
  }
  const fs::path folder_link = dir.path() / "folder-link";
  fs::create_directory_symlink(dir.path(), folder_link);
  EXPECT_FALSE(OpenFolder::open(folder_link));
  EXPECT_FALSE(OpenFolder::open(file));
  EXPECT_FALSE(OpenFolder::open(dir.path() / "missing"));
}

TEST(Files, PrivateTempDirIsOwnerOnly) {
  auto d = make_private_temp_dir("quillora-test-");
  ASSERT_TRUE(d);
  struct stat st {};
  ASSERT_EQ(::stat(d->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(d->filename().string().rfind("quillora-test-", 0), 0u);
  fs::remove_all(*d);
}

TEST(Paths, FollowTheEnvironment) {
  EnvVar xdg("XDG_CONFIG_HOME", "/x/y");
  EnvVar home("HOME", "/home/someone");
  EXPECT_EQ(app_data_dir(), fs::path("/x/y/Quillora"));
  EXPECT_EQ(user_profile_dir(), fs::path("/home/someone"));
  {
    EnvVar relative("XDG_CONFIG_HOME", "relative/dir");  // not absolute: ignored
    EXPECT_EQ(app_data_dir(), fs::path("/home/someone/.config/Quillora"));
  }
  {
    EnvVar tmp("TMPDIR", "/var/tmp");
    EXPECT_EQ(temp_dir(), fs::path("/var/tmp"));
  }
  EnvVar dl("XDG_DOWNLOAD_DIR", nullptr);
  EXPECT_EQ(downloads_dir(), fs::path("/home/someone/Downloads"));
}

TEST(Paths, DownloadFolderFromUserDirs) {
  TempDir dir;
  EnvVar xdg("XDG_CONFIG_HOME", dir.path().c_str());
  EnvVar home("HOME", "/home/u");
  EnvVar dl("XDG_DOWNLOAD_DIR", nullptr);
  ASSERT_TRUE(write_file_safely(dir.path() / "user-dirs.dirs", "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"));
  EXPECT_EQ(downloads_dir(), fs::path("/home/u/Téléchargements"));
}

// A save killed with SIGKILL leaves its temporary sibling; the next save of the
// same file removes the siblings whose writer is gone, and nothing else.
TEST(SafeWrite, RemovesSiblingsAbandonedByDeadWriters) {
  TempDir dir;
  const fs::path target = dir.path() / "font.quillora";
  // A process that has ended (and been reaped) gives a pid that is gone.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child), live = std::to_string(::getppid());
  const std::vector<std::string> abandoned = {".font.quillora." + dead + ".k3j9x0aa.tmp"};
  const std::vector<std::string> kept = {
      ".font.quillora." + live + ".k3j9x0aa.tmp",     // its writer still runs
      ".font.quillora.1.abcdefgh.tmp",                // init, always there
      ".other.ufo." + dead + ".k3j9x0aa.tmp",         // another target's
      ".font.quillora.k3j9x0aa.tmp",                  // no process id
      ".font.quillora." + dead + ".K3J9X0AA.tmp",     // not our suffix
      ".font.quillora.0" + dead + ".k3j9x0aa.tmp",    // not our way of writing the id
      "font.quillora." + dead + ".k3j9x0aa.tmp",      // not hidden
      ".font.quillora." + dead + ".k3j9x0aa.tmp.bak", // not a temporary file
  };
  for (const auto& name : abandoned) std::ofstream(dir.path() / name) << "half a font";
  for (const auto& name : kept) std::ofstream(dir.path() / name) << "someone else's";
  // A folder of the sibling's name is not ours to remove.
  const fs::path folder = dir.path() / (".font.quillora." + dead + ".folder00.tmp");
  fs::create_directory(folder);

  ASSERT_TRUE(write_file_safely(target, "whole font"));
  EXPECT_EQ(*read_file(target), "whole font");
  for (const auto& name : abandoned) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  EXPECT_TRUE(fs::is_directory(folder));
}

// A target that exists and is not a regular file is refused by kind before
// anything is written: the link and what it names, the pipe, stay as they were,
// and no sibling is left.
TEST(SafeWrite, RefusesALinkAPipeAndAFolderAsTarget) {
  TempDir dir;
  const fs::path file = dir.path() / "font.ttf", link = dir.path() / "link.ttf", pipe = dir.path() / "pipe.ttf",
                 folder = dir.path() / "folder.ttf";
  ASSERT_TRUE(write_file_safely(file, "original"));
  fs::create_symlink(file, link);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directory(folder);
  const std::pair<fs::path, IoErrorKind> cases[] = {
      {link, IoErrorKind::SymbolicLink}, {pipe, IoErrorKind::NotRegularFile}, {folder, IoErrorKind::IsADirectory}};
  for (const auto& [target, kind] : cases) {
    auto written = write_file_safely(target, "new bytes");
    ASSERT_FALSE(written) << target;
    EXPECT_EQ(written.error().kind, kind) << target;
    auto checked = refuse_unwritable_target(target);
    ASSERT_FALSE(checked) << target;
    EXPECT_EQ(checked.error().kind, kind) << target;
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), file);
  EXPECT_EQ(*read_file(file), "original");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4);
  // A regular file and a missing one pass.
  EXPECT_TRUE(refuse_unwritable_target(file));
  EXPECT_TRUE(refuse_unwritable_target(dir.path() / "new.ttf"));
}

// A writer killed in the middle of a save leaves the target whole and a
// sibling named with its process id, which the next save removes.
TEST(SafeWrite, NextSaveRemovesTheSiblingOfAKilledSave) {
  TempDir dir;
  const fs::path target = dir.path() / "font.quillora";
  ASSERT_TRUE(write_file_safely(target, "first version"));
  // Folder times advance in ticks of a few milliseconds: the killed save must
  // change the folder in a later tick than this process's save for the change
  // to be seen.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    set_safe_write_fault(SafeWriteFault::Kill);
    (void)write_file_safely(target, "second version");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(*read_file(target), "first version");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(left[0].starts_with(".font.quillora." + std::to_string(child) + ".") && left[0].ends_with(".tmp"))
      << left[0];

  // The folder changed since this process's last save into it, so it is listed again.
  ASSERT_TRUE(write_file_safely(target, "third version"));
  EXPECT_EQ(*read_file(target), "third version");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

namespace quillora {
namespace {

// A watch that lets every write go and keeps what it is told.
struct KeptWrites final : WriteWatch {
  std::size_t allow(std::uint64_t at, std::uint64_t end, std::size_t count) noexcept override {
    seen.push_back({at, end, count});
    return count;
  }
  void wrote(std::uint64_t, std::uint64_t, std::size_t count) noexcept override { written += count; }
  std::vector<std::array<std::uint64_t, 3>> seen;
  std::size_t written = 0;
};

// Every way below a trusted folder that would lead out of it fails, each
// function alike, and nothing outside is read or changed.
TEST(Beneath, NoLinkAndNoDotDotLeadsOut) {
  KeptWrites watch;
  TempDir dir;
  const fs::path root = dir.path() / "root", outside = dir.path() / "outside";
  fs::create_directories(root / "sub");
  fs::create_directories(outside);
  std::ofstream(outside / "secret") << "secret";
  std::ofstream(root / "sub" / "mine") << "mine";
  fs::create_directory_symlink(outside, root / "out");
  fs::create_symlink(outside / "secret", root / "sub" / "link");
  for (const fs::path relative : {fs::path("out/secret"), fs::path("sub/link"), fs::path("../outside/secret"),
                                  fs::path("sub/../../outside/secret")}) {
    auto stream = open_stream_beneath(root, relative, "r");
    ASSERT_FALSE(stream) << relative;
    EXPECT_TRUE(met_a_link(stream.error())) << relative;
    auto written = open_written_stream_beneath(root, relative, "r+", NewFile::Allowed, watch);
    ASSERT_FALSE(written) << relative;
    EXPECT_TRUE(met_a_link(written.error())) << relative;
    EXPECT_EQ(read_regular_file_beneath(root, relative, 100).error(), BoundedReadFault::SymbolicLink) << relative;
  }
  auto written = write_file_safely_beneath(root, "out/new", "x");
  ASSERT_FALSE(written);
  EXPECT_TRUE(met_a_link(written.error()));
  EXPECT_TRUE(met_a_link(list_regular_files_beneath(root, "out").error()));
  // A link as the target of a write is refused, neither replaced nor written through.
  written = write_file_safely_beneath(root, "sub/link", "replaced");
  ASSERT_FALSE(written);
  EXPECT_TRUE(met_a_link(written.error()));
  EXPECT_TRUE(fs::is_symlink(root / "sub" / "link"));
  EXPECT_EQ(*read_file(outside / "secret"), "secret");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);

  // Inside, they work as their plain forms do; a listing skips links.
  auto stream = open_written_stream_beneath(root, "sub/mine", "a", NewFile::Allowed, watch);
  ASSERT_TRUE(stream);
  EXPECT_FALSE(stream->created);
  std::fputs("+", stream->stream);
  std::fclose(stream->stream);
  EXPECT_EQ(*read_regular_file_beneath(root, "sub/mine", 100), "mine+");
  EXPECT_FALSE(open_stream_beneath(root, "sub/mine", "rw"));
  EXPECT_FALSE(open_stream_beneath(root, "sub/mine", "r+"));
  EXPECT_FALSE(open_written_stream_beneath(root, "sub/mine", "r", NewFile::Allowed, watch));
  EXPECT_EQ(open_stream_beneath(root, "sub", "r").error().code, EISDIR);
  auto listed = list_regular_files_beneath(root, "sub");
  ASSERT_TRUE(listed);
  std::vector<std::string> names;
  for (const auto& f : *listed) names.push_back(f.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"mine"}));
}

// A file to write over is checked once open, before a byte changes: a second
// name or an execute bit refuses it, whatever the mode, "w" included. A new
// file is made only when allowed and says it is new; the watch hears where
// each write goes. An existing file is replaced at the close by the copy
// written, never written in place.
TEST(Beneath, AWrittenFileHasOneNameAndNoExecuteBit) {
  TempDir dir;
  const fs::path root = dir.path() / "root", outside = dir.path() / "outside";
  fs::create_directories(root);
  fs::create_directories(outside);
  std::ofstream(outside / "kept") << "kept";
  std::ofstream(root / "tool") << "#!/bin/sh\n";
  fs::permissions(root / "tool", fs::perms(0750));
  fs::create_hard_link(outside / "kept", root / "linked");
  KeptWrites watch;
  for (const char* mode : {"w", "a", "r+", "w+", "a+b"}) {
    auto linked = open_written_stream_beneath(root, "linked", mode, NewFile::Allowed, watch);
    ASSERT_FALSE(linked) << mode;
    EXPECT_TRUE(has_other_names(linked.error())) << mode;
    auto tool = open_written_stream_beneath(root, "tool", mode, NewFile::Allowed, watch);
    ASSERT_FALSE(tool) << mode;
    EXPECT_TRUE(is_executable_file(tool.error())) << mode;
  }
  EXPECT_EQ(*read_file(outside / "kept"), "kept");
  EXPECT_EQ(*read_file(root / "tool"), "#!/bin/sh\n");
  auto safe = write_file_safely_beneath(root, "tool", "x");
  ASSERT_FALSE(safe);
  EXPECT_TRUE(is_executable_file(safe.error()));

  EXPECT_TRUE(refused_new_file(open_written_stream_beneath(root, "new", "w", NewFile::Refused, watch).error()));
  EXPECT_TRUE(refused_new_file(write_file_safely_beneath(root, "new", "x", NewFile::Refused).error()));
  EXPECT_FALSE(fs::exists(root / "new"));
  EXPECT_EQ(open_written_stream_beneath(root, "new", "r+", NewFile::Allowed, watch).error().code, ENOENT);
  auto made = open_written_stream_beneath(root, "new", "w", NewFile::Allowed, watch);
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->created);
  std::fputs("abc", made->stream);
  std::fseek(made->stream, 10, SEEK_SET);
  std::fputs("z", made->stream);
  std::fclose(made->stream);
  EXPECT_EQ(watch.seen, (std::vector<std::array<std::uint64_t, 3>>{{0, 0, 3}, {10, 3, 1}}));
  EXPECT_EQ(watch.written, 4u);
  EXPECT_EQ(fs::status(root / "new").permissions() & fs::perms(0111), fs::perms::none);
  // An existing file is rewritten, emptied only by "w", and no new file.
  auto again = write_file_safely_beneath(root, "new", "x", NewFile::Refused);
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
  EXPECT_TRUE(*write_file_safely_beneath(root, "other", "x"));
  std::ofstream(root / "plain") << "first bytes";
  const int before = ::open((root / "plain").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(before, 0);
  auto rewritten = open_written_stream_beneath(root, "plain", "r+", NewFile::Refused, watch);
  ASSERT_TRUE(rewritten);
  EXPECT_FALSE(rewritten->created);
  std::fputs("FIRST", rewritten->stream);
  EXPECT_EQ(*read_file(root / "plain"), "first bytes") << "replaced at the close";
  EXPECT_EQ(std::fclose(rewritten->stream), 0);
  EXPECT_EQ(*read_file(root / "plain"), "FIRST bytes");
  std::string old(11, '\0');
  EXPECT_EQ(::pread(before, old.data(), old.size(), 0), 11);
  EXPECT_EQ(old, "first bytes") << "the file opened is never written";
  ::close(before);
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 5) << "no copy left behind";
  auto emptied = open_written_stream_beneath(root, "plain", "w", NewFile::Refused, watch);
  ASSERT_TRUE(emptied);
  std::fclose(emptied->stream);
  EXPECT_EQ(*read_file(root / "plain"), "");

  // The scripts' folder of its own is made once, never through a link.
  ASSERT_TRUE(make_folder_beneath(root, {}, "made"));
  ASSERT_TRUE(make_folder_beneath(root, {}, "made"));
  EXPECT_TRUE(fs::is_directory(root / "made"));
  fs::create_directory_symlink(outside, root / "away");
  EXPECT_TRUE(met_a_link(make_folder_beneath(root, {}, "away").error()));
  EXPECT_EQ(make_folder_beneath(root, {}, "other").error().code, ENOTDIR);
}

}  // namespace
}  // namespace quillora
