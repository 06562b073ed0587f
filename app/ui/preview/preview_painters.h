#pragma once
// The three displays of the Preview's central area, each in a scroll area
// that paints only what is visible: the text mode (the preview text wrapped
// and set in the compiled font), the waterfall (its first line along the
// first axis) and the specimen sheet.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/geometry.h"
#include "app/ui/glyph_mesh.h"
#include "core/binary/shaping.h"
#include "core/preview/specimen_sheet.h"
#include "core/preview/text_layout.h"

namespace quillora {

struct AppState;
struct TextShapingMemo;

// The features and location the preview shapes with.
std::vector<FeatureSetting> preview_feature_settings(const AppState& state);
std::vector<AxisSetting> preview_axis_settings(const AppState& state);
// The preview text: the override when there is one, else the sample.
const std::string& preview_text(const AppState& state);
// A compiled font's units per em usable as a scale: finite and positive.
bool usable_units_per_em(double units_per_em);

// The shapes a glyph of the compiled font is painted with at a location: the
// layers of a colour glyph (COLR) each in its palette colour (none: the text
// colour), any other glyph its outline alone, in the text colour. Curves are
// flattened within `tolerance` font units. Given `jobs`, a shape too large or
// crossing itself too often is filled on a thread under `key` (with the
// shape's rank): none, its piece without a fill, until it is ready.
ColourFill preview_glyph_shapes(const LoadedFont& font, uint32_t glyph, const std::vector<AxisSetting>& location,
                                double tolerance, OutlineFillJobs* jobs = nullptr, std::string_view key = {});

// The text mode's lines at a wrap width W in points: laid out with word
// widths shaped once each, then shaped line by line in their direction. The
// view cuts a word wider than its lines so that the whole text shows at its
// size; its least width measures the words whole. A memo keeps the shapings
// (in font units) from one layout to the next.
struct TextModeLayout {
  std::vector<PreviewLine> lines;
  std::vector<ShapedParagraph> shaped;
  float widest = 0;  // points, tracking included
};
TextModeLayout layout_text_mode(const LoadedFont& font, std::string_view text, float wrap_width, float size,
                                float tracking, const std::vector<FeatureSetting>& features,
                                const std::vector<AxisSetting>& location, TextDirection direction,
                                LongWords long_words = LongWords::Whole, TextShapingMemo* memo = nullptr);

namespace ui {

void paint_text_mode(AppState& state, Rect area);
// The narrowest area the text mode sets its text in without cutting a word:
// its widest word, the margins and the scroll bar.
// Shaped again only when the font, the size, the settings or the text change.
// Needs the preview font.
float text_mode_least_width(AppState& state);
void paint_waterfall(AppState& state, Rect area);
// Returns the part of the page the frame shows (its clip applied), if any.
std::optional<Rect> paint_specimen_sheet(AppState& state, Rect area);
// The specimen sheet for this frame's inputs and an available width in
// points: laid out again only when one of them changed. Needs the preview font.
const SpecimenSheet& current_specimen_sheet(AppState& state, float available);

}  // namespace ui

// The Preview's lines of the state report: the mode, size, tracking and
// direction, the position, the lines of the mode as glyph names, the
// waterfall's steps or the sheet's sample and size.
std::vector<std::string> preview_report_lines(const AppState& state);

}  // namespace quillora
