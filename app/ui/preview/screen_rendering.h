#pragma once
// The driver of the Preview's screen-rendering panel: the text and sizes it
// rasterises, the wrap width of each size, the key of its raster cache, and
// the hint job that keeps an autohinted copy of the compiled preview font,
// one job at a time on the hint worker.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/preview/screen_rendering_state.h"
#include "core/bidi/bidi.h"
#include "core/binary/byte_io.h"
#include "core/binary/loaded_font.h"
#include "core/binary/shaping.h"
#include "core/fontbuild/autohint.h"
#include "base/result.h"
#include "app/jobs/background_jobs.h"
#include "app/shell/geometry.h"
#include "platform/channel.h"
#include "core/preview/text_layout.h"
#include "base/lang_text.h"

namespace quillora {

struct AppState;

// The first 12 lines of the text ("\r" before "\n" dropped), joined by "\n".
std::string screen_text(std::string_view text);
// The whole numbers of the sizes text that lie in 4 … 96, neighbours equal to
// the one before dropped, at most 8; 9, 11, 13, 16 when none.
std::vector<uint32_t> screen_sizes(std::string_view text);
// The width left to the rasters: the panel's less its margins (16 each side)
// and its scroll bar (16), at least 60.
float screen_column_width(float available);
// Whether the black and the grey copy of a size stand side by side in the
// column: when half the column (less the 16 between them) still wraps the
// text at eight sizes or more; else they stand one above the other.
bool screen_copies_side_by_side(float column_width, float pixels_per_point, uint32_t size);
// The wrap width in pixels of a size: the raster a copy's share of the column
// holds (its whole width with more than one pixel per point, a quarter of it,
// for the copy enlarged four times), less two sizes of margin and 2 pixels,
// times 0.96, at least two sizes.
double screen_wrap_width(float column_width, float pixels_per_point, uint32_t size);

// "{generation}|{location}|{features}|{tracking}|{direction}|{column}|{text}".
std::string screen_cache_key(uint64_t generation, std::string_view location, const std::vector<std::string>& features,
                             float tracking, TextDirection direction, float column_width, std::string_view text);

// One frame of the job: takes a result that arrived, then hands a copy of the
// font to the hint worker when no job runs and the result is missing or
// older than the font's generation. The worker runs the program the lookup
// found, within `limit`, and asks for a repaint once its result is sent.
// Without a program nothing starts. The worker words its failure in `lang`.
void hint_job_step(HintJob& job, AutohinterLookup& lookup, std::optional<ByteView> font, uint64_t generation,
                   Lang lang, std::chrono::milliseconds limit = kAutohintTimeLimit);

// What the panel reads each frame.
struct ScreenInputs {
  const LoadedFont* font = nullptr;  // the compiled preview font
  uint64_t generation = 0;
  std::string text;        // before the 12-line cut
  std::string sizes_text;  // the sizes as typed
  float available = 0;     // points
  float pixels_per_point = 1;
  std::vector<FeatureSetting> features;  // every setting, on and off
  std::vector<AxisSetting> location;
  float tracking = 0;  // font units after every glyph
  TextDirection direction = TextDirection::Auto;
};

// The width of a text: the advances of the glyphs shaping gives, each plus
// the tracking; memoised in the state.
double measure_text_width(ScreenRenderingState& state, const ScreenInputs& in, std::string_view text);
// The text, the sizes, the column, the layout of every size, the shaping of
// the first and the key; the same inputs as the frame before give the same
// layout without shaping anything. Empties the raster cache past 64 entries,
// `release` being handed each texture dropped.
const ScreenLayout& screen_layout_step(ScreenRenderingState& state, const ScreenInputs& in,
                                       const std::function<void(uint64_t)>& release = {});

// "{} px · {}" with "sans hinting" / "unhinted" or "avec hinting" / "hinted".
std::string raster_caption(uint32_t size, bool hinted, Lang lang);
// The line of a hinted pass that has no hinted font yet.
std::string hinted_status_text(bool autohinter_found, const std::optional<std::string>& error, Lang lang);
// What the panel says when there is nothing to rasterise.
std::string raster_empty_text(const std::vector<ShapedParagraph>& shaped, Lang lang);
// The note under the rasters.
std::string raster_note_text(float pixels_per_point, Lang lang);
// Coverage as premultiplied white pixels (v, v, v, v), v = round(c × 255).
std::vector<uint8_t> coverage_pixels(const std::vector<float>& coverage);

namespace ui {

// The screen-rendering panel in `area`: the hint job, the layout, then the
// rows of rasters (each size unhinted and hinted) or the message telling why
// there is nothing to rasterise. Draws nothing without a compiled font.
void screen_rendering_panel(AppState& state, Rect area);

}  // namespace ui
}  // namespace quillora
