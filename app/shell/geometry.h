#pragma once
// Screen geometry of the widget kit, in points (y grows downwards).

namespace quillora::ui {

struct Point2 {
  float x = 0, y = 0;
  friend bool operator==(const Point2&, const Point2&) = default;
};

struct Rect {
  Point2 min, max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  Point2 centre() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
  bool empty() const { return !(max.x > min.x && max.y > min.y); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect rect_from_size(Point2 min, float w, float h) { return {min, {min.x + w, min.y + h}}; }

}  // namespace quillora::ui
