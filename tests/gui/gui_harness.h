#pragma once
// Runs the real program as a user meets it: under xvfb-run with Mesa's
// software OpenGL, in a fresh home and configuration folder, with UTC, a set
// language, a time limit, and stand-ins for zenity and curl on PATH that only
// leave a mark when called. A typical run:
//
//   quillora [font] [options] --script=case.scn --screenshot=out.png --dump
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "test_support.h"

namespace quillora {

struct GuiOutcome {
  int exit_code = -1;
  std::string out;  // the --dump report
  std::string err;
};

// The words of a scripted run's own output in the language of its LANG: the
// diagnostics of the script and the accessibility survey ("action a11y").
struct RunWords {
  const char* not_at_rest;    // a `waitidle` that gave up
  const char* survey;         // the survey's heading, up to the view's name
  const char* unnamed;        // ", N unnamed" of the heading, after the count
  const char* open_quote;     // around a control's name
  const char* close_quote;
  const char* selected;       // the states of a control
  const char* not_selected;
  const char* disabled;
  const char* out_of_view;
  const char* cut;
  const char* in_bar;
  const char* history;        // "history N" of `action history`
  const char* current;        // the current step's mark
};

inline const RunWords& run_words(const std::string& lang) {
  static const RunWords fr{"ne s'est pas mis au repos", "relevé a11y (", " sans nom", "« ", " »", " [sélectionné]",
                           " [non sélectionné]", " [inactif]", " [hors champ]", " [rogné]", " [barre]",
                           "historique ", " (courant)"};
  static const RunWords en{"did not come to rest", "a11y survey (", " unnamed", "\u201C", "\u201D", " [selected]",
                           " [not selected]", " [disabled]", " [out of view]", " [cut]", " [bar]", "history ",
                           " (current)"};
  return lang.rfind("en", 0) == 0 ? en : fr;
}

// The words the --dump report's lines begin with, in the language of the run's
// LANG: "vue edit", "fermé L0,0 …", "chasse 600 · sélection [] · …",
// "ligne d'état : …" in French; "view edit", "closed L0,0 …",
// "width 600 · selection [] · …", "status line: …" in English.
struct ReportWords {
  const char* view;
  const char* closed;     // a contour of the edited glyph
  const char* open;
  const char* width;      // the edited glyph's line, up to its advance width
  const char* selection;  // " · sélection " of that line, up to the node list
  const char* status;     // the status line's text follows
};

inline const ReportWords& report_words(const std::string& lang) {
  static const ReportWords fr{"vue ", "fermé", "ouvert", "chasse ", " · sélection ", "ligne d'état : "};
  static const ReportWords en{"view ", "closed", "open", "width ", " · selection ", "status line: "};
  return lang.rfind("en", 0) == 0 ? en : fr;
}

// A text of the --dump report in the run's language, for the lines the
// words above do not cover: report_text(o.lang, "planche outil main", "board tool hand").
inline std::string report_text(const std::string& lang, const std::string& fr, const std::string& en) {
  return lang.rfind("en", 0) == 0 ? en : fr;
}

// A survey's line of a control: "  role « name » [states] x,y w×h", with the
// quotes of the run's language.
inline std::string survey_control(const std::string& lang, const std::string& role, const std::string& name) {
  const RunWords& w = run_words(lang);
  return role + " " + w.open_quote + name + w.close_quote;
}

// A line of `action history`: "historique 3 (courant) : Rectangle · H",
// "history 3 (current): Rectangle · H".
inline std::string history_line(const std::string& lang, std::size_t n, bool current, const std::string& name) {
  const RunWords& w = run_words(lang);
  return w.history + std::to_string(n) + (current ? w.current : "") + (lang.rfind("en", 0) == 0 ? ": " : " : ") + name;
}

// A target or an awaited text that a script did not find, in either language.
inline bool script_missed(const std::string& err) {
  return err.find("introuvable") != std::string::npos || err.find(" not found: ") != std::string::npos;
}

struct GuiRunOptions {
  std::string lang = "fr_FR.UTF-8";
  bool under_xvfb = true;
  std::vector<std::string> wrapper;  // a command and its arguments before the program
  std::chrono::seconds time_limit{120};
};

class GuiRun : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb = find_program("xvfb-run");
    const auto bin = dir.path() / "fake-bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(config_dir());
    // Stand-ins that never open a dialog nor reach the network.
    for (const char* tool : {"zenity", "curl"}) {
      const auto path = bin / tool;
      std::ofstream(path) << "#!/bin/sh\necho \"$0 $*\" >> \"" << (dir.path() / "fake-calls.txt").string()
                          << "\"\nexit 1\n";
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
  }

