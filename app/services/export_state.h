#pragma once
// The Export window's state and its run: the choices, the log, the worker
// thread and the warnings, which the application state holds.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/fontbuild/autohint.h"
#include "core/common/task_progress.h"
#include "platform/channel.h"
#include "platform/thread.h"

namespace quillora {

struct Font;

enum class OutlineKind : uint8_t { TrueType = 0, PostScript = 1, Both = 2 };

// One message of the worker: a log line, or the end of the run.
struct ExportMessage {
  bool finished = false;
  std::string line;
};

// An export asked for by a scenario or console command.
struct ExportRequest {
  std::optional<std::filesystem::path> folder;
  bool hint = false;
};

// The thread of a run. Dropping it (a new run, the end of the program) cancels
// the run and joins the thread: the file being compiled is given up, one being
// written is finished or its temporary sibling removed, and nothing of the run
// outlives the window.
struct ExportWorker {
  std::shared_ptr<TaskProgress> progress;
  std::optional<Thread> thread;
  ExportWorker() = default;
  ExportWorker(const ExportWorker&) = delete;
  ExportWorker& operator=(const ExportWorker&) = delete;
  ~ExportWorker() {
    if (progress) progress->cancel.store(true);
  }
};

// What the Export window warns about, worked out once per edit generation
// of the font rather than every frame.
struct ExportReports {
  const Font* font = nullptr;
  uint64_t generation = 0;
  bool filled = false;
  std::vector<std::pair<std::string, std::size_t>> open_contours;  // glyph, open contours without ink
  std::vector<std::string> non_interpolable;                       // glyph names
  std::vector<std::string> stale_anchors;                          // glyph names
};

struct ExportState {
  bool open = false;
  bool initialised = false;  // the defaults were applied since the window opened
  bool variable = true;
  bool static_instances = true;
  bool static_masters = false;
  bool sources = false;
  bool autohint = false;
  bool woff = false;   // a WOFF copy of each eligible file
  bool woff2 = false;  // a WOFF2 copy of each eligible file
  OutlineKind outlines = OutlineKind::TrueType;
  HintOptions hint;
  bool echo = false;  // worker lines also go to standard error
  std::optional<std::filesystem::path> folder;
  std::vector<std::string> log;
  std::optional<Receiver<ExportMessage>> receiver;  // present while a run goes on
  std::shared_ptr<TaskProgress> progress;
  std::chrono::steady_clock::time_point started;
  std::optional<ExportRequest> pending_request;
  std::unique_ptr<ExportWorker> worker;
  ExportReports reports;
  // The autohinter, looked up once per opening of the window.
  std::optional<std::optional<std::filesystem::path>> autohinter;

  bool running() const { return receiver.has_value(); }
};

}  // namespace quillora
