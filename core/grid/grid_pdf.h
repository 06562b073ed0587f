#pragma once
// The printable writing-grid sheet as a one-page PDF 1.4 file on A4, written
// byte by byte: corner squares, code strip, header, the 135 cells with their
// guide lines and labels, and two footer lines, in French or English.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid/sheet.h"
#include "base/lang_text.h"

namespace quillora {

// The whole file. The date text is printed as given.
std::vector<std::uint8_t> writing_grid_pdf(const WritingGridSheet& sheet, std::string_view date, Lang lang);

// One rectangle operator line for a box of the page in millimetres.
void pdf_rect(std::string& content, const SheetBox& box, bool filled);

// One text object whose baseline starts at (x, y) mm; grey 0 is black.
void pdf_text(std::string& content, double x, double y, double size, bool bold, double grey, std::string_view text);

// The text as the body of a PDF string in Windows-1252: parentheses and
// backslashes escaped, bytes above 127 in octal, what the code page lacks as "?".
std::string pdf_win1252_string(std::string_view utf8);

}  // namespace quillora
