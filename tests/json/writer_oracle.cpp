// Every text the writer emits is JSON to Python's own parser, which also
// reads the numbers as the same values.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <random>

#include "core/json/mapping.h"
#include "core/json/value.h"
#include "platform/process.h"
#include "records.h"

namespace quillora::json_test {
namespace {

ProcessOutcome run_python(std::vector<std::string> args, std::string input) {
  ProcessRequest request{"python3", std::move(args), std::move(input), std::chrono::milliseconds(60000), {}};
  auto outcome = run_process(request);
  // A run that could not be made becomes a default outcome, so callers have just one type to
  // check.
  if (!outcome) return ProcessOutcome{};
  return *outcome;
}

// This is a macro because GTEST_SKIP returns from the function it stands in. Inside a helper it
// would leave the helper and the test would run on.
#define SKIP_WITHOUT_PYTHON() \
  if (!find_program("python3")) GTEST_SKIP() << "python3 is not installed"

TEST(JsonWriterOracle, JsonToolParsesEveryWrittenText) {
  SKIP_WITHOUT_PYTHON();
  std::vector<std::string> texts;
  std::string all_controls;
  // Appending char by char keeps the NUL at the start, which a C string literal would cut off. The
  // line after adds a two-byte and a four-byte UTF-8 character.
  for (int c = 0; c < 0x80; ++c) all_controls += char(c);
  all_controls += "\xc3\xa9\xf0\x9f\x98\x80";
  texts.push_back(write_json_text(std::vector<std::string>{all_controls, "", "/", "\\"}));
  // NAN and INFINITY are written as null, which leaves the array valid.
  texts.push_back(write_json_text(std::vector<double>{0.0, -0.0, 5e-324, 1e16, 1.5e-7, 1e308, NAN, INFINITY}));
  texts.push_back(write_json_text(std::vector<float>{0.1f, 1e13f, 1e-7f, 3.4028235e38f}));
  texts.push_back(write_json_text(Board{}));
  texts.push_back(write_json_text(Brush{}, JsonStyle::Indented));
  texts.push_back(write_json_text(JsonValue(JsonValue::Object{{"a", JsonValue::Array{}}, {"b", JsonValue::Object{}}}),
                                  JsonStyle::Indented));
  std::mt19937_64 rng(7);
  for (int k = 0; k < 40; ++k) {
    Board b;
    b.name = std::string(1, char(rng() % 0x20)) + "x";
    b.items.push_back(Drawing{"d", Node{double(rng() % 100), -0.0, Kind::Off, true, 3, 4u, "\"", 1e-9, 7}});
    b.items.push_back(TextLine{"t", 0.5, {{"wght", 1e-6f}}, std::nullopt});
    b.kerning["a"]["b"] = -1e20;
    b.seams.push_back(Seam{1, SeamKind::spiro, {}, 3u, 2});
    b.signs.push_back(Sign{"s", Node{}, Image{1, 1, {1, 2, 3}, 0, 0, 1, std::array<double, 6>{1, 0, 0, 1, 0, 0}}});
    // Even rounds are compact and odd ones indented, twenty boards of each.
    texts.push_back(write_json_text(b, k % 2 ? JsonStyle::Indented : JsonStyle::Compact));
  }
  // One run for all: the texts joined as the elements of one array form a
  // valid document only when each of them is one.
  std::string joined = "[";
  // A size above 1 means that something already follows the opening bracket, so the first text
  // gets no comma.
  for (const std::string& text : texts) joined += (joined.size() > 1 ? "," : "") + text;
  joined += "]";
  ProcessOutcome outcome = run_python({"-m", "json.tool"}, joined);
  EXPECT_TRUE(outcome.succeeded()) << outcome.err << "\n" << joined;
}

std::string python_hex(double v) {
  // Python's float.hex form: [-]0x1.<13 hex digits>p<exp>, subnormals 0x0.…p-1022.
  uint64_t bits = std::bit_cast<uint64_t>(v);
  // The eleven exponent bits are stored with 1023 added: 0.5 has 1022 there and prints as
  // 0x1.0000000000000p-1. A stored 0 marks a subnormal, whose leading digit is 0.
  int exponent = int((bits >> 52) & 0x7ff);
  uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s0x%d.%013" PRIx64 "p%+d\n", (bits >> 63) ? "-" : "", exponent ? 1 : 0, mantissa,
                exponent ? exponent - 1023 : (mantissa ? -1022 : 0));
  return buf;
}

// Decimal texts of every length and exponent: the reader rounds them as
// Python's correctly rounded float() does.
TEST(JsonReaderOracle, DecimalTextsRoundAsPythonRoundsThem) {
  SKIP_WITHOUT_PYTHON();
  std::mt19937_64 rng(5);
  std::string text = "[";
  for (int k = 0; k < 20000; ++k) {
    if (k) text += ',';
    if (rng() % 2) text += '-';
    // Up to twenty digits go beyond the seventeen that identify a double, so the reader really has
    // to round.
    int digits = 1 + int(rng() % 20);
    // The first digit is never 0, since JSON forbids leading zeros such as 012. It also keeps
    // every value away from zero.
    std::string d = std::to_string(1 + rng() % 9);
    for (int i = 1; i < digits; ++i) d += char('0' + rng() % 10);
    // With the digits 123, point 0 gives 0.123, point 1 gives 1.23 and point 3 gives 123.0.
    size_t point = rng() % (d.size() + 1);
    if (point == 0) text += "0." + d;
    else if (point < d.size()) text += d.substr(0, point) + "." + d.substr(point);
    else text += d + ".0";
    // Exponents run from -30 to 29, so even the longest digit strings stay far from overflow and
    // underflow.
    if (rng() % 3 == 0) text += "e" + std::to_string(int(rng() % 60) - 30);
  }
  text += "]";
  auto ours = read_json_text<std::vector<double>>(text);
  ASSERT_TRUE(ours.ok()) << ours.error();
  std::string expected;
  for (double v : *ours) expected += python_hex(v);
  // Python gets the very text that was read above. Hex output shows all the bits, so a difference
  // in the last one is enough to fail.
  ProcessOutcome outcome =
      run_python({"-c", "import json,sys\nfor v in json.load(sys.stdin): print(float(v).hex())"}, text);
  ASSERT_TRUE(outcome.succeeded()) << outcome.err;
  EXPECT_EQ(outcome.out, expected);
}

TEST(JsonWriterOracle, PythonReadsTheSameDoubles) {
  SKIP_WITHOUT_PYTHON();
  std::mt19937_64 rng(11);
  std::vector<double> values;
  while (values.size() < 20000) {
    double v = std::bit_cast<double>(rng());
    // A NaN or infinity would be written as null, and Python's float() raises an error on None.
    if (std::isfinite(v)) values.push_back(v);
  }
  ProcessOutcome outcome =
      run_python({"-c", "import json,sys\nfor v in json.load(sys.stdin): print(float(v).hex())"},
                 write_json_text(values));
  ASSERT_TRUE(outcome.succeeded()) << outcome.err;
  std::string expected;
  // Both sides hold one line per value in the same order, so the whole outputs can be compared at
  // once.
  for (double v : values) expected += python_hex(v);
  EXPECT_EQ(outcome.out, expected);
}

}  // namespace
}  // namespace quillora::json_test
