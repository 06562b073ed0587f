/*
 * Builds the grid PDF in memory and compares its bytes with literals, with no outside program
 * involved. The sheets come from fonts given nothing but a family name, and that name decides the
 * header text and the code expected. One test walks from the trailer through the cross-reference
 * table to the objects, others search the page content, which works because the stream is stored
 * as plain text. The last compares everything with a stored file and so also covers what the
 * searches pass over.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/grid/grid_pdf.h"

namespace quillora {
namespace {

// lang_of gives English for true, hence the negated flag. The iterator pair keeps every byte,
// zeros included.
std::string pdf_text_of(const WritingGridSheet& sheet, std::string_view date, bool french) {
  const auto bytes = writing_grid_pdf(sheet, date, lang_of(!(french)));
  return std::string(bytes.begin(), bytes.end());
}

WritingGridSheet sheet_named(std::string family) {
  Font font;
  font.info.family = std::move(family);
  return writing_grid_sheet(font, font.masters[0].id);
}

// The offsets listed in the cross-reference table the trailer points at.
std::vector<size_t> xref_offsets(const std::string& pdf) {
  // Searched from the end, since the trailer closes the file; the 10 skipped characters are the
  // keyword and its newline.
  const size_t sx = pdf.rfind("startxref\n");
  EXPECT_NE(sx, std::string::npos);
  const size_t at = std::stoul(pdf.substr(sx + 10));
  EXPECT_EQ(pdf.compare(at, 5, "xref\n"), 0);
  size_t p = at + 5;
  const size_t line_end = pdf.find('\n', p);
  const std::string header = pdf.substr(p, line_end - p);
  // Eight entries from object 0: the head of the free list and the seven objects.
  EXPECT_EQ(header, "0 8");
  p = line_end + 1;
  EXPECT_EQ(pdf.substr(p, 20), "0000000000 65535 f \n");
  p += 20;
  std::vector<size_t> offsets;
  // Entries are exactly 20 bytes: a ten-digit offset, then the generation, the type and a two-byte
  // line end. Stepping by a fixed 20 therefore fails as soon as one entry has another length.
  for (int i = 1; i < 8; ++i, p += 20) {
    const std::string entry = pdf.substr(p, 20);
    EXPECT_EQ(entry.substr(10), " 00000 n \n");
    offsets.push_back(std::stoul(entry.substr(0, 10)));
  }
  return offsets;
}

TEST(GridPdf, FileStructure) {
  const std::string pdf = pdf_text_of(sheet_named("abc"), "2025-01-31", false);
  // Nine bytes of version line, then a comment of four bytes above 127 that marks the file as
  // binary: 15 in all, which is why object 1 starts at offset 15.
  EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  const std::vector<size_t> offsets = xref_offsets(pdf);
  // Stops here on a wrong count, because offsets[3], the content stream's object 4, is used below.
  ASSERT_EQ(offsets.size(), 7u);
  EXPECT_EQ(offsets[0], 15u);
  for (size_t i = 0; i < offsets.size(); ++i)
    EXPECT_EQ(pdf.compare(offsets[i], std::to_string(i + 1).size() + 6, std::to_string(i + 1) + " 0 obj"), 0) << i;
  // The /Length of the content stream counts the bytes between "stream\n" and "\nendstream".
  const size_t len_at = pdf.find("/Length ", offsets[3]);
  const size_t length = std::stoul(pdf.substr(len_at + 8));
  const size_t start = pdf.find("stream\n", offsets[3]) + 7;
  const size_t end = pdf.find("\nendstream", start);
  EXPECT_EQ(end - start, length);
  // The data ends with its own newline, which /Length counts; the one before endstream is not
  // counted.
  EXPECT_EQ(pdf[end - 1], '\n');
  EXPECT_NE(pdf.find("/MediaBox [0 0 595.28 841.89]"), std::string::npos);
  EXPECT_NE(pdf.find("/Title (Quillora grid 3439)"), std::string::npos);
  EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
}

TEST(GridPdf, PageContentLines) {
  const std::string en = pdf_text_of(sheet_named("abc"), "2025-01-31", false);
  // Most literals carry a newline to pin the operators to a line's start or end. The first is the
  // top-left square in points, with y counted upwards: 10 mm is 28.346, 297 - 17 = 280 mm is
  // 793.701, and the 7 mm side is 19.843.
  for (const char* line : {
           "\n0 g\n28.346 793.701 19.843 19.843 re f\n",
           "\nBT 0.00 g /F2 9.0 Tf 56.693 801.638 Td (QUILLORA \\267 Writing grid) Tj ET\n",
           "Td (abc \\267 2025-01-31 \\267 code 3439) Tj ET\n",
           "BT 0.35 g /F1 6.5 Tf 367.143 ",
           "(One sign per cell, on its baseline, in black felt pen.) Tj ET\n",
           "\n0.25 w 0.75 G\n",
           "\n0.86 G [0.9 1.1] 0 d\n",
           "\n0.80 G [] 0 d\n",
           "(Quillora \\267 the sheet is read through its four black squares and its code strip: keep them clear.)",
           "(\\() Tj ET", "(\\)) Tj ET", "(\\337) Tj ET", "(germandbls) Tj ET", "(\\200) Tj ET", "(\\223) Tj ET",
       })
    EXPECT_NE(en.find(line), std::string::npos) << line;
  // The question mark's own cell is the only "?" on the page: every sheet character has its byte.
  EXPECT_EQ(en.find('?'), en.rfind('?'));
  // Needed beside the comparison above, which would also hold with no question mark at all, both
  // searches then giving npos.
  EXPECT_NE(en.find("(?) Tj ET"), std::string::npos);
  const std::string fr = pdf_text_of(sheet_named("abc"), "2025-01-31", true);
  for (const char* line : {"(QUILLORA \\267 Grille d'\\351criture)", "BT 0.35 g /F1 6.5 Tf 360.794 ",
                           "(Quillora \\267 la feuille est lue par ses quatre carr\\351s noirs",
                           "Td (abc \\267 2025-01-31 \\267 code 3439) Tj ET\n", "/Title (Quillora grid 3439)"})
    EXPECT_NE(fr.find(line), std::string::npos) << line;
}

TEST(GridPdf, HeaderNames) {
  struct Case {
    std::string family;
    std::string header;
  };
  // Five Cyrillic letters give five question marks, one per character and not per UTF-8 byte.
  // Forty letters are cut to 26. An empty name prints as Fonte even in English, while two spaces
  // are printed as they are, yet both share code 3213.
  const Case cases[] = {
      {"a(b", "(a\\(b \\267 d \\267 code "},
      {"Été", "(\\311t\\351 \\267 d \\267 code "},
      {"Шрифт", "(????? \\267 d \\267 code "},
      {std::string(40, 'x'), "(" + std::string(26, 'x') + " \\267 d \\267 code "},
      {"", "(Fonte \\267 d \\267 code 3213)"},
      {"  ", "(   \\267 d \\267 code 3213)"},
  };
  for (const Case& c : cases) {
    const std::string pdf = pdf_text_of(sheet_named(c.family), "d", false);
    EXPECT_NE(pdf.find(c.header), std::string::npos) << c.family;
  }
  WritingGridSheet seven = sheet_named("abc");
  // Set by hand to show that short codes are padded to three digits.
  seven.code = 7;
  const std::string pdf = pdf_text_of(seven, "d", false);
  EXPECT_NE(pdf.find("code 007)"), std::string::npos);
  EXPECT_NE(pdf.find("/Title (Quillora grid 007)"), std::string::npos);
}

TEST(GridPdf, Win1252Escapes) {
  EXPECT_EQ(pdf_win1252_string("a\\b)"), "a\\\\b\\)");
  // Three characters, not four: the last two bytes are U+0085, a control character. The ellipsis
  // below is U+2026, and that is what becomes byte 0x85, octal 205.
  EXPECT_EQ(pdf_win1252_string("\x01\x7F\xC2\x85"), "???");
  EXPECT_EQ(pdf_win1252_string("œŸ€™…"), "\\234\\237\\200\\231\\205");
}

}  // namespace
}  // namespace quillora

#include <fstream>
#include <iterator>

namespace quillora {
namespace {

// The whole file for one fixed sheet, byte for byte: any change of a number
// format, an operator or an offset shows here.
TEST(GridPdf, MatchesGoldenFile) {
  const auto ours = writing_grid_pdf(sheet_named("abc"), "2025-01-31", Lang::En);
  const std::string path = std::string(QUILLORA_TEST_DATA) + "/grid/grid-abc-2025-01-31-en.pdf";
  std::ifstream in(path, std::ios::binary);
  // A missing reference file is a failure, not a skip.
  ASSERT_TRUE(in) << path;
  const std::vector<std::uint8_t> golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compared inside EXPECT_TRUE so that a mismatch prints the path and not two whole byte arrays.
  EXPECT_TRUE(ours == golden) << "the grid PDF differs from " << path;
}

}  // namespace
}  // namespace quillora
