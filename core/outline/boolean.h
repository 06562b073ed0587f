#pragma once
// The one guarded way to run a boolean operation on outlines. A failing
// operation (an error, or an exception thrown inside the geometry code) is
// retried on snapped and then on slightly jittered operands; when all three
// attempts fail the result is absent, and the caller says so with its own.
// Only C++ exceptions are caught: fatal signals still reach the crash handler.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.h"
#include "core/outline/bezier_boolean.h"
#include "core/outline/path.h"

namespace quillora::geom {

// Result of one attempt: the closed paths of the result region, or absent.
using BooleanResult = std::optional<std::vector<Path>>;

// The operation a guarded run calls; it may return an error or throw.
using BooleanFacility = Result<std::vector<Path>> (*)(const Path& a, const Path& b,
                                                      std::uint8_t fill_rule,
                                                      std::uint8_t operation);

// Three attempts (as given, snapped, snapped and jittered); absent when all fail.
BooleanResult boolean_with_retry(const Path& a, const Path& b, std::uint8_t fill_rule,
                                 std::uint8_t operation);

// One attempt with every exception caught. Operands with a non-finite
// coordinate fail without reaching the facility.
BooleanResult boolean_run_caught(const Path& a, const Path& b, std::uint8_t fill_rule,
                                 std::uint8_t operation);
BooleanResult boolean_run_caught(BooleanFacility facility, const Path& a, const Path& b,
                                 std::uint8_t fill_rule, std::uint8_t operation);
BooleanResult boolean_with_retry(BooleanFacility facility, const Path& a, const Path& b,
                                 std::uint8_t fill_rule, std::uint8_t operation);

// Test seam: the facility that the guarded runs of this thread use when none
// is given (none installed: the real one). Returns the former one.
BooleanFacility set_thread_boolean_facility(BooleanFacility facility);

// Every coordinate rounded to the 1/1024 grid (halves away from zero), then
// elements that no longer move the current point dropped.
Path snap_path_to_grid(const Path& path);

// Every subpath moved rigidly by less than 0.002 unit, by an amount that
// depends on its position in the path and on the seed.
Path jitter_path(const Path& path, double seed);

// Whether a guarded run of fragile geometry is in progress on this thread (the
// crash hook stays silent for such a thread).
bool inside_boolean();

// Marks a guarded run of fragile geometry on this thread for the lifetime of
// the object and restores the former state afterwards (nesting is allowed).
class InsideBooleanScope {
 public:
  InsideBooleanScope();
  ~InsideBooleanScope();
  InsideBooleanScope(const InsideBooleanScope&) = delete;
  InsideBooleanScope& operator=(const InsideBooleanScope&) = delete;

 private:
  bool saved_;
};

}  // namespace quillora::geom
