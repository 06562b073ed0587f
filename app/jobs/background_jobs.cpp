#include "app/jobs/background_jobs.h"

#include <algorithm>
#include <semaphore>
#include <thread>

#include "app/shell/gui_context.h"
#include "core/effects/apply.h"
#include "core/effects/generate.h"
#include "core/model/outline.h"
#include "platform/thread.h"
#include "platform/thread_pool.h"

namespace quillora {

std::size_t effect_worker_count(std::size_t processors) {
  if (processors == 0) return 3;
  return std::clamp<std::size_t>(processors - 1, 1, 8);
}

void add_result_slots(EffectJob& job) { job.slots = std::make_unique<EffectResultSlot[]>(job.glyphs.size()); }

namespace {

bool deliver_effect_result(EffectJob& job, std::size_t item, EffectGlyphResult&& result) {
  if (job.slots) {
    EffectResultSlot& slot = job.slots[item];
    slot.value = std::move(result);
    slot.ready.store(true, std::memory_order_release);
    return true;
  }
  return job.sender && job.sender->send(std::move(result));
}

void effect_worker(EffectJob& job) {
  while (!job.progress.cancelled()) {
    const std::size_t i = job.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= job.glyphs.size()) return;
    const EffectGlyphJob& g = job.glyphs[i];
    EffectGlyphResult result{.key = g.key, .hash = g.hash, .glyph = g.glyph, .master = g.master};
    const std::string& master = g.master.empty() ? job.master : g.master;
    result.source = g.own_drawing ? glyph_own_filled_contours(*job.font, g.glyph, master, job.from_background)
                                  : glyph_filled_contours(*job.font, g.glyph, master, job.from_background);
    result.contours = generate_effect(result.source, g.params).contours;
    for (const Contour& c : result.contours) append_contour_path(c, result.path);
    if (job.fill) result.fill = job.fill(result.path);
    if (!deliver_effect_result(job, i, std::move(result))) return;
    job.progress.step();
    request_repaint_from_any_thread();
  }
}

}  // namespace

void run_generative_workers(std::size_t count, EffectJob& job) {
  {
    std::vector<std::jthread> workers;
    workers.reserve(count);
    for (std::size_t w = 0; w < std::max<std::size_t>(count, 1); ++w)
      workers.emplace_back([&job] {
        lower_thread_priority(10);
        effect_worker(job);
      });
  }
  job.sender.reset();
  job.ended.store(true, std::memory_order_release);
}

namespace {

// The jobs' helper thread: it starts the effect drivers and frees what the
// interface hands it, so that the interface thread neither maps nor unmaps
// thread stacks (which waits for the address space's lock) nor frees the
// workers' memory (which waits for their heap arena's lock). The interface
// pushes onto a lock-free list and posts a semaphore: it never waits.
struct HelperTask {
  std::shared_ptr<EffectJob> launch;  // a job whose driver is to start
  std::shared_ptr<void> release;      // something to free here
  HelperTask* next = nullptr;
};

struct JobsHelper {
  std::atomic<HelperTask*> head{nullptr};
  std::counting_semaphore<> wake{0};
};

bool spawn_effect_driver(const std::shared_ptr<EffectJob>& job) {
  auto thread = Thread::spawn("", kFontThreadStack, [job] {
    run_generative_workers(effect_worker_count(usable_core_count()), *job);
  });
  if (!thread) return false;
  thread->detach();
  return true;
}

void run_helper_task(HelperTask& task) {
  if (task.launch && !spawn_effect_driver(task.launch)) {
    // No driver: the job ends without results, as a closed channel says.
    task.launch->sender.reset();
    task.launch->ended.store(true, std::memory_order_release);
  }
  task.launch.reset();
  task.release.reset();
}

void jobs_helper_loop(JobsHelper& helper) {
  for (;;) {
    helper.wake.acquire();
    HelperTask* taken = helper.head.exchange(nullptr, std::memory_order_acquire);
    // The list is newest first: run the tasks in the order they came.
    HelperTask* ordered = nullptr;
    while (taken) {
      HelperTask* next = taken->next;
      taken->next = ordered;
      ordered = taken;
      taken = next;
    }
    while (ordered) {
      HelperTask* next = ordered->next;
      run_helper_task(*ordered);
      delete ordered;
      ordered = next;
    }
  }
}

// The helper, started at the first call; none when its thread cannot start.
// It lives as long as the program: the thread waits on it to the end.
JobsHelper* jobs_helper() {
  static JobsHelper* const helper = []() -> JobsHelper* {
    auto* h = new JobsHelper();
    auto thread = Thread::spawn("jobs-helper", 0, [h] { jobs_helper_loop(*h); });
    if (!thread) {
      delete h;
      return nullptr;
    }
    thread->detach();
    return h;
  }();
  return helper;
}

bool post_helper_task(std::shared_ptr<EffectJob> launch, std::shared_ptr<void> release) {
  JobsHelper* helper = jobs_helper();
  if (!helper) return false;
  auto* task = new HelperTask{std::move(launch), std::move(release), helper->head.load(std::memory_order_relaxed)};
  while (!helper->head.compare_exchange_weak(task->next, task, std::memory_order_release, std::memory_order_relaxed)) {
  }
  helper->wake.release();
  return true;
}

}  // namespace

