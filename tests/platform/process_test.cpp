/*
 * Runs small system programs through run_process and checks what comes back: both output streams,
 * exit status, ending signal, time-limit flag and CPU time. A program that cannot be found is an
 * error, while one that fails or is killed still gives a result to inspect. The last test covers
 * how find_program searches PATH.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "test_support.h"

using namespace quillora;
using namespace std::chrono_literals;

TEST(Process, CatEchoesItsInput) {
  // Larger than a pipe buffer, so writing and reading must interleave.
  std::string input;
  for (int i = 0; i < 200000; ++i) input += static_cast<char>('a' + i % 26);
  // cat stops reading once its own output pipe is full, so a runner that wrote all 200000 bytes
  // before reading any would hang here.
  auto r = run_process({.program = "cat", .stdin_data = input});
  ASSERT_TRUE(r) << r.error().description;
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->out, input);
  EXPECT_EQ(r->err, "");
}

TEST(Process, ArgumentsAreNotInterpretedByAShell) {
  // printf repeats its format for each further argument, so the bars show where one argument
  // ended.
  auto r = run_process({.program = "printf", .args = {"%s|", "a b", "$(echo no)", "; rm -rf x"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out, "a b|$(echo no)|; rm -rf x|");
}

TEST(Process, ReportsExitStatusStderrAndTimeLimit) {
  auto failing = run_process({.program = "sh", .args = {"-c", "echo oops >&2; exit 3"}});
  ASSERT_TRUE(failing);
  EXPECT_EQ(failing->exit_code, 3);
  EXPECT_EQ(failing->err, "oops\n");
  EXPECT_FALSE(failing->succeeded());

  auto slow = run_process({.program = "sleep", .args = {"30"}, .time_limit = 200ms});
  ASSERT_TRUE(slow);
  EXPECT_TRUE(slow->timed_out);
  EXPECT_EQ(slow->signal, SIGKILL);
}

TEST(Process, ReportsTheProgramsOwnCpuTime) {
  // A busy program uses CPU time; a sleeping one almost none of its wall time.
  auto busy = run_process({.program = "sh", .args = {"-c", "i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done"}});
  ASSERT_TRUE(busy && busy->succeeded());
  EXPECT_GT(busy->cpu_seconds, 0.02);
  auto idle = run_process({.program = "sleep", .args = {"0.5"}});
  ASSERT_TRUE(idle && idle->succeeded());
  // Wall time would give about 0.5 here and fail.
  EXPECT_LT(idle->cpu_seconds, 0.25);
}

TEST(Process, UnknownProgramIsNotFound) {
  auto r = run_process({.program = "quillora-no-such-program"});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, IoErrorKind::NotFound);
}

TEST(Process, PathLookupSkipsEmptyAndRelativeEntries) {
  TempDir dir;
  auto tool = dir.path() / "bin" / "mytool";
  std::filesystem::create_directories(tool.parent_path());
  ASSERT_TRUE(write_file_safely(tool, "#!/bin/sh\necho hi\n"));
  ::chmod(tool.c_str(), 0755);
  std::filesystem::path saved_cwd = std::filesystem::current_path();
  // From this directory the entry bin does reach the tool, so the miss below shows that relative
  // entries are skipped, not merely that nothing was there.
  std::filesystem::current_path(dir.path());
  {
    EnvVar path("PATH", ":bin:./bin");
    EXPECT_FALSE(find_program("mytool"));
  }
  {
    std::string p = "::relative:" + (dir.path() / "bin").string();
    EnvVar path("PATH", p.c_str());
    auto found = find_program("mytool");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, tool);
  }
  std::filesystem::current_path(saved_cwd);
}
