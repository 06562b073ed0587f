#pragma once
// What the document paths of the shell ask of the rescue copies
// (app/services/rescue.h), a service above the shell that it does not
// include: the rescue service sets these hooks as it starts
// (start_rescue_service). Unset, they do nothing: a state without the
// service keeps no copies to finish or delete.

namespace quillora {

struct AppState;

struct RescueHooks {
  // The active document is about to stop being shown (another becomes
  // active): the copy being written is finished, and a modified document is
  // copied now when one is due.
  void (*before_leave)(AppState& state) = nullptr;
  // The active document's work is safe (saved) or given up (closed): the copy
  // being written is finished, then the document's copy deleted.
  void (*drop_copy)(AppState& state) = nullptr;
};

// The hooks of the process.
RescueHooks& rescue_hooks();

}  // namespace quillora
