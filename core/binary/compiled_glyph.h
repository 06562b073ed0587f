#pragma once
// Glyph outlines of a compiled font at a variation location, as the font
// reader draws them: unhinted, in font units, y upwards.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/model/path.h"

namespace quillora {

// One coordinate of a variation location: an axis tag and a user value.
struct AxisSetting {
  std::string tag;
  float value = 0;
  bool operator==(const AxisSetting&) const = default;
};

// The four bytes of a usable axis tag: 1 to 4 printable ASCII characters, the
// first not a space and nothing but spaces after a space, padded with spaces.
std::optional<std::array<uint8_t, 4>> axis_setting_tag(std::string_view tag);

// The outline of one glyph of a compiled font (first font of a collection) at
// the location; the user values are normalised through fvar and avar, and a
// setting whose tag is unusable or names no axis of the font has no effect.
// Empty when the font cannot be opened, the glyph id is not below numGlyphs,
// or the glyph has no outline.
Path compiled_glyph_path(ByteView font, uint32_t glyph_id, const std::vector<AxisSetting>& location);

// The outlines of several glyphs at one location, the font opened once; one
// path per id, in order, each as compiled_glyph_path gives it.
std::vector<Path> compiled_glyph_paths(ByteView font, const std::vector<uint32_t>& glyph_ids,
                                       const std::vector<AxisSetting>& location);

// While one lives in a thread, compiled_glyph_paths (and so
// compiled_glyph_path) called in that thread keeps the faces it opens, one per
// font bytes (their address and length) and location, and reuses them, so a
// page that asks for thousands of single outlines opens each font once. The
// outermost scope closes them; the bytes must outlive it. Scopes nest.
class GlyphFaceScope {
 public:
  GlyphFaceScope();
  ~GlyphFaceScope();
  GlyphFaceScope(const GlyphFaceScope&) = delete;
  GlyphFaceScope& operator=(const GlyphFaceScope&) = delete;
};

}  // namespace quillora
