/*
 * Prints the time elapsed since a caller's start point to standard error, after asking the
 * environment on each call whether profiling is on.
 */
#include "core/stroke/profile.h"

#include <cstdlib>
#include <iostream>

namespace quillora {

bool ink_profiling() { return std::getenv("QUILLORA_PROFILE") != nullptr; }

void profile_step(std::string_view label, InkClock::time_point start) {
  if (!ink_profiling()) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(InkClock::now() - start).count();
  std::cerr << "encrage · " << label << " : " << ms << " ms\n";
}

}  // namespace quillora
