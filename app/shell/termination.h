#pragma once
// SIGTERM in the window. The window layer turns the signal into a close
// request, which the next frame acts on as on a click on the window's close
// box; a frame that runs on for seconds would keep the program alive past a
// request to end. So once the signal has come, the frame in progress has a
// few seconds to end, after which the program ends as the signal's default
// action ends it.
namespace quillora {

// Takes SIGTERM over (keeping the handler in place before it), once. Called
// after the window layer has started.
void watch_termination();
// Called as each frame starts.
void note_frame_started();

}  // namespace quillora
