#pragma once
// The structure of the Latin letters of one master checked the way a type
// designer checks a drawing: straight stems of one thickness per case, and
// the letters built from one another agreeing with their model ("d", "p",
// "q" with a mirrored or turned "b"; "h", "u", "m" with the arch of "n").
// Stem unification then brings the stems to their reference.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ink/compare.h"
#include "core/model/font.h"

namespace quillora {

struct StemSample {
  std::string glyph;
  double y = 0;  // height of the measuring line
  double a = 0;  // left x
  double b = 0;  // right x
};

struct StemIssue {
  std::string glyph;
  double a = 0;
  double b = 0;
  double width = 0;
  double expected = 0;
  double delta = 0;  // width − expected
};

struct ShapeIssue {
  std::string glyph;
  std::string_view rule;       // "bowl" or "arch"
  std::string_view reference;  // "b" or "n"
  double agreement = 0;
};

struct RuleReport {
  std::optional<double> lower;
  std::optional<double> upper;
  std::vector<StemIssue> stems;    // largest |delta| first
  std::vector<ShapeIssue> shapes;  // lowest agreement first
};

struct StemUnification {
  std::size_t done = 0;
  std::size_t ok = 0;
  std::size_t skipped = 0;
  bool operator==(const StemUnification&) const = default;
};

inline constexpr std::string_view kLowercaseStemLetters = "bdhiklmnpqru";
inline constexpr std::string_view kCapitalStemLetters = "BDEFHIKLMNPRTU";

// The glyph's filled outline for the master: strokes inked, components
// decomposed; none for a missing glyph or layer or an empty outline.
std::optional<Path> glyph_ink_path(const Font& font, std::string_view glyph_name, std::string_view master_id);

// Straight stems of each letter cut at 0.3 × height: intervals that keep
// their ends within 3 units along the lines 0.025 em above and below.
std::vector<StemSample> measure_stems(const Font& font, std::string_view master_id, std::string_view letters,
                                      double height);

std::optional<double> shape_agreement(const Path& reference, const InkWindow& reference_window, const Path& candidate,
                                      const Affine& transform, const InkWindow& candidate_window);

RuleReport check_letter_rules(const Font& font, std::string_view master_id, double stem_tolerance,
                              double min_agreement);

// Moves both straight edges of every stem within the tolerance of its
// group's target by half the difference each (hundredths kept), handles next
// to moved nodes following on closed contours. Absent targets fall back to
// the measured references.
StemUnification unify_stems(Font& font, std::string_view master_id, std::optional<double> lower_target,
                            std::optional<double> upper_target, double tolerance);

}  // namespace quillora
