#pragma once
// A PNG image put on the desktop's clipboard. SDL's clipboard carries text
// only, so the bytes are piped into wl-copy under Wayland or xclip under X11,
// each started with an argument list and given five seconds.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quillora {

enum class ImageCopyFault { NoTool, Failed };
struct ImageCopyError {
  ImageCopyFault fault = ImageCopyFault::Failed;
  std::string detail;  // what the tool or the system said, for Failed
};

// The program and arguments that would take the image: wl-copy when a Wayland
// display is named and wl-copy is found, else xclip; none found gives an
// empty program.
struct ImageCopyTool {
  std::string program;
  std::vector<std::string> args;
};
ImageCopyTool image_copy_tool();

Result<void, ImageCopyError> copy_png_to_clipboard(std::string_view png);

}  // namespace quillora
