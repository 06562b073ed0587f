#pragma once
// The few lib2geom functions the outline geometry uses (curve length, nearest
// time, cubic–line crossings, SVG path data with elliptical arcs). They live
// in a module of the program's own, quillora_lib2geom.so, opened on the first
// call: lib2geom brings some thirty libraries (glib, gsl, cairo, X11…) that
// a start which never measures a curve should not map. The table speaks in
// plain numbers so that the module needs nothing from the program.
#include <string>
#include <vector>

namespace quillora::geom {

// A line (2 points), quadratic (3) or cubic (4); x then y for each point.
struct CurvePoints {
  int count = 2;
  double xy[8] = {};
};

// One drawn step of parsed SVG path data: 'M', 'L', 'Q' (control, end),
// 'C' (two controls, end), 'Z', or 'E': the last step so far ends exactly at
// xy[0], xy[1] (after an arc's cubics).
struct SvgStep {
  char verb = 'M';
  double xy[6] = {};
};

enum class SvgParseOutcome { Parsed, Invalid, InvalidWithoutReason, ArcFailed };

struct Lib2geomCalls {
  // The curve's arc length within `tolerance`; NaN when lib2geom fails.
  double (*curve_length)(const CurvePoints& curve, double tolerance);
  // The time of the curve's point nearest to (x, y); false when lib2geom fails.
  bool (*nearest_time)(const CurvePoints& curve, double x, double y, double* t);
  // Appends the curve's times where it meets the segment a–b; lib2geom's
  // failures give no time.
  void (*line_crossing_times)(const CurvePoints& curve, double ax, double ay, double bx, double by,
                              std::vector<double>* times);
  // Parses SVG path data into steps. `reason` gets the exception's text
  // (Invalid) or the arc's failure (ArcFailed).
  SvgParseOutcome (*parse_svg_path)(const char* data, std::vector<SvgStep>* steps, std::string* reason);
};

// The module's table, opened on the first call (from any thread); null when
// the module cannot be opened (the reason is logged once).
const Lib2geomCalls* lib2geom_calls();

}  // namespace quillora::geom
