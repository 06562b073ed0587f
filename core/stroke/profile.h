#pragma once
// Timing lines of the inking, printed on standard error while the
// environment variable QUILLORA_PROFILE is present.
#include <chrono>
#include <string_view>

namespace quillora {

using InkClock = std::chrono::steady_clock;

// "encrage · <label> : <whole milliseconds since start> ms" when profiling.
void profile_step(std::string_view label, InkClock::time_point start);

// Whether the variable is present (read on every call).
bool ink_profiling();

}  // namespace quillora
