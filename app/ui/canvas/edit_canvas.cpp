/*
 * Joins the canvas logic to the toolkit once per frame: input_snapshot turns the toolkit's state
 * into a CanvasInput, canvas_frame acts on it through the hooks of the CanvasContext, and
 * paint_canvas draws the resulting frame. The hooks lead to the application's undo, touch and seam
 * functions; `edited` links two of them, since recording a glyph's undo step sets the glyph that a
 * later touch marks. The invisible button must come before the snapshot, because its hover decides
 * which clicks count.
 */
#include "app/ui/canvas/edit_canvas.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/commands/seams.h"
#include "app/services/preview_build.h"
#include "app/shell/lang_text.h"
#include "app/shell/last_action.h"
#include "app/shell/touch.h"
#include "app/ui/canvas/canvas_marks.h"
#include "app/ui/canvas/canvas_paint.h"
#include "app/ui/canvas/guide_editor.h"
#include "app/ui/widget_record.h"
#include "app/ui/widgets.h"
#include "app/shell/undo.h"
#include "core/unicode/unicode.h"

namespace quillora::ui {

int key_code_of(CanvasKey k) {
  const int i = int(k);
  // The letters must open CanvasKey in alphabetical order: the HID usages of A to Z run from 4 to
  // 29, and the index is simply added to 4.
  if (i <= int(CanvasKey::Z)) return 4 + i;
  switch (k) {
    case CanvasKey::Num0: return 39;
    case CanvasKey::Escape: return 41;
    case CanvasKey::Enter: return 40;
    case CanvasKey::Tab: return 43;
    case CanvasKey::Backspace: return 42;
    case CanvasKey::Delete: return 76;
    case CanvasKey::Right: return 79;
    case CanvasKey::Left: return 80;
    case CanvasKey::Down: return 81;
    case CanvasKey::Up: return 82;
    case CanvasKey::Home: return 74;
    case CanvasKey::End: return 77;
    case CanvasKey::Space: return 44;
    default: return -1;
  }
}

namespace {

bool key_down(int code) {
  const ImGuiIO& io = ImGui::GetIO();
  // The -1 of an unmapped key and codes beyond the toolkit's array read as not held.
  return code >= 0 && code < int(IM_ARRAYSIZE(io.KeysDown)) && io.KeysDown[code];
}

// The frame's input as the canvas reads it: typed characters, key presses
// (repeats included), Ctrl+C/X/V as clipboard events, wheel and buttons.
CanvasInput input_snapshot(bool hovered) {
  const ImGuiIO& io = ImGui::GetIO();
  CanvasInput in;
  in.alt = io.KeyAlt;
  in.ctrl = io.KeyCtrl;
  in.shift = io.KeyShift;
  in.mac_cmd = io.KeySuper;
  in.command = io.KeyCtrl;
  std::string typed;
  // Control characters are left out of the text; Enter, Tab and Backspace arrive as key events
  // from the loop below.
  for (ImWchar c : io.InputQueueCharacters)
    if (c >= 0x20 && c != 0x7F) unicode::append_utf8(typed, char32_t(c));
  // Goes in ahead of the frame's key events. With Ctrl held there is no text event, so a
  // shortcut's letter is not typed as well.
  if (!typed.empty() && !io.KeyCtrl) in.events.push_back({CanvasEvent::Kind::Text, CanvasKey::A, typed});
  // Space bounds the loop: a key placed after it in CanvasKey would never be reported.
  for (int k = 0; k <= int(CanvasKey::Space); ++k) {
    const int code = key_code_of(CanvasKey(k));
    if (code < 0 || !ImGui::IsKeyPressed(code, true)) continue;
    const CanvasKey key = CanvasKey(k);
    // Alt is excluded because some keyboard layouts deliver AltGr as Ctrl+Alt. The `continue`
    // below keeps a clipboard shortcut from arriving as a plain key press too.
    if (io.KeyCtrl && !io.KeyAlt && (key == CanvasKey::C || key == CanvasKey::X || key == CanvasKey::V)) {
      CanvasEvent e{key == CanvasKey::C ? CanvasEvent::Kind::Copy
                    : key == CanvasKey::X ? CanvasEvent::Kind::Cut
                                          : CanvasEvent::Kind::Paste};
      if (key == CanvasKey::V)
        if (const char* text = ImGui::GetClipboardText()) e.text = text;
      in.events.push_back(std::move(e));
      continue;
    }
    in.events.push_back({CanvasEvent::Kind::Key, key, {}});
  }
  in.space_held = key_down(key_code_of(CanvasKey::Space));
  in.x_held = key_down(key_code_of(CanvasKey::X));
  // A wheel notch is 50 points of scroll; with Ctrl it zooms by 1.1.
  if (io.KeyCtrl && io.MouseWheel != 0) in.zoom_factor = std::pow(1.1f, io.MouseWheel);
  else in.scroll = {io.MouseWheelH * 50, io.MouseWheel * 50};
  if (ImGui::IsMousePosValid()) in.pointer = Point2{io.MousePos.x, io.MousePos.y};
  in.pointer_delta = {io.MouseDelta.x, io.MouseDelta.y};
  if (!std::isfinite(in.pointer_delta.x) || !std::isfinite(in.pointer_delta.y)) in.pointer_delta = {};
  in.item_hovered = hovered;
  // A press or double click counts only over the canvas, while `down` and `released` are read
  // wherever the pointer is, so a drag begun here can end outside.
  in.pressed = hovered && ImGui::IsMouseClicked(0);
  in.down = io.MouseDown[0];
  in.released = ImGui::IsMouseReleased(0);
  in.double_clicked = hovered && ImGui::IsMouseDoubleClicked(0);
  in.dt = io.DeltaTime;
  in.text_field_focused = field_has_keyboard();
  in.menu_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  return in;
}

ImGuiMouseCursor toolkit_cursor(CursorKind k) {
  switch (k) {
    case CursorKind::Move: return ImGuiMouseCursor_ResizeAll;
    case CursorKind::PointingHand:
    case CursorKind::OpenHand:
    case CursorKind::ClosedHand: return ImGuiMouseCursor_Hand;
    case CursorKind::TextBeam: return ImGuiMouseCursor_TextInput;
    case CursorKind::ResizeNwse: return ImGuiMouseCursor_ResizeNWSE;
    case CursorKind::ResizeNs: return ImGuiMouseCursor_ResizeNS;
    case CursorKind::ResizeNesw: return ImGuiMouseCursor_ResizeNESW;
    case CursorKind::ResizeEw: return ImGuiMouseCursor_ResizeEW;
    case CursorKind::None: return ImGuiMouseCursor_None;
    default: return ImGuiMouseCursor_Arrow;
  }
}

// Shapes that toolkit_cursor can only approximate: there a crosshair becomes the arrow and an open
// hand the plain hand. For the rest, Toolkit leaves the choice to that function.
PointerShape pointer_shape(CursorKind k) {
  switch (k) {
    case CursorKind::Crosshair: return PointerShape::Crosshair;
    case CursorKind::ZoomIn: return PointerShape::ZoomIn;
    case CursorKind::ZoomOut: return PointerShape::ZoomOut;
    case CursorKind::OpenHand: return PointerShape::OpenHand;
    case CursorKind::ClosedHand: return PointerShape::ClosedHand;
    default: return PointerShape::Toolkit;
  }
}

// The board whose free drawing is open in the editor: the one the view shows.
const Board* board_of_drawing(const AppState& s) {
  // The test for an empty list must come first, as size() - 1 would wrap round below. An index
  // past the end gives the last board: 5 among 3 boards gives board 2.
  if (!doc(s).font || doc(s).font->boards.empty()) return nullptr;
  return &doc(s).font->boards[std::min(doc(s).board.board_index, doc(s).font->boards.size() - 1)];
}

}  // namespace

std::optional<TextureHandle> WindowTextures::upload(const std::string& name, const GreyImage& image) {
  // The upload gets a bare pointer with the dimensions, so a pixel buffer that does not match them
  // is refused here. The cast makes the product a size_t rather than an int.
  if (image.pixels.size() != std::size_t(image.width) * image.height) return std::nullopt;
  return gui_.upload_grey_texture(name, image.width, image.height, image.pixels.data());
}

void WindowTextures::release(TextureHandle handle) { gui_.release_texture(handle); }

// The active document must hold a font, which is dereferenced at once; edit_canvas checks this
// first.
CanvasContext app_canvas_context(AppState& s, std::optional<std::size_t>& edited) {
  CanvasContext c{*doc(s).font, doc(s).editor, s.settings, doc(s).current_master, doc(s).selected_layer.value_or(""), s.lang,
                  s.status_text};
  c.hooks.record_glyph_undo = [&s, &edited](std::size_t g, const std::string& label) {
    edited = g;
    push_layer_undo(s, g, edited_layer_key(s), label);
  };
  c.hooks.record_font_undo = [&s](const std::string& label) {
    if (label.empty()) record_font_undo(s);
    else record_font_undo_labelled(s, label);
  };
  // Marks the glyph whose step was recorded through this context: after record_glyph_undo for
  // glyph 3, touch marks glyph 3. When only font steps were recorded, no glyph is marked.
  c.hooks.touch = [&s, &edited] {
    if (edited) mark_glyph_edited(s, *edited);
    touch(s);
  };
  // Takes its glyph from the caller, so it does not depend on a step having been recorded.
  c.hooks.touch_glyph = [&s](std::size_t g) {
    mark_glyph_edited(s, g);
    touch(s);
  };
  c.hooks.set_last_action = [](const std::string& a) { set_last_action(ActionKind::Tool, a, a); };
  c.hooks.last_step_time = [&s]() -> std::optional<std::chrono::steady_clock::time_point> {
    if (doc(s).undo.empty()) return std::nullopt;
    return doc(s).undo.back().time;
  };
  c.hooks.sew_seam = [&s](const SeamRequest& request) { sew_seam(s, request); };
  c.hooks.preview_font = [&s]() -> const LoadedFont* {
    return doc(s).preview.preview_font ? &*doc(s).preview.preview_font : nullptr;
  };
  c.hooks.serve_preview_font = [&s] { ensure_preview_font(s); };
  return c;
}

void edit_canvas(AppState& s, Rect available) {
  if (!doc(s).font) return;
  // The item that senses the pointer: windows and menus above it take
  // their clicks first.
  const float strip = doc(s).editor.board_drawing ? 0 : kReadingStripHeight;
  // The sensing item stops above the reading strip, which a board drawing does not have, and stays
  // at least 100 points high in a small window.
  const float h = std::max(available.height() - strip, 100.0f);
  ImGui::SetCursorScreenPos(ImVec2(available.min.x, available.min.y));
  // ImGui does not accept an invisible button of zero size, hence the lower bound on the width.
  ImGui::InvisibleButton("canvas", ImVec2(std::max(available.width(), 1.0f), std::max(h, 1.0f)));
  // The second clause keeps the canvas hovered during a drag that has left it, for as long as the
  // button is held.
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) ||
                       (ImGui::IsItemActive() && ImGui::IsMouseDown(0));
  RecordedWidget w;
  w.role = WidgetRole::Button;
  w.label = tr(s.lang, "Zone de dessin", "Drawing canvas");
  w.rect = {available.min, {available.max.x, available.min.y + h}};
  w.hovered = ImGui::IsItemHovered();
  record_widget(std::move(w));

