#pragma once
// Crossing two fonts into a third whose one axis, Morph (0 to 100), goes from
// the first source's design to the second's, and the advised swaps that put
// every glyph whose morph behaves badly into swap mode.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/common/text.h"
#include "core/interpolation/morph_glyph.h"

namespace quillora {

// Why a crossed glyph is not a faithful morph of both designs.
struct CrossReason {
  std::string glyph;
  TextPair reason;
};

struct CrossResult {
  Font font;
  std::vector<std::string> strained;   // crossed glyphs whose morph is strained
  std::vector<std::string> unmatched;  // exported glyphs of A without counterpart
  unsigned crossed = 0;
  unsigned nodes_added = 0;
  std::vector<CrossReason> reasons;     // in glyph order
  unsigned kerning_not_numbers = 0;     // kerning values left out for not being numbers
};

// The records of one crossing by glyph name of A, for the advised swaps to
// reuse instead of measuring every glyph again.
using MorphRecords = std::unordered_map<std::string, MorphRecord>;

// The strain threshold of the crossing and of `--auto-swap`.
inline constexpr double kCrossStrainThreshold = 0.075;

// Reads A and B only; the crossed glyphs follow A's order, names and code
// points and start in morph mode. The records, when asked for, are those of
// every crossed glyph. The glyphs are measured on `workers` threads (0: one
// per processor, at most 8); the result is the same for any count.
CrossResult cross_fonts(const Font& a, const Font& b, MorphRecords* records = nullptr,
                        unsigned workers = 0);

// Switches every glyph of the first source to the mode its measures advise
// and returns the names advised to swap, in the first source's order; an
// empty list and no change for a font that is not a crossing. Records of the
// same sources (as cross_fonts gives them) are used instead of measuring again.
std::vector<std::string> advise_swaps(Font& font, double strain_threshold,
                                      const MorphRecords* records = nullptr);

// round(scale × top of the glyph's outline) for the glyph of the code point;
// none when B has no such glyph or its outline is empty.
std::optional<double> scaled_glyph_top(const Font& b, const Master& master, double scale,
                                       std::uint32_t code_point);

// The kerning keys of A that a key of B stands for, sorted and without
// duplicates; `name_map` takes B's glyph names to A's.
std::vector<std::string> translate_kern_key(std::string_view key, std::string_view side_prefix,
                                            const std::unordered_map<std::string, std::string>& name_map,
                                            const Font& a, const Font& b);

// Texts of the reasons a crossed glyph is listed with.
inline constexpr TextPair kReasonMissingOutline{"contour absent d'un des deux côtés",
                                                "outline missing on one side"};
inline constexpr TextPair kReasonDroppedContours{
    "contours ouverts ou d'un seul point laissés de côté", "open or one-node contours left out"};
inline constexpr TextPair kReasonOverlapFailed{
    "la suppression des chevauchements a échoué pendant la préparation",
    "overlap removal failed while preparing"};

}  // namespace quillora
