#include "platform/thread.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <time.h>

#include <atomic>
#include <cstdio>
#include <exception>

namespace quillora {

struct Thread::State {
  pthread_t handle{};
  // The thread and its handle each hold one; the last to let go frees it.
  std::atomic<int> holders{2};
  std::string name;
  std::function<void()> body;
  std::optional<std::string> failure;
};

namespace {

void* thread_main(void* arg) {
  auto* state = static_cast<Thread::State*>(arg);
  ::pthread_setname_np(::pthread_self(), thread_name_for_system(state->name).c_str());
  state->failure = run_catching(state->body);
  state->body = nullptr;
  if (state->holders.fetch_sub(1) == 1) delete state;
  return nullptr;
}

}  // namespace

std::optional<std::string> run_catching(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string("unknown exception");
  }
  return std::nullopt;
}

std::string thread_name_for_system(const std::string& name) {
  if (name.size() <= 15) return name;
  size_t cut = 15;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

std::string current_thread_name() {
  char buf[16] = {};
  ::pthread_getname_np(::pthread_self(), buf, sizeof buf);
  return buf;
}

Result<Thread, IoError> Thread::spawn(std::string name, size_t stack_size, std::function<void()> body) {
  auto state = std::make_unique<State>();
  state->name = std::move(name);
  state->body = std::move(body);
  pthread_attr_t attr;
  ::pthread_attr_init(&attr);
  if (stack_size > 0) ::pthread_attr_setstacksize(&attr, stack_size);
  int rc = ::pthread_create(&state->handle, &attr, thread_main, state.get());
  ::pthread_attr_destroy(&attr);
  if (rc != 0) return fail_with(io_error_from_errno(rc));
  Thread t;
  t.state_ = std::move(state);
  return t;
}

std::optional<std::string> Thread::join() {
  if (!state_) return std::nullopt;
  ::pthread_join(state_->handle, nullptr);
  auto failure = std::move(state_->failure);
  state_.reset();  // joined: the thread has let go of it
  return failure;
}

void Thread::detach() {
  if (!state_) return;
  ::pthread_detach(state_->handle);
  State* state = state_.release();
  if (state->holders.fetch_sub(1) == 1) delete state;
}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    join();
    state_ = std::move(other.state_);
  }
  return *this;
}

Thread::Thread(Thread&&) noexcept = default;

Thread::~Thread() { join(); }

namespace {

// The system ids of the threads that lowered their priority, while they run
// (0 in a free slot). A fixed table, so that the end reads it without taking
// a lock a thread it ends may hold.
constexpr std::size_t kLoweredSlots = 1024;
std::atomic<pid_t> g_lowered[kLoweredSlots];

// Frees its thread's slot as the thread ends (its thread-local objects are
// destroyed right before the system thread goes).
struct LoweredMark {
  std::atomic<pid_t>* slot = nullptr;
  ~LoweredMark() {
    if (slot) slot->store(0);
  }
};

thread_local LoweredMark t_lowered;

extern "C" void end_this_thread(int) {
  // Only this thread ends: no unwinding, nothing freed.
  ::syscall(SYS_exit, 0);
}

bool thread_still_there(pid_t tid) {
  char path[48];
  std::snprintf(path, sizeof path, "/proc/self/task/%d", int(tid));
  return ::access(path, F_OK) == 0;
}

}  // namespace

bool lower_thread_priority(int nice) {
  // On Linux a thread's niceness is its own: PRIO_PROCESS with the thread id.
  const pid_t tid = pid_t(::syscall(SYS_gettid));
  const bool lowered = ::setpriority(PRIO_PROCESS, id_t(tid), nice) == 0;
  if (lowered && nice > 0 && !t_lowered.slot) {
    for (auto& slot : g_lowered) {
      pid_t free = 0;
      if (slot.compare_exchange_strong(free, tid)) {
        t_lowered.slot = &slot;
        break;
      }
    }
  }
  return lowered;
}

int current_thread_niceness() {
  const id_t tid = id_t(::syscall(SYS_gettid));
  return ::getpriority(PRIO_PROCESS, tid);
}

bool end_lowered_threads(std::chrono::steady_clock::time_point until) {
  const int signal = SIGRTMIN + 3;
  struct sigaction action {};
  action.sa_handler = end_this_thread;
  sigemptyset(&action.sa_mask);
  if (::sigaction(signal, &action, nullptr) != 0) return false;
  const pid_t self = pid_t(::syscall(SYS_gettid));
  const pid_t process = ::getpid();
  pid_t ended[kLoweredSlots];
  std::size_t count = 0;
  for (auto& slot : g_lowered) {
    const pid_t tid = slot.load();
    if (tid == 0 || tid == self) continue;
    if (::syscall(SYS_tgkill, process, tid, signal) == 0) ended[count++] = tid;
  }
  for (;;) {
    std::size_t left = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (thread_still_there(ended[i])) ended[left++] = ended[i];
    count = left;
    if (count == 0) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    const timespec pause{0, 1'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace quillora
