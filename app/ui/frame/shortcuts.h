#pragma once
// The application's keyboard shortcuts. ImGui 1.86 keeps no queue of key
// presses, so the window layer hands them over in the frame's input; before
// ImGui's frame the input hook takes the presses that match a shortcut away
// (so no text field or view sees them), and the frame runs their commands at
// its fixed place, in the order of the list.
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/gui_context.h"

namespace quillora {

struct AppState;

struct Shortcut {
  int key = 0;  // the logical key: a lower-case letter, a digit, ';', '\'', '[', ']', '=', '-'
  bool shift = false, alt = false;
  const char* text = "";  // "Ctrl+Shift+Z"
};

// The list in test order: the 36 commands, then the interface zoom (Ctrl+=
// and Ctrl+-), then Quit (Ctrl+Q). Index i of the list is shortcut i + 1.
extern const std::vector<Shortcut> kShortcuts;
inline constexpr std::size_t kZoomIn = 37, kZoomOut = 38, kQuit = 39;

// Whether a press matches: the same logical key (digits of the numeric pad
// count as digits), Ctrl held, and each modifier the shortcut names held;
// further modifiers do not prevent it.
bool shortcut_matches(const Shortcut& shortcut, const InputEvent& press);

// Takes the matching presses out of `events` (auto-repeats count) and returns
// the shortcut numbers (1 to 38) to run, one per press, in list order. The
// conditions of the list are checked against the state as it is now.
std::vector<uint8_t> take_shortcut_presses(const AppState& state, std::vector<InputEvent>& events);

// Runs the taken shortcuts of the frame.
void run_shortcuts(AppState& state, const std::vector<uint8_t>& taken);

}  // namespace quillora
