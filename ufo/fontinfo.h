#pragma once
// fontinfo.plist as a typed record: every key of the UFO 3 font information,
// each optional (absent keys are not written).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ufo/glif.h"
#include "ufo/plist.h"

namespace quillora::ufo {

struct GaspRangeRecord {
  int64_t rangeMaxPPEM = 0;
  std::vector<int64_t> rangeGaspBehavior;
};

struct NameRecord {
  int64_t nameID = 0, platformID = 0, encodingID = 0, languageID = 0;
  std::string string;
};

using InfoText = std::optional<std::string>;
using InfoInt = std::optional<int64_t>;
using InfoNumber = std::optional<double>;  // written as <integer> when integral
using InfoBool = std::optional<bool>;
using InfoInts = std::optional<std::vector<int64_t>>;
using InfoNumbers = std::optional<std::vector<double>>;
using InfoGasp = std::optional<std::vector<GaspRangeRecord>>;
using InfoNames = std::optional<std::vector<NameRecord>>;
using InfoGuidelines = std::optional<std::vector<GlifGuideline>>;
using InfoValue = std::optional<PlistValue>;  // the WOFF metadata structures, kept as read

// Every key, in byte order of the names (the order they are written in).
#define QUILLORA_UFO_FONTINFO_FIELDS(X)            \
  X(InfoNumber, ascender)                          \
  X(InfoNumber, capHeight)                         \
  X(InfoText, copyright)                           \
  X(InfoNumber, descender)                         \
  X(InfoText, familyName)                          \
  X(InfoGuidelines, guidelines)                    \
  X(InfoNumber, italicAngle)                       \
  X(InfoInt, macintoshFONDFamilyID)                \
  X(InfoText, macintoshFONDName)                   \
  X(InfoText, note)                                \
  X(InfoGasp, openTypeGaspRangeRecords)            \
  X(InfoText, openTypeHeadCreated)                 \
  X(InfoInts, openTypeHeadFlags)                   \
  X(InfoInt, openTypeHeadLowestRecPPEM)            \
  X(InfoInt, openTypeHheaAscender)                 \
  X(InfoInt, openTypeHheaCaretOffset)              \
  X(InfoInt, openTypeHheaCaretSlopeRise)           \
  X(InfoInt, openTypeHheaCaretSlopeRun)            \
  X(InfoInt, openTypeHheaDescender)                \
  X(InfoInt, openTypeHheaLineGap)                  \
  X(InfoText, openTypeNameCompatibleFullName)      \
  X(InfoText, openTypeNameDescription)             \
  X(InfoText, openTypeNameDesigner)                \
  X(InfoText, openTypeNameDesignerURL)             \
  X(InfoText, openTypeNameLicense)                 \
  X(InfoText, openTypeNameLicenseURL)              \
  X(InfoText, openTypeNameManufacturer)            \
  X(InfoText, openTypeNameManufacturerURL)         \
  X(InfoText, openTypeNamePreferredFamilyName)     \
  X(InfoText, openTypeNamePreferredSubfamilyName)  \
  X(InfoNames, openTypeNameRecords)                \
  X(InfoText, openTypeNameSampleText)              \
  X(InfoText, openTypeNameUniqueID)                \
  X(InfoText, openTypeNameVersion)                 \
  X(InfoText, openTypeNameWWSFamilyName)           \
  X(InfoText, openTypeNameWWSSubfamilyName)        \
  X(InfoInts, openTypeOS2CodePageRanges)           \
  X(InfoInts, openTypeOS2FamilyClass)              \
  X(InfoInts, openTypeOS2Panose)                   \
  X(InfoInts, openTypeOS2Selection)                \
  X(InfoInt, openTypeOS2StrikeoutPosition)         \
  X(InfoInt, openTypeOS2StrikeoutSize)             \
  X(InfoInt, openTypeOS2SubscriptXOffset)          \
  X(InfoInt, openTypeOS2SubscriptXSize)            \
  X(InfoInt, openTypeOS2SubscriptYOffset)          \
  X(InfoInt, openTypeOS2SubscriptYSize)            \
  X(InfoInt, openTypeOS2SuperscriptXOffset)        \
  X(InfoInt, openTypeOS2SuperscriptXSize)          \
  X(InfoInt, openTypeOS2SuperscriptYOffset)        \
  X(InfoInt, openTypeOS2SuperscriptYSize)          \
  X(InfoInts, openTypeOS2Type)                     \
  X(InfoInt, openTypeOS2TypoAscender)              \
  X(InfoInt, openTypeOS2TypoDescender)             \
  X(InfoInt, openTypeOS2TypoLineGap)               \
  X(InfoInts, openTypeOS2UnicodeRanges)            \
  X(InfoText, openTypeOS2VendorID)                 \
  X(InfoInt, openTypeOS2WeightClass)               \
  X(InfoInt, openTypeOS2WidthClass)                \
  X(InfoInt, openTypeOS2WinAscent)                 \
  X(InfoInt, openTypeOS2WinDescent)                \
  X(InfoInt, openTypeVheaCaretOffset)              \
  X(InfoInt, openTypeVheaCaretSlopeRise)           \
  X(InfoInt, openTypeVheaCaretSlopeRun)            \
  X(InfoInt, openTypeVheaVertTypoAscender)         \
  X(InfoInt, openTypeVheaVertTypoDescender)        \
  X(InfoInt, openTypeVheaVertTypoLineGap)          \
  X(InfoNumber, postscriptBlueFuzz)                \
  X(InfoNumber, postscriptBlueScale)               \
  X(InfoNumber, postscriptBlueShift)               \
  X(InfoNumbers, postscriptBlueValues)             \
  X(InfoText, postscriptDefaultCharacter)          \
  X(InfoNumber, postscriptDefaultWidthX)           \
  X(InfoNumbers, postscriptFamilyBlues)            \
  X(InfoNumbers, postscriptFamilyOtherBlues)       \
  X(InfoText, postscriptFontName)                  \
  X(InfoBool, postscriptForceBold)                 \
  X(InfoText, postscriptFullName)                  \
  X(InfoBool, postscriptIsFixedPitch)              \
  X(InfoNumber, postscriptNominalWidthX)           \
  X(InfoNumbers, postscriptOtherBlues)             \
  X(InfoNumber, postscriptSlantAngle)              \
  X(InfoNumbers, postscriptStemSnapH)              \
  X(InfoNumbers, postscriptStemSnapV)              \
  X(InfoNumber, postscriptUnderlinePosition)       \
  X(InfoNumber, postscriptUnderlineThickness)      \
  X(InfoInt, postscriptUniqueID)                   \
  X(InfoText, postscriptWeightName)                \
  X(InfoInt, postscriptWindowsCharacterSet)        \
  X(InfoText, styleMapFamilyName)                  \
  X(InfoText, styleMapStyleName)                   \
  X(InfoText, styleName)                           \
  X(InfoText, trademark)                           \
  X(InfoNumber, unitsPerEm)                        \
  X(InfoInt, versionMajor)                         \
  X(InfoInt, versionMinor)                         \
  X(InfoInt, woffMajorVersion)                     \
  X(InfoValue, woffMetadataCopyright)              \
  X(InfoValue, woffMetadataCredits)                \
  X(InfoValue, woffMetadataDescription)            \
  X(InfoValue, woffMetadataExtensions)             \
  X(InfoValue, woffMetadataLicense)                \
  X(InfoValue, woffMetadataLicensee)               \
  X(InfoValue, woffMetadataTrademark)              \
  X(InfoValue, woffMetadataUniqueID)               \
  X(InfoValue, woffMetadataVendor)                 \
  X(InfoInt, woffMinorVersion)                     \
  X(InfoNumber, xHeight)                           \
  X(InfoInt, year)

struct FontInfo {
#define QUILLORA_UFO_FIELD(type, name) type name;
  QUILLORA_UFO_FONTINFO_FIELDS(QUILLORA_UFO_FIELD)
#undef QUILLORA_UFO_FIELD
};

bool operator==(const GaspRangeRecord& a, const GaspRangeRecord& b);
bool operator==(const NameRecord& a, const NameRecord& b);
bool operator==(const GlifGuideline& a, const GlifGuideline& b);
bool operator==(const FontInfo& a, const FontInfo& b);

// Takes every known key whose value has the key's type (an integral <real> also
// serves an integer key); keys of another type and unknown keys are left out.
FontInfo fontinfo_from_plist(const PlistDict& dict);

// The set keys in byte order. Fails on a guideline that is neither horizontal,
// vertical nor angled, with a message in `lang`.
Result<PlistDict> fontinfo_to_plist(const FontInfo& info, Lang lang);

bool fontinfo_empty(const FontInfo& info);

// The value rules of the format (style-map style names, class ranges, bit
// lists, blue-zone counts, the creation date's form, colours of guidelines),
// so that a written file passes a validating reader. The message names the
// key, in `lang`.
Status validate_fontinfo(const FontInfo& info, Lang lang);

// openTypeOS2Type and the OS/2 fsType it stands for: a list of bit numbers,
// the empty list being 0 (installable). Only the bits the format admits
// (0 to 3, 8 and 9) are listed; the others are reserved and must be clear.
uint16_t os2_type_value(const std::vector<int64_t>& bits);
std::vector<int64_t> os2_type_bits(uint16_t fs_type);

}  // namespace quillora::ufo
