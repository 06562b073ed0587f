#pragma once
// The worker side of the generative effects, of a Lua script run and of the
// screen-rendering view's autohinted copy: what each worker receives, the
// order of its calls, what it sends. The panels that start them own the
// launch and the handling of the results.
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/shell/tessellation.h"
#include "core/binary/byte_io.h"
#include "core/fontbuild/autohint.h"
#include "core/common/task_progress.h"
#include "core/effects/effect_params.h"
#include "core/lua/script_run.h"
#include "core/model/font.h"
#include "core/model/path.h"
#include "platform/channel.h"
#include "platform/thread.h"

namespace quillora {

// What a generative preview shows: one glyph with the current effect, or
// the Lab glyph with one effect (the vignette on that effect's button).
enum class PreviewKind : std::uint8_t { Glyph, Vignette };
struct PreviewKey {
  PreviewKind kind = PreviewKind::Glyph;
  std::size_t value = 0;  // the glyph index, or the EffectKind of a vignette

  static PreviewKey glyph(std::size_t index) { return {PreviewKind::Glyph, index}; }
  static PreviewKey vignette(EffectKind kind) { return {PreviewKind::Vignette, std::size_t(kind)}; }
  auto operator<=>(const PreviewKey&) const = default;
};

// One glyph of an effect run: the key and freshness hash handed back with
// its result, the glyph, the glyph's own parameters (its variation included),
// and the master when it is not the job's.
struct EffectGlyphJob {
  PreviewKey key;
  std::uint64_t hash = 0;
  std::size_t glyph = 0;
  EffectParams params;
  std::string master;  // empty: the job's master
  bool own_drawing = false;  // from the layer's own drawing, its components left out
};

struct EffectGlyphResult {
  PreviewKey key;
  std::uint64_t hash = 0;
  std::size_t glyph = 0;
  std::string master;             // as in the job item
  std::vector<Contour> contours;  // the generated outline
  Path path;                      // the same, as one path for drawing
  std::vector<Contour> source;    // the filled contours the effect started from
  SharedTessellation fill;        // `path` filled for drawing, when the job asks for it
};

// Where a worker leaves the result of one item when the job has slots: the
// worker writes `value`, then raises `ready`; from then on the value is the
// reader's, which takes it without a lock.
struct EffectResultSlot {
  std::atomic<bool> ready{false};
  EffectGlyphResult value;
};

// Shared by the workers of one run: they read everything but the counter,
// the progress, the slots and the sender, and only the counter coordinates
// them. A job with slots (one per item) delivers there and never blocks its
// reader; else it sends each result on the channel.
struct EffectJob {
  std::vector<EffectGlyphJob> glyphs;
  std::atomic<std::size_t> next{0};
  std::shared_ptr<const Font> font;
  std::string master;
  bool from_background = false;
  TaskProgress progress;
  std::unique_ptr<EffectResultSlot[]> slots;
  std::optional<Sender<EffectGlyphResult>> sender;
  // When set, each worker fills its result's path with it, so that the
  // interface draws what arrives without tessellating it in its frame.
  std::function<SharedTessellation(const Path&)> fill;
  // Raised by the driver once every worker has stopped (the channel closed).
  std::atomic<bool> ended{false};
};

// Gives the job one empty slot per item.
void add_result_slots(EffectJob& job);

// Processors minus one, between 1 and 8; 3 when the count is unknown (0).
std::size_t effect_worker_count(std::size_t processors);

// Runs `count` workers on threads of their own, each at niceness 10, and waits for all of them.
// Each takes the next glyph until none is left, the cancel flag is raised or
// the view stops listening (a failed send), so closing the view stops every
// worker after its current glyph. The sender is dropped at the end, which
// closes the channel, and `ended` is raised: the view knows the run is over.
void run_generative_workers(std::size_t count, EffectJob& job);

// The effect driver: an unnamed thread sized by the usable processors that
// runs the workers. The jobs' helper thread starts it, so the caller never
// waits; `ended` is raised (and the channel closed) when it cannot start.
// False when no thread can be had at all (the same then holds at once).
bool start_effect_driver(std::shared_ptr<EffectJob> job);

// Frees what the interface thread hands over on a thread of its own. The
// workers' results live in the heap arenas of the threads that built them,
// and freeing them on the interface thread waits for that arena's lock,
// which a worker at low priority may hold while it waits for a processor.
// Never waits (the hand-over is lock-free). Without a thread to be had, the
// item is freed at once.
void release_in_background(std::shared_ptr<void> item);

// A script run as the scripts window hands it to its worker thread.
struct ScriptJob {
  Font font;
  std::string script;
  lua::ScriptContext context;
  std::string language;  // "fr" or "en"
};

// What the worker sends: the outcome, or the message of a run that failed
// outside the script (the interpreter threw).
using ScriptJobResult = Result<lua::ScriptOutcome>;

// The body of the script worker: runs the script with the two-minute limit,
// an exception escaping the run becoming "erreur interne pendant le script"
// ("internal error during the script" when the language is exactly "en").
ScriptJobResult run_script_job(ScriptJob job, const std::function<lua::ScriptOutcome(const ScriptJob&)>& run = {});

// What travels from a script run to the interface thread over the run's one
// channel: the end of the run, or a question of the script's `ui` table with
// the sender of its one-answer reply channel.
struct ScriptFinished {
  ScriptJobResult result;
};
struct ScriptDialog {
  lua::UiRequest request;
  Sender<lua::UiAnswer> reply;
};
using ScriptMessage = std::variant<ScriptFinished, ScriptDialog>;

// The script worker: thread "script-lua" with a 64 MiB stack, sending the
// result once as `ScriptFinished` and asking for a repaint; the interface
// polls the channel each frame. The system's description when the thread
// cannot start.
Result<void> start_script_worker(ScriptJob job, Sender<ScriptMessage> sender);

// The hinting of the copy the screen-rendering view shows: sizes 8 to 50,
// no strong stems, x-height snapping on.
HintOptions screen_hint_options();

// What the hint worker sends: the hinted font, or the autohinter's message.
using HintJobResult = Result<Bytes>;

// The body of the hint worker: the compiled preview font through the
// autohinter with the screen settings.
HintJobResult run_hint_job(ByteView font, const AutohintRun& run = {});

// The hint worker: an unnamed thread of the default stack that owns its copy
// of the font, sends the result once and then asks for a repaint. Whoever
// holds it ends it: dropping it ends the autohinter's process (the result is
// then heard by nobody) and joins the thread, so none outlives the window.
class HintWorker {
 public:
  ~HintWorker();
  HintWorker(const HintWorker&) = delete;
  HintWorker& operator=(const HintWorker&) = delete;
  // None when the thread cannot start (the channel then closes at once).
  static std::unique_ptr<HintWorker> start(Bytes font, Sender<HintJobResult> sender, AutohintRun run = {});

 private:
  HintWorker() = default;
  std::atomic<bool> cancel_{false};
  std::optional<Thread> thread_;
};

}  // namespace quillora
