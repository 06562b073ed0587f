#pragma once
// What every stage of a crossing shares: the measured relation between the
// two source fonts (which master of each takes part, the scale that brings
// the second to the first's size, the lean of each, the width ratio and the
// proportion transform) and the pairing of a glyph of the first source with
// its counterpart in the second.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/model/font.h"

namespace quillora {

// Built on demand from two fonts, which it borrows; never stored.
struct CrossContext {
  const Font* a = nullptr;
  const Font* b = nullptr;
  const Master* master_a = nullptr;
  const Master* master_b = nullptr;
  double scale = 1;        // cap height of A ÷ cap height of B
  double slant_a = 0;      // dx/dy of the stems, positive leaning right
  double slant_b = 0;
  double width_ratio = 1;  // how much wider B's glyphs are once scaled
  // x′ = width_ratio · x + (slant_b − slant_a) · y: a shape of A in B's
  // width and lean.
  Affine proportion;
  // The first glyph of B that carries each code point.
  std::unordered_map<std::uint32_t, std::size_t> b_by_unicode;
};

CrossContext crossing_context(const Font& a, const Font& b);

// B's glyph for a glyph of A: through A's code points in order (the first that
// B carries decides), else by the same name.
std::optional<std::string> counterpart_name(const CrossContext& context,
                                            std::string_view glyph_in_a);

// The height of capital H's outline in the master; 0.7 em without one.
double cap_height_of(const Font& font, std::string_view master_id);

// The weighted median lean of the letters' long straight near-vertical
// segments, else the tangent of the master's italic angle.
double font_slant(const Font& font, const Master& master);

}  // namespace quillora
