#pragma once
// A compiled font opened once for shaping, outlines and metrics: immutable
// after loading and shared read-only between threads. The font bytes are held
// once; the shaping face is built over them at load and reused by every call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/binary/byte_io.h"
#include "core/binary/compiled_glyph.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

// The shaping engine's face and its default-location font; defined where the
// engine's headers are included.
class Shaper;

// One fvar axis record in user units.
struct AxisRange {
  std::string tag;
  float minimum = 0;
  float default_value = 0;
  float maximum = 0;
  bool operator==(const AxisRange&) const = default;
};

struct LoadedFont {
  std::shared_ptr<const Shaper> shaper;
  std::shared_ptr<const Bytes> bytes;
  // One per glyph id below numGlyphs; empty where the font gives no name.
  std::vector<std::string> glyph_names;
  // The FeatureList tags of GSUB and GPOS together, sorted bytewise, each once.
  std::vector<std::string> feature_tags;
  std::vector<AxisRange> axis_ranges;  // fvar order; empty for a static font
  double units_per_em = 1000;
  bool has_color = false;

  ByteView data() const { return bytes ? ByteView(*bytes) : ByteView(); }
};

// Opens the first font of a font file or collection. Fails with the font
// reader's text, also for a head table under 54 bytes or a maxp under 6, or
// with "fonte illisible par le moteur de shaping", in `lang`.
Result<LoadedFont> load_binary_font(Bytes bytes, Lang lang);

// hhea's ascender and descender, else 0.8 and -0.2 of the em.
std::pair<double, double> loaded_font_extents(const LoadedFont& font);

// compiled_glyph_path over the loaded font's bytes.
Path compiled_glyph_path(const LoadedFont& font, uint32_t glyph_id, const std::vector<AxisSetting>& location);
std::vector<Path> compiled_glyph_paths(const LoadedFont& font, const std::vector<uint32_t>& glyph_ids,
                                       const std::vector<AxisSetting>& location);

}  // namespace quillora
