/*
 * Turns a set name into a list of code points, mostly from inclusive ranges written out in the
 * code. Two sets also draw on the glyph name tables and one on the language data, so their content
 * follows those tables. A name that matches no branch, such as the latin that composites.cpp asks
 * for, reaches the default set.
 */
#include "core/glyphdata/charsets.h"

#include <algorithm>
#include <initializer_list>

#include "core/glyphdata/glyph_names.h"
#include "core/glyphdata/langues/languages.h"

namespace quillora {
namespace {

// Both ends are included; hi must be below the largest uint32_t, or the loop would never end.
void add_range(std::vector<uint32_t>& out, uint32_t lo, uint32_t hi) {
  for (uint32_t cp = lo; cp <= hi; ++cp) out.push_back(cp);
}

void add(std::vector<uint32_t>& out, std::initializer_list<uint32_t> cps) { out.insert(out.end(), cps); }

std::vector<uint32_t> default_latin() {
  std::vector<uint32_t> out;
  add_range(out, 0x0020, 0x007E);
  add_range(out, 0x00A0, 0x00FF);
  add_range(out, 0x0100, 0x017F);
  add(out, {0x0218, 0x0219, 0x021A, 0x021B, 0x0237, 0x02C6, 0x02C7, 0x02D8, 0x02D9, 0x02DA, 0x02DB, 0x02DC,
            0x02DD});
  add(out, {0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308, 0x030A, 0x030B, 0x030C, 0x0326,
            0x0327, 0x0328});
  add(out, {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026,
            0x2030, 0x2039, 0x203A, 0x2044, 0x20AC, 0x2122, 0x2212});
  // The soft hyphen, the middle-dot L forms, ŉ and the long s are left out.
  std::erase_if(out, [](uint32_t cp) {
    return cp == 0x00AD || cp == 0x013F || cp == 0x0140 || cp == 0x0149 || cp == 0x017F;
  });
  return out;
}

}  // namespace

std::vector<uint32_t> charset_chars(std::string_view name) {
  std::vector<uint32_t> out;
  if (name == "upper") {
    add_range(out, 'A', 'Z');
    out.push_back(0x20);
  } else if (name == "lower") {
    add_range(out, 'a', 'z');
    out.push_back(0x20);
  } else if (name == "ascii") {
    add_range(out, 0x20, 0x7E);
  } else if (name == "digits") {
    add_range(out, '0', '9');
  } else if (name == "latin1") {
    add_range(out, 0x20, 0x7E);
    add_range(out, 0xA0, 0xFF);
    // The 95 ASCII and 96 Latin-1 characters less the soft hyphen leave 190.
    std::erase(out, 0xADu);
  } else if (name == "greek") {
    add(out, {0x037E, 0x0384, 0x0385, 0x0386, 0x0387});
    add_range(out, 0x0388, 0x038A);
    out.push_back(0x038C);
    add_range(out, 0x038E, 0x03A1);
    // The ranges step over U+03A2, which Unicode leaves unassigned, as it does U+038B and U+038D.
    add_range(out, 0x03A3, 0x03CE);
    out.push_back(0x0308);
  } else if (name == "cyrillic") {
    add_range(out, 0x0400, 0x045F);
    add(out, {0x0490, 0x0491, 0x2116, 0x0306, 0x0308});
  } else if (name == "latin-ext") {
    add_range(out, 0x0100, 0x024F);
    for (const NameRow& row : basic_glyph_names())
      if (row.code_point >= 0x0300 && row.code_point <= 0x036F) out.push_back(row.code_point);
  } else if (name == "symbols") {
    for (auto tables : {basic_glyph_names(), extended_glyph_names()})
      for (const NameRow& row : tables)
        if (row.code_point >= 0x2000 && row.code_point <= 0xFAFF && !(row.code_point >= 0x200B && row.code_point <= 0x200F))
          out.push_back(row.code_point);
    // A code point may occur in both tables; sorting brings equal values together, which unique
    // needs to drop repeats.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  } else if (name == "vietnamese") {
    // Without the language vi, the set is only the marks and the dong sign added below.
    if (const Language* vi = language_by_name("vi")) out = language_chars(*vi);
    add(out, {0x0300, 0x0301, 0x0302, 0x0303, 0x0306, 0x0309, 0x031B, 0x0323, 0x20AB});
  } else {
    out = default_latin();
  }
  return out;
}

}  // namespace quillora
