#pragma once
// External programs, started with an argument list (never through a shell),
// their standard input fed from memory and their output collected.
#include <atomic>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/io_error.h"

namespace quillora {

struct ProcessRequest {
  // A bare name is looked up on PATH; a name with a slash is used as it is.
  std::string program;
  std::vector<std::string> args;  // without the program itself
  std::string stdin_data;
  // The program is killed when it runs longer; none waits for ever.
  std::optional<std::chrono::milliseconds> time_limit;
  std::optional<std::filesystem::path> working_dir;
  // Raised by the caller (from any thread): the program is killed within some
  // 50 ms and the outcome says it was cancelled.
  const std::atomic<bool>* cancel = nullptr;
};

struct ProcessOutcome {
  int exit_code = -1;   // the exit status, or -1 when ended by a signal
  int signal = 0;       // the signal that ended it, 0 when it exited
  bool timed_out = false;
  bool cancelled = false;
  std::string out;
  std::string err;
  double cpu_seconds = 0;  // user and system time the program used
  double peak_mb = 0;      // its peak resident memory, in megabytes

  bool succeeded() const { return !timed_out && !cancelled && signal == 0 && exit_code == 0; }
};

// Finds a program on PATH. Empty and relative PATH entries are skipped, so the
// current folder is never searched by accident.
std::optional<std::filesystem::path> find_program(const std::string& name);

// Runs the program to its end (or its time limit). Fails only when it cannot be started.
Result<ProcessOutcome, IoError> run_process(const ProcessRequest& request);

// Starts the program and lets it run on its own: its standard handles go to
// /dev/null and nobody waits for it here (a thread of ours reaps it at its end).
Result<void, IoError> start_detached(const std::filesystem::path& program, const std::vector<std::string>& args);

// A program whose standard input is written from here while it runs; its
// standard output and error are this process's. Started with an argument
// list, never through a shell.
class StreamedInputProcess {
 public:
  // `program`: a bare name is looked up on PATH, a name with a slash used as it is.
  static Result<StreamedInputProcess, IoError> start(const std::string& program,
                                                     const std::vector<std::string>& args);
  StreamedInputProcess(StreamedInputProcess&& other) noexcept;
  StreamedInputProcess& operator=(StreamedInputProcess&& other) noexcept;
  StreamedInputProcess(const StreamedInputProcess&) = delete;
  StreamedInputProcess& operator=(const StreamedInputProcess&) = delete;
  // A process still running when its owner goes is killed and reaped.
  ~StreamedInputProcess();

  bool has_input() const { return input_ >= 0; }
  // Writes every byte, waiting while the pipe is full.
  Result<void, IoError> write_all(const void* data, size_t size);
  // Closes the input and waits for the end; past `time_limit` the program is
  // killed (the outcome says timed out). Output and error are not collected.
  Result<ProcessOutcome, IoError> finish(std::chrono::milliseconds time_limit);

 private:
  StreamedInputProcess(int pid, int input) : pid_(pid), input_(input) {}
  int pid_ = -1;
  int input_ = -1;
};

// The identifier of this process.
uint32_t current_process_id();

// The file of the running program, when the system tells it.
std::optional<std::filesystem::path> running_program_path();

}  // namespace quillora
