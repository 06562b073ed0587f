#pragma once
// What the specimen card's pages and the specimen page share: the context of
// one page being built, the font's support test with its cache, the texts
// reduced to what the font draws, measurements in millimetres, the factory of
// caption and sample frames, the line counter and the greedy line breaker.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/binary/shaping.h"
#include "core/model/board.h"
#include "core/specimen/card_facts.h"

namespace quillora {

// The five operations the card and poster layout draw a font with.
using LayoutFont = TextLayoutOps;

inline constexpr double kPointMm = 25.4 / 72;
// Caption faces are set at this fraction of their nominal size.
inline constexpr double kCaptionScale = 0.885;
// The large card is A4 where the normal one is A5.
inline constexpr double kLargeCardScale = 297.0 / 210.0;

// Hashes strings and string views alike, so a lookup by view copies nothing.
struct CardTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The paragraphs of the text a line count last set in a face, as shaped: the
// same text counted again at other sizes is not shaped again.
struct CardShapedText {
  Face face = Face::Font;
  std::string text;
  std::vector<std::pair<std::string, std::vector<ShapedGlyph>>> paragraphs;
};

struct CardContext {
  std::vector<AxisSetting> location;
  const LayoutFont* font = nullptr;  // shared, not owned
  // Filled while the rest is only read: each character is shaped once. The
  // answers below U+2200 sit in a table (0 unknown, 1 no, 2 yes).
  mutable std::vector<signed char> support_table;
  mutable std::unordered_map<char32_t, bool> support_cache;
  // Sum of the advances in font units per face and text: each text is
  // shaped once, and every width derived from the same sum.
  mutable std::unordered_map<std::string, double, CardTextHash, std::equal_to<>> advance_cache[3];
  mutable CardShapedText last_counted;
  Poster page;  // the template that lines are counted against
  CardFacts facts;
  double scale = 1;
  // Features turned on or off in the font's own text, measured and set
  // alike (the front sets each character in its own form).
  std::vector<FeatureSetting> font_features;
};

// The context of a card's front: its characters are set without contextual
// alternates or ligatures, so that each prints as the font draws it alone
// (a parenthesis between figures keeps its own form, not the raised one the
// font puts beside capitals) and reads back under its name.
CardContext card_front_context(const CardContext& context);
// The features the front turns off: contextual alternates and ligatures.
const std::vector<FeatureSetting>& own_form_features();

// A frame's feature strings for the settings: a tag turns a feature on,
// "-tag" off.
std::vector<std::string> frame_feature_strings(const std::vector<FeatureSetting>& features);

// The template page: "Affiche", A4 portrait, 15 mm margins, six columns.
Poster card_template_page();

// A context holding the font and a copy of the location, with an empty
// support cache, the template page, default facts and scale 1.
CardContext new_card_font(const LayoutFont& font, const std::vector<FrameVar>& location);

std::vector<AxisSetting> axis_settings(const std::vector<FrameVar>& location);

bool card_supports(const CardContext& context, char32_t c);
// Shapes the one character: no glyph or a .notdef fails; white space then
// passes; otherwise some glyph of it must have an outline.
bool font_supports_char(const LayoutFont& font, char32_t c, const std::vector<AxisSetting>& location);
// Whether the card draws every character of the text.
bool card_supports_all(const CardContext& context, std::string_view text);

// The supported characters, white space runs reduced to single spaces, no
// space at either end.
std::string supported_text(const CardContext& context, std::string_view text);
// The text in capitals, undrawn accented capitals replaced by their base
// letter; none when anything else is missing.
std::optional<std::string> fallback_text(const CardContext& context, std::string_view text);
// A whole number when within 0.05 of one, else one decimal; a decimal comma
// in French. Never "-0".
std::string format_measure(const CardContext& context, double value);

// The font a face is set in: the card's for `Font`, the caption face for the
// labels (the card's when that face failed to load).
const LayoutFont& card_face_font(const LayoutFont& font, Face face);
// Advance width in mm; caption faces at 0.885 of the size.
double text_width_mm(const CardContext& context, Face face, std::string_view text, double size);
// The sum of the text's advances in the face's font units, from which
// text_width_mm derives every width of the text.
double text_advance_units(const CardContext& context, Face face, std::string_view text);
// text_width_mm of a text whose advances sum to `units`.
double advance_width_mm(const CardContext& context, Face face, double units, double size);
// (ascent, descent) in mm.
std::pair<double, double> face_extents_mm(const LayoutFont& font, Face face, double size);

// A frame whose first baseline falls on `baseline`, tall enough for `lines`
// lines; caption sizes stored at 0.885; leading 0 gives 1.25 × the size.
TextFrame card_text_frame(const CardContext& context, Face face, double x, double baseline, double width,
                          std::size_t lines, double size, double leading, std::string text, Align align);

std::size_t count_lines(const CardContext& context, Face face, std::string_view text, double width, double size);

// "VENDOR 1.005" set flush right, ending at `right`.
TextFrame card_name_footer(const CardContext& context, double right);

struct WrappedLine {
  std::size_t first = 0;  // first word
  std::size_t end = 0;    // one past the last word
  double width = 0;       // mm
  bool operator==(const WrappedLine&) const = default;
};
// Greedy breaking of words already measured, an overlong word standing alone:
// `word_width(j)` is the width in mm of word j, none after the last; `space`
// that of a space. Breaking stops once `max_lines` lines are closed by a word
// that does not fit, and `more` then says a further line would follow.
struct BoundedWrap {
  std::vector<WrappedLine> lines;
  bool more = false;
};
BoundedWrap wrap_widths_upto(const std::function<std::optional<double>(std::size_t)>& word_width, double space,
                             double width, std::size_t max_lines);

// The twelve columns of a card page: margin and gutter scaled with the card.
struct CardColumns {
  double s = 1;
  double c = 0;  // column width
  CardColumns(double scale, double page_width) : s(scale), c((page_width - 20 * scale - 44 * scale) / 12) {}
  double x(int i) const { return 10 * s + i * (c + 4 * s); }
  double r(int i) const { return x(i) + c; }
};

// An unfilled line or rectangle in the card's ink.
ShapeItem card_shape(ShapeKind kind, double x, double y, double w, double h, double stroke_width);

struct CardTypeSizes {
  std::vector<std::pair<double, std::size_t>> text;  // size pt, sample lines
  std::vector<double> display;                       // size pt
};
CardTypeSizes card_type_sizes(bool large);

// A card page (front or back): A5 landscape, or A4 landscape when the scale
// is above 1; 10 mm margins and twelve columns on a 4 mm gutter, both scaled;
// named after the family and style, " — " and the side.
Poster card_page(const CardContext& context, std::string_view side);

// Text helpers of the page builders.
std::vector<std::string> split_white_space(std::string_view text);  // at Unicode white space
std::string trim_white_space(std::string_view text);  // Unicode white space at both ends
std::string without_spaces(std::string text);
std::string join_non_empty(const std::vector<std::string>& parts, std::string_view separator);

// The quotient when it is a finite number, else the fallback.
double finite_or(double value, double fallback);

}  // namespace quillora
