#pragma once
// Work that takes longer than a frame: a job runs on a thread of its own and
// answers with one message on a channel; the frame takes at most one message
// per job and never waits. Jobs get their own copy of the font and never
// touch the application state.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/shell/gui_context.h"
#include "base/result.h"
#include "core/common/task_progress.h"
#include "platform/channel.h"
#include "platform/thread.h"

namespace quillora {

struct AppState;
struct Font;

// The job's work panicked (its text, none when it carried none) or its thread
// could not start.
struct TaskFailure {
  std::optional<std::string> text;
};

template <class R>
using TaskMessage = std::variant<R, TaskFailure>;

template <class R>
struct Task {
  Receiver<TaskMessage<R>> receiver;
  std::string name;
  std::chrono::steady_clock::time_point started;
  std::shared_ptr<TaskProgress> progress;
  uint64_t generation = 0;
  size_t document = 0;
};

// The stack of task threads; tests lower or raise it to see a start fail.
size_t task_stack_size();
void set_task_stack_size(size_t bytes);

// Starts `job(progress)` on a thread named "tache-" + name. A thread that
// cannot start leaves its start error on the channel, so the failure arrives
// through the ordinary road on the next frame.
template <class R, class Job>
Task<R> spawn_task(uint64_t generation, size_t document, std::string name, Job job) {
  auto [sender, receiver] = make_channel<TaskMessage<R>>();
  auto progress = std::make_shared<TaskProgress>();
  Task<R> task{std::move(receiver), name, std::chrono::steady_clock::now(), progress, generation, document};
  auto failure_sender = sender;
  auto started = Thread::spawn("tache-" + name, task_stack_size(),
                               [job = std::move(job), sender = std::move(sender), progress]() mutable {
                                 TaskMessage<R> message{TaskFailure{}};
                                 try {
                                   message = TaskMessage<R>(std::in_place_index<0>, job(*progress));
                                 } catch (const std::exception& e) {
                                   message = TaskFailure{std::string(e.what())};
                                 } catch (...) {
                                   message = TaskFailure{};
                                 }
                                 sender.send(std::move(message));
                                 request_repaint_from_any_thread();
                               });
  if (!started) failure_sender.send(TaskFailure{started.error().description});
  else started->detach();
  return task;
}

enum class OutcomeKind { Pending, Done, Cancelled, Failed };

template <class R>
struct TaskOutcome {
  OutcomeKind kind = OutcomeKind::Pending;
  std::optional<R> value;
  std::string text;  // the failure's text
};

inline constexpr const char* kNoAnswerText = "le calcul s'est arrêté sans réponse";
inline constexpr const char* kInternalErrorText = "erreur interne";

// One message taken without waiting, and what it means for the job.
template <class R>
TaskOutcome<R> take_task_outcome(Task<R>& task) {
  TaskOutcome<R> out;
  auto got = task.receiver.try_receive();
  const bool cancelled = task.progress->cancel.load();
  if (got.status == ReceiveStatus::Empty) return out;
  if (got.status == ReceiveStatus::Closed) {
    out.kind = cancelled ? OutcomeKind::Cancelled : OutcomeKind::Failed;
    out.text = kNoAnswerText;
    return out;
  }
  if (auto* failure = std::get_if<TaskFailure>(&*got.value)) {
    out.kind = cancelled ? OutcomeKind::Cancelled : OutcomeKind::Failed;
    out.text = failure->text.value_or(kInternalErrorText);
    return out;
  }
  if (cancelled) {
    out.kind = OutcomeKind::Cancelled;
    return out;
  }
  out.kind = OutcomeKind::Done;
  out.value = std::move(std::get<0>(*got.value));
  return out;
}

// The frame's look at a job slot: while it is occupied a frame is asked for
// within 50 ms; once the job's outcome arrives the slot is emptied and the job
// comes back with it.
template <class Job, class R>
std::optional<std::pair<Job, TaskOutcome<R>>> take_slot_outcome(GuiContext* gui, std::optional<Job>& slot,
                                                                 Task<R> Job::*task) {
  if (!slot) return std::nullopt;
  if (gui) gui->request_repaint_after(0.05);
  auto outcome = take_task_outcome((*slot).*task);
  if (outcome.kind == OutcomeKind::Pending) return std::nullopt;
  std::pair<Job, TaskOutcome<R>> out{std::move(*slot), std::move(outcome)};
  slot.reset();
  return out;
}

// The long font computation: the worker's copy of the font and a success or
// error text.
struct ComputationResult {
  std::shared_ptr<Font> font;
  bool succeeded = true;
  std::string text;
};

struct Computation {
  Task<ComputationResult> task;
  std::string label;  // the undo label of the accepted result
  bool clear_selection = false;
};

using ComputationJob = std::function<ComputationResult(std::shared_ptr<Font> font, TaskProgress& progress)>;

// A save of the window written on a thread: the file, the document it was
// started for and that document's edit generation then (an edit made while
// it runs keeps the document modified).
struct BackgroundSave {
  Task<Status> task;
  std::filesystem::path path;
};

// Starts the computation on a copy of the active font; refused (false, with
// the status naming the running one) while one runs.
bool start_computation(AppState& state, const std::string& name, bool clear_selection, ComputationJob job);
void cancel_computation(AppState& state);
// Raises the stop flag of every job working for the active document (Lab
// previews and apply, the computation, the pair scan, the crossing analysis,
// the export, the Font view's suggestion lines and measures): its font is
// closing, nobody is waiting for their answers.
void cancel_document_jobs(AppState& state);
// The same for every job of the program, those of the documents not shown and
// the opening and specimen jobs included: the window has closed.
void cancel_all_jobs(AppState& state);
// The frame's look at the computation slot: accepts, discards or reports.
void poll_computation(AppState& state);

}  // namespace quillora
