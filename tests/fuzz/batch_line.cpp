// Batch lines on the small demo font must never crash, and a line that fails
// must leave the font's project text and the batch state exactly as they were.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "batch/batch.h"
#include "glyphdata/demo.h"
#include "project/project_file.h"

using namespace quillora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Font demo = build_demo_project();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Font font = demo;
  BatchState state;
  // A few lines per input keep each run short.
  for (int line = 0; line < 8 && !text.empty(); ++line) {
    const auto end = text.find('\n');
    const std::string_view current = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const auto before = project_to_json(font);
    const BatchState state_before = state;
    auto result = run_batch_line(font, state, current, line % 2 ? "en" : "fr");
    if (!result) {
      const auto after = project_to_json(font);
      if (!before || !after || *before != *after || !(state == state_before)) std::abort();
    }
  }
  return 0;
}
