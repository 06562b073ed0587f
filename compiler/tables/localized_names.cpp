/*
 * Turns names given per language into the platform records of a font's name table. A language tag
 * is looked up in sorted tables for its Windows or Macintosh id; Windows text becomes UTF-16, and
 * Macintosh text becomes bytes of the encoding chosen by script and language. LocalizedNameTable
 * collects the records, hands out name ids and reuses an id that already holds the wanted records.
 * Text that gets no Macintosh record can go into a Unicode record instead, whose language id is an
 * index into the tag list that ltag() writes out.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <tuple>

#include "compiler/tables/localized_names.h"
#include "compiler/tables/tables.h"
#include "compiler/ttf/byte_writer.h"

namespace quillora::compiler {

// The characters of bytes 0x80 to 0xFF: the one at index i belongs to byte 0x80 + i, so U+00E9 at
// index 14 is byte 0x8E. The Icelandic, Turkish, Croatian and Romanian encodings are made by
// patching a copy of this table, so a change here reaches them too.
const char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

namespace {

// One row of a language table. code_of searches these tables by halves, so rows must stay sorted
// by tag in byte order, where a hyphen comes before letters: "ar-ye" stands before "arn". Tags
// must be lower case, or they will not be found.
struct LanguageCode {
  std::string_view tag;
  uint16_t code;
};

// One replacement in a copy of Mac Roman. The byte must be 0x80 or more, because roman_with
// subtracts 0x80 to get the index.
struct ByteChar {
  uint8_t byte;
  char16_t character;
};

// BCP 47 language tag (lower case) → Windows language ID.
constexpr LanguageCode kWindowsLanguages[] = {
    {"aeb", 0x1C01}, {"af", 0x0436}, {"am", 0x045E}, {"ar", 0x0C01}, {"ar-ae", 0x3801}, {"ar-bh", 0x3C01},
    {"ar-dz", 0x1401}, {"ar-iq", 0x0801}, {"ar-jo", 0x2C01}, {"ar-kw", 0x3401}, {"ar-lb", 0x3001},
    {"ar-ly", 0x1001}, {"ar-om", 0x2001}, {"ar-qa", 0x4001}, {"ar-sa", 0x0401}, {"ar-sy", 0x2801},
    {"ar-ye", 0x2401}, {"arn", 0x047A}, {"ary", 0x1801}, {"as", 0x044D}, {"az", 0x042C}, {"az-cyrl", 0x082C},
    {"ba", 0x046D}, {"be", 0x0423}, {"bg", 0x0402}, {"bn", 0x0845}, {"bn-in", 0x0445}, {"bo", 0x0451},
    {"br", 0x047E}, {"bs", 0x141A}, {"bs-cyrl", 0x201A}, {"ca", 0x0403}, {"co", 0x0483}, {"cs", 0x0405},
    {"cy", 0x0452}, {"da", 0x0406}, {"de", 0x0407}, {"de-at", 0x0C07}, {"de-ch", 0x0807}, {"de-li", 0x1407},
    {"de-lu", 0x1007}, {"dsb", 0x082E}, {"dv", 0x0465}, {"el", 0x0408}, {"en", 0x0409}, {"en-029", 0x2409},
    {"en-au", 0x0C09}, {"en-bz", 0x2809}, {"en-ca", 0x1009}, {"en-gb", 0x0809}, {"en-ie", 0x1809},
    {"en-in", 0x4009}, {"en-jm", 0x2009}, {"en-my", 0x4409}, {"en-nz", 0x1409}, {"en-ph", 0x3409},
    {"en-sg", 0x4809}, {"en-tt", 0x2C09}, {"en-za", 0x1C09}, {"en-zw", 0x3009}, {"es", 0x040A},
    {"es-ar", 0x2C0A}, {"es-bo", 0x400A}, {"es-cl", 0x340A}, {"es-co", 0x240A}, {"es-cr", 0x140A},
    {"es-do", 0x1C0A}, {"es-ec", 0x300A}, {"es-gt", 0x100A}, {"es-hn", 0x480A}, {"es-mx", 0x080A},
    {"es-ni", 0x4C0A}, {"es-pa", 0x180A}, {"es-pe", 0x280A}, {"es-pr", 0x500A}, {"es-py", 0x3C0A},
    {"es-sv", 0x440A}, {"es-us", 0x540A}, {"es-uy", 0x380A}, {"es-ve", 0x200A}, {"et", 0x0425},
    {"eu", 0x042D}, {"fi", 0x040B}, {"fil", 0x0464}, {"fo", 0x0438}, {"fr", 0x040C}, {"fr-be", 0x080C},
    {"fr-ca", 0x0C0C}, {"fr-ch", 0x100C}, {"fr-lu", 0x140C}, {"fr-mc", 0x180C}, {"fy", 0x0462},
    {"ga", 0x083C}, {"gl", 0x0456}, {"gsw", 0x0484}, {"gu", 0x0447}, {"ha", 0x0468}, {"he", 0x040D},
    {"hi", 0x0439}, {"hr", 0x041A}, {"hr-ba", 0x101A}, {"hsb", 0x042E}, {"hu", 0x040E}, {"hy", 0x042B},
    {"id", 0x0421}, {"ig", 0x0470}, {"ii", 0x0478}, {"is", 0x040F}, {"it", 0x0410}, {"it-ch", 0x0810},
    {"iu", 0x045D}, {"iu-latn", 0x085D}, {"ja", 0x0411}, {"ka", 0x0437}, {"kk", 0x043F}, {"kl", 0x046F},
    {"km", 0x0453}, {"kn", 0x044B}, {"ko", 0x0412}, {"kok", 0x0457}, {"ky", 0x0440}, {"lb", 0x046E},
    {"lo", 0x0454}, {"lt", 0x0427}, {"lv", 0x0426}, {"mi", 0x0481}, {"mk", 0x042F}, {"ml", 0x044C},
    {"mn", 0x0450}, {"mn-cn", 0x0850}, {"moh", 0x047C}, {"mr", 0x044E}, {"ms", 0x043E}, {"ms-bn", 0x083E},
    {"mt", 0x043A}, {"nb", 0x0414}, {"ne", 0x0461}, {"nl", 0x0413}, {"nl-be", 0x0813}, {"nn", 0x0814},
    {"nso", 0x046C}, {"oc", 0x0482}, {"or", 0x0448}, {"pa", 0x0446}, {"pl", 0x0415}, {"prs", 0x048C},
    {"ps", 0x0463}, {"pt", 0x0416}, {"pt-pt", 0x0816}, {"qu", 0x0C6B}, {"qu-bo", 0x046B}, {"qu-ec", 0x086B},
    {"quc", 0x0486}, {"rm", 0x0417}, {"ro", 0x0418}, {"ru", 0x0419}, {"rw", 0x0487}, {"sa", 0x044F},
    {"sah", 0x0485}, {"se", 0x043B}, {"se-fi", 0x0C3B}, {"se-se", 0x083B}, {"si", 0x045B}, {"sk", 0x041B},
    {"sl", 0x0424}, {"sma-no", 0x183B}, {"smj", 0x143B}, {"smj-no", 0x103B}, {"smn", 0x243B}, {"sms", 0x1C3B},
    {"sq", 0x041C}, {"sr", 0x0C1A}, {"sr-cyrl-ba", 0x1C1A}, {"sr-latn", 0x081A}, {"sr-latn-ba", 0x181A},
    {"sv", 0x041D}, {"sv-fi", 0x081D}, {"sw", 0x0441}, {"syr", 0x045A}, {"ta", 0x0449}, {"te", 0x044A},
    {"tg", 0x0428}, {"th", 0x041E}, {"tk", 0x0442}, {"tn", 0x0432}, {"tr", 0x041F}, {"tt", 0x0444},
    {"tzm", 0x085F}, {"ug", 0x0480}, {"uk", 0x0422}, {"ur", 0x0420}, {"uz", 0x0443}, {"uz-cyrl", 0x0843},
    {"vi", 0x042A}, {"wo", 0x0488}, {"xh", 0x0434}, {"yo", 0x046A}, {"zh", 0x0804}, {"zh-hk", 0x0C04},
    {"zh-mo", 0x1404}, {"zh-sg", 0x1004}, {"zh-tw", 0x0404}, {"zu", 0x0435},
};
// BCP 47 language tag (lower case) → Macintosh language ID.
constexpr LanguageCode kMacLanguages[] = {
    {"af", 141}, {"am", 85}, {"ar", 12}, {"as", 68}, {"ay", 134}, {"az", 150}, {"az-arab", 50},
    {"az-cyrl", 49}, {"be", 46}, {"bg", 44}, {"bn", 67}, {"bo", 63}, {"br", 142}, {"ca", 130}, {"cy", 128},
    {"cz", 38}, {"da", 7}, {"de", 2}, {"dz", 137}, {"el", 14}, {"el-polyton", 148}, {"en", 0}, {"eo", 94},
    {"es", 6}, {"et", 27}, {"eu", 129}, {"fa", 31}, {"fi", 13}, {"fo", 30}, {"fr", 1}, {"ga", 146},
    {"gd", 144}, {"gl", 140}, {"gn", 133}, {"gu", 69}, {"gv", 145}, {"he", 10}, {"hi", 21}, {"hr", 18},
    {"hu", 26}, {"hy", 51}, {"id", 81}, {"is", 15}, {"it", 3}, {"iu", 143}, {"ja", 11}, {"jv", 138},
    {"ka", 52}, {"kk", 48}, {"kl", 149}, {"km", 78}, {"kn", 73}, {"ko", 23}, {"ks", 60}, {"ku", 61},
    {"ky", 54}, {"la", 131}, {"lo", 79}, {"lt", 24}, {"lv", 28}, {"mg", 93}, {"mk", 43}, {"ml", 72},
    {"mn", 58}, {"mn-cn", 57}, {"mo", 53}, {"mr", 66}, {"ms", 83}, {"ms-arab", 84}, {"mt", 16}, {"my", 77},
    {"ne", 64}, {"nl", 4}, {"nl-be", 34}, {"nn", 151}, {"no", 9}, {"ny", 92}, {"om", 87}, {"or", 71},
    {"pa", 70}, {"pl", 25}, {"ps", 59}, {"pt", 8}, {"qu", 132}, {"rn", 91}, {"ro", 37}, {"ru", 32},
    {"rw", 90}, {"sa", 65}, {"sd", 62}, {"se", 29}, {"si", 76}, {"sk", 39}, {"sl", 40}, {"so", 88},
    {"sq", 36}, {"sr", 42}, {"su", 139}, {"sv", 5}, {"sw", 89}, {"ta", 74}, {"te", 75}, {"tg", 55},
    {"th", 22}, {"ti", 86}, {"tk", 56}, {"tl", 82}, {"to", 147}, {"tr", 17}, {"tt", 135}, {"ug", 136},
    {"uk", 45}, {"ur", 20}, {"uz", 47}, {"vi", 80}, {"yi", 41}, {"zh", 33}, {"zh-hant", 19},
};
// Macintosh language ID → the script (encoding ID) of its records.
constexpr uint8_t kMacScriptOfLanguage[152] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1, 4, 0, 6, 0, 0, 0, 0, 2, 4, 9, 21, 3,
    29, 29, 29, 29, 29, 0, 0, 4, 7, 25, 0, 0, 0, 0, 29, 29, 0, 5, 7, 7, 7, 7, 7, 7,
    7, 7, 4, 24, 23, 7, 7, 7, 7, 27, 7, 4, 4, 4, 4, 26, 9, 9, 9, 13, 13, 11, 10, 12,
    17, 16, 14, 15, 18, 19, 20, 22, 30, 0, 0, 0, 4, 28, 28, 28, 0, 0, 0, 0, 0, 0, 0, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 7, 4, 26, 0, 0, 0, 0, 0, 28,
    0, 0, 0, 0, 6, 0, 0, 0,
};
// The characters of bytes 0x80 to 0xFF of the Macintosh encodings.
constexpr char16_t kMacLatin2[128] = {
    0x00C4, 0x0100, 0x0101, 0x00C9, 0x0104, 0x00D6, 0x00DC, 0x00E1, 0x0105, 0x010C, 0x00E4, 0x010D,
    0x0106, 0x0107, 0x00E9, 0x0179, 0x017A, 0x010E, 0x00ED, 0x010F, 0x0112, 0x0113, 0x0116, 0x00F3,
    0x0117, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x011A, 0x011B, 0x00FC, 0x2020, 0x00B0, 0x0118, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x0119, 0x00A8, 0x2260, 0x0123, 0x012E,
    0x012F, 0x012A, 0x2264, 0x2265, 0x012B, 0x0136, 0x2202, 0x2211, 0x0142, 0x013B, 0x013C, 0x013D,
    0x013E, 0x0139, 0x013A, 0x0145, 0x0146, 0x0143, 0x00AC, 0x221A, 0x0144, 0x0147, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x0148, 0x0150, 0x00D5, 0x0151, 0x014C, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x014D, 0x0154, 0x0155, 0x0158, 0x2039, 0x203A, 0x0159, 0x0156,
    0x0157, 0x0160, 0x201A, 0x201E, 0x0161, 0x015A, 0x015B, 0x00C1, 0x0164, 0x0165, 0x00CD, 0x017D,
    0x017E, 0x016A, 0x00D3, 0x00D4, 0x016B, 0x016E, 0x00DA, 0x016F, 0x0170, 0x0171, 0x0172, 0x0173,
    0x00DD, 0x00FD, 0x0137, 0x017B, 0x0141, 0x017C, 0x0122, 0x02C7,
};
// A full upper half, not a list of changes: U+0391 at index 48 is byte 0xB0.
constexpr char16_t kMacGreek[128] = {
    0x00C4, 0x00B9, 0x00B2, 0x00C9, 0x00B3, 0x00D6, 0x00DC, 0x0385, 0x00E0, 0x00E2, 0x00E4, 0x0384,
    0x00A8, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00A3, 0x2122, 0x00EE, 0x00EF, 0x2022, 0x00BD,
    0x2030, 0x00F4, 0x00F6, 0x00A6, 0x20AC, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x0393, 0x0394, 0x0398,
    0x039B, 0x039E, 0x03A0, 0x00DF, 0x00AE, 0x00A9, 0x03A3, 0x03AA, 0x00A7, 0x2260, 0x00B0, 0x00B7,
    0x0391, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x0392, 0x0395, 0x0396, 0x0397, 0x0399, 0x039A, 0x039C,
    0x03A6, 0x03AB, 0x03A8, 0x03A9, 0x03AC, 0x039D, 0x00AC, 0x039F, 0x03A1, 0x2248, 0x03A4, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x03A5, 0x03A7, 0x0386, 0x0388, 0x0153, 0x2013, 0x2015, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x0389, 0x038A, 0x038C, 0x038E, 0x03AD, 0x03AE, 0x03AF, 0x03CC, 0x038F,
    0x03CD, 0x03B1, 0x03B2, 0x03C8, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03BE, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03CE, 0x03C1, 0x03C3, 0x03C4, 0x03B8, 0x03C9, 0x03C2,
    0x03C7, 0x03C5, 0x03B6, 0x03CA, 0x03CB, 0x0390, 0x03B0, 0x00AD,
};
// Not in code point order throughout: U+044F at index 95 is byte 0xDF, just before U+0430 at 0xE0.
// Bytes therefore have to be found by searching, not by arithmetic on the code point.
constexpr char16_t kMacCyrillic[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x2020, 0x00B0, 0x0490, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x0406, 0x00AE, 0x00A9, 0x2122, 0x0402, 0x0452, 0x2260, 0x0403, 0x0453,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x0456, 0x00B5, 0x0491, 0x0408, 0x0404, 0x0454, 0x0407, 0x0457,
    0x0409, 0x0459, 0x040A, 0x045A, 0x0458, 0x0405, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x040B, 0x045B, 0x040C, 0x045C, 0x0455, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x201E, 0x040E, 0x045E, 0x040F, 0x045F, 0x2116, 0x0401, 0x0451, 0x044F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x20AC,
};
// Icelandic: where it differs from Mac Roman (byte, character).
constexpr ByteChar kMacIcelandChanges[] = {
    {0xA0, 0x00DD}, {0xDC, 0x00D0}, {0xDD, 0x00F0}, {0xDE, 0x00DE}, {0xDF, 0x00FE}, {0xE0, 0x00FD},
};
// Turkish: where it differs from Mac Roman (byte, character).
constexpr ByteChar kMacTurkishChanges[] = {
    {0xDA, 0x011E}, {0xDB, 0x011F}, {0xDC, 0x0130}, {0xDD, 0x0131}, {0xDE, 0x015E}, {0xDF, 0x015F}, {0xF5, 0xF8A0},
};
// Croatian: where it differs from Mac Roman (byte, character).
constexpr ByteChar kMacCroatianChanges[] = {
    {0xA9, 0x0160}, {0xAE, 0x017D}, {0xB4, 0x2206}, {0xB9, 0x0161}, {0xBE, 0x017E}, {0xC6, 0x0106},
    {0xC8, 0x010C}, {0xD0, 0x0110}, {0xD8, 0xF8FF}, {0xD9, 0x00A9}, {0xDE, 0x00C6}, {0xDF, 0x00BB},
    {0xE0, 0x2013}, {0xE6, 0x0107}, {0xE8, 0x010D}, {0xF0, 0x0111}, {0xF9, 0x03C0}, {0xFA, 0x00CB},
    {0xFD, 0x00CA}, {0xFE, 0x00E6},
};
// Romanian: where it differs from Mac Roman (byte, character).
constexpr ByteChar kMacRomanianChanges[] = {
    {0xAE, 0x0102}, {0xAF, 0x0218}, {0xBE, 0x0103}, {0xBF, 0x0219}, {0xDE, 0x021A}, {0xDF, 0x021B},
};

// The lookup ignores letter case but otherwise needs the whole tag: "FR-ca" finds "fr-ca", while a
// region that is not listed does not fall back to its bare language.
template <size_t N>
std::optional<uint16_t> code_of(const LanguageCode (&table)[N], std::string_view language) {
  std::string lower(language);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which a plain char beyond ASCII may be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = std::lower_bound(std::begin(table), std::end(table), lower,
                                   [](const LanguageCode& e, const std::string& key) { return e.tag < key; });
  // lower_bound gives the first tag that is not smaller, which need not be equal: "frx" lands on
  // "fy" and must be refused.
  if (it == std::end(table) || it->tag != lower) return std::nullopt;
  return it->code;
}

// A Macintosh encoding: the characters of its high bytes; the low ones are ASCII.
struct MacEncoding {
  // Index i holds the character of byte 0x80 + i.
  std::array<char16_t, 128> high{};
};

// With a count of 0 the result is plain Mac Roman, and `changes` is not read, so it may be null.
MacEncoding roman_with(const ByteChar* changes, size_t count) {
  MacEncoding e;
  std::copy(std::begin(kMacRoman), std::end(kMacRoman), e.high.begin());
  // The Icelandic change {0xDC, 0x00D0} replaces the character at index 0x5C.
  for (size_t i = 0; i < count; ++i) e.high[changes[i].byte - 0x80] = changes[i].character;
  return e;
}

// Taking the array by reference with its size makes the compiler refuse a table that is not
// declared with 128 entries.
MacEncoding table_encoding(const char16_t (&high)[128]) {
  MacEncoding e;
  std::copy(std::begin(high), std::end(high), e.high.begin());
  return e;
}

// The encoding of a script and language, or none where only ASCII is written
// (the Chinese, Japanese and Korean encodings, and the scripts without one).
const MacEncoding* mac_encoding(uint16_t script, uint16_t language) {
  // Built once, on the first call, and kept for the life of the program, so the returned pointers
  // stay valid. C++ makes this initialisation safe when several threads arrive together.
  static const MacEncoding roman = roman_with(nullptr, 0);
  static const MacEncoding iceland = roman_with(kMacIcelandChanges, std::size(kMacIcelandChanges));
  static const MacEncoding turkish = roman_with(kMacTurkishChanges, std::size(kMacTurkishChanges));
  static const MacEncoding croatian = roman_with(kMacCroatianChanges, std::size(kMacCroatianChanges));
  static const MacEncoding romanian = roman_with(kMacRomanianChanges, std::size(kMacRomanianChanges));
  static const MacEncoding latin2 = table_encoding(kMacLatin2);
  static const MacEncoding greek = table_encoding(kMacGreek);
  static const MacEncoding cyrillic = table_encoding(kMacCyrillic);
  switch (script) {
    case 0:
      // Script 0 covers languages that need different upper halves, so the language decides here.
      // Icelandic is 15, Turkish 17, Croatian 18 and Romanian 37, as in kMacLanguages.
      if (language == 15) return &iceland;
      if (language == 17) return &turkish;
      if (language == 18) return &croatian;
      if (language == 37) return &romanian;
      // Albanian (36) and Slovenian (40) have script 0 in kMacScriptOfLanguage and get Latin 2
      // from this test. The ids 24 to 28, 38 and 39 have script 29 there and reach the same table
      // through that case.
      if ((language >= 24 && language <= 28) || language == 36 || (language >= 38 && language <= 40)) return &latin2;
      return &roman;
    case 6: return &greek;
    case 7: return &cyrillic;
    case 29: return &latin2;
    case 35: return &turkish;
    case 37: return &iceland;
    // Null does not mean failure: mac_bytes still writes pure ASCII text for such a script.
    default: return nullptr;
  }
}

// The text in the script's bytes, or nothing when a character has no byte there.
std::optional<std::vector<uint8_t>> mac_bytes(const std::u16string& text, uint16_t script, uint16_t language) {
  const MacEncoding* encoding = mac_encoding(script, language);
  std::vector<uint8_t> out;
  for (char16_t c : text) {
    // Tested before the encoding, so an ASCII name in Japanese still gets its Macintosh record.
    if (c < 0x80) {
      out.push_back(static_cast<uint8_t>(c));
      continue;
    }
    // One character without a byte gives up the whole text; a partly converted name is never
    // returned.
    if (!encoding) return std::nullopt;
    // The position found gives the byte: index 14 in Mac Roman becomes 0x8E. A surrogate is in
    // none of the tables, so text beyond the basic plane is refused here.
    const auto at = std::find(encoding->high.begin(), encoding->high.end(), c);
    if (at == encoding->high.end()) return std::nullopt;
    out.push_back(static_cast<uint8_t>(0x80 + (at - encoding->high.begin())));
  }
  return out;
}

// The Chinese, Japanese and Korean scripts, whose encodings are not carried:
// a text of theirs beyond ASCII gets no Macintosh record.
bool unwritten_script(uint16_t script) { return script == 1 || script == 2 || script == 3 || script == 25; }

// The Macintosh id of a tag, given only when its script is known too, so callers can index
// kMacScriptOfLanguage with it unchecked.
std::optional<uint16_t> mac_language(std::string_view language) {
  const auto code = code_of(kMacLanguages, language);
  // The script table has 152 entries, for ids 0 to 151; its 0xFF entries, ids 95 to 127, stand for
  // no language. A new language needs an entry in both tables.
  if (!code || *code >= std::size(kMacScriptOfLanguage) || kMacScriptOfLanguage[*code] == 0xFF) return std::nullopt;
  return code;
}

// Big-endian UTF-16 without a byte order mark or terminator, as name records hold it: U+00E9
// becomes 00 E9.
std::vector<uint8_t> utf16_bytes(const std::u16string& text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c & 0xFF));
  }
  return out;
}

using RecordKey = std::tuple<uint16_t, uint16_t, uint16_t, std::vector<uint8_t>>;

// The name id is left out on purpose, so that records of different names can be compared by
// content.
RecordKey key_of(const PlatformName& r) { return {r.platform_id, r.encoding_id, r.language_id, r.bytes}; }

// The languages once each, the last text given for one winning, in the order
// of their tags.
LocalizedNames by_language(const LocalizedNames& names) {
  // Assigning through the map makes the last text win, and its order makes the records come out
  // the same however the caller ordered the languages.
  std::map<std::string, std::string> last;
  for (const auto& [language, text] : names) last[language] = text;
  return {last.begin(), last.end()};
}

}  // namespace

// No result when the tag has no Windows id. The name id is left at 0 for the caller to set.
std::optional<PlatformName> windows_name(std::string_view language, std::string_view text) {
  const auto code = code_of(kWindowsLanguages, language);
  if (!code) return std::nullopt;
  // Platform 3 with encoding 1 is Windows with UTF-16 text; "fr-CA" gives language 0x0C0C.
  return PlatformName{3, 1, *code, 0, utf16_bytes(utf16_text(text))};
}

// Fails in two cases: the language has no Macintosh id, or the text has a character that its
// encoding lacks. LocalizedNameTable::add may then write a Unicode record.
std::optional<PlatformName> macintosh_name(std::string_view language, std::string_view text) {
  const auto code = mac_language(language);
  if (!code) return std::nullopt;
  // For "el" the code is 14 and the script 6, so the text is written in the Greek encoding.
  const uint16_t script = kMacScriptOfLanguage[*code];
  auto bytes = mac_bytes(utf16_text(text), script, *code);
  if (!bytes) return std::nullopt;
  return PlatformName{1, script, *code, 0, std::move(*bytes)};
}

// Returns the id of a name with these texts, at or above `min_id`. It first looks for an id that
// already has all the Windows and Macintosh records wanted, and only then takes a new one. Each
// language can give a Windows record, and a Macintosh or a Unicode one.
uint16_t LocalizedNameTable::add(const LocalizedNames& given, uint16_t min_id, bool unicode_fallback) {
  const LocalizedNames names = by_language(given);
  // A name already added that holds every record asked for is named again.
  std::set<RecordKey> wanted;
  for (const auto& [language, text] : names) {
    if (auto w = windows_name(language, text)) wanted.insert(key_of(*w));
    if (auto m = macintosh_name(language, text)) wanted.insert(key_of(*m));
  }
  // Per name id, the wanted records it already has. Its other records are ignored, so a name with
  // further languages can still match. If 256 has only the Windows record and 257 has both, 257 is
  // returned; when several match, the map's order gives the lowest id.
  std::map<uint16_t, std::set<RecordKey>> found;
  for (const auto& r : records_)
    if (r.name_id >= min_id && wanted.count(key_of(r))) found[r.name_id].insert(key_of(r));
  for (const auto& [id, keys] : found)
    if (keys == wanted) return id;

  // With next_id_ at 25 and min_id at 256, the name gets 256 and the next one 257; the ids skipped
  // are not handed out later.
  const uint16_t id = std::max(next_id_, min_id);
  next_id_ = static_cast<uint16_t>(id + 1);
  for (const auto& [language, text] : names) {
    if (auto w = windows_name(language, text)) {
      // windows_name and macintosh_name leave the id at 0, so it has to be set before the record
      // is stored.
      w->name_id = id;
      records_.push_back(std::move(*w));
    }
    // The fallback is tried only when there is no Macintosh record. It leaves out the Chinese,
    // Japanese and Korean scripts, but takes languages that have no Macintosh id at all.
    if (auto m = macintosh_name(language, text)) {
      m->name_id = id;
      records_.push_back(std::move(*m));
    } else if (const auto code = mac_language(language);
               unicode_fallback && !(code && unwritten_script(kMacScriptOfLanguage[*code]))) {
      // No Macintosh encoding holds it: a Unicode record, its language named by ltag.
      auto tag = std::find(tags_.begin(), tags_.end(), language);
      // insert returns an iterator to the new element, valid even if the vector had to grow, so
      // the index below is right in both cases.
      if (tag == tags_.end()) tag = tags_.insert(tags_.end(), language);
      // The language id is the tag's index in `tags_`, 0 for the first. Tags may therefore only be
      // appended: sorting or removing them would give stored records another language.
      records_.push_back(PlatformName{0, 4, static_cast<uint16_t>(tag - tags_.begin()), id, utf16_bytes(utf16_text(text))});
    }
  }
  return id;
}

// Takes a new id on every call, without looking for an equal name as add does.
uint16_t LocalizedNameTable::add_english(std::string_view text) {
  const uint16_t id = next_id_++;
  const std::u16string u = utf16_text(text);
  // Script 0 and language 0 select Mac Roman. Text with a character outside it gets no Macintosh
  // record, only the Windows one below.
  if (auto mac = mac_bytes(u, 0, 0)) records_.push_back(PlatformName{1, 0, 0, id, std::move(*mac)});
  records_.push_back(PlatformName{3, 1, 0x409, id, utf16_bytes(u)});
  return id;
}

// No table when no Unicode record needed a tag.
std::optional<std::vector<uint8_t>> LocalizedNameTable::ltag() const {
  if (tags_.empty()) return std::nullopt;
  // A version, flags, the count, then each tag's offset and length in the
  // strings that follow; a tag found inside those already written is shared.
  std::string strings;
  // Offset and length of each tag, in the order of `tags_`, because the records refer to tags by
  // that index.
  std::vector<std::pair<size_t, size_t>> ranges;
  for (const auto& t : tags_) {
    // Only text already written can be shared: "zh" after "zh-hant" reuses its first two letters,
    // but in the other order both are written out.
    size_t at = strings.find(t);
    if (at == std::string::npos) {
      at = strings.size();
      strings += t;
    }
    // Offsets count from the start of the table, past the 12-byte header and 4 bytes per tag. With
    // "zh-hant" and "zh" the strings begin at 20, and the ranges are (20, 7) and (20, 2).
    ranges.emplace_back(at + 12 + 4 * tags_.size(), t.size());
  }
  ByteWriter w;
  w.u32(1);
  w.u32(0);
  w.u32(static_cast<uint32_t>(tags_.size()));
  for (const auto& [offset, length] : ranges) {
    w.u16(static_cast<uint16_t>(offset));
    w.u16(static_cast<uint16_t>(length));
  }
  // The strings run on without separators; the lengths above are what tells them apart.
  for (char c : strings) w.u8(static_cast<uint8_t>(c));
  return w.take();
}

}  // namespace quillora::compiler
