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
// A licence text that says two things at once: a free licence named beside
// terms that keep the rights (DejaVu's "changes are in public domain" in a
// text whose fonts are "All Rights Reserved" under a licence of their own).
struct LicenceUnclear {
  bool operator==(const LicenceUnclear&) const = default;
};
using FontLicence = std::variant<FreeLicence, CommercialLicence, LicenceNotRecognised, LicenceNotStated, LicenceUnclear>;

// From the licence description (name ID 13), the licence URL (14) and the
// copyright notice (0). The licence is read in its description and URL as a
// whole: a free licence named or linked there is the font's licence unless
// the same text also keeps rights reserved (then unclear); without a free
// licence, commercial terms anywhere or a copyright without licence text
// make it commercial; else not stated when there is neither description nor
// URL, else not recognised. A copyright notice's "All rights reserved" beside
// a free licence is the copyright the licence grants from, not a licence term.
FontLicence classify_font_licence(std::string_view description, std::string_view url, std::string_view copyright);

// "OFL (libre)" / "OFL (free)", "licence commerciale ou propriétaire",
// "licence inconnue" / "unknown licence", …
std::string font_licence_text(const FontLicence& licence, Lang lang);

}  // namespace quillora
