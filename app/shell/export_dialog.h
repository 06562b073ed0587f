#pragma once
// The save dialog of the export buttons. In a scripted run the dialog is not
// opened: with QUILLORA_SCRIPT_SAVE_DIR set it answers the proposed name in
// that folder (and says so on standard error), without it it answers Cancel.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/lang_text.h"
#include "base/result.h"
#include "platform/file_dialog.h"

namespace quillora {

struct AppState;

Result<std::optional<std::filesystem::path>> export_save_dialog(const AppState& state, const std::string& title,
                                                                const std::vector<FileFilter>& filters,
                                                                const std::string& proposed_name);

}  // namespace quillora
