#pragma once
// The Preview's type specimen sheet as a flat list of items on a page: the
// title, a line of facts, the alphabets, test sentences at six sizes with
// their captions, and a running paragraph, each block shaped as one run and
// broken at spaces. Only what the font draws is set: glyphs 0 are dropped.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/binary/shaping.h"
#include "core/preview/script_sample.h"
#include "base/lang_text.h"

namespace quillora {

struct Font;

// A caption: its text in an interface family at a size, its top-left corner.
struct SheetText {
  std::string text;
  std::string family;
  float size = 0;
  float x = 0;
  float y = 0;
  bool muted = true;
};

// A glyph at its origin on the baseline, set at a size in px.
struct SheetGlyph {
  uint32_t glyph_id = 0;
  float x = 0;
  float y = 0;
  float size = 0;
};

// A horizontal line across the content width.
struct SheetRule {
  float y = 0;
};

// Positions relative to the page's top-left corner.
using SheetItem = std::variant<SheetText, SheetGlyph, SheetRule>;

// Shapes a whole text as one run (direction and script guessed), in font units.
using SheetShaper = std::function<std::vector<ShapedGlyph>(std::string_view)>;

inline constexpr float kSheetMargin = 60;
inline constexpr float kSheetMinWidth = 520;
inline constexpr float kSheetMaxWidth = 1180;
inline constexpr float kSheetFitFloor = 12;

struct SheetContext {
  SheetShaper shape;
  float tracking = 0;  // font units, after every glyph
  float units_per_em = 1000;
  float content_width = kSheetMaxWidth - 2 * kSheetMargin;
  float line_factor = 1.22f;
  float ascent_factor = 0.82f;
  float margin = kSheetMargin;
};

// Lays out one block at `size` px from `y`, appending its glyphs and moving
// `y` past its lines. With `fit` a line too wide is set smaller, down to
// 12 px; a run of advances whose sum is not positive keeps its size. Nothing
// is appended, and `y` stays, when no glyph is left or the units per em give
// no scale.
void layout_specimen_text(const SheetContext& context, std::string_view text, float size,
                          std::vector<SheetItem>& items, float& y, bool fit);

struct SheetSentence {
  std::string title;
  std::string sentence;
};

struct SheetInputs {
  const Font* font = nullptr;  // the document: its glyphs, family and code points
  std::string style_name;      // the style the sheet is set in: its instance, else the current master
  SheetShaper shape;
  float tracking = 0;
  float units_per_em = 1000;
  float available_width = 0;
  std::vector<SheetSentence> sentences;  // the test sentences in the interface language
  Lang lang = Lang::Fr;
};

struct SpecimenSheet {
  std::vector<SheetItem> items;
  float width = kSheetMinWidth;
  float height = 0;
  std::optional<ScriptSample> sample;
};

// The available width clamped to 520 … 1 180.
float sheet_page_width(float available);
// The page's left edge in the area: centred when the area is wider, never left of it.
float sheet_page_left(float available, float page_width);
// The text's characters the font has a glyph for, and its spaces.
std::string keep_drawn_characters(std::string_view text, const Font& font);
// The first `n` words of the text, split at white space, joined by single spaces.
std::string first_words(std::string_view text, size_t n);

SpecimenSheet build_specimen_sheet(const SheetInputs& in);

}  // namespace quillora
