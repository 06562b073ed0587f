#pragma once
// The arithmetic of the Preview's options bar that needs no window: the widths its squeeze gives,
// the squeeze's own step, the matching of named instances, and the build
// summary.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ui/preview/preview_options_state.h"
#include "core/model/records.h"
#include "base/lang_text.h"

namespace quillora {

inline constexpr float kBarSqueezeMax = 260;
inline constexpr const char* kDefaultRasterSizes = "9 11 13 16";

float bar_slider_width(float squeeze);      // max(120 − squeeze / 2, 50)
float direction_list_width(float squeeze);  // max(120 − max(squeeze − 140, 0), 76)
float sizes_field_width(float squeeze);     // max(80 − max(squeeze − 184, 0), 60)

struct SqueezeStep {
  float squeeze = 0;
  bool redraw_frame = false;  // the row overflowed: this frame is drawn again
  bool repaint = false;
};
// One measurement of the bar: grows by the overflow and 4 px (at most 260)
// past 0.5 px of overflow, relaxes by steps past 60 px of free room.
SqueezeStep squeeze_step(float squeeze, float overflow);
// "barre : bord {used} droite {right} reprise {squeeze}".
std::string bar_trace_line(float used, float right, float squeeze);

using PreviewLocation = std::vector<std::pair<std::string, float>>;
// Every axis of the instance has an entry of the location with the same tag
// within 0.5; an instance without axes matches anything, an empty location
// only such instances.
bool instance_matches(const Location& instance, const PreviewLocation& location);
// The location's entries set to the instance's values where it names their
// axis; no entry is added.
void apply_instance(PreviewLocation& location, const Location& instance);

// "12 glyphes" with a no-break space: French takes the plural above 1,
// English everywhere but 1.
std::string glyph_count_text(uint64_t count, Lang lang);
// "2 ko" / "2 KB": the byte size over 1 024, no decimals.
std::string build_size_text(uint64_t bytes, Lang lang);
struct BuildFacts {
  bool variable = false;
  uint64_t glyphs = 0;
  uint64_t bytes = 0;
  uint64_t millis = 0;
};
// "TTF variable · 12 glyphes · 2 ko · 35 ms".
std::string preview_build_summary(const BuildFacts& facts, Lang lang);
// "2 ko · 35 ms".
std::string preview_build_short(const BuildFacts& facts, Lang lang);

// The sample with a test sentence added on a line of its own, or the
// sentence alone when the sample is blank.
std::string sample_with_sentence(std::string_view sample, std::string_view sentence);

}  // namespace quillora
