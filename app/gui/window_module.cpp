// The entry of the module quillora_window.so, which the program opens when a
// window is to open: the window layer on SDL2 and OpenGL.
#include "app/gui/sdl_window.h"

extern "C" __attribute__((visibility("default"))) const quillora::WindowLayer* quillora_window_layer() {
  return &quillora::gui::sdl_window_layer();
}
