#pragma once
// A window context that only keeps the tags of the captures asked of it, so
// a test or a benchmark can hand the recorder its images a frame later.
#include <cstdint>
#include <vector>

#include "app/shell/gui_context.h"

namespace quillora {

class TagContext final : public GuiContext {
 public:
  void request_repaint() override {}
  void request_repaint_after(double) override {}
  void request_screenshot() override {}
  void request_tagged_capture(uint64_t tag) override { asked.push_back(tag); }
  void close_window() override {}
  void cancel_close() override {}
  std::vector<uint64_t> asked;
};

}  // namespace quillora
