#pragma once
// The preview font of a document: the compiled copy, its build job and the
// preview's settings, which each document holds.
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
#include "core/binary/byte_io.h"
#include "core/binary/loaded_font.h"
#include "base/result.h"
#include "platform/channel.h"

namespace quillora {

struct Font;

// The worker's answer: the TrueType bytes, or the build's message.
using PreviewBuildMessage = Result<Bytes>;
// What compiles the snapshot; the font build unless a caller puts another in.
// The flag asks it to stop (a newer build, the document closing, the end of
// the program): its answer is then heard by nobody.
using PreviewCompiler =
    std::function<PreviewBuildMessage(const Font& snapshot, const std::atomic<bool>& cancel, Lang lang)>;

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

}  // namespace quillora
