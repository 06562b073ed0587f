#include "app/board/board_export.h"

#include <string_view>

#include "app/board/board_items.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "board/board_page.h"
#include "platform/files.h"
#include "poster/pdf_writer.h"
#include "poster/png_output.h"
#include "poster/svg_writer.h"
#include "poster/text_frame_layout.h"

namespace quillora {

bool export_board_page(AppState& s, const std::string& format, const std::filesystem::path& path,
                       bool selection_only) {
  const Board* board = current_board(s);
  if (!board || (format != "pdf" && format != "svg" && format != "png")) return false;
  Board page_board = *board;
  if (selection_only) {
    if (s.board.board_selection.empty() && s.board.board_canvas_selection.empty()) return false;
    page_board = board_subset(*board, s.board.board_selection, s.board.board_canvas_selection);
  }
  const Poster page = board_to_poster(*s.font, page_board);
  const ShapingFont face = glyphless_font();
  const PosterExportOptions options;
  std::string bytes;
  if (format == "svg") {
    bytes = poster_to_svg(page, face, options);
  } else if (format == "pdf") {
    const auto pdf = posters_to_pdf({page}, face, options);
    bytes.assign(pdf.begin(), pdf.end());
  } else {
    auto png = export_poster_png(page, face, kBoardPngDpi, options);
    if (!png) {
      s.board.board_status = png.error();
      return false;
    }
    bytes.assign(png.value().begin(), png.value().end());
  }
  auto written = write_file_safely(path, bytes);
  if (!written) {
    s.board.board_status = path.string() + name_separator(s.lang) + " " + written.error().description;
    return false;
  }
  return true;
}

}  // namespace quillora
