#include "app/program/program.h"

#include <optional>
#include <ostream>
#include <string_view>

#include <fmt/format.h>

#include "app/headless/headless.h"
#include "app/headless/lua_command.h"
#include "app/shell/app_state.h"
#include "app/shell/entry.h"
#include "app/shell/window_layer.h"
#include "core/common/text.h"
#include "core/glyphdata/glyph_names.h"
#include "core/interpolation/auto_spacing.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/thread_pool.h"
#include "core/stroke/inking.h"

namespace quillora {
namespace {

struct HeadlessCommand {
  std::string_view word;
  size_t min_args;  // including the program path
  TextPair usage;
};

constexpr HeadlessCommand kHeadless[] = {
    {"--lua", 4,
     {"usage : quillora --lua <script.lua> <fonte> [sortie.quillora]",
      "usage: quillora --lua <script.lua> <font> [output.quillora]"}},
    {"--batch", 4,
     {"usage : quillora --batch <fonte> <commandes.txt> [dossier de sortie]",
      "usage: quillora --batch <font> <commands.txt> [output folder]"}},
    {"--cross", 5,
     {"usage : quillora --cross <a> <b> <sortie.quillora> [sortie.ttf] [--auto-swap]",
      "usage: quillora --cross <a> <b> <output.quillora> [output.ttf] [--auto-swap]"}},
    {"--inspect", 3,
     {"usage : quillora --inspect <fichier> [sortie.ttf]", "usage: quillora --inspect <file> [output.ttf]"}},
    {"--selftest", 0, {"", ""}},
};

bool starts_scripted(std::string_view arg) {
  return (arg.size() >= 13 && arg.substr(0, 13) == "--screenshot=") ||
         (arg.size() >= 9 && (arg.substr(0, 9) == "--script=" || arg.substr(0, 9) == "--record="));
}

// Opens the window on the application state; a window that cannot start is
// reported in a native box (a line on standard error in scripted mode).
int run_window(const std::vector<std::string>& args, bool scripted, std::ostream& err, const WindowLayer& window) {
  const Settings settings = load_settings(scripted);
  const WindowOptions options = window_options(settings, scripted);
  auto outcome = window.run(
      options, [&args, scripted](GuiContext& context) { return new_application(args, context, scripted); });
  if (outcome) return *outcome;
  const std::string text = display_failure_message(settings.lang) + "\n\n" + outcome.error();
  if (!scripted && window.show_error_box) window.show_error_box("Quillora", text);
  err << text << '\n';
  return 1;
}

// Runs one headless command whose arguments are all there, its lines in the
// language; the exit code.
int run_headless(const std::vector<std::string>& args, Lang lang, std::ostream& out, std::ostream& err) {
  const std::string& word = args[1];
  auto optional_path = [&args](std::size_t i) {
    return i < args.size() ? std::optional<std::filesystem::path>(args[i]) : std::nullopt;
  };
  if (word == "--lua") return run_lua_command(args, out, err);
  Status status;
  if (word == "--batch") {
    status = run_batch_command(args[2], args[3], optional_path(4), lang, out);
  } else if (word == "--cross") {
    status = run_cross_command(args[2], args[3], args[4], cross_ttf_argument(args), has_auto_swap_flag(args), lang,
                               out);
  } else if (word == "--inspect") {
    if (args.size() > 3) prepare_memory_for_build();  // a build that ends with the process
    // The report's checks read the glyph-name table: built on a helper while
    // the file is read. Nothing waits for it: a helper that starts late finds
    // it built by the first reading, or builds it while the process goes on.
    BackgroundWork::start_detached([] { (void)char_of_glyph_name(""); });
    status = run_inspect_command(args[2], optional_path(3), lang, out, /*process_ends=*/true);
  } else {  // --selftest, the last word of the table
    std::filesystem::path folder;
    if (args.size() > 2) {
      folder = args[2];
    } else {
      // A private folder of its own, never a fixed name in the shared temporary folder.
      auto made = make_private_temp_dir("quillora-selftest-");
      if (!made) {
        err << tr(lang, "autotest : ", "self-test: ") << io_error_text(made.error(), lang) << '\n';
        return 1;
      }
      folder = *made;
      out << tr(lang, "dossier ", "folder ") << folder.string() << '\n' << std::flush;
    }
    status = run_selftest(folder, lang, out);
    if (!status) {
      out << std::flush;
      err << tr(lang, "autotest : ", "self-test: ") << status.error() << '\n';
      return 1;
    }
    return 0;
  }
  out << std::flush;
  if (status) return 0;
  err << status.error() << '\n';
  return 1;
}

}  // namespace

bool has_auto_swap_flag(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (a == "--auto-swap") return true;
  }
  return false;
}

std::optional<std::string> cross_ttf_argument(const std::vector<std::string>& args) {
  // An argument beginning with "--" is an option, never the font path.
  if (args.size() > 5 && args[5].rfind("--", 0) != 0) return args[5];
  return std::nullopt;
}

int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const WindowLayer* window) {
  // Inked layers are drawn, measured and exported through the stroke tools.
  install_layer_inker();
  install_auto_spacing_measure();
  if (args.size() >= 2 && (args[1] == "-h" || args[1] == "--help")) {
    out << usage_text(settings_language_code() == "en" ? Lang::En : Lang::Fr);
    return 0;
  }
  // Every headless command speaks the window's language: the settings', else
  // the environment's. The engine's messages follow on this thread.
  bool headless = false;
  for (const auto& cmd : kHeadless) headless = headless || (args.size() >= 2 && args[1] == cmd.word);
  const Lang lang = headless && settings_language_code() == "en" ? Lang::En : Lang::Fr;
  bool scripted = false;
  for (const auto& a : args) scripted = scripted || starts_scripted(a);
  if (args.size() >= 2) {
    if (args[1] == "--version") {
      out << kVersionLine << '\n';
      return 0;
    }
    for (const auto& cmd : kHeadless) {
      if (args[1] != cmd.word) continue;
      if (args.size() < cmd.min_args) {
        err << cmd.usage.in(lang) << '\n';
        return 2;
      }
      return run_headless(args, lang, out, err);
    }
  }
  if (window) return run_window(args, scripted, err, *window);
  // Not a headless command: the language is read here, for this line only.
  err << tr(load_settings(scripted).lang,
            "quillora : la fenêtre n'est pas disponible dans ce programme",
            "quillora: the window is not available in this program")
      << '\n';
  return 1;
}

}  // namespace quillora
