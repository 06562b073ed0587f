#pragma once
// The long press of a touch screen, told from the window layer's finger
// contacts: one finger that lands and stays still for a while, with no other
// finger on the screen. What it acts on is the widget under the point where
// the finger landed.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/shell/geometry.h"
#include "app/shell/gui_context.h"

namespace quillora {

// How long the finger stays down, and how far it may wander from where it
// landed (in points) before the press is a drag instead.
inline constexpr double kLongPressSeconds = 0.5;
inline constexpr float kLongPressSlop = 10;

struct LongPressTracker {
  // The contacts on the screen, by finger.
  std::vector<std::uint64_t> down;
  // The finger that may still make a long press, where and when it landed.
  std::optional<std::uint64_t> candidate;
  ui::Point2 start;
  double since = 0;
  // The touch contacts that came since the last frame, for the next.
  std::vector<InputEvent> pending;
};

// Keeps the frame's touch contacts for take_long_press.
void feed_touches(LongPressTracker& tracker, const std::vector<InputEvent>& events);

// Plays the contacts kept since the last call, then gives the point where a
// finger landed when its hold reaches kLongPressSeconds at `now` (seconds,
// the frame's clock): once per press, never after the finger moved away,
// lifted or was joined by another.
std::optional<ui::Point2> take_long_press(LongPressTracker& tracker, double now);

// The seconds until the held finger makes a long press, for a frame to be
// drawn then; nothing when no press is under way.
std::optional<double> long_press_due_in(const LongPressTracker& tracker, double now);

}  // namespace quillora
