/*
 * Films the window by pairing captures that come back late with the frames that asked for them,
 * and feeds them to an encoder program. On the interface thread, record_frame queues a shot for
 * the frame, settles older shots by tag, adds their journal entries and sends their images into a
 * bounded channel. A second thread runs run_ffmpeg_encoder, which empties that channel into the
 * child process. The two threads share the channel, guarded by its mutex, and the promised
 * outcome. Ending has a fixed order: close the sender, join the thread, read the outcome, then
 * write the journal, whose size comes from that outcome.
 */
#include "app/shell/recorder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "app/shell/scenario.h"
#include "core/common/text.h"
#include "core/json/writer.h"
#include "platform/files.h"
#include "platform/process.h"

namespace quillora {
namespace fs = std::filesystem;
namespace {

constexpr size_t kChannelCapacity = 6;
// Gives the journal's fps and the summary's duration. encoder_arguments passes the same rate as
// the text "30", so the two must change together.
constexpr double kFps = 30.0;
// The encoder converts what it was given after its input closes; a program
// that never ends is killed after this long.
constexpr std::chrono::minutes kEncoderFinishLimit{10};

// QUILLORA_FFMPEG as it is (even empty) when set, else ffmpeg on PATH.
std::string encoder_program() {
  if (const char* named = std::getenv("QUILLORA_FFMPEG")) return named;
  return "ffmpeg";
}

// A negative code is shown as its 32-bit pattern, the usual form of Windows status codes:
// -1073741819 gives 0xc0000005. That is at most 10 characters, within the 16 bytes.
std::string exit_code_text(int code) {
  if (code >= 0) return std::to_string(code);
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(code));
  return buf;
}

std::string one_decimal(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", seconds);
  return buf;
}

}  // namespace

bool FrameChannel::send(SharedImage image) {
  std::unique_lock lock(mutex_);
  // One condition variable serves both directions, so the condition is tested again after each
  // wake-up. The receiver's closing is part of it: otherwise a sender blocked on a full channel
  // would wait for ever once the encoder had stopped.
  changed_.wait(lock, [&] { return images_.size() < capacity_ || !receiver_open_; });
  if (!receiver_open_) return false;
  images_.push_back(std::move(image));
  changed_.notify_all();
  return true;
}

std::optional<SharedImage> FrameChannel::receive() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !images_.empty() || !sender_open_; });
  // An empty queue here means that the sender has closed. Images queued before the closing are
  // still handed out, so the end of the film is kept.
  if (images_.empty()) return std::nullopt;
  SharedImage image = std::move(images_.front());
  images_.pop_front();
  changed_.notify_all();
  return image;
}

void FrameChannel::close_sender() {
  std::lock_guard lock(mutex_);
  sender_open_ = false;
  changed_.notify_all();
}

void FrameChannel::close_receiver() {
  std::lock_guard lock(mutex_);
  receiver_open_ = false;
  images_.clear();
  changed_.notify_all();
}

std::vector<std::string> encoder_arguments(int width, int height, const fs::path& output) {
  // ffmpeg applies the options before -i to the input and those after it to the output, so the
  // first -pix_fmt describes the bytes fed in and the second the film. Raw video has no header,
  // hence the explicit size and rate. -y matters because standard input carries pixels and cannot
  // answer a question about overwriting.
  return {"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
          std::to_string(width) + "x" + std::to_string(height), "-framerate", "30", "-i", "-", "-c:v", "libx264",
          "-preset", "veryfast", "-crf", "12", "-pix_fmt", "yuv420p", "-movflags", "+faststart", output.string()};
}

