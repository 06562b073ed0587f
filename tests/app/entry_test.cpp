/*
 * Runs the quillora binary as a child process and checks what its command line gives back: the
 * exit code, the exact text on each output stream and the language of that text. Most tests pass
 * run_quillora the arguments, sometimes with a locale and a settings folder. LanguageRule calls
 * run_process itself, so that LANG and LC_ALL can be varied separately. A saved language beats the
 * environment, so tests of the environment need a settings folder without one.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/process.h"
#include "run_quillora.h"
#include "test_support.h"

using namespace quillora;

TEST(Entry, VersionIsExact) {
  for (auto args : {std::vector<std::string>{"--version"}, {"--version", "more", "words"}}) {
    auto r = run_quillora(args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Quillora 1.3.0\n");
  }
}

TEST(Entry, HelpInTheInterfaceLanguage) {
  auto fr = run_quillora({"-h", "ignored"});
  EXPECT_EQ(fr.exit_code, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with"
  // and anything else is npos.
  EXPECT_EQ(fr.out.rfind("Quillora, éditeur de polices de caractères\n\nUsage :\n", 0), 0u);
  EXPECT_NE(fr.out.find("\n  quillora --version                                  affiche la version\n"), std::string::npos);
  EXPECT_NE(fr.out.find("\n  quillora --cross <a> <b> <sortie> [ttf] [--auto-swap]  croise deux fontes\n"),
            std::string::npos);
  EXPECT_NE(fr.out.find("\nCommandes sans fenêtre :\n"), std::string::npos);
  EXPECT_EQ(fr.out.back(), '\n');

  auto en = run_quillora({"--help"}, "en_GB.UTF-8");
  EXPECT_EQ(en.out.rfind("Quillora, a font editor\n\nUsage:\n", 0), 0u);
  EXPECT_NE(en.out.find("\n  quillora [file]                                     opens the app, with this file if given\n"),
            std::string::npos);
  EXPECT_NE(en.out.find("\nWithout [output], --lua saves in place if the script changed the font.\n"),
            std::string::npos);
}

TEST(Entry, HeadlessUsageErrors) {
  // The usage lines speak the interface language, as --help does.
  struct Case { std::vector<std::string> args; const char* fr; const char* en; };
  // Each case stops one argument short of what its command needs: --cross, for instance, has both
  // fonts but no output. The usage line must go to the error stream with exit code 2, leaving
  // standard output empty for scripts that read it.
  const Case cases[] = {
      {{"--lua", "script.lua"}, "usage : quillora --lua <script.lua> <fonte> [sortie.quillora]\n",
       "usage: quillora --lua <script.lua> <font> [output.quillora]\n"},
      {{"--batch", "f"}, "usage : quillora --batch <fonte> <commandes.txt> [dossier de sortie]\n",
       "usage: quillora --batch <font> <commands.txt> [output folder]\n"},
      {{"--cross", "a", "b"}, "usage : quillora --cross <a> <b> <sortie.quillora> [sortie.ttf] [--auto-swap]\n",
       "usage: quillora --cross <a> <b> <output.quillora> [output.ttf] [--auto-swap]\n"},
      {{"--inspect"}, "usage : quillora --inspect <fichier> [sortie.ttf]\n",
       "usage: quillora --inspect <file> [output.ttf]\n"},
  };
  for (const auto& c : cases) {
    for (const bool english : {false, true}) {
      auto r = run_quillora(c.args, english ? "en_US.UTF-8" : "fr_FR.UTF-8");
      EXPECT_EQ(r.exit_code, 2) << c.args[0];
      EXPECT_EQ(r.err, english ? c.en : c.fr);
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(Entry, LanguageRule) {
  struct Case { const char* lang; const char* lc_all; bool english; };
  // LANG decides whenever it is set, so fr_FR with LC_ALL=en_US stays French; LC_ALL counts only
  // without LANG. The test is a case-sensitive "en" prefix: "english" passes, "EN" does not. With
  // neither variable the answer is French.
  const Case cases[] = {{"en_GB.UTF-8", nullptr, true}, {"fr_FR", "en_US", false}, {nullptr, "en", true},
                        {"EN", nullptr, false},         {nullptr, nullptr, false},  {"english", nullptr, true}};
  for (const auto& c : cases) {
    TempDir config;
    EnvVar home("XDG_CONFIG_HOME", config.path().c_str());
    EnvVar l("LANG", c.lang);
    EnvVar lc("LC_ALL", c.lc_all);
    auto r = run_process({.program = QUILLORA_BINARY, .args = {"--help"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->out.rfind("Quillora, a font editor", 0) == 0, c.english)
        << (c.lang ? c.lang : "-") << " " << (c.lc_all ? c.lc_all : "-");
  }
}

TEST(Entry, HelpFollowsTheSavedLanguage) {
  TempDir config;
  std::filesystem::create_directories(config.path() / "Quillora");
  const auto file = config.path() / "Quillora" / "settings.json";
  ASSERT_TRUE(write_file_safely(file, R"({"lang": "En"})"));
  EXPECT_EQ(run_quillora({"--help"}, "fr_FR.UTF-8", config.path()).out.rfind("Quillora, a font editor", 0), 0u);
  // A damaged file gives the environment's language, and is kept aside.
  ASSERT_TRUE(write_file_safely(file, R"({"lang": "En", "lang": "En"})"));
  // The key given twice is what makes this file damaged, even though both values agree. Its "En"
  // must not be used, so fr_FR decides, and the .bad copy must hold the same bytes.
  auto r = run_quillora({"--help"}, "fr_FR.UTF-8", config.path());
  EXPECT_EQ(r.out.rfind("Quillora, éditeur", 0), 0u);
  auto kept = read_file(config.path() / "Quillora" / "settings.json.bad");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, R"({"lang": "En", "lang": "En"})");
}
