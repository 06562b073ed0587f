#pragma once
// SIGTERM in the window. The window layer turns the signal into a close
// request, which the next frame acts on as on a click on the window's close
// box; a frame that runs on for seconds would keep the program alive past a
// request to end. So once the signal has come, the frame in progress has a
// few seconds to end, after which the program ends as the signal's default
// action ends it.
#include <chrono>

namespace quillora {

// Takes SIGTERM over (keeping the handler in place before it), once. Called
// after the window layer has started.
void watch_termination();
// Called as each frame starts.
void note_frame_started();

// The window has closed and its files are written: from here the program ends
// within `grace` with `status`, even when a thread it cannot interrupt (a
// generative effect on a large glyph, a join of a worker still in its pass)
// holds the ordinary end back. Standard output and error are flushed first.
void end_program_within(std::chrono::milliseconds grace, int status);

}  // namespace quillora
