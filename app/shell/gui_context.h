#pragma once
// What the application sees of the window layer: the operations it may ask of
// the window (repaints, a capture, closing) and the raw input of a frame. The
// window layer (app/gui/) implements them with SDL and OpenGL; tests with fakes.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

// An image of the window: rows top to bottom, 8-bit RGBA.
struct CapturedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// A capture asked for with a tag (the screencast recorder's frames); the
// image is shared, not copied, when handed on.
struct TaggedCapture {
  uint64_t tag = 0;
  std::shared_ptr<const CapturedImage> image;
};

// Modifier keys held with an input event.
struct Modifiers {
  bool alt = false, ctrl = false, shift = false, mac_cmd = false, command = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// An input event of a frame: the window's key presses and releases, and the
// synthetic events of scripted mode. Keys are the window layer's key codes
// (USB HID usage numbers, as SDL's scancodes); `keycode` is the logical key
// of the keyboard layout (SDL's key symbol: 'z' for Z, ';' for the
// semicolon), which the application's shortcuts match.
struct InputEvent {
  enum class Kind : uint8_t { PointerMoved, PointerButton, Key, Text, Touch };
  Kind kind = Kind::PointerMoved;
  float x = 0, y = 0;
  bool pressed = false;
  int key = 0;
  int keycode = 0;
  bool repeat = false;  // an auto-repeated press of a held key
  Modifiers modifiers;
  std::string text;
  // Touch: a finger or pen contact (0 start, 1 move, 2 end) at x, y in
  // window points, the finger it comes from, and the force the device
  // reports, 0 to 1; below 0 when the device senses no force.
  uint8_t touch_phase = 0;
  float force = -1;
  uint64_t finger = 0;
};

// The input of one frame, which the input hook may change before ImGui reads
// it. Pointer and key state go straight to ImGui's io between the back end's
// new frame and ImGui's.
struct RawInput {
  double time = 0;          // seconds since the window opened
  float predicted_dt = 0;   // the frame's duration; 0 leaves the measured one
  std::vector<std::string> dropped_files;
  std::optional<CapturedImage> screenshot;  // the capture asked for in an earlier frame
  std::vector<TaggedCapture> tagged_captures;  // tagged captures of earlier frames, in the order asked
  bool close_requested = false;             // the user asked to close the window
  // Key presses and releases and synthetic events, applied in order after the
  // input hook, which may take some away.
  std::vector<InputEvent> events;
  std::optional<Modifiers> modifiers;       // the modifier state the frame sees
};

enum class MessageLevel : uint8_t { Error, Warning };

// Pointer shapes the window layer draws itself; Toolkit leaves the shape to ImGui.
enum class PointerShape : uint8_t { Toolkit, Crosshair, ZoomIn, ZoomOut, OpenHand, ClosedHand };

class GuiContext {
 public:
  virtual ~GuiContext() = default;
  // Any thread: run a frame soon even without input.
  virtual void request_repaint() = 0;
  // Interface thread: run a frame after `seconds` at the latest.
  virtual void request_repaint_after(double seconds) = 0;
  // Capture the window after the current frame is drawn; the image arrives in
  // the raw input of a later frame.
  virtual void request_screenshot() = 0;
  // Capture the window after the current frame is drawn; the image arrives,
  // with the tag, among the raw input of a later frame.
  virtual void request_tagged_capture(uint64_t tag) { (void)tag; }
  // Close the window after this frame, asking nothing.
  virtual void close_window() = 0;
  // Cancel the close that the user asked for in this frame.
  virtual void cancel_close() = 0;
  // Bring the window to the front and ask for the keyboard focus (the window
  // manager may only flag it).
  virtual void raise_window() {}
  // Interface thread: a native message box with the buttons in order; waits
  // for the answer and gives the index of the button chosen, none when the
  // box was closed otherwise (or cannot be shown).
  virtual std::optional<int> show_message_box(MessageLevel level, const std::string& title, const std::string& text,
                                              const std::vector<std::string>& buttons) {
    (void)level, (void)title, (void)text, (void)buttons;
    return std::nullopt;
  }
  // Interface thread: the pointer's shape for this frame where the toolkit
  // has none of its own (the canvas's crosshair, zoom and grabbing hand).
  virtual void set_pointer_shape(PointerShape shape) { (void)shape; }
  // Interface thread: a texture of grey pixels (width × height bytes, top
  // row first) for the toolkit's images, filtered linearly with its edges
  // clamped and no mipmaps; none when the window has no graphics for it.
  // The handle is the toolkit's texture identifier.
  virtual std::optional<uint64_t> upload_grey_texture(const std::string& name, uint32_t width, uint32_t height,
                                                      const uint8_t* grey) {
    (void)name, (void)width, (void)height, (void)grey;
    return std::nullopt;
  }
  // Interface thread: a texture of premultiplied white pixels whose alpha is
  // the coverage (width × height bytes, top row first), sampled nearest so
  // that a pixel stays a pixel at any whole scale; none without graphics.
  virtual std::optional<uint64_t> upload_coverage_texture(const std::string& name, uint32_t width, uint32_t height,
                                                          const uint8_t* coverage) {
    (void)name, (void)width, (void)height, (void)coverage;
    return std::nullopt;
  }
  // Interface thread: frees a texture given by upload_grey_texture or
  // upload_coverage_texture.
  virtual void release_texture(uint64_t handle) { (void)handle; }
  // Interface thread: hands a link (a folder's file:// address, a mailto:
  // link) to the system, which opens it in the program the user chose.
  virtual void open_url(const std::string& url) { (void)url; }
};

// Stores the context once for the whole process (the first registration wins)
// so that worker threads can ask for repaints.
void register_repaint_context(GuiContext* context);
// Forgets the context when its window goes, so that late requests do nothing.
void unregister_repaint_context(GuiContext* context);
// Asks the registered context for a repaint; does nothing before registration.
void request_repaint_from_any_thread();

// The object the window runner drives: its operations in the order the runner
// calls them around each frame.
class Application {
 public:
  virtual ~Application() = default;
  virtual void input_hook(GuiContext& context, RawInput& input) = 0;
  virtual void frame_update(GuiContext& context) = 0;
  virtual void exit_hook() = 0;
  // The process exit status once the window has closed.
  virtual int exit_status() const { return 0; }
  // Colour the window is cleared with before painting (RGBA, 0 to 1).
  virtual std::array<float, 4> clear_colour() const { return {0, 0, 0, 1}; }
};

// Called once the window, the GL context and the ImGui context exist.
using AppCreator = std::function<std::unique_ptr<Application>(GuiContext&)>;

}  // namespace quillora
