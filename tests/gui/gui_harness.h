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
  const char* cannot_match;   // a `waitfor` or `waitgone` for a pattern no text can be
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
  const char* wait_gave_up;   // a `waitfor` or `waitgone` that waited out its limit
};

inline const RunWords& run_words(const std::string& lang) {
  static const RunWords fr{"ne s'est pas mis au repos", "motif d'attente qui ne peut rien trouver", "relevé a11y (", " sans nom", "« ", " »", " [sélectionné]",
                           " [non sélectionné]", " [inactif]", " [hors champ]", " [rogné]", " [barre]",
                           "historique ", " (courant)", "texte attendu introuvable"};
  static const RunWords en{"did not come to rest", "awaited pattern that cannot match anything", "a11y survey (", " unnamed", "\u201C", "\u201D", " [selected]",
                           " [not selected]", " [disabled]", " [out of view]", " [cut]", " [bar]", "history ",
                           " (current)", "awaited text not found"};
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

// The lines of a text, without their line ends (a last line end starts no line).
inline std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t e = text.find('\n', i);
    lines.push_back(text.substr(i, e == std::string::npos ? std::string::npos : e - i));
    i = e == std::string::npos ? text.size() : e + 1;
  }
  return lines;
}

struct GuiRunOptions {
  std::string lang = "fr_FR.UTF-8";
  bool under_xvfb = true;
  std::vector<std::string> wrapper;  // a command and its arguments before the program
  std::chrono::seconds time_limit{120};
  // The script waits for a text that never comes on purpose; otherwise a
  // wait that gives up fails the test, as the run went on before its state.
  bool wait_may_give_up = false;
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
    const Sweep& sweep = sweep_settings();
    const std::size_t n = ++runs_;
    // The same run in the other language first, in a copy of the folder, so
    // that the run as written finds the folder as it left it.
    if (sweep.flip) {
      TempDir copy;
      copy_run_folder(dir.path(), copy.path());
      const std::string from = dir.path().string(), to = copy.path().string();
      std::vector<std::string> flipped_args, flipped_wrapper;
      for (const auto& a : args) flipped_args.push_back(with_folder(a, from, to));
      for (const auto& a : o.wrapper) flipped_wrapper.push_back(with_folder(a, from, to));
      GuiRunOptions f = o;
      f.lang = o.lang.rfind("en", 0) == 0 ? "fr_FR.UTF-8" : "en_US.UTF-8";
      f.wrapper = flipped_wrapper;
      const ProcessOutcome r = run_in(copy.path(), flipped_args, f);
      if (!sweep.folder.empty()) record(sweep.folder, n, "-flipped", flipped_args, f, r);
    }
    const ProcessOutcome r = run_in(dir.path(), args, o);
    if (!sweep.folder.empty()) record(sweep.folder, n, "", args, o, r);
    // A `waitidle` that gave up ran on before the state it waited for.
    EXPECT_EQ(r.err.find(run_words(o.lang).not_at_rest), std::string::npos) << r.err;
    // So did a wait for a text that did not come (or did not go).
    if (!o.wait_may_give_up) EXPECT_EQ(r.err.find(run_words(o.lang).wait_gave_up), std::string::npos) << r.err;
    // A wait for a pattern that cannot match is a fault of the test's script.
    EXPECT_EQ(r.err.find(run_words(o.lang).cannot_match), std::string::npos) << r.err;
    return {r.exit_code, r.out, r.err};
  }

  std::filesystem::path config_dir() const { return dir.path() / "config" / "Quillora"; }
  // What the stand-in tools were asked, one line per call.
  std::string fake_calls() const {
    std::ifstream in(dir.path() / "fake-calls.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempDir dir;
  std::optional<std::filesystem::path> xvfb;

 private:
  // Sweeps of the program's words, off unless asked for; the tests run as
  // they are without them.
  //   QUILLORA_GUI_RECORD=<folder>  each run's language, command line, exit,
  //     standard output (the --dump report) and error are written there, as
  //     <fr|en>-<Suite.Test>-<n>[-flipped].txt;
  //   QUILLORA_GUI_FLIP=1  each run is also made in the other language, in a
  //     copy of the run's folder and before the run as written; each of its
  //     awaited texts is given a second where it waited up to minutes (texts
  //     of the other language never come), after a wait for rest. The test
  //     reads the run as written.
  struct Sweep {
    std::string folder;
    bool flip = false;
  };
  static const Sweep& sweep_settings() {
    static const Sweep sweep = [] {
      Sweep s;
      if (const char* f = std::getenv("QUILLORA_GUI_RECORD")) s.folder = f;
      if (const char* f = std::getenv("QUILLORA_GUI_FLIP")) s.flip = *f && std::string(f) != "0";
      if (!s.folder.empty()) std::filesystem::create_directories(s.folder);
      return s;
    }();
    return sweep;
  }

  ProcessOutcome run_in(const std::filesystem::path& root, const std::vector<std::string>& args,
                        const GuiRunOptions& o) {
    EnvVar home("HOME", root.c_str());
    EnvVar config("XDG_CONFIG_HOME", (root / "config").c_str());
    EnvVar software("LIBGL_ALWAYS_SOFTWARE", "1");
    EnvVar tz("TZ", "UTC");
    EnvVar l("LANG", o.lang.c_str());
    EnvVar lc("LC_ALL", nullptr);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    EnvVar path("PATH", ((root / "fake-bin").string() + ":" + old_path).c_str());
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
      request.args = {"-a", "-f", (root / "Xauthority").string()};
      request.args.insert(request.args.end(), command.begin(), command.end());
    } else {
      request.program = command.front();
      request.args.assign(command.begin() + 1, command.end());
    }
    request.args.insert(request.args.end(), args.begin(), args.end());
    request.time_limit = o.time_limit;
    request.working_dir = root;
    auto r = run_process(request);
    if (!r) throw std::runtime_error(r.error().description);
    return *r;
  }

  static std::string with_folder(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
    return text;
  }

  // A copy of the run's folder for the run in the other language.
  static void copy_run_folder(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(from, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path target = to / fs::relative(it->path(), from);
      std::error_code e;
      if (it->is_symlink(e)) fs::copy_symlink(it->path(), target, e);
      else if (it->is_directory(e)) fs::create_directories(target, e);
      else if (it->is_regular_file(e)) fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, e);
    }
    // Paths into the folder, in its scripts and stand-in tools, point into the copy.
    const std::string from_text = from.string(), to_text = to.string();
    for (auto it = fs::recursive_directory_iterator(to, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      std::error_code e;
      if (!it->is_regular_file(e) || it->file_size(e) > (1u << 20)) continue;
      std::ifstream in(it->path(), std::ios::binary);
      const std::string text(std::istreambuf_iterator<char>(in), {});
      in.close();
      const bool scenario = it->path().extension() == ".scn";
      if (!scenario && text.find(from_text) == std::string::npos) continue;
      std::string out = with_folder(text, from_text, to_text);
      if (scenario) out = with_short_waits(out);
      std::ofstream(it->path(), std::ios::binary | std::ios::trunc) << out;
    }
  }

  // Each awaited text of a script after a wait for rest, given a second at most.
  static std::string with_short_waits(const std::string& text) {
    std::string out;
    for (const std::string& line : text_lines(text)) {
      const std::size_t start = line.find_first_not_of(" \t");
      const std::string step = start == std::string::npos ? std::string() : line.substr(start);
      const std::size_t close = line.rfind('"');
      if ((step.rfind("waitfor ", 0) == 0 || step.rfind("waitgone ", 0) == 0) && close != std::string::npos)
        out += "waitidle\n" + line.substr(0, close + 1) + " 100\n";
      else
        out += line + '\n';
    }
    return out;
  }

  void record(const std::string& folder, std::size_t n, const char* suffix, const std::vector<std::string>& args,
              const GuiRunOptions& o, const ProcessOutcome& r) const {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
      if (c == '/') c = '_';
    const std::string lang = o.lang.rfind("en", 0) == 0 ? "en" : "fr";
    std::ofstream f(std::filesystem::path(folder) / (lang + "-" + name + "-" + std::to_string(n) + suffix + ".txt"));
    f << "LANG=" << o.lang << "\ncommand:";
    for (const auto& a : o.wrapper) f << ' ' << a;
    f << " quillora";
    for (const auto& a : args) f << ' ' << a;
    f << "\nexit " << r.exit_code << (r.timed_out ? " (time limit)" : "") << "\n--- stdout\n" << r.out
      << "\n--- stderr\n" << r.err << '\n';
  }

  std::size_t runs_ = 0;
};

// The lines of a --dump report that describe the edited glyph, in either
// language: its contours ("fermé …", "ouvert …") and its "chasse …" line.
inline std::string glyph_lines(const std::string& report) {
  std::string out;
  for (const std::string& line : text_lines(report)) {
    for (const char* lang : {"fr", "en"}) {
      const ReportWords& w = report_words(lang);
      if (line.rfind(w.closed, 0) == 0 || line.rfind(w.open, 0) == 0 || line.rfind(w.width, 0) == 0) {
        out += line + '\n';
        break;
      }
    }
  }
  return out;
}

#define NEEDS_XVFB() \
  if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)"

}  // namespace quillora
