#pragma once
// Proposed drawings for empty glyphs (the ghosts shown in grey): from the
// font's scanned specimen, from its own letters (composed, mirrored, turned),
// or from a reference font scaled to the font and taken at its weight.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/binary/loaded_font.h"
#include "core/glyphdata/licence.h"
#include "core/model/font.h"
#include "base/lang_text.h"

namespace quillora {

struct GhostSource {
  enum class Kind : uint8_t { Composed, Mirror, Rotated, Reference, SpecimenScan };
  Kind kind = Kind::Composed;
  std::string glyph;  // Mirror, Rotated: the source glyph's name
  float weight = 0;   // Reference: the weight used
  bool operator==(const GhostSource&) const = default;
};

struct GlyphProposal {
  Layer layer;  // a complete layer for the master asked
  GhostSource source;
};

// A compiled font measured once to serve as a reference.
struct ReferenceProfile {
  LoadedFont font;
  std::vector<std::pair<float, double>> stems;  // (weight, stem of "l"), increasing weight
  std::string family;
  std::string licence;
  std::string licence_url;
  std::string copyright;
  double cap_height = 0;  // reference font units
  double x_height = 0;
};

// The font's stem as a proposal needs it: unknown, given, or to be measured.
struct StemArgument {
  enum class Kind : uint8_t { Absent, Known, Measure };
  Kind kind = Kind::Absent;
  double value = 0;
  static StemArgument known(double v) { return {Kind::Known, v}; }
  static StemArgument measure() { return {Kind::Measure, 0}; }
};

// A proposal for the glyph in the master, trying in order the scanned glyph
// of that name, the composition of its recipe, b/d/p/q mirrored and n/u
// turned from each other, and the reference font. Without `replace`, a glyph
// already drawn in the master gets none. The font is not changed.
std::optional<GlyphProposal> propose_glyph(const Font& font, std::string_view master_id, std::string_view glyph_name,
                                           const ReferenceProfile* reference, StemArgument stem, bool replace);

// The weight whose stem, scaled to the font, is nearest to the font's stem
// (the lighter one on a tie); 400 without stems.
float weight_for_stem(const std::vector<std::pair<float, double>>& stems, double stem, double scale);

// Nothing when the bytes are no font or its cap height or x-height can be
// told neither from OS/2 nor from "H"/"I" and "x"/"z".
std::optional<ReferenceProfile> measure_reference_font(Bytes bytes);

// The outline (reference units) and advance of the glyph the character shapes
// to at the weight, ligatures and contextual alternates off; nothing for
// .notdef or an empty outline.
std::optional<std::pair<Path, double>> reference_glyph_outline(const LoadedFont& font, char32_t c, float weight);

FontLicence reference_licence_kind(const ReferenceProfile& profile);
std::string font_licence_label(const ReferenceProfile& profile, Lang lang);

}  // namespace quillora
