#pragma once
// The screen-rendering panel's state, kept as long as the application: the
// hint job, the autohinter lookup and what the panel keeps from frame to frame.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/jobs/background_jobs.h"
#include "core/binary/byte_io.h"
#include "core/binary/shaping.h"
#include "base/result.h"
#include "platform/channel.h"
#include "core/preview/text_layout.h"

namespace quillora {

// The autohinter program, looked up once; the answer (found or not) is kept.
class AutohinterLookup {
 public:
  explicit AutohinterLookup(std::function<std::optional<std::filesystem::path>()> find = {});
  const std::optional<std::filesystem::path>& program();

 private:
  std::function<std::optional<std::filesystem::path>()> find_;
  std::optional<std::optional<std::filesystem::path>> found_;
};

// The hint job of the panel and its last result.
struct HintJob {
  std::optional<Receiver<Result<Bytes>>> running;
  // The thread of the running job, ended and joined when the job's result is
  // taken or the state goes (at the end of the program).
  std::unique_ptr<HintWorker> worker;
  uint64_t running_generation = 0;
  bool result_ready = false;
  uint64_t result_generation = 0;
  std::optional<Bytes> hinted;
  std::optional<std::string> error;
};

struct SizeLayout {
  uint32_t size = 0;
  std::vector<PreviewLine> lines;
  bool side_by_side = true;  // the black and the grey copy on one row
};

// What the drawing of the rasters receives from one frame.
struct ScreenLayout {
  std::vector<SizeLayout> layouts;
  std::vector<ShapedParagraph> shaped;  // the lines of the first size
  std::string key;                      // of the raster cache
  float column_width = 0;
  bool drawable = false;  // some shaped glyph has an outline
};

// A rendered raster: its texture, none when it could not be shown.
struct RasterEntry {
  std::optional<uint64_t> texture;
  uint32_t width = 0;
  uint32_t height = 0;
};

inline constexpr std::size_t kRasterCacheBound = 64;

// The panel's state, kept as long as the application: the hint job, and what
// is kept from frame to frame. Its switch, sizes, tracking and direction are
// the Preview's options.
struct ScreenRenderingState {
  HintJob job;
  AutohinterLookup lookup;
  // Text widths for the font, features, location, tracking and direction of
  // `widths_key`; emptied when any of them changes.
  std::string widths_key;
  std::map<std::string, double, std::less<>> widths;
  uint64_t measured = 0;  // shaping runs done for widths, for the benchmark
  // The last layout and everything it was made from.
  std::string layout_inputs;
  ScreenLayout layout;
  std::map<std::string, RasterEntry> rasters;
};

}  // namespace quillora
