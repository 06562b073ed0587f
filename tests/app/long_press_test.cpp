// The long press told from finger contacts: the frames of a gesture played
// through the tracker, and where (and in which frame) a press comes out.
#include "app/shell/long_press.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace quillora {
namespace {

// The cases use phase 0 for a finger that lands, 1 for one that moves and 2 for one that lifts.
InputEvent contact(uint8_t phase, float x, float y, uint64_t finger = 1) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.touch_phase = phase;
  e.x = x, e.y = y;
  e.finger = finger;
  return e;
}

// One frame: the contacts it brings and its clock.
struct Frame {
  double time;
  std::vector<InputEvent> events;
};

TEST(LongPress, AFingerHeldStillPressesOnceWhereItLanded) {
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    std::optional<std::size_t> pressed_in;  // the frame that reports it
    ui::Point2 at;
  };
  // The small wander is √(6² + 7²) ≈ 9.2 from the landing point and still counts, reported where
  // the finger landed; the drag of 12 does not. A second finger spoils the press even if it lifts
  // early.
  const Case cases[] = {
      {"held still", {{0, {contact(0, 100, 50)}}, {0.3, {}}, {0.5, {}}, {0.9, {}}}, 2, {100, 50}},
      {"a small wander", {{0, {contact(0, 100, 50)}}, {0.2, {contact(1, 106, 57)}}, {0.6, {}}}, 2, {100, 50}},
      {"lifted early", {{0, {contact(0, 100, 50)}}, {0.3, {contact(2, 100, 50)}}, {0.8, {}}}, std::nullopt, {}},
      {"dragged away", {{0, {contact(0, 100, 50)}}, {0.2, {contact(1, 100, 62)}}, {0.8, {}}}, std::nullopt, {}},
      {"a second finger",
       {{0, {contact(0, 100, 50)}}, {0.1, {contact(0, 200, 50, 2)}}, {0.8, {}}},
       std::nullopt,
       {}},
      {"a second finger first lifted",
       {{0, {contact(0, 100, 50), contact(0, 200, 50, 2)}}, {0.1, {contact(2, 200, 50, 2)}}, {0.8, {}}},
       std::nullopt,
       {}},
      {"landed and lifted in one frame", {{0, {contact(0, 100, 50), contact(2, 100, 50)}}, {0.8, {}}}, std::nullopt, {}},
      {"the next press after a lift",
       {{0, {contact(0, 10, 10)}}, {0.6, {contact(2, 10, 10)}}, {1, {contact(0, 30, 40)}}, {1.5, {}}},
       3,
       {30, 40}},
  };
  for (const Case& c : cases) {
    LongPressTracker t;
    std::optional<std::size_t> pressed_in;
    ui::Point2 at;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      // Contacts are fed before the press is asked for. In the last case the lift at 0.6 therefore
      // cancels a press that would otherwise be due in that same frame.
      feed_touches(t, c.frames[i].events);
      if (const auto p = take_long_press(t, c.frames[i].time)) {
        EXPECT_FALSE(pressed_in) << c.what << ": a second press in frame " << i;
        if (!pressed_in) pressed_in = i, at = *p;
      }
    }
    EXPECT_EQ(pressed_in, c.pressed_in) << c.what;
    if (c.pressed_in) EXPECT_EQ(at, c.at) << c.what;
  }
}

TEST(LongPress, TellsWhenTheHeldFingerIsDue) {
  LongPressTracker t;
  EXPECT_FALSE(long_press_due_in(t, 0));
  feed_touches(t, {contact(0, 1, 1)});
  // feed_touches gets no clock, so the wait starts at the first take_long_press after the landing,
  // here at 2. At 2.2, 0.2 seconds have gone.
  EXPECT_FALSE(take_long_press(t, 2));
  EXPECT_DOUBLE_EQ(*long_press_due_in(t, 2.2), kLongPressSeconds - 0.2);
  EXPECT_TRUE(take_long_press(t, 2.5));
  // Once the press is reported nothing more is due, although the finger has not lifted.
  EXPECT_FALSE(long_press_due_in(t, 2.5));
}

}  // namespace
}  // namespace quillora
