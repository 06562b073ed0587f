#pragma once
// Threads with a chosen stack size and a name that shows in debuggers and `top`.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "platform/io_error.h"

namespace quillora {

// Threads that load or transform fonts get this much stack.
inline constexpr size_t kFontThreadStack = 64u << 20;

class Thread {
 public:
  Thread() = default;
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  ~Thread();  // joins a thread still running

  // Starts `body` on a new thread. An exception escaping `body` is caught at
  // the thread's top and its message handed back by join().
  static Result<Thread, IoError> spawn(std::string name, size_t stack_size, std::function<void()> body);

  bool joinable() const { return state_ != nullptr; }
  // Waits for the end; gives the message of an exception that ended the body.
  std::optional<std::string> join();
  // Lets the thread run to its end on its own; the handle no longer refers to it.
  void detach();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Runs `body` as a thread's top does: an exception escaping it is caught and
// its message given back.
std::optional<std::string> run_catching(const std::function<void()>& body);

// The name the system keeps for a thread: at most 15 bytes, cut on a UTF-8 boundary.
std::string thread_name_for_system(const std::string& name);
// The calling thread's system name.
std::string current_thread_name();

// Lowers the calling thread's scheduling priority to the niceness `nice`
// (10 for background previews), so the interface and the renderer keep their
// share of the processors; false when the system refused.
bool lower_thread_priority(int nice = 10);
// The calling thread's niceness.
int current_thread_niceness();

// For the end of the process only: ends every other thread that lowered its
// priority where it stands, without unwinding or freeing anything (the locks
// such a thread holds stay taken: the caller touches nothing shared after
// this but the exit), and waits until the system has let them go or
// `until`; true when none is left. The process's last thread gives the
// address space back to the system, and a lowered thread that is last does
// it at its low priority: on a loaded machine a tenth of a second of work
// for a large font becomes seconds.
bool end_lowered_threads(std::chrono::steady_clock::time_point until);

}  // namespace quillora