EncoderOutcome run_ffmpeg_encoder(FrameChannel& frames, const fs::path& output, Lang lang) {
  std::optional<StreamedInputProcess> program;
  int width = 0, height = 0;
  while (auto image = frames.receive()) {
    const CapturedImage& img = **image;
    if (!program) {
      auto started = StreamedInputProcess::start(encoder_program(), encoder_arguments(img.width, img.height, output));
      if (!started) return fail_with(tr(lang, "ffmpeg introuvable (", "ffmpeg not found (") + started.error().description + ")");
      program.emplace(std::move(*started));
      width = img.width;
      height = img.height;
    }
    // ffmpeg cuts the raw stream every width × height × 4 bytes, so one image of another size
    // would shift all the frames after it.
    if (img.width != width || img.height != height) continue;
    if (!program->has_input()) return fail_with(std::string(tr(lang, "ffmpeg sans entrée", "ffmpeg takes no input")));
    if (auto w = program->write_all(img.rgba.data(), img.rgba.size()); !w)
      return fail_with(tr(lang, "écriture vers ffmpeg : ", "writing to ffmpeg: ") + w.error().description);
  }
  if (!program) return std::pair{0, 0};
  auto ended = program->finish(kEncoderFinishLimit);
  if (!ended) return fail_with(ended.error().description);
  if (ended->succeeded()) return std::pair{width, height};
  if (ended->timed_out) return fail_with(std::string(tr(lang, "ffmpeg a échoué (délai dépassé)", "ffmpeg failed (timed out)")));
  if (ended->signal != 0)
    return fail_with(tr(lang, "ffmpeg a échoué (signal: ", "ffmpeg failed (signal: ") + std::to_string(ended->signal) + ")");
  return fail_with(tr(lang, "ffmpeg a échoué (exit code: ", "ffmpeg failed (exit code: ") + exit_code_text(ended->exit_code) + ")");
}

Recorder start_recording(const fs::path& output, Lang lang) {
  Recorder r;
  r.output = output;
  r.lang = lang;
  r.frames = std::make_shared<FrameChannel>(kChannelCapacity);
  std::promise<EncoderOutcome> promise;
  r.encoder_result = promise.get_future();
  // The thread owns its reference to the channel and its copies of the path and language, so the
  // Recorder may be moved while the encoder runs. An exception leaving this function would end the
  // process, hence the catch.
  r.encoder = std::thread([frames = r.frames, output, lang, promise = std::move(promise)]() mutable {
    try {
      promise.set_value(run_ffmpeg_encoder(*frames, output, lang));
    } catch (...) {
      promise.set_value(fail_with(std::string(tr(lang, "encodeur interrompu", "encoder interrupted"))));
    }
    // Captures sent after the encoder ended are dropped, never waited for.
    frames->close_receiver();
  });
  return r;
}

Recorder::~Recorder() {
  // Closing comes before joining: the encoder waits in receive until the sender has gone. After
  // finish_recording or a move both tests fail and nothing happens.
  if (frames) frames->close_sender();
  if (encoder.joinable()) encoder.join();
}

fs::path journal_path(const fs::path& film) {
  fs::path p = film;
  p.replace_extension("json");
  return p;
}

std::string journal_text(const std::vector<FilmFrame>& frames, int width, int height) {
  JsonWriter w;
  w.begin_object();
  w.key("fps");
  w.f64(kFps);
  w.key("frames");
  w.begin_array();
  for (const FilmFrame& f : frames) {
    w.begin_array();
    // Rounds to one decimal, 12.36 giving 12.4. Dividing in double avoids the extra digits that a
    // float 12.4 shows once widened.
    for (const float v : {f.pointer.x, f.pointer.y}) w.f64(std::round(double(v) * 10) / 10);
    w.u64(f.held ? 1 : 0);
    w.u64(f.pressed ? 1 : 0);
    w.end_array();
  }
  w.end_array();
  w.key("height");
  w.u64(uint64_t(std::max(height, 0)));
  w.key("marks");
  w.begin_array();
  for (size_t i = 0; i < frames.size(); ++i)
    for (const std::string& mark : frames[i].marks) {
      w.begin_object();
      w.key("frame");
      w.u64(i);
      w.key("mark");
      w.string(mark);
      w.end_object();
    }
  w.end_array();
  w.key("width");
  w.u64(uint64_t(std::max(width, 0)));
  w.end_object();
  return w.take();
}

