/*
 * Drives the file dialogs against a shell script named zenity, placed in a temporary folder that
 * becomes the whole PATH. The script stores the arguments it received and replies with a chosen
 * output and exit status, so the test can check both the command line and the reading of the
 * answer. Results have two levels: the outer one tells failure, the inner one whether a file was
 * chosen.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/file_dialog.h"
#include "test_support.h"

using namespace quillora;

namespace {

// A zenity stand-in that records its arguments, one per line, and answers
// with the given output and exit status.
void fake_zenity(const std::filesystem::path& bin, const std::string& answer, int status) {
  std::filesystem::create_directories(bin);
  const auto path = bin / "zenity";
  // The answer is placed between single quotes in the script, so it must not contain one itself.
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << (bin / "args.txt").string()
                      << "\"\nprintf '%s' '" << answer << "'\nexit " << status << "\n";
  // Without the execute bit the script could not be started.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(FileDialog, ZenityAnswersCancelsAndFailures) {
  TempDir dir;
  const auto bin = dir.path() / "bin";
  // With PATH reduced to this folder, a zenity installed on the system is not found. The script
  // still works because it names /bin/sh in full and uses only shell built-ins.
  EnvVar path("PATH", bin.c_str());
  const std::vector<FileFilter> filters = {{"Fontes", {"quillora", "ufo"}}, {"Quillora", {"quillora"}}};

  // No zenity: the choice counts as cancelled.
  auto none = open_file_dialog("Ouvrir", filters);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  fake_zenity(bin, "/tmp/Ma fonte.quillora\n", 0);
  auto chosen = save_file_dialog("Enregistrer sous", filters, "A-B.quillora");
  ASSERT_TRUE(chosen);
  // The newline that ends the script's output is removed, while the space in the name is kept.
  EXPECT_EQ(**chosen, "/tmp/Ma fonte.quillora");
  EXPECT_EQ(read_all(bin / "args.txt"),
            "--file-selection\n--title=Enregistrer sous\n--save\n--confirm-overwrite\n--filename=A-B.quillora\n"
            "--file-filter=Fontes | *.quillora *.QUILLORA *.ufo *.UFO\n--file-filter=Quillora | *.quillora *.QUILLORA\n");

  // Exit status 1 means cancelled: a successful result with no path in it. The status 5 below is
  // an error instead.
  fake_zenity(bin, "", 1);
  auto cancelled = open_file_dialog("Ouvrir", filters);
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(*cancelled);

  fake_zenity(bin, "", 5);
  EXPECT_FALSE(open_file_dialog("Ouvrir", filters));
}
