/*
 * Turns open, save and folder requests into zenity argument lists and sends them through
 * run_dialog, which hands them to the installed responder or else runs zenity and reads the path
 * from its output. A cancelled dialog, a missing zenity and an empty output all come back as
 * success without a path, so callers must check both the result and the optional. The responder is
 * shared by the whole process.
 */
#include "platform/file_dialog.h"

#include "platform/process.h"

namespace quillora {
namespace {

// A function-local static is built at first use, so a responder can be installed even while other
// globals are still being initialised.
FileDialogResponder& responder() {
  static FileDialogResponder r;
  return r;
}

Result<std::optional<std::filesystem::path>> run_dialog(const std::vector<std::string>& args) {
  // Asked before zenity is looked for, so an installed responder works on machines without it. Its
  // answer is wrapped as a success: it can stand for a choice or a cancel, not for a failed run.
  if (responder()) return responder()(args);
  if (!find_program("zenity")) return std::optional<std::filesystem::path>();
  ProcessRequest request;
  request.program = "zenity";
  request.args = args;
  auto outcome = run_process(request);
  if (!outcome) return fail(outcome.error().description);
  // zenity answers 1 for Cancel and for a closed window.
  if (outcome->exit_code == 1) return std::optional<std::filesystem::path>();
  if (!outcome->succeeded()) {
    std::string why = outcome->err;
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
    // With nothing left of the error output after trimming, status 5 reads "zenity: exit status
    // 5".
    return fail(why.empty() ? "zenity: exit status " + std::to_string(outcome->exit_code) : why);
  }
  std::string chosen = outcome->out;
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
  if (chosen.empty()) return std::optional<std::filesystem::path>();
  return std::optional<std::filesystem::path>(std::filesystem::path(chosen));
}

}  // namespace

void set_file_dialog_responder(FileDialogResponder r) { responder() = std::move(r); }

Result<std::optional<std::filesystem::path>> folder_dialog(const std::string& title) {
  return run_dialog({"--file-selection", "--directory", "--title=" + title});
}

std::vector<std::string> file_dialog_arguments(const std::string& title, const std::vector<FileFilter>& filters,
                                               const std::optional<std::string>& save_name) {
  std::vector<std::string> args = {"--file-selection", "--title=" + title};
  // Having a save name is what makes this a save dialog: even an empty string adds the three
  // options, while nullopt leaves them out.
  if (save_name) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
    args.push_back("--filename=" + *save_name);
  }
  for (const auto& f : filters) {
    // A filter named "Images" with the extension "png" becomes "--file-filter=Images | *.png
    // *.PNG".
    std::string row = "--file-filter=" + f.name + " |";
    // Both spellings of each extension: zenity's patterns are case-sensitive.
    for (const auto& e : f.extensions) {
      row += " *." + e;
      std::string upper = e;
      // Only ASCII letters change, whatever the locale, so the bytes of a UTF-8 extension stay
      // whole. An extension without lowercase letters, such as "001", equals its upper form and is
      // listed once.
      for (char& c : upper) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
      if (upper != e) row += " *." + upper;
    }
    args.push_back(std::move(row));
  }
  return args;
}

Result<std::optional<std::filesystem::path>> open_file_dialog(const std::string& title,
                                                              const std::vector<FileFilter>& filters) {
  return run_dialog(file_dialog_arguments(title, filters, std::nullopt));
}

Result<std::optional<std::filesystem::path>> open_file_dialog_in(const std::string& title,
                                                                 const std::vector<FileFilter>& filters,
                                                                 const std::filesystem::path& folder) {
  auto args = file_dialog_arguments(title, filters, std::nullopt);
  // zenity opens in the folder of the name it is given; the trailing slash names the folder itself.
  args.push_back("--filename=" + (folder / "").string());
  return run_dialog(args);
}

Result<std::optional<std::filesystem::path>> save_file_dialog(const std::string& title,
                                                              const std::vector<FileFilter>& filters,
                                                              const std::string& default_name) {
  return run_dialog(file_dialog_arguments(title, filters, default_name));
}

}  // namespace quillora
