#include "app/gui/sdl_window.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <utility>

#include <imgui.h>
#include <spdlog/spdlog.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "app/shell/opaque_fill.h"

namespace quillora::gui {
namespace {

using Clock = std::chrono::steady_clock;

// A sentence of the run's language saying what failed, then SDL's own reason,
// which comes in English only, kept as the detail: "… (SDL : reason)".
std::string sdl_error(Lang lang, TextPair failed) {
  return std::string(failed.in(lang)) + tr(lang, " (SDL : ", " (SDL: ") + SDL_GetError() + ")";
}

class SdlContext final : public GuiContext {
 public:
  explicit SdlContext(uint32_t repaint_event) : repaint_event_(repaint_event) {}

  void request_repaint() override {
    // SDL's event queue is thread-safe: a user event wakes the loop from any thread.
    if (pending_.exchange(true)) return;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = repaint_event_;
    if (SDL_PushEvent(&e) < 0) pending_ = false;
  }
  void request_repaint_after(double seconds) override {
    auto at = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (!deadline_ || at < *deadline_) deadline_ = at;
  }
  void request_screenshot() override { screenshot_ = true; }
  void request_tagged_capture(uint64_t tag) override { tags_.push_back(tag); }
  void close_window() override { close_ = true; }
  void cancel_close() override { close_ = false; }
  void raise_window() override {
    if (window_) SDL_RaiseWindow(window_);
  }
  void set_pointer_shape(PointerShape shape) override { shape_ = shape; }
  void open_url(const std::string& url) override { SDL_OpenURL(url.c_str()); }
  std::optional<uint64_t> upload_grey_texture(const std::string& name, uint32_t w, uint32_t h,
                                              const uint8_t* grey) override {
    if (w == 0 || h == 0 || !grey) return std::nullopt;
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
      rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = grey[i];
      rgba[4 * i + 3] = 255;
    }
    return upload_rgba(name, w, h, rgba, GL_LINEAR);
  }
  std::optional<uint64_t> upload_coverage_texture(const std::string& name, uint32_t w, uint32_t h,
                                                  const uint8_t* coverage) override {
    if (w == 0 || h == 0 || !coverage) return std::nullopt;
    std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
      rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = rgba[4 * i + 3] = coverage[i];
    return upload_rgba(name, w, h, rgba, GL_NEAREST);
  }
  std::optional<uint64_t> upload_rgba(const std::string& name, uint32_t w, uint32_t h, const std::vector<uint8_t>& rgba,
                                      GLint filter) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest > 0 && (w > uint32_t(largest) || h > uint32_t(largest))) {
      // The window layer knows no interface language: the line is worded in
      // the graphics library's own terms, readable in both.
      spdlog::warn("texture {}: {}×{} > GL_MAX_TEXTURE_SIZE {}", name, w, h, largest);
      return std::nullopt;
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0) return std::nullopt;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return uint64_t(id);
  }
  void release_texture(uint64_t handle) override {
    const GLuint id = GLuint(handle);
    if (id != 0) glDeleteTextures(1, &id);
  }
  PointerShape take_pointer_shape() { return std::exchange(shape_, PointerShape::Toolkit); }
  std::optional<int> show_message_box(MessageLevel level, const std::string& title, const std::string& text,
                                      const std::vector<std::string>& buttons) override {
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
      SDL_MessageBoxButtonData b{};
      b.buttonid = int(i);
      b.text = buttons[i].c_str();
      if (i == 0) b.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
      if (i + 1 == buttons.size() && buttons.size() > 1) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
      data.push_back(b);
    }
    SDL_MessageBoxData box{};
    box.flags = level == MessageLevel::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    box.window = window_;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen < 0) return std::nullopt;
    return chosen;
  }
  void set_window(SDL_Window* window) { window_ = window; }

  // Loop side.
  void repaint_taken() { pending_ = false; }
  bool take_screenshot_request() { return std::exchange(screenshot_, false); }
  std::vector<uint64_t> take_capture_tags() { return std::exchange(tags_, {}); }
  bool closing() const { return close_; }
  std::optional<Clock::time_point> take_deadline_if_due(Clock::time_point now) {
    if (deadline_ && *deadline_ <= now) return std::exchange(deadline_, std::nullopt);
    return std::nullopt;
  }
  std::optional<Clock::time_point> deadline() const { return deadline_; }

 private:
  uint32_t repaint_event_;
  std::atomic<bool> pending_{false};
  std::optional<Clock::time_point> deadline_;
  bool screenshot_ = false;
  std::vector<uint64_t> tags_;
  bool close_ = false;
  SDL_Window* window_ = nullptr;
  PointerShape shape_ = PointerShape::Toolkit;
};

