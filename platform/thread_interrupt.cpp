#include "platform/thread_interrupt.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>

namespace quillora {
namespace {

static_assert(sizeof(pthread_t) <= sizeof(std::uint64_t));

// The innermost scope of each thread. Written by the thread itself and read by
// the signal's handler on that same thread: a lock-free atomic, as handlers may use.
constinit thread_local std::atomic<InterruptScope*> t_scope{nullptr};
static_assert(std::atomic<InterruptScope*>::is_always_lock_free);

extern "C" void on_interrupt_signal(int) {
  const int saved = errno;
  if (InterruptScope* scope = t_scope.load(std::memory_order_relaxed)) scope->handler()(scope->context());
  errno = saved;
}

// A real-time signal of our own, installed once; 0 when the process already
// handles it otherwise (it is then left alone).
int interrupt_signal() {
  static const int number = [] {
    const int s = SIGRTMIN + 6;
    if (s > SIGRTMAX) return 0;
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) != 0) return 0;
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) return 0;
    struct sigaction action {};
    action.sa_handler = on_interrupt_signal;
    ::sigemptyset(&action.sa_mask);
    // Interrupted system calls go on where they can.
    action.sa_flags = SA_RESTART;
    return ::sigaction(s, &action, nullptr) == 0 ? s : 0;
  }();
  return number;
}

}  // namespace

InterruptScope::InterruptScope(InterruptHandler handler, void* context) : handler_(handler), context_(context) {
  const int number = interrupt_signal();
  if (number == 0) return;
  // The signal must reach this thread whatever mask it inherited. A signal
  // left pending by an earlier scope arrives as it is unblocked, before this
  // scope is published, and is ignored.
  sigset_t set, old;
  ::sigemptyset(&set);
  ::sigaddset(&set, number);
  if (::pthread_sigmask(SIG_UNBLOCK, &set, &old) != 0) return;
  reblock_ = ::sigismember(&old, number) == 1;
  const pthread_t self = ::pthread_self();
  thread_ = static_cast<std::uint64_t>(self);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  previous_ = t_scope.exchange(this);
  available_ = true;
}

InterruptScope::~InterruptScope() {
  if (!available_) return;
  t_scope.store(previous_);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (reblock_) {
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, interrupt_signal());
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  }
}

void InterruptScope::interrupt() const {
  if (available_) ::pthread_kill(static_cast<pthread_t>(thread_), interrupt_signal());
}

}  // namespace quillora
