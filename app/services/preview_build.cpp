/*
 * Compiles a copy of the font on a worker thread and installs the result as the preview's font.
 * start_preview_build hands the copy and the sending end of a channel to the document's worker;
 * poll_preview_build takes the message, closes the job, then installs the loaded font or records
 * an error. ensure_preview_font and refresh_preview_font both poll first, then decide whether
 * another build is due.
 */
#include "app/services/preview_build.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/shell/app_state.h"
#include "app/shell/gui_context.h"
#include "app/shell/lang_text.h"
#include "base/lang_text.h"
#include "core/fontbuild/font_build.h"
#include "core/model/font.h"

namespace quillora {
namespace {

constexpr const char* kBuildInternalErrorFr = "erreur interne pendant la compilation de l’aperçu";
constexpr const char* kBuildInternalErrorEn = "internal error while building the preview";

const char* internal_error_text(const AppState& s) { return tr(s.lang, kBuildInternalErrorFr, kBuildInternalErrorEn); }

PreviewBuildMessage compile_with_font_build(const Font& snapshot, const std::atomic<bool>& cancel, Lang lang) {
  BuildContext context;
  // The context points at the worker's flag instead of copying its value, so a cancel raised
  // during the compilation can be seen.
  context.cancel = &cancel;
  context.lang = lang;
  auto built = compile_ttf(snapshot, context);
  if (!built) return fail(built.error().message);
  return std::move(built->bytes);
}

// The end of a build: its time, and the generation its result stands for.
void end_build(PreviewState& p) {
  p.build_millis =
      p.build_started
          ? uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            *p.build_started)
                         .count())
          : 0;
  p.build_job.reset();
  // The result stands for the edit it was started from. If a build began at generation 12 and an
  // edit made it 13, refresh_preview_font sees the difference and builds again. Failed builds are
  // marked too, so they are not repeated until the generation changes.
  p.preview_generation = p.build_generation;
}

// Reached once a font has loaded, so a failed build leaves the previous font in place beside its
// error. The settings are merged before the font is moved away.
void install_preview_font(PreviewState& p, LoadedFont font) {
  merge_preview_settings(p, font.axis_ranges, font.feature_tags);
  p.preview_font = std::move(font);
  p.build_error.reset();
  p.cache_epoch += 1;
}

}  // namespace

// Fits the settings to a new font: axes it lacks go, its new axes start at their default, and user
// values override both. With wght 600 and wdth 90 held, a font offering wght and opsz, and a user
// value of opsz 20, the result is wght 600, opsz 20.
void merge_preview_settings(PreviewState& p, const std::vector<AxisRange>& axis_ranges,
                            const std::vector<std::string>& feature_tags) {
  std::vector<std::pair<std::string, float>> axes;
  for (const auto& entry : p.axis_values)
    if (std::any_of(axis_ranges.begin(), axis_ranges.end(), [&](const AxisRange& a) { return a.tag == entry.first; }))
      axes.push_back(entry);
  for (const AxisRange& a : axis_ranges)
    if (std::none_of(axes.begin(), axes.end(), [&](const auto& e) { return e.first == a.tag; }))
      axes.emplace_back(a.tag, a.default_value);
  for (const auto& user : p.user_axis_values)
    for (auto& e : axes)
      if (e.first == user.first) e.second = user.second;
  p.axis_values = std::move(axes);
  // Features are added but not removed, and one already listed keeps its state.
  for (const std::string& tag : feature_tags)
    if (std::none_of(p.features.begin(), p.features.end(), [&](const auto& f) { return f.first == tag; }))
      p.features.emplace_back(tag, default_on_feature(tag));
}

bool default_on_feature(std::string_view tag) {
  static constexpr std::array<std::string_view, 42> kOn = {
      "rvrn", "ccmp", "locl", "rlig", "liga", "clig", "calt", "rclt", "kern", "mark", "mkmk", "curs", "dist", "abvm",
      "blwm", "ltra", "ltrm", "rtla", "rtlm", "init", "medi", "fina", "isol", "med2", "fin2", "fin3", "abvs", "akhn",
      "blwf", "blws", "cjct", "half", "haln", "nukt", "pref", "pres", "pstf", "psts", "rkrf", "rphf", "vatu", "stch"};
  return std::find(kOn.begin(), kOn.end(), tag) != kOn.end();
}

void start_preview_build(AppState& s, PreviewCompiler compile) {
  if (!doc(s).font) return;
  PreviewState& p = doc(s).preview;
  // The worker reads this copy, so editing can go on during the build.
  auto snapshot = std::make_shared<const Font>(*doc(s).font);
  auto channel = make_channel<PreviewBuildMessage>();
  p.build_started = std::chrono::steady_clock::now();
  // A previous job's receiver goes: its worker runs to its end unheard.
  p.build_job.emplace(std::move(channel.second));
  p.build_generation = s.edit_generation;
  if (!compile) compile = compile_with_font_build;
  if (!p.worker) {
    auto started = PreviewWorker::start();
    // A thread that could not start takes no build: the channel closes
    // below and the next poll records the failure.
    if (!started) return;
    p.worker = std::move(*started);
  }
  // The build's messages come in the interface's language.
  p.worker->submit([snapshot, sender = std::move(channel.first), compile, lang = s.lang](const std::atomic<bool>& cancel) mutable {
    PreviewBuildMessage result = compile(*snapshot, cancel, lang);
    // Sent before the repaint is asked for, so that the frame it wakes finds the message.
    sender.send(std::move(result));
    request_repaint_from_any_thread();
  });
}

void poll_preview_build(AppState& s) {
  PreviewState& p = doc(s).preview;
  if (!p.build_job) return;
  auto got = p.build_job->try_receive();
  if (got.status == ReceiveStatus::Empty) return;
  end_build(p);
  // Closed means the sender went away without a message, as when the worker could not start.
  if (got.status == ReceiveStatus::Closed) {
    p.build_error = internal_error_text(s);
    return;
  }
  PreviewBuildMessage& message = *got.value;
  if (!message) {
    p.build_error = message.error();
    return;
  }
  auto loaded = load_binary_font(std::move(*message), s.lang);
  if (!loaded) {
    p.build_error = loaded.error();
    return;
  }
  install_preview_font(p, std::move(*loaded));
}

void ensure_preview_font(AppState& s) {
  poll_preview_build(s);
  const PreviewState& p = doc(s).preview;
  // A recorded error also stops this, or a font that fails to compile would be rebuilt at each
  // call.
  if (!p.building() && !p.preview_font && !p.build_error) start_preview_build(s);
}

void refresh_preview_font(AppState& s) {
  poll_preview_build(s);
  const PreviewState& p = doc(s).preview;
  if (!p.building() && p.preview_generation != s.edit_generation) start_preview_build(s);
}

PreviewState fresh_preview_state(PreviewState&& previous) {
  PreviewState fresh;
  // The user's axis values survive for the next merge, and the worker is handed on so its thread
  // can be reused; the rest starts from defaults.
  fresh.user_axis_values = std::move(previous.user_axis_values);
  fresh.worker = std::move(previous.worker);
  return fresh;
}

void set_preview_axis_value(PreviewState& p, const std::string& tag, float value) {
  for (auto& e : p.axis_values)
    if (e.first == tag) {
      e.second = value;
      return;
    }
  // A tag not listed yet is added; the next merge drops it if the font has no such axis.
  p.axis_values.emplace_back(tag, value);
}

}  // namespace quillora
