#pragma once
// The licence a compiled font declares in its names, and its label in both
// interface languages.
#include <string>
#include <string_view>
#include <variant>
#include "base/lang_text.h"

namespace quillora {

struct FreeLicence {
  std::string name;  // "OFL", "Apache", "Ubuntu", "MIT", "GPL", "domaine public" or "CC0"
  bool operator==(const FreeLicence&) const = default;
};
struct CommercialLicence {
  bool operator==(const CommercialLicence&) const = default;
};
struct LicenceNotRecognised {
  bool operator==(const LicenceNotRecognised&) const = default;
};
struct LicenceNotStated {
  bool operator==(const LicenceNotStated&) const = default;
};
using FontLicence = std::variant<FreeLicence, CommercialLicence, LicenceNotRecognised, LicenceNotStated>;

// From the licence description (name ID 13), the licence URL (14) and the
// copyright notice (0): a free licence named or linked anywhere in them, else
// commercial terms or a copyright without licence text, else not stated when
// there is neither description nor URL, else not recognised.
FontLicence classify_font_licence(std::string_view description, std::string_view url, std::string_view copyright);

// "OFL (libre)" / "OFL (free)", "licence commerciale ou propriétaire", …
std::string font_licence_text(const FontLicence& licence, Lang lang);

}  // namespace quillora
