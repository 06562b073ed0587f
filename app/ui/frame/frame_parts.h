#pragma once
// The parts of the frame procedure, one file each, as frame.cpp (the life of
// the application: start, input hook, the body of a frame, end) calls them:
// the main window's panels and central area (frame_panels.cpp), the windows
// and dialogs of the views (frame_windows.cpp), and the scripted runs'
// start-up options, screenshot and state report (frame_scripted.cpp).
#include <filesystem>
#include <string>
#include <string_view>

namespace quillora {

struct AppState;
class GuiContext;
struct CapturedImage;
namespace ui {
struct Palette;
}

// Whether the text begins with the prefix (an option's name).
inline bool begins_with(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// The panels of the main window around the central area, and the view in it.
void draw_main_panels(AppState& state);
// The ring around the widget that has the keyboard focus, drawn last.
void focus_ring(const ui::Palette& palette);

// Every window and dialog of the views, each drawing nothing while closed.
void draw_windows_and_dialogs(AppState& state);

// Writes the capture; a failure ends the run with status 1.
void write_capture_to(AppState& state, const CapturedImage& image, const std::filesystem::path& path);
// Closes the window of a scripted run, nothing counted as unsaved.
void close_without_questions(AppState& state, GuiContext& context);
// One frame of a `--screenshot=` run: counts the frames, asks for the
// capture once the interface settled, writes it when it comes.
void screenshot_step(AppState& state, GuiContext& context);
// What a scripted run's `waitidle` still waits for; empty when all is done.
std::string work_in_progress(const AppState& state);

}  // namespace quillora
