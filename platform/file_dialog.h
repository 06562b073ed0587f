#pragma once
// Native open and save dialogs. On Linux they are zenity's file selection,
// run as a process with an argument list; without zenity the choice counts
// as cancelled.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace quillora {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

// The chosen file, none when the user cancelled; a failure when the dialog
// itself could not run.
Result<std::optional<std::filesystem::path>> open_file_dialog(const std::string& title,
                                                              const std::vector<FileFilter>& filters);
Result<std::optional<std::filesystem::path>> save_file_dialog(const std::string& title,
                                                              const std::vector<FileFilter>& filters,
                                                              const std::string& default_name);

// The chosen folder, none when the user cancelled.
Result<std::optional<std::filesystem::path>> open_folder_dialog();
// The arguments given to zenity (tests read them).
std::vector<std::string> file_dialog_arguments(const std::string& title, const std::vector<FileFilter>& filters,
                                               const std::optional<std::string>& save_name);

}  // namespace quillora
