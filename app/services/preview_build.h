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

#include "app/services/preview_worker.h"
#include "binary/byte_io.h"
#include "binary/loaded_font.h"
#include "base/result.h"
#include "platform/channel.h"

namespace quillora {

struct AppState;
struct Font;

// The worker's answer: the TrueType bytes, or the build's message.
using PreviewBuildMessage = Result<Bytes>;
// What compiles the snapshot; the font build unless a caller puts another in.
// The flag asks it to stop (a newer build, the document closing, the end of
// the program): its answer is then heard by nobody.
using PreviewCompiler = std::function<PreviewBuildMessage(const Font& snapshot, const std::atomic<bool>& cancel)>;

struct PreviewState {
  std::optional<LoadedFont> preview_font;
  uint64_t preview_generation = 0;  // the snapshot the font or the last failure came from
  std::optional<Receiver<PreviewBuildMessage>> build_job;
  uint64_t build_generation = 0;
  std::optional<std::chrono::steady_clock::time_point> build_started;
  uint64_t build_millis = 0;
  std::optional<std::string> build_error;
  // Feature tags in the order first seen, each switched on or off.
  std::vector<std::pair<std::string, bool>> features;
  std::vector<std::pair<std::string, float>> axis_values;
  std::vector<std::pair<std::string, float>> user_axis_values;
  std::optional<std::string> fallback_sample;
  // Raised each time a new preview font is installed: the panels' caches of
  // shaped text and drawn glyphs keyed by it start afresh.
  uint64_t cache_epoch = 0;
  // The document's build thread, started by its first build and joined when
  // the document closes or the application ends.
  std::unique_ptr<PreviewWorker> worker;

  bool building() const { return build_job.has_value(); }
};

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
