#pragma once
// Scenario scripts: a small text script that plays the application as a user
// would (pointer, buttons, keys, text, commands, waits on visible texts), one
// input step per frame.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/shell/gui_context.h"
#include "app/shell/geometry.h"
#include "base/lang_text.h"

namespace quillora {

// A text painted in the last frame, with its rectangle in window points.
// `settling` marks one painted in its window's first, measuring frame: seen,
// but not yet where a person could use it; `focused` one holding the
// keyboard focus.
struct VisibleText {
  std::string text;
  ui::Rect rect;
  bool settling = false;
  bool focused = false;
  friend bool operator==(const VisibleText&, const VisibleText&) = default;
};

namespace step {
struct MoveTo { float x = 0, y = 0; };
struct Button { bool down = false; };
struct KeyEvent { int key = 0; bool pressed = false; Modifiers modifiers; };
struct TextEvent { std::string text; };
struct Action { std::string line; };
struct Mark { std::string text; };
struct Idle {};
struct GlideTo { float x = 0, y = 0; uint32_t frames = 1; };
struct Nudge { float dx = 0, dy = 0; uint32_t frames = 1; };
// A finger contact of a touch screen: 0 lands, 1 moves, 2 lifts (where it
// last was when no place is given).
struct Touch { uint8_t phase = 0; std::optional<ui::Point2> at; };
enum class TargetKind { Glide, Click, DoubleClick };
struct Target {
  std::string label;
  std::optional<uint32_t> index;
  float dx = 0, dy = 0;
  uint32_t frames = 0;
  TargetKind kind = TargetKind::Click;
  uint32_t tries = 0;
};
struct WaitFor {
  std::string label;
  uint32_t limit = 900;
  uint32_t waited = 0;
  bool disappear = false;
  bool cannot_match = false;  // an empty alternative: no text on screen is ever empty
};
// Waits until the program is at rest: no background work, no window
// settling, and the same texts at the same places as in the frame before.
struct WaitIdle {
  uint32_t limit = 900;
  uint32_t waited = 0;
};
}  // namespace step

using ScenarioStep =
    std::variant<step::MoveTo, step::Button, step::KeyEvent, step::TextEvent, step::Action, step::Mark, step::Idle,
                 step::GlideTo, step::Nudge, step::Target, step::WaitFor, step::WaitIdle, step::Touch>;

struct Scenario {
  std::deque<ScenarioStep> steps;
  std::vector<std::string> pending_actions;
  std::string step_label;
  std::vector<std::string> pending_marks;
  ui::Point2 pointer_pos{0, 0};
  ui::Point2 touch_pos{0, 0};  // where the scripted finger last was
  uint32_t frame_count = 0;
  Modifiers modifiers;
  bool button_down = false;
  bool pressed_now = false;
  // What the program is still busy with (a background job, a menu entry about
  // to fire), told by the shell before each step; empty when nothing.
  std::string busy;
  // The texts of the frame before, to tell a screen at rest from one changing.
  std::vector<VisibleText> screen_before;
  // The language of the run's diagnostics.
  Lang lang = Lang::Fr;
};

// The steps of a script text; `lang` picks the language part of texts and
// words the diagnostics.
Scenario parse_scenario(std::string_view text, Lang lang);
// Reads the script file; nothing when it cannot be read as text.
std::optional<Scenario> load_scenario(const std::filesystem::path& path, Lang lang);

// Runs the scenario for one frame: may add events to the frame's input and
// lines to `pending_actions` and `pending_marks`. Diagnostics go to `err`.
void scenario_step(Scenario& scenario, RawInput& input, const std::vector<VisibleText>& visible, std::ostream& err);

// The centre of the visible text the label names, or nothing. Texts still
// settling count only with `settling_too` (a text that is going away is
// still there while its window settles).
std::optional<ui::Point2> find_target(const std::vector<VisibleText>& texts, std::string_view label,
                                  std::optional<uint32_t> index, bool settling_too = false);

// The line a scripted command that saves prints: "save x.ufo : ok",
// "savefont x.ttf: failed".
std::string scripted_result_line(std::string_view command, bool ok, Lang lang);

// The part of "français | English" for the interface language, trimmed.
std::string pick_language_part(std::string_view text, Lang lang);

// The window layer's code of a key name ("Space", "Home", "A", "7"), or
// nothing for a name the key table does not know.
std::optional<int> key_code(std::string_view name);
// The logical key a US keyboard gives for a key code ('z', '1', ';'; SDL's
// numbering for keys that type no character).
int us_layout_keycode(int key);

// The words of a line, split at white space.
std::vector<std::string_view> split_at_white_space(std::string_view line);

// Whether a scenario still has steps to play.
inline bool scenario_playing(const std::optional<Scenario>& s) { return s && !s->steps.empty(); }

}  // namespace quillora