// A small colour cursor drawn from a 16 × 16 mask: '#' black, '.' white.
SDL_Cursor* drawn_cursor(const char* const rows[16], int hot_x, int hot_y) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  auto* px = static_cast<uint32_t*>(s->pixels);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const char c = rows[y][x];
      px[y * (s->pitch / 4) + x] = c == '#' ? SDL_MapRGBA(s->format, 0, 0, 0, 255)
                                   : c == '.' ? SDL_MapRGBA(s->format, 255, 255, 255, 255)
                                              : SDL_MapRGBA(s->format, 0, 0, 0, 0);
    }
  SDL_Cursor* cursor = SDL_CreateColorCursor(s, hot_x, hot_y);
  SDL_FreeSurface(s);
  return cursor;
}

// The shapes ImGui has no cursor for: system cursors where SDL has them, the
// magnifiers and the grabbing hand drawn.
class PointerCursors {
 public:
  PointerCursors() = default;
  PointerCursors(const PointerCursors&) = delete;
  PointerCursors& operator=(const PointerCursors&) = delete;
  ~PointerCursors() {
    for (SDL_Cursor* c : cursors_)
      if (c) SDL_FreeCursor(c);
  }
  SDL_Cursor* get(PointerShape shape) {
    const auto i = size_t(shape);
    if (shape == PointerShape::Toolkit || i >= cursors_.size()) return nullptr;
    if (!cursors_[i]) cursors_[i] = make(shape);
    return cursors_[i];
  }

 private:
  static SDL_Cursor* make(PointerShape shape) {
    static const char* const zoom_in[16] = {
        "   ######       ", "  #......#      ", " #........#     ", "#....##....#    ", "#....##....#    ",
        "#..######..#    ", "#..######..#    ", "#....##....#    ", "#....##....#    ", " #........#     ",
        "  #......###    ", "   ######.###   ", "          .###  ", "           .### ", "            .## ",
        "                "};
    static const char* const zoom_out[16] = {
        "   ######       ", "  #......#      ", " #........#     ", "#..........#    ", "#..........#    ",
        "#..######..#    ", "#..######..#    ", "#..........#    ", "#..........#    ", " #........#     ",
        "  #......###    ", "   ######.###   ", "          .###  ", "           .### ", "            .## ",
        "                "};
    static const char* const grabbing[16] = {
        "                ", "                ", "                ", "                ", "    ## ## ##    ",
        "   #..#..#..##  ", "   #........#.# ", "  ##..........# ", " #.#..........# ", " #............# ",
        "  #...........# ", "  #..........#  ", "   #.........#  ", "    #.......#   ", "    #.......#   ",
        "                "};
    switch (shape) {
      case PointerShape::Crosshair: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
      case PointerShape::OpenHand: return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
      case PointerShape::ZoomIn: return drawn_cursor(zoom_in, 5, 5);
      case PointerShape::ZoomOut: return drawn_cursor(zoom_out, 5, 5);
      case PointerShape::ClosedHand: return drawn_cursor(grabbing, 8, 8);
      default: return nullptr;
    }
  }
  std::array<SDL_Cursor*, 6> cursors_{};
};

void set_gl_attributes(int samples) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
}

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ~Window() {
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
  }
};

// Creates the window and its GL context, with multisampling when the display
// has such a visual and without it otherwise.
Result<void> open_window(const WindowOptions& o, Window& w) {
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  std::string error;
  for (int samples : {o.samples, 0}) {
    set_gl_attributes(samples);
    w.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(o.inner_w),
                                int(o.inner_h), flags);
    if (w.window) w.gl = SDL_GL_CreateContext(w.window);
    if (w.gl) {
      spdlog::debug("fenêtre ouverte : OpenGL {}, {} échantillons", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                    samples);
      return {};
    }
    error = w.window ? sdl_error(o.lang, {"le contexte OpenGL 3.3 n'a pas pu être créé",
                                          "the OpenGL 3.3 context could not be created"})
                     : sdl_error(o.lang, {"la fenêtre n'a pas pu être créée", "the window could not be created"});
    if (w.window) SDL_DestroyWindow(w.window);
    w.window = nullptr;
    if (samples == 0) break;
  }
  return fail(error);
}

