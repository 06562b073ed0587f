#pragma once
// The preview font: one compiled copy of the active font per document, built
// in the background from a snapshot and opened for shaping and drawing by the
// Preview and Poster views and the Edit view's reading line.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/services/preview_state.h"
#include "app/services/preview_worker.h"
#include "core/binary/byte_io.h"
#include "core/binary/loaded_font.h"
#include "base/result.h"
#include "platform/channel.h"

namespace quillora {

struct AppState;
struct Font;

// The 42 tags a feature seen for the first time starts switched on with.
bool default_on_feature(std::string_view tag);

// What a newly built font does to the location and the features: entries of
// axes it lacks go, its other axes come in at their defaults, the user's
// values win; its new feature tags come in on or off by default_on_feature.
void merge_preview_settings(PreviewState& preview, const std::vector<AxisRange>& axis_ranges,
                            const std::vector<std::string>& feature_tags);

// Snapshot, channel, and the build handed to the document's worker thread; a
// build it has not started yet is dropped. A thread that cannot start is a
// failed build with an internal-error message, never a build left running.
void start_preview_build(AppState& state, PreviewCompiler compile = {});
// Takes the worker's answer without waiting and installs it; a channel
// closed without an answer is a failed build with an internal-error message.
void poll_preview_build(AppState& state);
// Poll, then build when no build runs and neither a font nor an error exists.
void ensure_preview_font(AppState& state);
// Poll, then build when no build runs and the font is stale.
void refresh_preview_font(AppState& state);

// A fresh preview state for a new font: only the user's axis values and the
// build thread stay.
PreviewState fresh_preview_state(PreviewState&& previous);
// The preview's variation value for the axis: updated, or appended.
void set_preview_axis_value(PreviewState& preview, const std::string& tag, float value);

}  // namespace quillora