  std::optional<std::size_t> edited;
  CanvasContext c = app_canvas_context(s, edited);
  c.svg_import = &s.svg_import;
  CanvasInput in = input_snapshot(hovered);
  // Touch events follow the keyboard's and must be added before canvas_frame reads the list.
  in.events.insert(in.events.end(), s.frame_touches.begin(), s.frame_touches.end());
  const CanvasFrame f = canvas_frame(c, in, available);
  if (c.clipboard_out) ImGui::SetClipboardText(c.clipboard_out->c_str());
  // Set only when the frame counts as hovered, so that the pointer over other widgets keeps their
  // shape.
  if (f.hovered) {
    ImGui::SetMouseCursor(toolkit_cursor(f.cursor));
    if (s.gui) s.gui->set_pointer_shape(pointer_shape(f.cursor));
  }
  s.canvas_area = f.area;

  // Nobody reads what the window's painter records.
  CanvasPainter painter(ImGui::GetWindowDrawList(), available, false);
  std::optional<WindowTextures> uploader;
  // Without a window the pointer handed to the painter is null, and cached_texture then decodes
  // nothing.
  if (s.gui) uploader.emplace(*s.gui);
  // Made on the first frame and kept in the application state for the later ones.
  if (!s.canvas_marks) s.canvas_marks = std::make_shared<MarkCache>();
  const PaintContext pc{*doc(s).font,        doc(s).editor,         s.settings,
                        s.palette,      s.lang,           doc(s).current_master,
                        doc(s).selected_layer.value_or(""),    s.glyph_meshes,
                        s.edit_generation, &s.canvas_textures, uploader ? &*uploader : nullptr,
                        &s.ghosts,      s.reference_profile.get(),
                        doc(s).editor.board_drawing ? board_of_drawing(s) : nullptr, s.canvas_marks.get()};
  // Runs after canvas_frame, so the picture already shows what this frame's input changed.
  paint_canvas(pc, f, painter);
  // Last of the overlays, in a floating area of its own above the canvas.
  guide_editor_popup(s, c, f);
}

}  // namespace quillora::ui
