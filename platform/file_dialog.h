#pragma once
// Native open and save dialogs. On Linux they are zenity's file selection,
// run as a process with an argument list; without zenity the choice counts
// as cancelled.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace quillora {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

// The chosen file, none when the user cancelled; a failure when the dialog
// itself could not run.
Result<std::optional<std::filesystem::path>> open_file_dialog(const std::string& title,
                                                              const std::vector<FileFilter>& filters);
// The same, opening in the folder.
Result<std::optional<std::filesystem::path>> open_file_dialog_in(const std::string& title,
                                                                 const std::vector<FileFilter>& filters,
                                                                 const std::filesystem::path& folder);
Result<std::optional<std::filesystem::path>> save_file_dialog(const std::string& title,
                                                              const std::vector<FileFilter>& filters,
                                                              const std::string& default_name);

// A folder, none when the user cancelled.
Result<std::optional<std::filesystem::path>> folder_dialog(const std::string& title);

// Tests answer the dialogs in place of zenity: the responder gets zenity's
// arguments and gives the chosen path (none: cancelled). An empty function
// puts zenity back.
using FileDialogResponder = std::function<std::optional<std::filesystem::path>(const std::vector<std::string>&)>;
void set_file_dialog_responder(FileDialogResponder responder);

// The arguments given to zenity (tests read them).
std::vector<std::string> file_dialog_arguments(const std::string& title, const std::vector<FileFilter>& filters,
                                               const std::optional<std::string>& save_name);

}  // namespace quillora
