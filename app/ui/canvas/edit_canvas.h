#pragma once
// The glyph canvas in the Edit view's central area: reads the toolkit's input
// once per frame into a snapshot, runs the canvas frame on the active
// document's editor state and paints it.
#include <cstddef>
#include <optional>

#include "app/edit/canvas_frame.h"
#include "app/edit/canvas_view.h"
#include "app/shell/geometry.h"
#include "app/ui/canvas/canvas_textures.h"

namespace quillora {
struct AppState;
class GuiContext;
}

namespace quillora::ui {

// The canvas operations' view of the application: undo steps on the active
// document, touch after edits, the last action. `edited` receives the glyph
// whose undo step was recorded; both must outlive the context.
CanvasContext app_canvas_context(AppState& state, std::optional<std::size_t>& edited);

// The window's graphics behind the canvases' texture interface.
class WindowTextures final : public TextureUploader {
 public:
  explicit WindowTextures(GuiContext& gui) : gui_(gui) {}
  std::optional<TextureHandle> upload(const std::string& name, const GreyImage& image) override;
  void release(TextureHandle handle) override;

 private:
  GuiContext& gui_;
};

// Runs and paints the canvas in `area` (window points), inside the current window.
void edit_canvas(AppState& state, Rect area);

// The window layer's key code (USB HID usage, as SDL's scancode) of a key the
// canvases read; -1 for one they do not.
int key_code_of(CanvasKey key);

}  // namespace quillora::ui