void set_icon(SDL_Window* window, const std::optional<CapturedImage>& icon) {
  if (!icon) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon->rgba.data()), icon->width,
                                                      icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

// Clears the command's clip rectangle to the colour in its user data (see
// fill_opaque_rect); the back end sets its own scissor for the next command.
void clear_rect(const ImDrawList*, const ImDrawCmd* cmd) {
  const ImDrawData* d = ImGui::GetDrawData();
  if (!d) return;
  const ImVec2 sc = d->FramebufferScale;
  const float fb_h = d->DisplaySize.y * sc.y;
  const auto x0 = GLint(std::lround((cmd->ClipRect.x - d->DisplayPos.x) * sc.x));
  const auto x1 = GLint(std::lround((cmd->ClipRect.z - d->DisplayPos.x) * sc.x));
  const auto y0 = GLint(std::lround(fb_h - (cmd->ClipRect.w - d->DisplayPos.y) * sc.y));
  const auto y1 = GLint(std::lround(fb_h - (cmd->ClipRect.y - d->DisplayPos.y) * sc.y));
  if (x1 <= x0 || y1 <= y0) return;
  const auto col = uint32_t(reinterpret_cast<std::uintptr_t>(cmd->UserCallbackData));
  glScissor(x0, y0, x1 - x0, y1 - y0);
  glClearColor(float((col >> IM_COL32_R_SHIFT) & 0xFF) / 255.0f, float((col >> IM_COL32_G_SHIFT) & 0xFF) / 255.0f,
               float((col >> IM_COL32_B_SHIFT) & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The program of flat fills: the toolkit's vertex stage, the vertex colour as
// it is. Built at the first flat fill of a window (from the toolkit's own
// program, then current: its attribute locations and projection), deleted
// with the window; 0 when it did not build, the toolkit's program drawing
// the fills then.
struct FlatProgram {
  GLuint program = 0;
  GLint projection = -1;
  bool tried = false;
};
FlatProgram g_flat;

GLuint compiled_shader(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  glDeleteShader(shader);
  return 0;
}

GLuint flat_program(GLuint toolkit) {
  static const char* const vertex =
      "#version 330 core\n"
      "uniform mat4 ProjMtx;\n"
      "in vec2 Position;\n"
      "in vec2 UV;\n"
      "in vec4 Color;\n"
      "out vec4 Frag_Color;\n"
      "void main() { Frag_Color = Color; gl_Position = ProjMtx * vec4(Position.xy, 0, 1); }\n";
  static const char* const fragment =
      "#version 330 core\n"
      "in vec4 Frag_Color;\n"
      "layout (location = 0) out vec4 Out_Color;\n"
      "void main() { Out_Color = Frag_Color; }\n";
  const GLuint vs = compiled_shader(GL_VERTEX_SHADER, vertex), fs = compiled_shader(GL_FRAGMENT_SHADER, fragment);
  GLuint program = 0;
  if (vs && fs) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // The toolkit's vertex array feeds the same attributes.
    for (const char* name : {"Position", "UV", "Color"}) {
      const GLint at = glGetAttribLocation(toolkit, name);
      if (at >= 0) glBindAttribLocation(program, GLuint(at), name);
    }
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      glDeleteProgram(program);
      program = 0;
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  return program;
}

// Switches the draws that follow to the flat program, with the toolkit's
// projection, and for opaque fills (user data non-null) turns blending off.
// The toolkit's own state comes back at the reset that ends the fill.
void flat_fill(const ImDrawList*, const ImDrawCmd* cmd) {
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  if (current == 0) return;
  const auto toolkit = GLuint(current);
  if (toolkit == g_flat.program) return;
  if (!g_flat.tried) {
    g_flat.tried = true;
    g_flat.program = flat_program(toolkit);
    if (g_flat.program) g_flat.projection = glGetUniformLocation(g_flat.program, "ProjMtx");
  }
  const GLint from = glGetUniformLocation(toolkit, "ProjMtx");
  if (!g_flat.program || from < 0 || g_flat.projection < 0) return;
  GLfloat projection[16];
  glGetUniformfv(toolkit, from, projection);
  glUseProgram(g_flat.program);
  glUniformMatrix4fv(g_flat.projection, 1, GL_FALSE, projection);
  if (cmd->UserCallbackData) glDisable(GL_BLEND);
}

// The window as drawn: GL rows are bottom to top.
CapturedImage read_back_buffer(int w, int h) {
  CapturedImage img;
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  const size_t row = size_t(w) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = img.rgba.data() + size_t(y) * row;
    uint8_t* b = img.rgba.data() + size_t(h - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // The window is opaque: the alpha left by blending says nothing.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

Result<int> run(const WindowOptions& o, const AppCreator& create) {
  SDL_SetHint(SDL_HINT_APP_NAME, o.title.c_str());
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", o.app_id.c_str(), 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", o.app_id.c_str(), 0);
  if (o.scripted) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(sdl_error(o.lang, {"le système d'affichage n'a pas pu démarrer", "the display system could not start"}));
  struct SdlQuit {
    ~SdlQuit() { SDL_Quit(); }
  } sdl_quit;
  // With no display SDL falls back to drivers that draw nowhere: a window
  // nobody sees would wait for ever, so they serve only when asked for.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
    return fail(tr(o.lang, "aucun affichage disponible (pilote vidéo ", "no display available (video driver ") + driver + ")");
  const Uint32 repaint_event = SDL_RegisterEvents(1);
  if (repaint_event == Uint32(-1))
    return fail(sdl_error(o.lang, {"la fenêtre n'a pas pu réserver son événement de redessin",
                                   "the window could not reserve its repaint event"}));

  Window w;
  if (auto r = open_window(o, w); !r) return fail(r.error());
  SDL_SetWindowMinimumSize(w.window, int(o.min_w), int(o.min_h));
  set_icon(w.window, o.icon);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_GL_MakeCurrent(w.window, w.gl);
  SDL_GL_SetSwapInterval(1);  // a driver without vertical sync just draws sooner
  glEnable(GL_MULTISAMPLE);

  IMGUI_CHECKVERSION();
  ImGuiContext* imgui = ImGui::CreateContext();
  struct ImGuiEnd {
    ImGuiContext* c;
    ~ImGuiEnd() { ImGui::DestroyContext(c); }
  } imgui_end{imgui};
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the runner keeps no storage
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // A number field takes typing from one click (a click that does not drag);
  // a drag still changes its value.
  io.ConfigDragClickToInputText = true;
  if (!ImGui_ImplSDL2_InitForOpenGL(w.window, w.gl)) return fail(tr(o.lang, "ImGui : SDL2", "ImGui: SDL2"));
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    ImGui_ImplSDL2_Shutdown();
    return fail(tr(o.lang, "ImGui : OpenGL 3", "ImGui: OpenGL 3"));
  }

  set_clear_rect_callback(clear_rect);
  set_flat_fill_callback(flat_fill);
  struct ClearRectEnd {
    ~ClearRectEnd() {
      set_clear_rect_callback(nullptr);
      set_flat_fill_callback(nullptr);
      if (g_flat.program) glDeleteProgram(g_flat.program);
      g_flat = FlatProgram{};
    }
  } clear_rect_end;
  SdlContext context(repaint_event);
  PointerCursors cursors;
  context.set_window(w.window);
  std::unique_ptr<Application> app = create(context);
  const auto started = Clock::now();
  std::optional<CapturedImage> capture;
  std::vector<TaggedCapture> tagged;
  int settle_frames = 1;  // ImGui needs a frame after input to show its effect
  bool running = true;
  RawInput input;
  std::set<SDL_TouchID> force_devices;
  while (running) {
    bool frame_due = settle_frames > 0 || capture.has_value() || !tagged.empty();
    SDL_Event e;
    auto handle = [&](const SDL_Event& ev) {
      if (ev.type == repaint_event) {
        context.repaint_taken();
        frame_due = true;
        return;
      }
      if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) {
        // Keys wait in the frame's input, where the application's shortcuts
        // take theirs before ImGui sees the rest.
        InputEvent k;
        k.kind = InputEvent::Kind::Key;
        k.key = int(ev.key.keysym.scancode);
        k.keycode = int(ev.key.keysym.sym);
        k.pressed = ev.type == SDL_KEYDOWN;
        k.repeat = ev.key.repeat != 0;
        const SDL_Keymod mod = SDL_GetModState();
        k.modifiers.ctrl = k.modifiers.command = (mod & KMOD_CTRL) != 0;
        k.modifiers.shift = (mod & KMOD_SHIFT) != 0;
        k.modifiers.alt = (mod & KMOD_ALT) != 0;
        k.modifiers.mac_cmd = (mod & KMOD_GUI) != 0;
        input.events.push_back(k);
        input.modifiers = k.modifiers;
      } else {
        ImGui_ImplSDL2_ProcessEvent(&ev);
      }
      if (ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERMOTION || ev.type == SDL_FINGERUP) {
        // The contact's force reaches the strokes and its place the long
        // press; the pointer itself comes from the mouse events SDL derives
        // from the touch.
        InputEvent t;
        t.kind = InputEvent::Kind::Touch;
        t.touch_phase = ev.type == SDL_FINGERDOWN ? 0 : ev.type == SDL_FINGERMOTION ? 1 : 2;
        // SDL gives the place as a fraction of the window.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w.window, &ww, &wh);
        t.x = ev.tfinger.x * float(ww);
        t.y = ev.tfinger.y * float(wh);
        t.finger = uint64_t(ev.tfinger.fingerId);
        // Devices without force sensing report a constant 0 or 1: a device
        // counts as sensing force once it has reported a value in between.
        const float force = ev.tfinger.pressure;
        if (std::isfinite(force) && force > 0 && force < 1) force_devices.insert(ev.tfinger.touchId);
        if (force_devices.count(ev.tfinger.touchId)) t.force = std::isfinite(force) ? std::clamp(force, 0.0f, 1.0f) : 1.0f;
        input.events.push_back(t);
      }
      if (ev.type == SDL_QUIT ||
          (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE)) {
        input.close_requested = true;
      } else if (ev.type == SDL_DROPFILE) {
        if (ev.drop.file) input.dropped_files.emplace_back(ev.drop.file);
        SDL_free(ev.drop.file);
      }
      frame_due = true;
      settle_frames = 2;
    };
    if (!frame_due) {
      int timeout = 500;
      if (auto d = context.deadline()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*d - Clock::now()).count();
        timeout = int(std::clamp<long long>(left, 0, 500));
      }
      if (SDL_WaitEventTimeout(&e, timeout)) handle(e);
    }
    while (SDL_PollEvent(&e)) handle(e);
    if (context.take_deadline_if_due(Clock::now())) frame_due = true;
    if (!frame_due) continue;
    if (settle_frames > 0) --settle_frames;

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    input.time = std::chrono::duration<double>(Clock::now() - started).count();
    input.predicted_dt = 0;
    input.screenshot = std::move(capture);
    capture.reset();
    input.tagged_captures = std::exchange(tagged, {});
    app->input_hook(context, input);
    if (input.predicted_dt > 0) io.DeltaTime = input.predicted_dt;
    input = RawInput{};
    ImGui::NewFrame();
    app->frame_update(context);
    // A shape the toolkit lacks keeps the back end from changing the cursor
    // for the next frame; otherwise the back end follows ImGui again.
    if (SDL_Cursor* shape = cursors.get(context.take_pointer_shape())) {
      io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
      SDL_SetCursor(shape);
      SDL_ShowCursor(SDL_ENABLE);
    } else {
      io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
    }
    // A frame after which the window closes is never seen: it is ended
    // without drawing (a capture asked in it could not arrive anyway), so
    // that the quit does not wait for the rasteriser.
    if (context.closing()) {
      ImGui::EndFrame();
      running = false;
      break;
    }
    ImGui::Render();

    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w.window, &dw, &dh);
    glViewport(0, 0, dw, dh);
    const auto clear = app->clear_colour();
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    const bool screenshot = context.take_screenshot_request();
    const std::vector<uint64_t> tags = context.take_capture_tags();
    if (screenshot || !tags.empty()) {
      // One read of the frame serves every request made during it.
      auto image = std::make_shared<const CapturedImage>(read_back_buffer(dw, dh));
      if (screenshot) capture = *image;
      for (uint64_t tag : tags) tagged.push_back(TaggedCapture{tag, image});
    }
    SDL_GL_SwapWindow(w.window);
    if (context.closing()) running = false;
    // Frames come on input and on request; a text field's caret blinks on its own.
    if (io.WantTextInput) context.request_repaint_after(0.5);
  }
  app->exit_hook();
  const int status = app->exit_status();
  unregister_repaint_context(&context);
  app.reset();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  return status;
}

void show_error_box(const std::string& title, const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace

const WindowLayer& sdl_window_layer() {
  static const WindowLayer layer{run, show_error_box};
  return layer;
}

}  // namespace quillora::gui