bool start_effect_driver(std::shared_ptr<EffectJob> job) {
  if (post_helper_task(job, nullptr)) return true;
  if (spawn_effect_driver(job)) return true;
  job->sender.reset();
  job->ended.store(true, std::memory_order_release);
  return false;
}

void release_in_background(std::shared_ptr<void> item) {
  // Handed over whole: a copy kept here could be the last one, freed here.
  if (item) post_helper_task(nullptr, std::move(item));
}

ScriptJobResult run_script_job(ScriptJob job, const std::function<lua::ScriptOutcome(const ScriptJob&)>& run) {
  try {
    if (run) return run(job);
    return lua::run_lua_script(job.font, job.script, job.language, lua::ScriptLimit{120, 0}, job.context);
  } catch (...) {
    return fail(std::string(job.language == "en" ? "internal error during the script"
                                                 : "erreur interne pendant le script"));
  }
}

Result<void> start_script_worker(ScriptJob job, Sender<ScriptMessage> sender) {
  auto shared = std::make_shared<ScriptJob>(std::move(job));
  auto out = std::make_shared<Sender<ScriptMessage>>(std::move(sender));
  auto thread = Thread::spawn("script-lua", kFontThreadStack, [shared, out]() mutable {
    ScriptJobResult result = run_script_job(std::move(*shared));
    shared.reset();
    out->send(ScriptFinished{std::move(result)});
    out.reset();
    request_repaint_from_any_thread();
  });
  if (!thread) return fail(thread.error().description);
  thread->detach();
  return {};
}

HintOptions screen_hint_options() {
  return HintOptions{.range_min = 8, .range_max = 50, .strong_stems = false, .snap_x_height = true};
}

HintJobResult run_hint_job(ByteView font, const AutohintRun& run) {
  return autohint_ttf(font, screen_hint_options(), run);
}

std::unique_ptr<HintWorker> HintWorker::start(Bytes font, Sender<HintJobResult> sender, AutohintRun run) {
  std::unique_ptr<HintWorker> worker(new HintWorker());
  run.cancel = &worker->cancel_;
  auto bytes = std::make_shared<Bytes>(std::move(font));
  auto out = std::make_shared<Sender<HintJobResult>>(std::move(sender));
  auto thread = Thread::spawn("", 0, [bytes, out, run = std::move(run)] {
    out->send(run_hint_job(ByteView(*bytes), run));
    request_repaint_from_any_thread();
  });
  if (!thread) return nullptr;
  worker->thread_.emplace(std::move(*thread));
  return worker;
}

HintWorker::~HintWorker() {
  cancel_.store(true);
  if (thread_ && thread_->joinable()) thread_->join();
}

}  // namespace quillora
