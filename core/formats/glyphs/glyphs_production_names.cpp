/*
 * Works out the production name of a glyph from its code points or, failing those, from its name.
 * An encoded glyph takes the name of its first code point; any other has its suffix split off and
 * its base looked up through the caller's char_of, first whole and then, for a ligature, part by
 * part. Both ways end in production_name_for_char, which searches a sorted table and falls back to
 * a name made of hex digits. A name that cannot be resolved comes back unchanged, and no state is
 * kept between calls.
 */
#include "core/formats/glyphs/glyphs_production_names.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "core/glyphdata/glyph_names.h"

namespace quillora {
namespace {

// One table row. The rows must stay in ascending order of code_point, because
// production_name_for_char searches them by halving; a row out of place could be missed, and its
// character would then get a "uni" name.
struct ProductionRow {
  uint32_t code_point;
  const char* name;
};

// The code points whose production name in the Glyphs glyph data is a name
// of its own (mostly those of the Adobe Glyph List For New Fonts); every other
// character is named "uniXXXX" (or "uXXXXX" past the BMP). By code point.
constexpr ProductionRow kOwnNames[] = {
    {0x000D, "CR"}, {0x0020, "space"}, {0x0021, "exclam"}, {0x0022, "quotedbl"}, {0x0023, "numbersign"},
    {0x0024, "dollar"}, {0x0025, "percent"}, {0x0026, "ampersand"}, {0x0027, "quotesingle"}, {0x0028, "parenleft"},
    {0x0029, "parenright"}, {0x002A, "asterisk"}, {0x002B, "plus"}, {0x002C, "comma"}, {0x002D, "hyphen"},
    {0x002E, "period"}, {0x002F, "slash"}, {0x0030, "zero"}, {0x0031, "one"}, {0x0032, "two"}, {0x0033, "three"},
    {0x0034, "four"}, {0x0035, "five"}, {0x0036, "six"}, {0x0037, "seven"}, {0x0038, "eight"}, {0x0039, "nine"},
    {0x003A, "colon"}, {0x003B, "semicolon"}, {0x003C, "less"}, {0x003D, "equal"}, {0x003E, "greater"},
    {0x003F, "question"}, {0x0040, "at"}, {0x0041, "A"}, {0x0042, "B"}, {0x0043, "C"}, {0x0044, "D"},
    {0x0045, "E"}, {0x0046, "F"}, {0x0047, "G"}, {0x0048, "H"}, {0x0049, "I"}, {0x004A, "J"}, {0x004B, "K"},
    {0x004C, "L"}, {0x004D, "M"}, {0x004E, "N"}, {0x004F, "O"}, {0x0050, "P"}, {0x0051, "Q"}, {0x0052, "R"},
    {0x0053, "S"}, {0x0054, "T"}, {0x0055, "U"}, {0x0056, "V"}, {0x0057, "W"}, {0x0058, "X"}, {0x0059, "Y"},
    {0x005A, "Z"}, {0x005B, "bracketleft"}, {0x005C, "backslash"}, {0x005D, "bracketright"},
    {0x005E, "asciicircum"}, {0x005F, "underscore"}, {0x0060, "grave"}, {0x0061, "a"}, {0x0062, "b"},
    {0x0063, "c"}, {0x0064, "d"}, {0x0065, "e"}, {0x0066, "f"}, {0x0067, "g"}, {0x0068, "h"}, {0x0069, "i"},
    {0x006A, "j"}, {0x006B, "k"}, {0x006C, "l"}, {0x006D, "m"}, {0x006E, "n"}, {0x006F, "o"}, {0x0070, "p"},
    {0x0071, "q"}, {0x0072, "r"}, {0x0073, "s"}, {0x0074, "t"}, {0x0075, "u"}, {0x0076, "v"}, {0x0077, "w"},
    {0x0078, "x"}, {0x0079, "y"}, {0x007A, "z"}, {0x007B, "braceleft"}, {0x007C, "bar"}, {0x007D, "braceright"},
    {0x007E, "asciitilde"}, {0x007F, "DEL"}, {0x00A1, "exclamdown"}, {0x00A2, "cent"}, {0x00A3, "sterling"},
    {0x00A4, "currency"}, {0x00A5, "yen"}, {0x00A6, "brokenbar"}, {0x00A7, "section"}, {0x00A8, "dieresis"},
    {0x00A9, "copyright"}, {0x00AA, "ordfeminine"}, {0x00AB, "guillemotleft"}, {0x00AC, "logicalnot"},
    {0x00AE, "registered"}, {0x00AF, "macron"}, {0x00B0, "degree"}, {0x00B1, "plusminus"}, {0x00B4, "acute"},
    {0x00B6, "paragraph"}, {0x00B7, "periodcentered"}, {0x00B8, "cedilla"}, {0x00BA, "ordmasculine"},
    {0x00BB, "guillemotright"}, {0x00BC, "onequarter"}, {0x00BD, "onehalf"}, {0x00BE, "threequarters"},
    {0x00BF, "questiondown"}, {0x00C0, "Agrave"}, {0x00C1, "Aacute"}, {0x00C2, "Acircumflex"}, {0x00C3, "Atilde"},
    {0x00C4, "Adieresis"}, {0x00C5, "Aring"}, {0x00C6, "AE"}, {0x00C7, "Ccedilla"}, {0x00C8, "Egrave"},
    {0x00C9, "Eacute"}, {0x00CA, "Ecircumflex"}, {0x00CB, "Edieresis"}, {0x00CC, "Igrave"}, {0x00CD, "Iacute"},
    {0x00CE, "Icircumflex"}, {0x00CF, "Idieresis"}, {0x00D0, "Eth"}, {0x00D1, "Ntilde"}, {0x00D2, "Ograve"},
    {0x00D3, "Oacute"}, {0x00D4, "Ocircumflex"}, {0x00D5, "Otilde"}, {0x00D6, "Odieresis"}, {0x00D7, "multiply"},
    {0x00D8, "Oslash"}, {0x00D9, "Ugrave"}, {0x00DA, "Uacute"}, {0x00DB, "Ucircumflex"}, {0x00DC, "Udieresis"},
    {0x00DD, "Yacute"}, {0x00DE, "Thorn"}, {0x00DF, "germandbls"}, {0x00E0, "agrave"}, {0x00E1, "aacute"},
    {0x00E2, "acircumflex"}, {0x00E3, "atilde"}, {0x00E4, "adieresis"}, {0x00E5, "aring"}, {0x00E6, "ae"},
    {0x00E7, "ccedilla"}, {0x00E8, "egrave"}, {0x00E9, "eacute"}, {0x00EA, "ecircumflex"}, {0x00EB, "edieresis"},
    {0x00EC, "igrave"}, {0x00ED, "iacute"}, {0x00EE, "icircumflex"}, {0x00EF, "idieresis"}, {0x00F0, "eth"},
    {0x00F1, "ntilde"}, {0x00F2, "ograve"}, {0x00F3, "oacute"}, {0x00F4, "ocircumflex"}, {0x00F5, "otilde"},
    {0x00F6, "odieresis"}, {0x00F7, "divide"}, {0x00F8, "oslash"}, {0x00F9, "ugrave"}, {0x00FA, "uacute"},
    {0x00FB, "ucircumflex"}, {0x00FC, "udieresis"}, {0x00FD, "yacute"}, {0x00FE, "thorn"}, {0x00FF, "ydieresis"},
    {0x0100, "Amacron"}, {0x0101, "amacron"}, {0x0102, "Abreve"}, {0x0103, "abreve"}, {0x0104, "Aogonek"},
    {0x0105, "aogonek"}, {0x0106, "Cacute"}, {0x0107, "cacute"}, {0x0108, "Ccircumflex"}, {0x0109, "ccircumflex"},
    {0x010A, "Cdotaccent"}, {0x010B, "cdotaccent"}, {0x010C, "Ccaron"}, {0x010D, "ccaron"}, {0x010E, "Dcaron"},
    {0x010F, "dcaron"}, {0x0110, "Dcroat"}, {0x0111, "dcroat"}, {0x0112, "Emacron"}, {0x0113, "emacron"},
    {0x0114, "Ebreve"}, {0x0115, "ebreve"}, {0x0116, "Edotaccent"}, {0x0117, "edotaccent"}, {0x0118, "Eogonek"},
    {0x0119, "eogonek"}, {0x011A, "Ecaron"}, {0x011B, "ecaron"}, {0x011C, "Gcircumflex"}, {0x011D, "gcircumflex"},
    {0x011E, "Gbreve"}, {0x011F, "gbreve"}, {0x0120, "Gdotaccent"}, {0x0121, "gdotaccent"},
    {0x0124, "Hcircumflex"}, {0x0125, "hcircumflex"}, {0x0126, "Hbar"}, {0x0127, "hbar"}, {0x0128, "Itilde"},
    {0x0129, "itilde"}, {0x012A, "Imacron"}, {0x012B, "imacron"}, {0x012C, "Ibreve"}, {0x012D, "ibreve"},
    {0x012E, "Iogonek"}, {0x012F, "iogonek"}, {0x0130, "Idotaccent"}, {0x0131, "dotlessi"}, {0x0132, "IJ"},
    {0x0133, "ij"}, {0x0134, "Jcircumflex"}, {0x0135, "jcircumflex"}, {0x0138, "kgreenlandic"}, {0x0139, "Lacute"},
    {0x013A, "lacute"}, {0x013D, "Lcaron"}, {0x013E, "lcaron"}, {0x013F, "Ldot"}, {0x0140, "ldot"},
    {0x0141, "Lslash"}, {0x0142, "lslash"}, {0x0143, "Nacute"}, {0x0144, "nacute"}, {0x0147, "Ncaron"},
    {0x0148, "ncaron"}, {0x0149, "napostrophe"}, {0x014A, "Eng"}, {0x014B, "eng"}, {0x014C, "Omacron"},
    {0x014D, "omacron"}, {0x014E, "Obreve"}, {0x014F, "obreve"}, {0x0150, "Ohungarumlaut"},
    {0x0151, "ohungarumlaut"}, {0x0152, "OE"}, {0x0153, "oe"}, {0x0154, "Racute"}, {0x0155, "racute"},
    {0x0158, "Rcaron"}, {0x0159, "rcaron"}, {0x015A, "Sacute"}, {0x015B, "sacute"}, {0x015C, "Scircumflex"},
    {0x015D, "scircumflex"}, {0x015E, "Scedilla"}, {0x015F, "scedilla"}, {0x0160, "Scaron"}, {0x0161, "scaron"},
    {0x0164, "Tcaron"}, {0x0165, "tcaron"}, {0x0166, "Tbar"}, {0x0167, "tbar"}, {0x0168, "Utilde"},
    {0x0169, "utilde"}, {0x016A, "Umacron"}, {0x016B, "umacron"}, {0x016C, "Ubreve"}, {0x016D, "ubreve"},
    {0x016E, "Uring"}, {0x016F, "uring"}, {0x0170, "Uhungarumlaut"}, {0x0171, "uhungarumlaut"},
    {0x0172, "Uogonek"}, {0x0173, "uogonek"}, {0x0174, "Wcircumflex"}, {0x0175, "wcircumflex"},
    {0x0176, "Ycircumflex"}, {0x0177, "ycircumflex"}, {0x0178, "Ydieresis"}, {0x0179, "Zacute"},
    {0x017A, "zacute"}, {0x017B, "Zdotaccent"}, {0x017C, "zdotaccent"}, {0x017D, "Zcaron"}, {0x017E, "zcaron"},
    {0x017F, "longs"}, {0x0192, "florin"}, {0x01A0, "Ohorn"}, {0x01A1, "ohorn"}, {0x01AF, "Uhorn"},
    {0x01B0, "uhorn"}, {0x01E6, "Gcaron"}, {0x01E7, "gcaron"}, {0x01FA, "Aringacute"}, {0x01FB, "aringacute"},
    {0x01FC, "AEacute"}, {0x01FD, "aeacute"}, {0x01FE, "Oslashacute"}, {0x01FF, "oslashacute"},
    {0x02C6, "circumflex"}, {0x02C7, "caron"}, {0x02D8, "breve"}, {0x02D9, "dotaccent"}, {0x02DA, "ring"},
    {0x02DB, "ogonek"}, {0x02DC, "tilde"}, {0x02DD, "hungarumlaut"}, {0x0300, "gravecomb"}, {0x0301, "acutecomb"},
    {0x0303, "tildecomb"}, {0x0309, "hookabovecomb"}, {0x0323, "dotbelowcomb"}, {0x0384, "tonos"},
    {0x0385, "dieresistonos"}, {0x0386, "Alphatonos"}, {0x0387, "anoteleia"}, {0x0388, "Epsilontonos"},
    {0x0389, "Etatonos"}, {0x038A, "Iotatonos"}, {0x038C, "Omicrontonos"}, {0x038E, "Upsilontonos"},
    {0x038F, "Omegatonos"}, {0x0390, "iotadieresistonos"}, {0x0391, "Alpha"}, {0x0392, "Beta"}, {0x0393, "Gamma"},
    {0x0395, "Epsilon"}, {0x0396, "Zeta"}, {0x0397, "Eta"}, {0x0398, "Theta"}, {0x0399, "Iota"}, {0x039A, "Kappa"},
    {0x039B, "Lambda"}, {0x039C, "Mu"}, {0x039D, "Nu"}, {0x039E, "Xi"}, {0x039F, "Omicron"}, {0x03A0, "Pi"},
    {0x03A1, "Rho"}, {0x03A3, "Sigma"}, {0x03A4, "Tau"}, {0x03A5, "Upsilon"}, {0x03A6, "Phi"}, {0x03A7, "Chi"},
    {0x03A8, "Psi"}, {0x03AA, "Iotadieresis"}, {0x03AB, "Upsilondieresis"}, {0x03AC, "alphatonos"},
    {0x03AD, "epsilontonos"}, {0x03AE, "etatonos"}, {0x03AF, "iotatonos"}, {0x03B0, "upsilondieresistonos"},
    {0x03B1, "alpha"}, {0x03B2, "beta"}, {0x03B3, "gamma"}, {0x03B4, "delta"}, {0x03B5, "epsilon"},
    {0x03B6, "zeta"}, {0x03B7, "eta"}, {0x03B8, "theta"}, {0x03B9, "iota"}, {0x03BA, "kappa"}, {0x03BB, "lambda"},
    {0x03BD, "nu"}, {0x03BE, "xi"}, {0x03BF, "omicron"}, {0x03C0, "pi"}, {0x03C1, "rho"}, {0x03C3, "sigma"},
    {0x03C4, "tau"}, {0x03C5, "upsilon"}, {0x03C6, "phi"}, {0x03C7, "chi"}, {0x03C8, "psi"}, {0x03C9, "omega"},
    {0x03CA, "iotadieresis"}, {0x03CB, "upsilondieresis"}, {0x03CC, "omicrontonos"}, {0x03CD, "upsilontonos"},
    {0x03CE, "omegatonos"}, {0x1E80, "Wgrave"}, {0x1E81, "wgrave"}, {0x1E82, "Wacute"}, {0x1E83, "wacute"},
    {0x1E84, "Wdieresis"}, {0x1E85, "wdieresis"}, {0x1EF2, "Ygrave"}, {0x1EF3, "ygrave"}, {0x2012, "figuredash"},
    {0x2013, "endash"}, {0x2014, "emdash"}, {0x2017, "underscoredbl"}, {0x2018, "quoteleft"},
    {0x2019, "quoteright"}, {0x201A, "quotesinglbase"}, {0x201B, "quotereversed"}, {0x201C, "quotedblleft"},
    {0x201D, "quotedblright"}, {0x201E, "quotedblbase"}, {0x2020, "dagger"}, {0x2021, "daggerdbl"},
    {0x2022, "bullet"}, {0x2024, "onedotenleader"}, {0x2025, "twodotenleader"}, {0x2026, "ellipsis"},
    {0x2030, "perthousand"}, {0x2032, "minute"}, {0x2033, "second"}, {0x2039, "guilsinglleft"},
    {0x203A, "guilsinglright"}, {0x203C, "exclamdbl"}, {0x2044, "fraction"}, {0x20A1, "colonmonetary"},
    {0x20A3, "franc"}, {0x20A4, "lira"}, {0x20A7, "peseta"}, {0x20AB, "dong"}, {0x20AC, "Euro"},
    {0x2118, "weierstrass"}, {0x211E, "prescription"}, {0x2122, "trademark"}, {0x212E, "estimated"},
    {0x215B, "oneeighth"}, {0x215C, "threeeighths"}, {0x215D, "fiveeighths"}, {0x215E, "seveneighths"},
    {0x2190, "arrowleft"}, {0x2191, "arrowup"}, {0x2192, "arrowright"}, {0x2193, "arrowdown"},
    {0x2194, "arrowboth"}, {0x2195, "arrowupdn"}, {0x21A8, "arrowupdnbse"}, {0x21B5, "carriagereturn"},
    {0x21D0, "arrowdblleft"}, {0x21D1, "arrowdblup"}, {0x21D2, "arrowdblright"}, {0x21D3, "arrowdbldown"},
    {0x21D4, "arrowdblboth"}, {0x2200, "universal"}, {0x2202, "partialdiff"}, {0x2203, "existential"},
    {0x2205, "emptyset"}, {0x2207, "gradient"}, {0x2208, "element"}, {0x2209, "notelement"}, {0x220B, "suchthat"},
    {0x220F, "product"}, {0x2211, "summation"}, {0x2212, "minus"}, {0x2217, "asteriskmath"}, {0x221A, "radical"},
    {0x221D, "proportional"}, {0x221E, "infinity"}, {0x221F, "orthogonal"}, {0x2220, "angle"},
    {0x2227, "logicaland"}, {0x2228, "logicalor"}, {0x2229, "intersection"}, {0x222A, "union"},
    {0x222B, "integral"}, {0x2234, "therefore"}, {0x223C, "similar"}, {0x2245, "congruent"},
    {0x2248, "approxequal"}, {0x2260, "notequal"}, {0x2261, "equivalence"}, {0x2264, "lessequal"},
    {0x2265, "greaterequal"}, {0x2282, "propersubset"}, {0x2283, "propersuperset"}, {0x2284, "notsubset"},
    {0x2286, "reflexsubset"}, {0x2287, "reflexsuperset"}, {0x2295, "circleplus"}, {0x2297, "circlemultiply"},
    {0x22C5, "dotmath"}, {0x2302, "house"}, {0x2310, "revlogicalnot"}, {0x2320, "integraltp"},
    {0x2321, "integralbt"}, {0x2329, "angleleft"}, {0x232A, "angleright"}, {0x2580, "upblock"},
    {0x2584, "dnblock"}, {0x2588, "block"}, {0x258C, "lfblock"}, {0x2590, "rtblock"}, {0x2591, "ltshade"},
    {0x2592, "shade"}, {0x2593, "dkshade"}, {0x25A0, "filledbox"}, {0x25AC, "filledrect"}, {0x25B2, "triagup"},
    {0x25BA, "triagrt"}, {0x25BC, "triagdn"}, {0x25C4, "triaglf"}, {0x25CA, "lozenge"}, {0x25CB, "circle"},
    {0x25D8, "invbullet"}, {0x25D9, "invcircle"}, {0x25E6, "openbullet"}, {0x263A, "smileface"},
    {0x263B, "invsmileface"}, {0x263C, "sun"}, {0x2640, "female"}, {0x2642, "male"}, {0x2660, "spade"},
    {0x2663, "club"}, {0x2665, "heart"}, {0x2666, "diamond"}, {0x266A, "musicalnote"}, {0x266B, "musicalnotedbl"},
    {0xFB01, "fi"}, {0xFB02, "fl"},
};

// Pads to four digits up to 0xFFFF and writes five or more above it: 0x301 gives "uni0301",
// 0x1F600 gives "u1F600". The ligature code relies on the first form being "uni" plus exactly four
// digits.
std::string uni_name(uint32_t cp) {
  // Room enough for any 32-bit value: "u", eight hex digits and the closing null take ten
  // characters.
  char text[16];
  std::snprintf(text, sizeof text, cp <= 0xFFFF ? "uni%04X" : "u%X", unsigned(cp));
  return text;
}

}  // namespace

// Gives a name for any value, with no check that it is a valid character. 0x0041 has a row and
// gives "A"; 0x0122 has none and gives "uni0122".
std::string production_name_for_char(uint32_t cp) {
  const auto* end = std::end(kOwnNames);
  // Finds the first row whose code point is not below cp. For 0x0122 that is the row of 0x0124,
  // which is why the match has to be confirmed afterwards.
  const auto* it = std::lower_bound(std::begin(kOwnNames), end, cp,
                                    [](const ProductionRow& row, uint32_t c) { return row.code_point < c; });
  // The end test comes first, since a value above the last row, such as 0x1F600, leaves `it` past
  // the table, where it must not be read.
  if (it != end && it->code_point == cp) return it->name;
  return uni_name(cp);
}

// Tries three sources in turn: the glyph's own code points, the whole base name, then the parts of
// a ligature. char_of gives the character for a name, or nothing; it is called just for glyphs
// without code points, so an encoded glyph does not depend on it.
std::string glyphs_production_name(std::string_view name, std::span<const uint32_t> unicodes,
                                   const std::function<std::optional<uint32_t>(std::string_view)>& char_of) {
  // Where a glyph has several code points the first one decides, and of its present name just the
  // suffix matters: "Gcommaaccent.ss01" at 0x0122 becomes "uni0122.ss01".
  if (!unicodes.empty()) {
    // A dot at position 0, as in ".notdef", starts the name itself and is not taken as a suffix
    // below.
    const std::size_t dot = name.find('.');
    // A glyph with a code point and a suffix ("A.alt" encoded) keeps its suffix.
    return production_name_for_char(unicodes.front()) + std::string(dot == std::string_view::npos || dot == 0 ? "" : name.substr(dot));
  }
  // Searching from position 1 keeps a leading dot in the base, so ".notdef" stays whole instead of
  // becoming an empty base with a suffix.
  const std::size_t dot = name.find('.', 1);
  const std::string_view base = name.substr(0, dot);
  // The suffix runs from the first dot to the end, so "a.sc.alt" splits into "a" and ".sc.alt". It
  // plays no part in the lookups and is put back unchanged.
  const std::string suffix(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
  // The whole base is tried before any splitting, so a name with an underscore that char_of knows
  // as one character is not taken for a ligature.
  if (auto cp = char_of(base)) return production_name_for_char(*cp) + suffix;
  // Without an underscore there are no parts to try, so the name is returned as it came, suffix
  // included. Past this line the base holds at least one underscore, which the comparison of dash
  // and underscore below relies on.
  if (base.find('_') == std::string_view::npos) return std::string(name);
  // A ligature: each part by its character. A part the glyph data does not
  // name (a "uniXXXX" part included) leaves the whole name as it is; where
  // one part has no name of its own, every part is written by its code point
  // in one "uniXXXX…" name ("brevecomb_acutecomb" → "uni03060301"), else the
  // parts' names are joined ("f_f_i"). A script tag ends the whole name
  // ("lam_alef-ar") and belongs to every part.
  const std::size_t dash = base.rfind('-');
  // A hyphen counts as the tag of the whole name just when it follows the last underscore. In
  // "lam_alef-ar" the hyphen is at 8 and the underscore at 3, so "-ar" is the tag; in
  // "lam-ar_alef" the hyphen belongs to the first part alone.
  const bool tagged = dash != std::string_view::npos && dash > base.rfind('_');
  const std::string_view tag = tagged ? base.substr(dash) : std::string_view();
  // The tag is cut off before splitting and given back to the parts one by one, so "lam_alef-ar"
  // is looked up as "lam-ar" and "alef-ar".
  const std::string_view joined = tagged ? base.substr(0, dash) : base;
  std::vector<std::string> parts;
  // Runs parallel to `parts`: entry i is the character that part i was named from. Both are filled
  // because the choice between the two spellings can be made just after the last part is known.
  std::vector<uint32_t> chars;
  bool some_uni = false;
  // The bound is inclusive so that an underscore at the end yields one more, empty part. "f_"
  // therefore gives "f" and an empty part and is refused below, instead of passing as a plain "f".
  for (std::size_t at = 0; at <= joined.size();) {
    const std::size_t end = std::min(joined.find('_', at), joined.size());
    // A part that has a hyphen already keeps its own tag: "lam-ar_alef-ar" gives "lam-ar" as it is
    // and "alef" with "-ar" added.
    const std::string part = std::string(joined.substr(at, end - at)) +
                             std::string(joined.substr(at, end - at).find('-') == std::string_view::npos ? tag : "");
    // Empty parts and parts already in "uni" form count as unresolved without asking char_of. An
    // untagged name that begins with an underscore has an empty first part and so ends up
    // unchanged.
    auto cp = part.empty() || is_uni_name(part) ? std::nullopt : char_of(part);
    // One unresolved part gives up the whole conversion; the full input name is returned, suffix
    // and tag included, never a mix of old and new parts.
    if (!cp) return std::string(name);
    parts.push_back(production_name_for_char(*cp));
    chars.push_back(*cp);
    // Comparing with uni_name shows whether the table had a row for this character. Once true it
    // stays true, so a single such part changes how the whole ligature is written.
    some_uni = some_uni || parts.back() == uni_name(*cp);
    // Steps over the underscore. For the last part `end` is the length, so this goes one past it
    // and ends the loop.
    at = end + 1;
  }
  std::string out;
  // Code points above 0xFFFF need more than four digits, and in a joined "uni" name, read in
  // groups of four, they could not be told apart.
  const bool all_bmp = std::all_of(chars.begin(), chars.end(), [](uint32_t c) { return c <= 0xFFFF; });
  if (some_uni && all_bmp) {
    out = "uni";
    // Dropping the first three characters leaves the four digits. With char_of giving 0x0644 and
    // 0x0627 for the parts of "lam_alef-ar", the result is "uni06440627"; the script tag does not
    // come back.
    for (uint32_t c : chars) out += uni_name(c).substr(3);
  } else {
    // Also reached when some part has no name of its own but another lies above 0xFFFF. Each part
    // then keeps its own form, so 0x0306 and 0x1F600 give "uni0306_u1F600".
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "_" : "") + parts[i];
  }
  // The suffix goes on once, after the joined name and not after each part:
  // "brevecomb_acutecomb.case" ends as "uni03060301.case".
  return out + suffix;
}

}  // namespace quillora
