#include "app/shell/termination.h"

#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "platform/thread.h"

namespace quillora {
namespace {

// How long the end waits for the system to let the ended workers go.
constexpr auto kLoweredThreadsBound = std::chrono::milliseconds(300);

// How long the frame in progress may run on once the signal came.
constexpr auto kTermFrameGrace = std::chrono::seconds(3);

std::atomic<std::uint64_t> g_term_frames{0};
std::atomic<std::uint64_t> g_term_frames_at_signal{0};
sem_t g_term_signalled;
struct sigaction g_term_before {};

extern "C" void on_termination_signal(int sig, siginfo_t* info, void* context) {
  g_term_frames_at_signal.store(g_term_frames.load());
  ::sem_post(&g_term_signalled);
  if (g_term_before.sa_flags & SA_SIGINFO) {
    if (g_term_before.sa_sigaction) g_term_before.sa_sigaction(sig, info, context);
  } else if (g_term_before.sa_handler == SIG_DFL) {
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  } else if (g_term_before.sa_handler != SIG_IGN) {
    g_term_before.sa_handler(sig);
  }
}

// Waits for the signal; when no frame has started within the grace since it
// came, ends the program with the signal's default action.
void watch_for_termination() {
  for (;;) {
    while (::sem_wait(&g_term_signalled) != 0) {
    }
    const std::uint64_t at = g_term_frames_at_signal.load();
    const auto until = std::chrono::steady_clock::now() + kTermFrameGrace;
    while (g_term_frames.load() <= at && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (g_term_frames.load() > at) continue;
    ::signal(SIGTERM, SIG_DFL);
    ::raise(SIGTERM);
  }
}

}  // namespace

void watch_termination() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (::sem_init(&g_term_signalled, 0, 0) != 0) return;
  if (::sigaction(SIGTERM, nullptr, &g_term_before) != 0 || (!(g_term_before.sa_flags & SA_SIGINFO) && g_term_before.sa_handler == SIG_IGN))
    return;
  auto watcher = Thread::spawn("fin-demandee", size_t{1} << 20, watch_for_termination);
  if (!watcher) return;
  watcher->detach();
  struct sigaction action {};
  action.sa_sigaction = on_termination_signal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
}

void note_frame_started() { g_term_frames.fetch_add(1); }

void end_program_now(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // The background workers go first (they may hold the streams' locks, so
  // nothing is written after), so that the thread that hands the memory back
  // to the system is one of ordinary priority.
  (void)end_lowered_threads(std::chrono::steady_clock::now() + kLoweredThreadsBound);
  std::_Exit(status);
}

}  // namespace quillora
