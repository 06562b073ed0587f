/*
 * Builds the PDF in memory in two stages: the page's drawing operators are gathered in one string,
 * which is then wrapped in numbered objects and followed by the cross-reference table and trailer.
 * The drawing helpers take millimetres from the top of the page and turn them into points from its
 * bottom, as PDF counts. Grey, line width and dash stay in force from one operator to the next, so
 * the order of drawing matters. So does the order of the objects, which refer to each other by
 * fixed numbers.
 */
#include "core/grid/grid_pdf.h"

#include <charconv>
#include <cstdio>

#include "core/glyphdata/glyph_names.h"
#include "core/poster/writer_support.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

// A point is 1/72 inch and an inch 25.4 mm, so the page width of 210 mm becomes 595.28 points.
constexpr double kPtPerMm = 72 / 25.4;
constexpr double kPageHeightMm = 297;

std::string fixed(double value, int decimals) {
  char buffer[64];
  // to_chars ignores the locale, so the decimal sign is the point PDF requires; it writes no final
  // zero byte, hence the string ends at r.ptr.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, r.ptr);
}

std::string code3(std::uint16_t code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%03u", unsigned(code));
  return buffer;
}

// The Windows-1252 byte of a character, or '?' where the code page has none.
unsigned char win1252_byte(char32_t c) {
  // In these two ranges the byte equals the code point (é, U+00E9, is 0xE9). The table below
  // serves 0x80 to 0x9F, where the two differ; control characters end as '?'.
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  static constexpr std::pair<char32_t, unsigned char> kHigh[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
      {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
      {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
      {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
      {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
  for (const auto& [ch, byte] : kHigh)
    if (ch == c) return byte;
  return '?';
}

void line_across(std::string& content, double x0, double x1, double y) {
  const double py = (kPageHeightMm - y) * kPtPerMm;
  content += fixed3(x0 * kPtPerMm) + ' ' + fixed3(py) + " m " + fixed3(x1 * kPtPerMm) + ' ' + fixed3(py) + " l S\n";
}

struct Texts {
  std::string_view title, instruction, footer1, footer2;
};

constexpr Texts kFrench{
    "QUILLORA · Grille d'écriture", "Un signe par case, sur sa ligne de base, au feutre noir.",
    "Scannez ou photographiez la feuille entière, à plat, puis Fichier > Grille d'écriture > Importer une photo ou "
    "un scan.",
    "Quillora · la feuille est lue par ses quatre carrés noirs et sa bande de code : ne les couvrez pas."};
constexpr Texts kEnglish{
    "QUILLORA · Writing grid", "One sign per cell, on its baseline, in black felt pen.",
    "Scan or photograph the whole sheet, flat, then File > Writing grid > Import a photo or a scan.",
    "Quillora · the sheet is read through its four black squares and its code strip: keep them clear."};

void add_object(std::string& file, std::vector<size_t>& offsets, std::string_view body) {
  // Recorded before anything is written, so the offset points at the object's number, and the
  // list's new size is that number, starting at 1.
  offsets.push_back(file.size());
  file += std::to_string(offsets.size()) + " 0 obj\n";
  file += body;
  file += "\nendobj\n";
}

}  // namespace

std::string pdf_win1252_string(std::string_view utf8) {
  std::string out;
  for (char32_t c : unicode::utf8_to_utf32(utf8)) {
    const unsigned char b = win1252_byte(c);
    // An unescaped parenthesis or backslash could end the PDF string early or change what follows
    // it.
    if (b == '(' || b == ')' || b == '\\') {
      out += '\\';
      out += char(b);
    } else if (b >= 128) {
      char buffer[8];
      // Three octal digits keep a digit that follows from being read as part of the code: é is
      // written \351.
      std::snprintf(buffer, sizeof buffer, "\\%03o", unsigned(b));
      out += buffer;
    } else {
      out += char(b);
    }
  }
  return out;
}

void pdf_rect(std::string& content, const SheetBox& box, bool filled) {
  // The operator wants the lower left corner, which is y1 here since sheet y grows downwards: a
  // box from 10 to 17 mm starts 280 mm above the page's foot.
  content += fixed3(box.x0 * kPtPerMm) + ' ' + fixed3((kPageHeightMm - box.y1) * kPtPerMm) + ' ' +
             fixed3((box.x1 - box.x0) * kPtPerMm) + ' ' + fixed3((box.y1 - box.y0) * kPtPerMm) + " re " +
             (filled ? "f" : "S") + '\n';
}

void pdf_text(std::string& content, double x, double y, double size, bool bold, double grey, std::string_view text) {
  // The fill grey outlasts the text object. Filled boxes set none of their own, so the black
  // squares and strip bars must be drawn before any text.
  content += "BT " + fixed(grey, 2) + " g /" + (bold ? "F2 " : "F1 ") + fixed(size, 1) + " Tf " +
             fixed3(x * kPtPerMm) + ' ' + fixed3((kPageHeightMm - y) * kPtPerMm) + " Td (" +
             pdf_win1252_string(text) + ") Tj ET\n";
}

std::vector<std::uint8_t> writing_grid_pdf(const WritingGridSheet& sheet, std::string_view date, Lang lang) {
  const Texts& t = (lang == Lang::Fr) ? kFrench : kEnglish;
  std::string c = "0 g\n";
  // The centres of these squares, 13.5 and 196.5 across, 13.5 and 283.5 down, must stay equal to
  // kGridSquareCentres, from which the reader places the sheet.
  for (const SheetBox& square : {SheetBox{10, 10, 17, 17}, SheetBox{193, 10, 200, 17}, SheetBox{10, 280, 17, 287},
                                 SheetBox{193, 280, 200, 287}})
    pdf_rect(c, square, true);
  for (const SheetBox& bar : code_strip_bars(sheet)) pdf_rect(c, bar, true);
  pdf_text(c, 20, 14.2, 9, true, 0, t.title);

  std::u32string name = unicode::utf8_to_utf32(sheet.name);
  // Cut while decoded, so that no multi-byte character is split.
  if (name.size() > 26) name.resize(26);
  std::string header = name.empty() ? std::string("Fonte") : unicode::utf32_to_utf8(name);
  header += " · ";
  header += date;
  header += " · code " + code3(sheet.code);
  pdf_text(c, 20, 18.2, 6.5, false, 0.35, header);
  const double n = double(unicode::utf8_to_utf32(t.instruction).size());
  // Ends the line near 190 mm by allowing 1.12 mm per character, counted in characters and not
  // bytes: the 54 of the English text start at 129.52 mm.
  pdf_text(c, n * -1.12 + 190, 18.2, 6.5, false, 0.35, t.instruction);

  c += "0.25 w 0.75 G\n";
  for (const GridCell& cell : sheet.cells) pdf_rect(c, {cell.x0, cell.y0, cell.x1, cell.y1}, false);
  c += "0.2 w\n";
  for (const GridCell& cell : sheet.cells) {
    c += "0.86 G [0.9 1.1] 0 d\n";
    for (double y : {cell.top, cell.xline, cell.bottom}) line_across(c, cell.ix0, cell.ix1, y);
    // The empty array ends the dashes, so the baseline alone is solid; the next cell sets them
    // again for its other guides.
    c += "0.80 G [] 0 d\n";
    line_across(c, cell.ix0, cell.ix1, cell.base);
    std::string ch;
    unicode::append_utf8(ch, cell.ch);
    pdf_text(c, cell.x0 + 1.1, cell.y0 + 2.9, 7.5, false, 0, ch);
    pdf_text(c, cell.x0 + 5.4, cell.y0 + 2.9, 4.6, false, 0.5, glyph_name_for_char(cell.ch));
  }
  pdf_text(c, 20, 283.2, 6.5, false, 0.35, t.footer1);
  pdf_text(c, 20, 286.6, 6.5, false, 0.45, t.footer2);

  // The four bytes above 127 tell programs that pass the file on to treat it as binary.
  std::string file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  // Call order gives the numbers: 1 catalogue, 2 page tree, 3 page, 4 content, 5 and 6 fonts, 7
  // document information. A call added or moved here changes the references and the trailer.
  add_object(file, offsets, "<< /Type /Catalog /Pages 2 0 R >>");
  add_object(file, offsets, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  add_object(file, offsets,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + fixed(210 * kPtPerMm, 2) + ' ' +
                 fixed(297 * kPtPerMm, 2) +
                 "] /Contents 4 0 R /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>");
  // The length covers the content alone, without the line break before endstream, so the content
  // must be complete by now.
  add_object(file, offsets, "<< /Length " + std::to_string(c.size()) + " >>\nstream\n" + c + "\nendstream");
  add_object(file, offsets, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  add_object(file, offsets, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  add_object(file, offsets,
             "<< /Title (Quillora grid " + code3(sheet.code) + ") /Producer (Quillora) /Creator (Quillora) >>");
  const size_t xref = file.size();
  file += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char buffer[32];
    // Each entry must take exactly 20 bytes, the space before the line break included, because
    // readers find an entry by multiplying.
    std::snprintf(buffer, sizeof buffer, "%010zu 00000 n \n", offset);
    file += buffer;
  }
  // The size counts the free entry 0 as well: 8 for seven objects.
  file += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 7 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return std::vector<std::uint8_t>(file.begin(), file.end());
}

}  // namespace quillora
