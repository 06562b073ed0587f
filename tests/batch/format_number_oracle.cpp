// Numbers in batch reports against Python: its repr gives the shortest digits
// that read back as the same double, written out without an exponent here.
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "core/batch/batch.h"
#include "python_oracle.h"

namespace quillora {
namespace {

constexpr const char* kPython = R"(import sys
from decimal import Decimal
for line in sys.stdin.read().split():
    x = float.fromhex(line)
    print(int(x) if x == int(x) else format(Decimal(repr(x)), 'f'))
)";

TEST(FormatNumberOracle, ShortestDigitsOfAThousandDoubles) {
  auto python = python_with("decimal");
  if (!python) GTEST_SKIP() << "no Python interpreter";
  std::mt19937_64 random(37);
  std::vector<double> values;
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-12, 22);
  while (values.size() < 600) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
  while (values.size() < 800) {
    // Any finite bit pattern.
    std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  // Values a designer types: tenths, halves, whole numbers.
  while (values.size() < 1000) values.push_back(std::round(unit(random) * 20000) / (values.size() % 2 ? 10 : 2));

  std::string input;
  for (double v : values) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::hex);
    input.append(buffer, end);
    input += '\n';
  }
  auto r = run_process({.program = *python, .args = {"-c", kPython}, .stdin_data = input,
                        .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : r.error().description);
  std::istringstream lines(r->out);
  std::string expected;
  for (double v : values) {
    ASSERT_TRUE(std::getline(lines, expected));
    EXPECT_EQ(format_number(v), expected) << std::hexfloat << v;
  }
}

}  // namespace
}  // namespace quillora
