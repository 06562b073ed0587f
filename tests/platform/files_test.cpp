#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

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
