#pragma once
// The screencast recorder: films the window at 30 frames a second of
// application time. Every frame asks the window layer for a tagged capture;
// the captures that come back go through a bounded channel to an encoder
// thread, which pipes them as raw RGBA into ffmpeg (or the program named by
// QUILLORA_FFMPEG). At the end a one-line JSON journal of pointer positions,
// clicks and marks is written beside the film for post-production.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <future>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/gui_context.h"
#include "app/shell/geometry.h"
#include "base/lang_text.h"
#include "base/result.h"

namespace quillora {

struct Scenario;

using SharedImage = std::shared_ptr<const CapturedImage>;

// The only link between the interface thread and the encoder: at most
// `capacity` images wait; a full channel makes the sender wait, so a slow
// encoder slows the frames down instead of losing them.
class FrameChannel {
 public:
  explicit FrameChannel(size_t capacity) : capacity_(capacity) {}
  // Waits while the channel is full; false when the receiver has gone.
  bool send(SharedImage image);
  // The next image; nothing once the sender has gone and no image is left.
  std::optional<SharedImage> receive();
  void close_sender();
  void close_receiver();

 private:
  size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<SharedImage> images_;
  bool sender_open_ = true;
  bool receiver_open_ = true;
};

struct PendingShot {
  uint64_t id = 0;
  std::vector<std::string> marks;
  ui::Point2 pointer{0, 0};
  bool held = false;
  bool pressed = false;
};

struct FilmFrame {
  std::vector<std::string> marks;
  ui::Point2 pointer{0, 0};
  bool held = false;
  bool pressed = false;
};

// The film's size in pixels, or the text of what went wrong.
using EncoderOutcome = Result<std::pair<int, int>, std::string>;

struct Recorder {
  std::shared_ptr<FrameChannel> frames;  // reset when the recording finishes
  std::filesystem::path output;
  std::deque<PendingShot> pending_shots;
  std::vector<FilmFrame> journal_frames;
  std::thread encoder;
  std::future<EncoderOutcome> encoder_result;
  uint64_t next_shot_id = 0;
  uint64_t lost_shots = 0;
  SharedImage last_image;
  uint64_t frame_counter = 0;  // raised by the input hook, which sets the frame's time
  uint32_t end_count = 0;
  bool done = false;
  Lang lang = Lang::Fr;  // of the lines the recording prints
  // The tagged captures of this frame's raw input, taken by record_frame.
  std::vector<TaggedCapture> arrived;

  Recorder() = default;
  Recorder(Recorder&&) = default;
  Recorder& operator=(Recorder&&) = default;
  // A recording never finished still lets its encoder end before the thread goes.
  ~Recorder();
};

// Creates the channel and starts the encoder thread for the film at `output`.
Recorder start_recording(const std::filesystem::path& output, Lang lang);

// One frame of the recording (interface thread). Answers whether the
// recording has finished; the caller then closes the window.
bool record_frame(Recorder& recorder, GuiContext& context, Scenario* scenario, std::ostream& err);

// Ends the recording: the encoder sees the end of its input and is joined,
// the journal is written and the summary line printed on `err`.
void finish_recording(Recorder& recorder, std::ostream& err);

// Feeds the channel's images to the encoder program started for the first
// image's size; images of another size are left out.
EncoderOutcome run_ffmpeg_encoder(FrameChannel& frames, const std::filesystem::path& output, Lang lang);

// The encoder's argument list (without the program) for a film of w × h.
std::vector<std::string> encoder_arguments(int width, int height, const std::filesystem::path& output);

// The journal's path: the film's with the extension "json".
std::filesystem::path journal_path(const std::filesystem::path& film);
// The journal's one line of compact JSON.
std::string journal_text(const std::vector<FilmFrame>& frames, int width, int height);

}  // namespace quillora
