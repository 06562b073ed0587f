#pragma once
// An application in the Lab with a small drawn font, a clock the test moves,
// and preview jobs whose workers the test runs itself (synchronously), so
// that debounce, restarts and results are seen frame by frame.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/lab/lab.h"

namespace quillora {

class LabFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    make_active_document(s(), drawn_font(3), std::nullopt);
    doc(s()).view = View::Lab;
    s().lab.clock = [this] { return now; };
    s().lab.start_job = [this](std::shared_ptr<EffectJob> job) {
      started.push_back(job);
      return true;
    };
  }
  // Runs the workers of the last started job to their end, on this thread's helpers.
  void run_last_job() {
    ASSERT_FALSE(started.empty());
    run_generative_workers(2, *started.back());
  }
  void wait_ms(int ms) { now += std::chrono::milliseconds(ms); }
  void frame() { drive_preview_job(s(), drawn_glyphs(s())); }
  const std::string& master() { return doc(s()).font->masters[0].id; }

  std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
  std::vector<std::shared_ptr<EffectJob>> started;
};

}  // namespace quillora
