/*
 * Runs a boolean operation up to three times, each retry on more heavily altered operands, and
 * turns error returns and exceptions alike into an absent result. The overloads without a facility
 * look up this thread's override once and pass it down, so every attempt of one run calls the same
 * function. A thread-local flag is set during an attempt and restored by a scope object on each
 * way out.
 */
#include "core/outline/boolean.h"

#include <cmath>
#include <exception>

namespace quillora::geom {

namespace {

thread_local bool g_inside_boolean = false;
thread_local BooleanFacility g_facility = nullptr;

BooleanFacility thread_facility() { return g_facility ? g_facility : &bezier_boolean; }

// The grid step is a power of two, so the division adds no rounding of its own: 0.3 gives 307.2,
// rounds to 307 and comes back as 0.2998046875.
double snap(double v) { return std::round(v * 1024.0) / 1024.0; }

double frac(double v) { return v - std::floor(v); }

}  // namespace

bool inside_boolean() { return g_inside_boolean; }

InsideBooleanScope::InsideBooleanScope() : saved_(g_inside_boolean) { g_inside_boolean = true; }
InsideBooleanScope::~InsideBooleanScope() { g_inside_boolean = saved_; }

BooleanResult boolean_run_caught(BooleanFacility facility, const Path& a, const Path& b,
                                 std::uint8_t fill_rule, std::uint8_t operation) {
  // Non-finite operands never reach the geometry code, whose behaviour on them
  // is not defined.
  if (!path_is_finite(a) || !path_is_finite(b)) return std::nullopt;
  // Declared outside the try, so the flag stays set while an exception unwinds and its handler
  // runs.
  InsideBooleanScope scope;
  try {
    Result<std::vector<Path>> r = facility(a, b, fill_rule, operation);
    if (!r) return std::nullopt;
    return std::move(r).value();
  } catch (...) {
    // The payload carries nothing the caller could use.
    return std::nullopt;
  }
}

BooleanResult boolean_run_caught(const Path& a, const Path& b, std::uint8_t fill_rule,
                                 std::uint8_t operation) {
  return boolean_run_caught(thread_facility(), a, b, fill_rule, operation);
}

BooleanResult boolean_with_retry(BooleanFacility facility, const Path& a, const Path& b,
                                 std::uint8_t fill_rule, std::uint8_t operation) {
  if (BooleanResult r = boolean_run_caught(facility, a, b, fill_rule, operation)) return r;
  const Path a2 = snap_path_to_grid(a), b2 = snap_path_to_grid(b);
  if (BooleanResult r = boolean_run_caught(facility, a2, b2, fill_rule, operation)) return r;
  // The two seeds differ so that edges shared by A and B come apart: the first subpath of A moves
  // by about 0.0015 in x, that of B by about 0.0004.
  return boolean_run_caught(facility, jitter_path(a2, 0.13), jitter_path(b2, 0.57), fill_rule, operation);
}

BooleanResult boolean_with_retry(const Path& a, const Path& b, std::uint8_t fill_rule,
                                 std::uint8_t operation) {
  return boolean_with_retry(thread_facility(), a, b, fill_rule, operation);
}

BooleanFacility set_thread_boolean_facility(BooleanFacility facility) {
  const BooleanFacility former = g_facility;
  g_facility = facility;
  return former;
}

Path snap_path_to_grid(const Path& path) {
  Path out;
  out.elements.reserve(path.elements.size());
  std::optional<Point> current;
  for (const PathElement& e : path.elements) {
    PathElement s = e;
    const int n = verb_point_count(e.verb);
    for (int i = 0; i < n; ++i) s.pt(i) = {snap(e.pt(i).x), snap(e.pt(i).y)};
    bool keep = true;
    // A line goes when its end rounds onto the current point, a curve only when all its points do,
    // so a loop that returns to its start survives. Moves and closes stay.
    if (current && e.verb != PathVerb::Move && e.verb != PathVerb::Close) {
      keep = false;
      for (int i = 0; i < n; ++i)
        if (!(s.pt(i) == *current)) keep = true;
    }
    if (!keep) continue;
    out.elements.push_back(s);
    if (n > 0) current = s.pt(n - 1);
  }
  return out;
}

Path jitter_path(const Path& path, double seed) {
  Path out = path;
  int subpath = 0;
  Point offset{frac(seed) * 0.002, frac(seed) * 0.002};
  for (PathElement& e : out.elements) {
    if (e.verb == PathVerb::Move) {
      ++subpath;
      // Chosen once per subpath and kept until the next move, so the shape of a subpath does not
      // change, only its place relative to the others.
      offset = {frac(subpath * 0.618 + seed) * 0.002, frac(subpath * 0.414 + seed) * 0.002};
    }
    const int n = verb_point_count(e.verb);
    for (int i = 0; i < n; ++i) {
      e.pt(i).x += offset.x;
      e.pt(i).y += offset.y;
    }
  }
  return out;
}

}  // namespace quillora::geom
