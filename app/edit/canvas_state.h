#pragma once
// What the application state holds for the glyph canvas between frames: the
// input events of the frame and the SVG waiting in the paste window.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/formats/svg/svg_document.h"

namespace quillora {

// Keys the canvas reads.
enum class CanvasKey : uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Escape, Enter, Tab, Backspace, Delete, Left, Right, Up, Down, Home, End, Space,
};

// One input event of the frame, in arrival order.
struct CanvasEvent {
  enum class Kind : uint8_t { Key, Text, Copy, Cut, Paste, Touch };
  enum class Phase : uint8_t { Start, Move, End, Cancel };
  Kind kind = Kind::Key;
  CanvasKey key = CanvasKey::A;
  std::string text;  // Text: the characters; Paste: the clipboard text
  // Touch: a pen or finger contact, with the force the device reports.
  Phase phase = Phase::Start;
  std::optional<float> force;
};

// An SVG waiting in the "Coller un SVG" / "Paste an SVG" window.
// A large drawing is read on a thread (app/commands/svg_import.h): until it
// arrives `reading` is set and the document is empty.
struct SvgReading;
struct PendingSvgImport {
  SvgDocument document;
  std::string text;
  std::string source;
  std::shared_ptr<SvgReading> reading;
  // The drawing's contours for each scale of the window (units, cap height,
  // x-height), with the height each was made for: made once, not each frame.
  std::array<std::optional<SvgLayerContours>, 3> shown;
  std::array<double, 3> shown_size{};
};

}  // namespace quillora
