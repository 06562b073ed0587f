#pragma once
// Interrupting a running thread from another one, as a signal does: the
// interrupted thread stops between two of its instructions, runs a handler
// and goes on. The handler therefore runs in the middle of whatever the
// thread was doing: it may only touch lock-free atomics and the state that
// the interrupted code is built to see changed under it (as the Lua
// interpreter's hook fields), never allocate, lock or do input and output.
#include <cstdint>

namespace quillora {

using InterruptHandler = void (*)(void* context);

// Makes the calling thread interruptible while the object lives: interrupt()
// (from any thread) then runs `handler(context)` on it. Scopes nest on one
// thread; the innermost receives the interrupts. An interrupt sent just as the
// scope ends may reach the thread after it: it is then ignored, or received
// by a later scope on the same thread, so handlers must accept a spurious call.
class InterruptScope {
 public:
  InterruptScope(InterruptHandler handler, void* context);
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // False when the process cannot interrupt threads (its signal is used by
  // other code): interrupt() then does nothing.
  bool available() const { return available_; }
  // Interrupts the scope's thread; safe from any thread while the scope lives.
  void interrupt() const;

  // For the signal's handler.
  InterruptHandler handler() const { return handler_; }
  void* context() const { return context_; }

 private:
  InterruptHandler handler_;
  void* context_;
  std::uint64_t thread_ = 0;
  InterruptScope* previous_ = nullptr;
  bool available_ = false;
  bool reblock_ = false;
};

}  // namespace quillora
