#pragma once
// The window layer on SDL2, OpenGL 3.3 core and ImGui's SDL2 and OpenGL 3
// back ends.
#include "app/shell/window_layer.h"

namespace quillora::gui {

const WindowLayer& sdl_window_layer();

}  // namespace quillora::gui