void finish_recording(Recorder& r, std::ostream& err) {
  if (r.done) return;
  r.done = true;
  const std::string_view film = tr(r.lang, "film : ", "film: ");
  if (r.frames) r.frames->close_sender();
  r.frames.reset();
  // Both stay 0 when the encoder failed; the journal and the summary are still written, with that
  // size.
  int width = 0, height = 0;
  if (r.encoder.joinable()) r.encoder.join();
  if (r.encoder_result.valid()) {
    EncoderOutcome outcome = r.encoder_result.get();
    if (outcome) {
      width = outcome->first;
      height = outcome->second;
    } else {
      err << film << outcome.error() << "\n";
    }
  } else {
    err << film << tr(r.lang, "encodeur interrompu", "encoder interrupted") << "\n";
  }
  if (auto written = write_file_safely(journal_path(r.output), journal_text(r.journal_frames, width, height));
      !written)
    err << film << tr(r.lang, "journal non écrit (", "journal not written (") << written.error().description << ")\n";
  const size_t n = r.journal_frames.size();
  err << film << n << " images (" << one_decimal(double(n) / kFps) << " s), " << width << " × " << height
      << " → " << r.output.string();
  if (r.lost_shots > 0)
    err << " ("
        << counted_format(tr(r.lang, "{} {capture perdue, remplacée|captures perdues, remplacées} par la précédente)",
                             "{} {capture lost, replaced|captures lost, replaced} by the one before)"),
                          r.lang, r.lost_shots);
  err << "\n";
}

bool record_frame(Recorder& r, GuiContext& context, Scenario* scenario, std::ostream& err) {
  if (r.done) return true;
  context.request_repaint();
  // Captures that came back: each settles the pending shots up to its tag;
  // a shot passed over lost its image and repeats the last one received.
  for (TaggedCapture& capture : std::exchange(r.arrived, {})) {
    while (!r.pending_shots.empty()) {
      PendingShot& front = r.pending_shots.front();
      // Ids grow by one per request, so the queue is sorted. With shots 5, 6 and 7 pending, tag 7
      // counts 5 and 6 as lost and gives its image to 7; tag 4 would settle none.
      if (capture.tag < front.id) break;
      PendingShot shot = std::move(front);
      r.pending_shots.pop_front();
      SharedImage image;
      if (shot.id == capture.tag) {
        image = capture.image;
      } else {
        ++r.lost_shots;
        image = r.last_image;
        // Before the first capture there is no image to repeat, so the shot gets neither a film
        // image nor a journal entry.
        if (!image) continue;
      }
      r.journal_frames.push_back(FilmFrame{std::move(shot.marks), shot.pointer, shot.held, shot.pressed});
      if (r.frames) r.frames->send(std::move(image));
    }
    r.last_image = capture.image;
  }
  std::vector<std::string> marks;
  ui::Point2 pointer{0, 0};
  bool held = false, pressed = false;
  if (scenario) {
    marks = std::exchange(scenario->pending_marks, {});
    pointer = scenario->pointer_pos;
    held = scenario->button_down;
    pressed = scenario->pressed_now;
    // The warm-up frames are not filmed, their marks go with them.
    if (scenario->frame_count <= 11) return false;
    if (scenario->steps.empty()) ++r.end_count;
  } else if (r.frame_counter > 90) {
    ++r.end_count;
  }
  // The first two frames of the ending are still filmed. From the third on, frames only wait for
  // captures under way, and the recording finishes when none is pending or, at a count of 13,
  // without those still missing.
  if (r.end_count <= 2) {
    r.pending_shots.push_back(PendingShot{r.next_shot_id, std::move(marks), pointer, held, pressed});
    context.request_tagged_capture(r.next_shot_id);
    ++r.next_shot_id;
    return false;
  }
  if (r.end_count > 12 || r.pending_shots.empty()) {
    finish_recording(r, err);
    return true;
  }
  return false;
}

}  // namespace quillora
