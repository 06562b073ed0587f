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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binary/byte_io.h"
#include "build/autohint.h"
#include "common/result.h"
#include "platform/channel.h"

namespace quillora {

// The first 12 lines of the text ("\r" before "\n" dropped), joined by "\n".
std::string screen_text(std::string_view text);
// The whole numbers of the sizes text, neighbours equal to the one before
// dropped, at most 8; 9, 11, 13, 16 when none.
std::vector<uint32_t> screen_sizes(std::string_view text);
// The width left to the rasters: the panel's less 32, 150 and 16, at least 60.
float screen_column_width(float available);
// The wrap width in pixels of a size: the raster column less two sizes and 2
// pixels, times 0.96, at least four sizes.
double screen_wrap_width(float column_width, float pixels_per_point, uint32_t size);

enum class TextDirection : uint8_t { Auto = 0, Ltr = 1, Rtl = 2 };
// "{generation}|{location}|{features}|{tracking}|{direction}|{column}|{text}".
std::string screen_cache_key(uint64_t generation, std::string_view location, const std::vector<std::string>& features,
                             float tracking, TextDirection direction, float column_width, std::string_view text);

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
  uint64_t running_generation = 0;
  bool result_ready = false;
  uint64_t result_generation = 0;
  std::optional<Bytes> hinted;
  std::optional<std::string> error;
};

// One frame of the job: takes a result that arrived, then hands a copy of the
// font to the hint worker when no job runs and the result is missing or
// older than the font's generation. The worker runs the program the lookup
// found, within `limit`, and asks for a repaint once its result is sent.
// Without a program nothing starts.
void hint_job_step(HintJob& job, AutohinterLookup& lookup, std::optional<ByteView> font, uint64_t generation,
                   std::chrono::milliseconds limit = kAutohintTimeLimit);

}  // namespace quillora
