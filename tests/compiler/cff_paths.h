#pragma once
// Rectangles as CFF outlines for the tests of the CFF writer and its hints.
#include "compiler/tables/cff.h"

namespace quillora::compiler {

// Counter-clockwise (as a CFF outline's outer contours run) unless `ccw` is off.
inline CffPath rect_path(double x0, double y0, double x1, double y1, bool ccw = true) {
  using V = ufo::PathVerb;
  if (ccw)
    return {{V::Move, {{{x0, y0}}}}, {V::Line, {{{x1, y0}}}}, {V::Line, {{{x1, y1}}}}, {V::Line, {{{x0, y1}}}},
            {V::Line, {{{x0, y0}}}}, {V::Close, {}}};
  return {{V::Move, {{{x0, y0}}}}, {V::Line, {{{x0, y1}}}}, {V::Line, {{{x1, y1}}}}, {V::Line, {{{x1, y0}}}},
          {V::Line, {{{x0, y0}}}}, {V::Close, {}}};
}

}  // namespace quillora::compiler
