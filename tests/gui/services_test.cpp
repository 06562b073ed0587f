// The services around the program, driven as a user meets them: an update
// found through a stand-in curl.
#include <fstream>

#include <gtest/gtest.h>

#include "gui_harness.h"

using namespace quillora;

namespace {

using ServicesRun = GuiRun;

TEST_F(ServicesRun, AnUpdateFoundByCurlIsShownInTheStatusLine) {
  NEEDS_XVFB();
  const auto curl = dir.path() / "fake-bin" / "curl";
  std::ofstream(curl) << "#!/bin/sh\necho \"curl $*\" >> \"" << (dir.path() / "fake-calls.txt").string()
                      << "\"\nprintf '{\"version\":\"9.9.9\",\"url\":\"https://quillora.fr/9\"}'\n";
  std::filesystem::permissions(curl, std::filesystem::perms::owner_all);
  EnvVar url("QUILLORA_UPDATE_URL", "https://quillora.fr/version.json");
  GuiRunOptions english;
  english.lang = "en_GB.UTF-8";
  const auto r = run({script("action check\nwaitfor \"Quillora 9.9.9 is available… (Help menu)\" 300\n"
                             "click \"Help\"\nwaitfor \"Quillora 9.9.9 is available…\" 60\nwait 2\n"),
                      "--screenshot=out.png"},
                     english);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("introuvable"), std::string::npos) << r.err;
  EXPECT_EQ(fake_calls(),
            "curl -fsSL --proto =https --proto-redir =https --max-time 5 -A Quillora/1.3.0 "
            "https://quillora.fr/version.json\n");
}

}  // namespace