  // Writes a scenario script into the run's folder; gives the option for it.
  std::string script(const std::string& text, const std::string& name = "case.scn") {
    std::ofstream(dir.path() / name) << text;
    return "--script=" + name;
  }

  GuiOutcome run(const std::vector<std::string>& args, const GuiRunOptions& o = {}) {
    EnvVar home("HOME", dir.path().c_str());
    EnvVar config("XDG_CONFIG_HOME", (dir.path() / "config").c_str());
    EnvVar software("LIBGL_ALWAYS_SOFTWARE", "1");
    EnvVar tz("TZ", "UTC");
    EnvVar l("LANG", o.lang.c_str());
    EnvVar lc("LC_ALL", nullptr);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    EnvVar path("PATH", ((dir.path() / "fake-bin").string() + ":" + old_path).c_str());
    // Under the address sanitizer, the leaks of the system's display libraries
    // (D-Bus, Mesa) are not this program's; its own code is leak-checked headless.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    EnvVar asan_options("ASAN_OPTIONS", (asan.empty() ? asan : asan + ":").append("detect_leaks=0").c_str());
    ProcessRequest request;
    std::vector<std::string> command = o.wrapper;
    command.push_back(QUILLORA_BINARY);
    if (o.under_xvfb) {
      request.program = xvfb->string();
      // An authority file of the run's own: xvfb-run then keeps no temporary
      // folder, whose removal fails now and then and replaces the exit status.
      request.args = {"-a", "-f", (dir.path() / "Xauthority").string()};
      request.args.insert(request.args.end(), command.begin(), command.end());
    } else {
      request.program = command.front();
      request.args.assign(command.begin() + 1, command.end());
    }
    request.args.insert(request.args.end(), args.begin(), args.end());
    request.time_limit = o.time_limit;
    request.working_dir = dir.path();
    auto r = run_process(request);
    if (!r) throw std::runtime_error(r.error().description);
    // A `waitidle` that gave up ran on before the state it waited for.
    EXPECT_EQ(r->err.find(run_words(o.lang).not_at_rest), std::string::npos) << r->err;
    return {r->exit_code, r->out, r->err};
  }

  std::filesystem::path config_dir() const { return dir.path() / "config" / "Quillora"; }
  // What the stand-in tools were asked, one line per call.
  std::string fake_calls() const {
    std::ifstream in(dir.path() / "fake-calls.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempDir dir;
  std::optional<std::filesystem::path> xvfb;
};

// The lines of a --dump report that describe the edited glyph, in either
// language: its contours ("fermé …", "ouvert …") and its "chasse …" line.
inline std::string glyph_lines(const std::string& report) {
  std::string out;
  std::size_t i = 0;
  while (i < report.size()) {
    const std::size_t e = report.find('\n', i);
    const std::string line = report.substr(i, e == std::string::npos ? std::string::npos : e - i);
    for (const char* lang : {"fr", "en"}) {
      const ReportWords& w = report_words(lang);
      if (line.rfind(w.closed, 0) == 0 || line.rfind(w.open, 0) == 0 || line.rfind(w.width, 0) == 0) {
        out += line + '\n';
        break;
      }
    }
    i = e == std::string::npos ? report.size() : e + 1;
  }
  return out;
}

#define NEEDS_XVFB() \
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)"

}  // namespace quillora
