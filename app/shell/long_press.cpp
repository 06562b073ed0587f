/*
 * Detects a touch held in place: feed_touches queues the touch events, and take_long_press replays
 * them, tracking the fingers down and one candidate press. long_press_due_in reads that candidate
 * but not the queue, so its answer is current once take_long_press has run.
 */
#include "app/shell/long_press.h"

#include <algorithm>
#include <cmath>

namespace quillora {

void feed_touches(LongPressTracker& t, const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events)
    if (e.kind == InputEvent::Kind::Touch) t.pending.push_back(e);
}

std::optional<ui::Point2> take_long_press(LongPressTracker& t, double now) {
  for (const InputEvent& e : t.pending) {
    const auto at = std::find(t.down.begin(), t.down.end(), e.finger);
    if (e.touch_phase == 0) {
      if (at == t.down.end()) t.down.push_back(e.finger);
      // A second finger makes a pinch or a swipe, not a press.
      if (t.down.size() == 1) {
        t.candidate = e.finger;
        t.start = {e.x, e.y};
        t.since = now;
      } else {
        // Lifting one of the two fingers does not bring the candidate back; a new press has to
        // start with no other finger down.
        t.candidate.reset();
      }
    } else if (e.touch_phase == 1) {
      if (t.candidate == e.finger && std::hypot(e.x - t.start.x, e.y - t.start.y) > kLongPressSlop)
        t.candidate.reset();
    } else {
      if (at != t.down.end()) t.down.erase(at);
      if (t.candidate == e.finger) t.candidate.reset();
    }
  }
  t.pending.clear();
  if (!t.candidate || now - t.since < kLongPressSeconds) return std::nullopt;
  // Clearing the candidate makes one hold count once, however long the finger stays.
  t.candidate.reset();
  return t.start;
}

std::optional<double> long_press_due_in(const LongPressTracker& t, double now) {
  if (!t.candidate) return std::nullopt;
  return std::max(kLongPressSeconds - (now - t.since), 0.0);
}

}  // namespace quillora
