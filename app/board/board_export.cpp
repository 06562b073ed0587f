#include "app/board/board_export.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <fmt/format.h>

#include "app/board/board_items.h"
#include "app/board/board_report.h"
#include "app/poster/poster_ops.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "core/board/board_page.h"
#include "core/common/text.h"
#include "core/board/item_geometry.h"
#include "platform/clipboard_image.h"
#include "platform/files.h"
#include "core/poster/pdf_writer.h"
#include "core/poster/png_output.h"
#include "core/poster/svg_writer.h"
#include "core/poster/text_frame_layout.h"
#include "core/scan/scan_image.h"

namespace quillora {
namespace {

std::string upper_word(std::string_view word) {
  std::string up(word);
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  return up;
}

void tell_export(AppState& s, std::string message) {
  s.status_text = message;
  doc(s).board.board_export_message = std::move(message);
}

// The page's bytes in the format; a failure carries the writer's message.
Result<std::string> page_bytes(const Poster& page, const std::string& format, bool whole, double dpi, Lang lang) {
  const ShapingFont face = glyphless_font();
  const PosterExportOptions options;
  if (format == "pdf") {
    const auto pdf = posters_to_pdf({page}, face, options);
    return std::string(pdf.begin(), pdf.end());
  }
  if (format == "svg") return whole ? poster_to_svg(page, face, options) : poster_svg_without_background(page, face, options);
  auto png = whole ? export_poster_png(page, face, dpi, options, lang) : poster_png(page, face, dpi, lang);
  if (!png) return fail(png.error());
  return std::string(png.value().begin(), png.value().end());
}

bool write_page(AppState& s, const Poster& page, const std::string& format, const std::filesystem::path& path,
                bool whole, double dpi) {
  const Lang lang = s.lang;
  const std::string up = upper_word(format == "pdf" || format == "svg" ? format : "png");
  auto bytes = page_bytes(page, format, whole, dpi, lang);
  if (!bytes) {
    tell_export(s, fmt::format("{}{} {}", tr(lang, "Échec de l'export : ", "Export failed: "), up, bytes.error()));
    return false;
  }
  auto written = write_file_safely(path, bytes.value());
  if (!written) {
    tell_export(s, fmt::format("{}{} ({})", tr(lang, "Échec d'écriture\u00A0: ", "Write failed: "), path.string(),
                               written.error().description));
    return false;
  }
  const std::string k = kibibyte_size(bytes.value().size(), lang);
  if (whole)
    tell_export(s, fmt::format(fmt::runtime(tr(lang, "{} écrit · {}", "{} written · {}")), up, k));
  else
    tell_export(
        s, fmt::format(fmt::runtime(tr(lang, "{} de la sélection écrit · {}", "{} of the selection written · {}")), up,
                       k));
  return true;
}

}  // namespace

std::size_t board_selection_count(const AppState& s) {
  return doc(s).board.board_selection.size() + doc(s).board.board_canvas_selection.size();
}

std::string board_file_stem(std::string_view name) {
  std::string stem(name);
  for (char& c : stem)
    if (c == '/' || c == '\\' || c == ':') c = '-';
  return stem;
}

std::string whole_board_file_name(std::string_view board_name, std::string_view format) {
  return board_file_stem(board_name) + "." + std::string(format);
}

std::string board_selection_file_name(std::string_view board_name, std::string_view format) {
  return board_file_stem(board_name) + "-selection." + std::string(format);
}

std::optional<Poster> board_selection_poster(const AppState& s) {
  const Board* board = current_board(s);
  if (!board || !doc(s).font || board_selection_count(s) == 0) return std::nullopt;
  Poster page =
      board_to_poster(*doc(s).font, board_subset(*board, doc(s).board.board_selection, doc(s).board.board_canvas_selection));
  page.name += tr(s.lang, " · sélection", " · selection");
  return page;
}

double selection_png_dpi(const Poster& page, double dpi) {
  const double longer = std::max({page.width, page.height, 1.0});
  return std::min(std::max(dpi, 40640 / longer), 2400.0);
}

bool export_board_selection(AppState& s, const std::string& format, const std::filesystem::path& path) {
  const std::optional<Poster> page = board_selection_poster(s);
  if (!page) return false;
  return write_page(s, *page, format, path, false, selection_png_dpi(*page, doc(s).board.board_png_dpi));
}

bool export_whole_board(AppState& s, const std::string& format, const std::filesystem::path& path) {
  if (!doc(s).font) return false;
  ensure_board(s);
  const Board* board = current_board(std::as_const(s));
  if (!board) return false;
  const Poster page = board_to_poster(*doc(s).font, *board);
  return write_page(s, page, format, path, true, std::max(doc(s).board.board_png_dpi, 36.0));
}

bool copy_board_selection(AppState& s, const std::string& format, const TextClipboard& text_clipboard) {
  const std::optional<Poster> page = board_selection_poster(s);
  if (!page) return false;
  const Lang lang = s.lang;
  const ShapingFont face = glyphless_font();
  if (format == "svg") {
    const std::string svg = poster_svg_without_background(*page, face, PosterExportOptions{});
    if (!text_clipboard || !text_clipboard(svg)) {
      tell_export(s, tr(lang, "Copie du SVG impossible\u00A0: le presse-papiers a refusé le texte.",
                        "Cannot copy the SVG: the clipboard refused the text."));
      return false;
    }
    tell_export(s, tr(lang, "SVG de la sélection copié\u00A0: collez-le dans un éditeur ou une page.",
                      "SVG of the selection copied: paste it into an editor or a page."));
    return true;
  }
  const double dpi = selection_png_dpi(*page, doc(s).board.board_png_dpi);
  auto image = render_poster_image(*page, face, dpi, lang);
  auto png = image ? encode_rgba_png(image->width, image->height, image->rgba)
                   : Result<std::vector<std::uint8_t>>(fail(image.error()));
  if (!png) {
    tell_export(
        s, fmt::format("{}{}", tr(lang, "Copie d'image impossible\u00A0: ", "Cannot copy the image: "), png.error()));
    return false;
  }
  const auto& bytes = png.value();
  auto copied = copy_png_to_clipboard(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!copied) {
    if (copied.error().fault == ImageCopyFault::NoTool)
      tell_export(s, tr(lang, "Copie d'image impossible\u00A0: installez xclip ou wl-clipboard",
                        "Cannot copy the image: install xclip or wl-clipboard"));
    else
      tell_export(s, fmt::format("{}{}", tr(lang, "Copie d'image impossible\u00A0: ", "Cannot copy the image: "),
                                 copied.error().detail));
    return false;
  }
  const PosterImage& shown = image.value();
  tell_export(s, fmt::format(fmt::runtime(tr(lang,
                                              "Image de la sélection copiée, {} \u00D7 {} px sur fond transparent\u00A0: "
                                              "collez-la dans un message ou une app.",
                                              "Image of the selection copied, {} \u00D7 {} px on a transparent background: "
                                              "paste it into a message or an app.")),
                             shown.width, shown.height));
  return true;
}

std::string board_selection_heading(std::size_t n, Lang lang) {
  return tr(lang, "Sélection · ", "Selection · ") +
         counted(n, {"élément", "element"}, {"éléments", "elements"}, lang, kCountExactlyOne);
}

std::string board_object_count(std::size_t items, Lang lang) {
  return counted(items, {"objet", "object"}, {"objets", "objects"}, lang, kCountPlain);
}

std::string board_counts_caption(std::size_t items, std::size_t boards, Lang lang) {
  const std::string b = fmt::format("{}\u00A0{}", boards,
                                    tr(lang, boards > 1 ? "planches" : "planche", boards == 1 ? "board" : "boards"));
  return board_object_count(items, lang) + " · " + b;
}

std::vector<std::string> board_export_report_lines(const AppState& s) {
  std::vector<std::string> out;
  const Board* b = current_board(s);
  if (!b || !doc(s).font) return out;
  const Lang l = s.lang;
  std::string selected;
  for (std::size_t i : doc(s).board.board_selection) selected += (selected.empty() ? "" : ",") + std::to_string(i);
  out.push_back(fmt::format(fmt::runtime(tr(l, "planche {}/{} « {} » objets {} · sélection {}",
                                            "board {}/{} \u201C{}\u201D items {} · selection {}")),
                            doc(s).board.board_index + 1, doc(s).font->boards.size(), b->name, b->items.size(),
                            selected.empty() ? tr(l, "aucune", "none") : selected));
  for (std::size_t i = 0; i < b->items.size(); ++i) {
    const bool locked = std::visit([](const auto& it) { return it.locked; }, b->items[i]);
    out.push_back(board_item_line(i, board_item_label(b->items[i], *doc(s).font, l), locked, l));
  }
  if (!doc(s).board.board_export_message.empty())
    out.push_back(tr(l, "export planche : ", "board export: ") + doc(s).board.board_export_message);
  return out;
}

}  // namespace quillora
