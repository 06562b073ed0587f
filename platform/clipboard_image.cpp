/*
 * Picks the helper program afresh on each call, pipes the PNG bytes into it and turns a failed
 * start, write, wait or exit into an ImageCopyError. NoTool is decided before anything is started;
 * later failures are Failed with a detail text.
 */
#include "platform/clipboard_image.h"

#include <chrono>
#include <cstdlib>

#include "platform/process.h"

namespace quillora {

ImageCopyTool image_copy_tool() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty WAYLAND_DISPLAY counts as unset. When wl-copy is not found, control falls through to
  // xclip even though a Wayland display is named.
  if (wayland && *wayland) {
    if (auto wl = find_program("wl-copy")) return {wl->string(), {"--type", "image/png"}};
  }
  if (auto xclip = find_program("xclip")) return {xclip->string(), {"-selection", "clipboard", "-t", "image/png", "-i"}};
  return {};
}

Result<void, ImageCopyError> copy_png_to_clipboard(std::string_view png) {
  const ImageCopyTool tool = image_copy_tool();
  if (tool.program.empty()) return fail_with(ImageCopyError{ImageCopyFault::NoTool, {}});
  // Both tools leave a copy of themselves running to serve the clipboard: the
  // program's own end is waited for, not the end of its output.
  auto started = StreamedInputProcess::start(tool.program, tool.args);
  if (!started) return fail_with(ImageCopyError{ImageCopyFault::Failed, started.error().description});
  StreamedInputProcess process = std::move(started.value());
  if (auto wrote = process.write_all(png.data(), png.size()); !wrote)
    return fail_with(ImageCopyError{ImageCopyFault::Failed, wrote.error().description});
  auto outcome = process.finish(std::chrono::seconds(5));
  if (!outcome) return fail_with(ImageCopyError{ImageCopyFault::Failed, outcome.error().description});
  if (outcome->timed_out) return fail_with(ImageCopyError{ImageCopyFault::Failed, tool.program + ": 5 s"});
  // The detail names the program and its status: "/usr/bin/xclip" ending with 1 gives
  // "/usr/bin/xclip → 1".
  if (!outcome->succeeded())
    return fail_with(ImageCopyError{ImageCopyFault::Failed, tool.program + " → " + std::to_string(outcome->exit_code)});
  return {};
}

}  // namespace quillora
