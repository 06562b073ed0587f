/*
 * Answers a save request from the environment in a scripted run, or else from the platform's
 * dialog, with one result type so that callers need not tell the two apart.
 */
#include "app/shell/export_dialog.h"

#include <cstdlib>
#include <iostream>

#include "app/shell/documents.h"
#include "app/shell/app_state.h"

namespace quillora {

Result<std::optional<std::filesystem::path>> export_save_dialog(const AppState& s, const std::string& title,
                                                                const std::vector<FileFilter>& filters,
                                                                const std::string& proposed_name) {
  const Lang lang = s.lang;
  if (s.scripted) {
    const char* folder = std::getenv("QUILLORA_SCRIPT_SAVE_DIR");
    // A variable set to an empty string counts as unset and falls through to the check below.
    if (folder && *folder) {
      const std::filesystem::path path = std::filesystem::path(folder) / std::filesystem::path(proposed_name).filename();
      // (a name holding a folder separator stays inside the folder)
      std::cerr << tr(lang, "mode scripté : enregistrer sous « ", "scripted mode: save as \u201C") << proposed_name
                << tr(lang, " » → ", "\u201D → ") << path.string() << "\n";
      return std::optional<std::filesystem::path>(path);
    }
  }
  // A dialog that is not allowed gives a success holding no path, not an error.
  if (!modal_dialog_allowed(s, title)) return std::optional<std::filesystem::path>();
  return save_file_dialog(title, filters, proposed_name);
}

}  // namespace quillora
