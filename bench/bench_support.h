#pragma once
// Helpers shared by the benchmark programs.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>
#include <optional>
#include <string>
#include <system_error>

#include <time.h>

#include "core/binary/byte_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "core/scan/scan_image.h"

namespace quillora::bench {

inline Bytes read_bytes(const std::filesystem::path& p) {
  auto r = read_file(p);
  return r ? Bytes(r->begin(), r->end()) : Bytes{};
}

// The 1-minute load average, or -1 when it cannot be read: printed beside the
// figures of a shared machine.
inline double load_average() {
  auto text = read_file("/proc/loadavg");
  if (!text) return -1;
  try {
    return std::stod(std::string(text->begin(), text->end()));
  } catch (...) {
    return -1;
  }
}

// A private folder of one benchmark run, for the sources it makes and the
// fonts the compilers write: other runs on the same machine write theirs at
// the same time. Removed at exit.
struct RunFolder {
  std::filesystem::path path;
  explicit RunFolder(const std::filesystem::path& parent = temp_dir()) {
    auto dir = make_private_temp_dir_in(parent, "quillora-bench-");
    path = dir ? *dir : std::filesystem::temp_directory_path();
  }
  ~RunFolder() {
    std::error_code ec;
    if (path != std::filesystem::temp_directory_path()) std::filesystem::remove_all(path, ec);
  }
};

// The run folder of this benchmark program.
inline const std::filesystem::path& run_folder() {
  static RunFolder folder;
  return folder.path;
}

// A run folder on a memory-backed file system where the machine has one, for
// benchmarks of whole processes that write fonts: the time of a disk shared
// with other work (a safe write waits for it) stays out of their figures.
inline const std::filesystem::path& memory_run_folder() {
  static const std::filesystem::path memory = "/dev/shm";
  static RunFolder folder(std::filesystem::is_directory(memory) ? memory : temp_dir());
  return folder.path;
}

// A Python interpreter that imports the module, Debian's own first.
inline std::optional<std::string> python_with_module(const std::string& module) {
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    auto r = run_process({.program = candidate, .args = {"-c", "import " + module}});
    if (r && r->succeeded()) return std::string(candidate);
  }
  return std::nullopt;
}

// A line of /proc/self/status in megabytes ("VmHWM", "VmRSS"); 0 when absent.
inline double status_mb(const std::string& field) {
  auto text = read_file("/proc/self/status");
  if (!text) return 0;
  const std::string status(text->begin(), text->end());
  const std::size_t at = status.find("\n" + field + ":");
  if (at == std::string::npos) return 0;
  try {
    return std::stod(status.substr(at + field.size() + 2)) / 1024;
  } catch (...) {
    return 0;
  }
}

// Milliseconds since `start`, and the median of timings (0 for none).
inline double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
// Milliseconds of CPU time on one of the clocks (CLOCK_THREAD_CPUTIME_ID,
// CLOCK_PROCESS_CPUTIME_ID): on a loaded machine, the figure that other
// programs' turns on the processor leave unchanged.
inline double cpu_ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
// The whole process's CPU time, every thread's (window, workers, builds).
inline double process_cpu_ms() { return cpu_ms(CLOCK_PROCESS_CPUTIME_ID); }
inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A grey 2400 × 1600 picture with a pattern of its own per seed, so that
// each stored PNG differs and its decoding costs what a scan's does.
inline GreyImage patterned_grey_picture(int seed) {
  GreyImage g;
  g.width = 2400;
  g.height = 1600;
  g.pixels.resize(std::size_t(g.width) * g.height);
  for (uint32_t row = 0; row < g.height; ++row)
    for (uint32_t col = 0; col < g.width; ++col)
      g.pixels[std::size_t(row) * g.width + col] = uint8_t((col * (3 + seed) + row * 5 + ((col ^ row) & 31)) & 0xFF);
  return g;
}

}  // namespace quillora::bench
