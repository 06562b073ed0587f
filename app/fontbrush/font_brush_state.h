#pragma once
// The font brush: one brush given at once to every inked glyph layer of a
// master, edited live in its window and carried to the other masters in
// proportion on Apply. The record lives as long as the application.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/filters/latest_job.h"
#include "core/model/brush.h"

namespace quillora {

struct Font;
struct Tessellation;

// An inked layer as it was when the font brush opened.
struct InkedLayer {
  Brush brush;          // the layer's ink
  std::string glyph;    // by name: indices move when glyphs come and go
  std::vector<std::optional<Brush>> stroke_brushes;  // each contour's own ink, in contour order
};

// The window's sample line as the worker inked and filled it.
struct FontBrushPicture {
  std::vector<std::shared_ptr<const Tessellation>> fills;  // one per glyph, in font units
  std::vector<double> advances;
  double ascender = 800, descender = -200;
};

struct FontBrushState {
  Brush brush = default_brush();  // the draft
  std::vector<InkedLayer> inked;
  std::string layer_key;
  std::string sample = "Hamburgefonstiv abc";
  // The draft as last written into the font (none: not written yet).
  std::optional<Brush> applied;
  double applied_scale = 1;
  bool applied_keep = true;
  double scale = 1;
  bool open = false;
  bool all_masters = true;
  bool keep_stroke_brushes = true;
  // The document the font brush opened on: another one active closes it untouched.
  uint64_t document = 0;
  // The whole-font step recorded at opening, known by its copy of the font.
  std::weak_ptr<Font> opening_step;
  // The sample line: the request last handed to the worker and the newest
  // picture that came back.
  LatestJob<FontBrushPicture> sample_job;
  std::string sample_key;
  bool sample_empty = false;  // no glyph of the sample is drawn and inked, for sample_key
  std::optional<FontBrushPicture> picture;
};

}  // namespace quillora
