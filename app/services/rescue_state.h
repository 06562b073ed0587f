#pragma once
// The rescue copies' descriptions and the copy being written, which the
// application state holds (the recovery dialog's offers, the pending write).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quillora {

// The description of a copy.
struct Meta {
  uint64_t id = 0;
  std::string family;
  std::optional<std::string> path;  // the document's file; none for one never saved
  uint64_t saved = 0;               // Unix seconds of the description's writing
  uint32_t pid = 0;                 // the writing process; 0 when the file did not say
  friend bool operator==(const Meta&, const Meta&) = default;
};

struct RescueEntry {
  Meta meta;
  std::filesystem::path copy;
};

// One copy handed to the writer thread "secours" and its outcome.
struct RescueJobState {
  std::mutex mutex;
  std::condition_variable ended;
  std::atomic<bool> done{false};
  std::optional<std::string> error;  // the failure's text
  bool crashed = false;              // an internal error ended the write
};

// The copy being written on the "secours" thread.
struct PendingRescueWrite {
  uint64_t id = 0;
  uint64_t generation = 0;
  std::shared_ptr<RescueJobState> job;
};

}  // namespace quillora
