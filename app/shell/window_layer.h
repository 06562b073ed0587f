#pragma once
// What the program entry asks of the window layer: open the window and run
// the application in it, or show the native error box when that fails.
#include <functional>
#include <optional>
#include <string>

#include "app/shell/app_state.h"
#include "app/shell/gui_context.h"
#include "base/result.h"

namespace quillora {

struct WindowOptions {
  std::string title = "Quillora";
  std::string app_id = "quillora";
  float inner_w = 1360, inner_h = 860;  // logical points
  float min_w = 1100, min_h = 680;
  std::optional<CapturedImage> icon;
  bool vsync = true;
  int samples = 4;        // multisampling, dropped when the display offers none
  bool scripted = false;  // the window opens without taking the focus
  Lang lang = Lang::Fr;   // of the reasons the window could not start
};

struct WindowLayer {
  // Runs until the window closes; gives the application's exit status, or
  // the reason the window or its graphics could not start.
  std::function<Result<int>(const WindowOptions&, const AppCreator&)> run;
  std::function<void(const std::string& title, const std::string& text)> show_error_box;
};

// A size that is not finite gives the default size.
WindowOptions window_options(const Settings& settings, bool scripted);

// The first paragraph of the message shown when the display cannot start.
std::string display_failure_message(Lang lang);

}  // namespace quillora
