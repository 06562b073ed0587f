#pragma once
// Text shaping with a loaded font: one run as the engine sees it, or a
// paragraph split into bidirectional runs shaped in visual order. Results are
// in font units.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/binary/loaded_font.h"

namespace quillora {

// A feature switched on or off over the whole text. The tag follows the rules
// of an axis tag; a setting with an unusable tag is dropped.
struct FeatureSetting {
  std::string tag;
  bool enabled = true;
  bool operator==(const FeatureSetting&) const = default;
};

struct ShapedGlyph {
  uint32_t glyph_id = 0;
  uint32_t cluster = 0;  // byte offset in the whole text of the glyph's character cluster
  double x_advance = 0;
  double x_offset = 0;
  double y_offset = 0;  // y upwards
  bool operator==(const ShapedGlyph&) const = default;
};

struct ShapedParagraph {
  std::vector<ShapedGlyph> glyphs;  // visual order, left to right
  bool rtl = false;                 // the paragraph's base direction
};

// The shaper for a location: the font's shared one when the location is empty,
// otherwise one made for this call with the variations set.
std::shared_ptr<const Shaper> shaper_at(const LoadedFont& font, const std::vector<AxisSetting>& location);

// Shapes text[start, end) with the rest of the text as context. Direction 0
// left to right, 1 right to left (both with the script of the hint: 0 Arabic,
// 1 Hebrew, 2 unset), 2 direction and script guessed by the engine. The
// language is a BCP 47 tag. Enabled settings of the features the engine
// applies by itself for the script are dropped; disabled ones are passed.
std::vector<ShapedGlyph> shape_with_script(const Shaper& shaper, std::string_view text, size_t start,
                                           size_t end, const std::vector<FeatureSetting>& features,
                                           std::optional<std::string_view> language, int direction,
                                           int script_hint);

// Direction 0 automatic, 1 left to right, 2 right to left.
ShapedParagraph shape_paragraph(const LoadedFont& font, std::string_view text,
                                const std::vector<FeatureSetting>& features,
                                const std::vector<AxisSetting>& location,
                                std::optional<std::string_view> language, int direction);

// The whole text as one run, direction and script guessed by the engine.
std::vector<ShapedGlyph> shape_run(const LoadedFont& font, std::string_view text,
                                   const std::vector<FeatureSetting>& features,
                                   const std::vector<AxisSetting>& location,
                                   std::optional<std::string_view> language = std::nullopt);

// What the specimen card and poster text layouts ask of a font, in this order.
struct TextLayoutOps {
  std::function<double()> units_per_em;
  std::function<std::pair<double, double>()> extents;
  std::function<std::vector<ShapedGlyph>(std::string_view text, const std::vector<FeatureSetting>&,
                                         const std::vector<AxisSetting>&)>
      shape_run;
  std::function<Path(uint32_t glyph_id, const std::vector<AxisSetting>&)> glyph_path;
  // Whether the font draws the character at the location: it shapes alone to
  // glyphs none of which is .notdef, and it is white space or one of its
  // glyphs has an outline there.
  std::function<bool(char32_t, const std::vector<AxisSetting>&)> supports_char;
};

// The five operations over a shared loaded font.
TextLayoutOps text_layout_ops(std::shared_ptr<const LoadedFont> font);

}  // namespace quillora
