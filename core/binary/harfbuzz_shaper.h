#pragma once
// The shaping engine's objects behind Shaper, for the sources of this folder
// only: the HarfBuzz headers stay out of every public header.
#include <hb.h>

#include <memory>

#include "core/binary/loaded_font.h"

namespace quillora {

// An immutable HarfBuzz font over a face; the face (and through its blob the
// font bytes) lives as long as any font made from it.
class Shaper {
 public:
  explicit Shaper(hb_font_t* font) : font_(font) {}
  ~Shaper() { hb_font_destroy(font_); }
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;
  hb_font_t* font() const { return font_; }
  hb_face_t* face() const { return hb_font_get_face(font_); }

 private:
  hb_font_t* font_;
};

}  // namespace quillora
