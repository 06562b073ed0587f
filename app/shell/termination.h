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

// The window has closed and its files are written: the program ends now with
// `status`, without freeing what it holds nor joining the threads that are
// still in the middle of their work (a generative effect on a large glyph, a
// worker still in its pass), which would only hold the end back: the system
// takes the memory back in one piece. Standard output and error are flushed
// first; the threads that lowered their priority are ended before the rest,
// so that the memory goes back at ordinary priority.
[[noreturn]] void end_program_now(int status);

}  // namespace quillora
