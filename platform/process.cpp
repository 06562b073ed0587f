/*
 * Runs external programs through posix_spawn, with pipes for the standard handles that are fed or
 * read here. run_process moves all three streams in one poll loop and then reaps the child, while
 * start_detached leaves the reaping to a thread. StreamedInputProcess holds the child's id and the
 * write end of its input between calls, used in the order start, write_all, finish. A child's id
 * is valid only until it is reaped, so each owner gives it up with the wait.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace quillora {
namespace fs = std::filesystem;
namespace {

// The regular-file test matters because a folder with search permission passes access(X_OK) too.
bool is_executable_file(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// Writing to a pipe whose reader has gone must give EPIPE, not kill us.
void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// Owns both ends, so every early return closes them; -1 marks an end already closed or handed on.
struct Pipe {
  int fd[2] = {-1, -1};
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  // Close-on-exec keeps the ends out of children: one that inherited the write end of its own
  // input would never see end of file. The copies dup2 makes in the child lose the flag and stay
  // open.
  bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
  void close_end(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
};

class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

// Starts `program` with `name` as its first argument; the child starts with
// default signal handling, whatever this process ignores. Gives posix_spawn's code.
int spawn(const fs::path& program, const std::string& name, const std::vector<std::string>& args,
          SpawnSetup& setup, pid_t& pid) {
  // An ignored signal stays ignored across exec, so without this reset the child would inherit our
  // SIG_IGN for SIGPIPE.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  ::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> storage{name};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers go into `storage`, which must be complete by now: growing it later could move the
  // strings.
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
}

// Waits for the child, polling so that a time limit can end it.
Result<ProcessOutcome, IoError> wait_for_child(pid_t pid, std::optional<std::chrono::milliseconds> time_limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = time_limit ? std::optional(Clock::now() + *time_limit) : std::nullopt;
  // waitpid reports no resource usage, so cpu_seconds and peak_mb stay 0 on this path.
  ProcessOutcome outcome;
  int status = 0;
  while (true) {
    // Without a limit this blocks; with one it returns 0 while the child runs, so the r == 0
    // branch below can rely on `deadline` being set.
    const pid_t r = ::waitpid(pid, &status, deadline ? WNOHANG : 0);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return fail_with(io_error_from_errno(errno));
    if (r == 0) {
      if (Clock::now() >= *deadline) {
        outcome.timed_out = true;
        ::kill(pid, SIGKILL);
        // SIGKILL only ends the child; this second wait reaps it and fills `status`.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace

std::optional<fs::path> find_program(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (is_executable_file(name)) return fs::path(name);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest(path);
  while (true) {
    size_t colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    // For "/usr/bin::tools" the entries are "/usr/bin", "" and "tools", and only the first is
    // tried.
    if (!entry.empty() && entry.front() == '/') {
      fs::path candidate = fs::path(entry) / name;
      if (is_executable_file(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

Result<ProcessOutcome, IoError> run_process(const ProcessRequest& request) {
  ignore_sigpipe_once();
  auto program = find_program(request.program);
  if (!program) return fail_with(io_error(IoErrorKind::NotFound, request.program + ": program not found"));

  Pipe in, out, err;
  if (!in.open() || !out.open() || !err.open()) return fail_with(io_error_from_errno(errno));

  SpawnSetup setup;
  ::posix_spawn_file_actions_adddup2(&setup.actions, in.fd[0], 0);
  ::posix_spawn_file_actions_adddup2(&setup.actions, out.fd[1], 1);
  ::posix_spawn_file_actions_adddup2(&setup.actions, err.fd[1], 2);
  if (request.working_dir) {
    ::posix_spawn_file_actions_addchdir_np(&setup.actions, request.working_dir->c_str());
  }
  pid_t pid = -1;
  int rc = spawn(*program, request.program, request.args, setup, pid);
  if (rc != 0) return fail_with(io_error_from_errno(rc));
  // The child has its own copies of these ends. If ours stayed open, reading its output would
  // never reach end of file, and writing to a child that has gone would not give EPIPE.
  in.close_end(0);
  out.close_end(1);
  err.close_end(1);

  ProcessOutcome outcome;
  std::string_view to_write = request.stdin_data;
  // With nothing to send, closing at once gives the child end of file. Otherwise the end is made
  // non-blocking: a blocking write of a large input could wait for a child that is itself waiting
  // for us to read its output.
  if (to_write.empty()) in.close_end(1);
  else ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);

  using Clock = std::chrono::steady_clock;
  const auto deadline = request.time_limit ? std::optional(Clock::now() + *request.time_limit) : std::nullopt;
  char buf[65536];
  // A stream leaves the loop when its end is closed, and the loop finishes once all three are -1.
  while (out.fd[0] >= 0 || err.fd[0] >= 0 || in.fd[1] >= 0) {
    pollfd fds[3];
    int n = 0;
    // Positions in `fds` shift as ends close: once the input is closed, output sits at 0 and error
    // at 1. An index of -1 means the stream is not polled this round.
    int idx_in = -1, idx_out = -1, idx_err = -1;
    if (in.fd[1] >= 0) { idx_in = n; fds[n++] = {in.fd[1], POLLOUT, 0}; }
    if (out.fd[0] >= 0) { idx_out = n; fds[n++] = {out.fd[0], POLLIN, 0}; }
    if (err.fd[0] >= 0) { idx_err = n; fds[n++] = {err.fd[0], POLLIN, 0}; }
    int wait_ms = -1;
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      // The cast drops fractions, so 0.4 ms left counts as 0 and the time is up.
      if (left <= 0) {
        outcome.timed_out = true;
        break;
      }
      // The cap of 1 << 30 ms, about 12 days, keeps the value within int; a longer limit just goes
      // round the loop again.
      wait_ms = static_cast<int>(std::min<long long>(left, 1 << 30));
    }
    if (request.cancel) {
      if (request.cancel->load()) {
        outcome.cancelled = true;
        break;
      }
      // Raising the flag does not wake poll, so the wait is cut to 50 ms to look at it regularly.
      wait_ms = wait_ms < 0 ? 50 : std::min(wait_ms, 50);
    }
    int ready = ::poll(fds, static_cast<nfds_t>(n), wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) continue;
    // Any event counts, POLLERR included: when the reader has gone, the write fails with EPIPE and
    // the end is closed below.
    if (idx_in >= 0 && fds[idx_in].revents) {
      ssize_t w = ::write(in.fd[1], to_write.data(), to_write.size());
      if (w > 0) to_write.remove_prefix(static_cast<size_t>(w));
      // A write may take only part: of 100000 bytes, 65536 accepted leave 34464 for later rounds.
      // A child that stops reading early is no error; the rest of the input is dropped.
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || to_write.empty()) in.close_end(1);
    }
    // Reads at most one buffer per round, so neither stream starves the other. On a hang-up, read
    // still delivers what is left in the pipe before it returns 0, and only then is the end
    // closed.
    auto drain = [&](int idx, Pipe& p, std::string& sink) {
      if (idx < 0 || !fds[idx].revents) return;
      ssize_t r = ::read(p.fd[0], buf, sizeof buf);
      if (r > 0) sink.append(buf, static_cast<size_t>(r));
      else if (r == 0 || (errno != EINTR && errno != EAGAIN)) p.close_end(0);
    };
    drain(idx_out, out, outcome.out);
    drain(idx_err, err, outcome.err);
  }
  // Must come before the wait, which has no limit of its own. The child is not reaped yet, so
  // `pid` cannot have passed to another process.
  if (outcome.timed_out || outcome.cancelled) ::kill(pid, SIGKILL);

  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  // 1 s 250000 µs of user time and 0 s 500000 µs of system time give 1 + 0.75 = 1.75.
  outcome.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  outcome.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

Result<void, IoError> start_detached(const fs::path& program, const std::vector<std::string>& args) {
  SpawnSetup setup;
  // Each open lands on the exact descriptor number in the child; input is opened for reading, the
  // other two for writing.
  for (int fd : {0, 1, 2})
    ::posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = spawn(program, program.string(), args, setup, pid);
  if (rc != 0) return fail_with(io_error_from_errno(rc));
  // Without a wait the ended child would stay a zombie for as long as this process runs.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

Result<StreamedInputProcess, IoError> StreamedInputProcess::start(const std::string& program,
                                                                const std::vector<std::string>& args) {
  ignore_sigpipe_once();
  auto found = find_program(program);
  if (!found) return fail_with(io_error(IoErrorKind::NotFound, program + ": program not found"));
  Pipe in;
  if (!in.open()) return fail_with(io_error_from_errno(errno));
  SpawnSetup setup;
  ::posix_spawn_file_actions_adddup2(&setup.actions, in.fd[0], 0);
  pid_t pid = -1;
  const int rc = spawn(*found, program, args, setup, pid);
  if (rc != 0) return fail_with(io_error_from_errno(rc));
  in.close_end(0);
  // Takes the write end out of the pipe, whose destructor would otherwise close it on return. It
  // stays blocking, which write_all relies on to wait while the pipe is full.
  const int input = std::exchange(in.fd[1], -1);
  return StreamedInputProcess(int(pid), input);
}

// The source is left with -1 in both fields, so its destructor neither closes the input nor kills
// the program.
StreamedInputProcess::StreamedInputProcess(StreamedInputProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), input_(std::exchange(other.input_, -1)) {}

StreamedInputProcess& StreamedInputProcess::operator=(StreamedInputProcess&& other) noexcept {
  if (this != &other) {
    this->~StreamedInputProcess();
    pid_ = std::exchange(other.pid_, -1);
    input_ = std::exchange(other.input_, -1);
  }
  return *this;
}

StreamedInputProcess::~StreamedInputProcess() {
  // The program gets no time to finish here; call finish() first for a normal end, after which
  // both fields are -1 and nothing is left to do.
  if (input_ >= 0) ::close(std::exchange(input_, -1));
  if (pid_ > 0) {
    ::kill(pid_t(pid_), SIGKILL);
    int status = 0;
    while (::waitpid(pid_t(pid_), &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
}

Result<void, IoError> StreamedInputProcess::write_all(const void* data, size_t size) {
  if (input_ < 0) return fail_with(io_error(IoErrorKind::Other, "input closed"));
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t w = ::write(input_, p, size);
    if (w < 0) {
      if (errno == EINTR) continue;
      // A program that has gone shows up here as EPIPE; bytes written before the failure are not
      // reported.
      return fail_with(io_error_from_errno(errno));
    }
    p += w;
    size -= size_t(w);
  }
  return {};
}

Result<ProcessOutcome, IoError> StreamedInputProcess::finish(std::chrono::milliseconds time_limit) {
  // Closing comes before the wait: a program that reads to end of file would otherwise not end
  // until the limit killed it.
  if (input_ >= 0) ::close(std::exchange(input_, -1));
  if (pid_ <= 0) return fail_with(io_error(IoErrorKind::Other, "no program running"));
  // The id is given up before the wait, so the destructor cannot signal a number that has been
  // reaped and perhaps reused.
  return wait_for_child(pid_t(std::exchange(pid_, -1)), time_limit);
}

uint32_t current_process_id() { return uint32_t(::getpid()); }

std::optional<std::filesystem::path> running_program_path() {
  std::error_code ec;
  // The kernel provides this link, so the answer does not depend on argv[0] or the current folder;
  // with `ec`, a failed read gives nullopt instead of a filesystem_error.
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || path.empty()) return std::nullopt;
  return path;
}

}  // namespace quillora
