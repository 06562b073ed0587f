#pragma once
// Writing the current board, or its selection, as one printable page in PDF,
// SVG or PNG: the page the board core makes, written by the poster writers.
#include <filesystem>
#include <string>

namespace quillora {

struct AppState;

// The resolution of board PNG files.
inline constexpr double kBoardPngDpi = 150;

// Writes the page to the path in the format "pdf", "svg" or "png"; false for
// another format word, an empty page selection or a failed write. The
// message of a failure goes to `board_status`.
bool export_board_page(AppState& state, const std::string& format, const std::filesystem::path& path,
                       bool selection_only);

}  // namespace quillora
