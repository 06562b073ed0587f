// effect_random, FNV-1a and the value noise against the same formulas written
// in Python, on a table of inputs that covers wrap-around and negative cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/effects/effect_params.h"
#include "python_oracle.h"

namespace quillora {
namespace {

// Checks three C++ functions for exact agreement with a Python script that is run once for the
// whole table. The test writes one line per vector to the script's input, and the script answers
// each with one line of three values, so the second loop must walk the vectors in the same order.
// Python integers do not overflow, so the script masks with M to get the wrap-around of 64-bit
// unsigned arithmetic.
constexpr const char* kScript = R"PY(
import sys, math
M = (1 << 64) - 1
G, C1, C2 = 0x9e3779b97f4a7c15, 0xbf58476d1ce4e5b9, 0x94d049bb133111eb
def rnd(s, i, j):
    a = (s ^ G ^ (i * C1 & M)) & M
    a = ((a ^ (a >> 30)) * C2) & M
    a = a ^ (a >> 31) ^ ((j * C1) & M)
    a = ((a ^ (a >> 30)) * C2) & M
    u = (a >> 11) ^ (a >> 42)
    return 2.0 * u * 2.0 ** -53 - 1
def noise(s, i, x, p):
    f = math.floor(x); k = int(f)
    k0, k1 = (k % abs(p), (k + 1) % abs(p)) if p else (k, k + 1)
    A, B = rnd(s, i, k0 & M), rnd(s, i, k1 & M)
    t = x - f; sm = t * t * (3 - 2 * t)
    return A + (B - A) * sm
def fnv(b):
    h = 0xcbf29ce484222325
    for c in b: h = ((h ^ c) * 0x100000001b3) & M
    return h
for line in sys.stdin:
    s, i, j, x, p, name = line.split(' ', 5)
    s, i, j, p, x = int(s), int(i), int(j), int(p), float(x)
    name = bytes.fromhex(name.strip())
    print(repr(rnd(s, i, j)), repr(noise(s, i, x, p)), fnv(name))
)PY";

struct Vector {
  std::uint64_t seed, i, j;
  double x;
  // Zero leaves the cells unwrapped; otherwise the script wraps by the absolute value. With x =
  // -0.25 and period 4 the floor is -1, so the two cells are 3 and 0 and t is 0.75.
  std::int64_t period;
  std::string name;
};

// Hex keeps spaces and non-UTF-8 bytes in a name from disturbing the space-separated line. The
// loop variable is unsigned so that byte 0xff is not widened as a negative number.
std::string hex(const std::string& s) {
  std::string out;
  char buf[3];
  for (unsigned char c : s) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out.empty() ? "" : out;
}

TEST(EffectRandomOracle, EqualsPythonOnTwentyVectors) {
  const auto python = python_with("math");
  if (!python) GTEST_SKIP() << "no Python interpreter";
  const std::vector<Vector> vectors = {
      {0, 0, 0, 0.0, 0, ""},
      {7, 1, 2, 0.5, 0, "a"},
      {7, 2, 1, -0.25, 4, "g"},
      {~0ULL, ~0ULL, ~0ULL, 3.75, 5, "uni00E9"},
      {12345, 0, 11, -7.5, 3, "Éclats"},
      {1ULL << 63, 5, 12, 100.125, 0, "A.sc"},
      {42, 42, 42, -100.9, 7, "zero"},
      {0x9e3779b97f4a7c15ULL, 3, 4, 1e6 + 0.5, 11, "one two"},
      {99, 7, 0, 2.0, 2, "f_f_i"},
      {3, 1, 0, 0.999, 1, "x"},
      {8, 8, 8, -0.001, -4, "\xff\x01"},
      {1, 0, 3, 12.3456, 13, "longer glyph name here"},
      {2, 9, 1, -12.3456, 13, "b"},
      {5, 123456789, 987654321, 4.0, 4, "c"},
      {6, 0, 0, 4.5, 0, "d"},
      {0xdeadbeefULL, 1, 1, 7.777, 9, "e"},
      {17, 2, 2, -33.3, 6, "f"},
      {18, 3, 3, 0.0001, 100, "g.alt"},
      {19, 4, 4, 55.5, 0, "h"},
      {20, 5, 5, -55.5, 8, "i"},
  };
  std::ostringstream in;
  // Seventeen digits carry a double through text unchanged; the default six would send 1000000.5
  // as 1e+06.
  in.precision(17);
  for (const Vector& v : vectors)
    in << v.seed << ' ' << v.i << ' ' << v.j << ' ' << v.x << ' ' << v.period << ' ' << hex(v.name) << '\n';
  auto r = run_process({.program = *python, .args = {"-c", kScript}, .stdin_data = in.str(),
                        .time_limit = std::chrono::seconds(30)});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "did not run");
  std::istringstream out(r->out);
  for (const Vector& v : vectors) {
    double want_random = 0, want_noise = 0;
    std::uint64_t want_hash = 0;
    // Stops at the first missing value, since later comparisons would have nothing valid to use.
    ASSERT_TRUE(out >> want_random >> want_noise >> want_hash);
    // Exact comparison works because repr prints enough digits to read back the same double.
    EXPECT_EQ(effect_random(v.seed, v.i, v.j), want_random) << v.seed;
    EXPECT_EQ(effect_value_noise(v.seed, v.i, v.x, v.period), want_noise) << v.seed << " " << v.x;
    EXPECT_EQ(fnv1a64(v.name), want_hash) << v.name;
  }
}

}  // namespace
}  // namespace quillora
