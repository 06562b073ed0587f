/*
 * Compares the library's Unicode properties with those of Python's unicodedata. A script prints
 * one line for each assigned code point of some chosen ranges, and the test splits the line and
 * checks five values against the library as strings. Code points newer than Python's tables are
 * skipped, so the two sides may follow different Unicode versions.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/process.h"
#include "core/unicode/unicode.h"

using namespace quillora;
using namespace quillora::unicode;

namespace {

// For each sampled code point Python prints: code point, NFD, category, bidi
// class, full upper case, full lower case (sequences as dot-joined hex).
constexpr const char* kScript = R"(
import sys, unicodedata
print(unicodedata.unidata_version)
def hx(s): return '.'.join('%X' % ord(c) for c in s)
ranges = [(0x0, 0x3400), (0xA000, 0xAD00), (0xD7B0, 0xD800), (0xF900, 0x10000),
          (0x10400, 0x10500), (0x1D400, 0x1D800), (0x1F000, 0x1F700)]
for a, b in ranges:
    for cp in range(a, b):
        c = chr(cp)
        cat = unicodedata.category(c)
        if cat in ('Cn', 'Cs'): continue
        print('%X %s %s %s %s %s' % (cp, hx(unicodedata.normalize('NFD', c)), cat,
              unicodedata.bidirectional(c), hx(c.upper()), hx(c.lower())))
)";

// Writes the same form as hx in the script, upper-case hexadecimal without leading zeros: e
// followed by U+0301 becomes "65.301".
std::string hex_seq(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (!out.empty()) out += '.';
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

}  // namespace

TEST(UnicodeOracle, AgreesWithPythonUnicodedata) {
  if (!find_program("python3")) GTEST_SKIP() << "python3 is not installed";
  auto r = run_process({.program = "python3", .args = {"-c", kScript}});
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->succeeded()) << r->err;
  std::istringstream in(r->out);
  std::string version;
  std::getline(in, version);
  // stoi stops at the first dot, so "15.1.0" gives 15 and 1 and python_age is 1501, the scale on
  // which age() is compared below.
  const int major = std::stoi(version), minor = std::stoi(version.substr(version.find('.') + 1));
  const int python_age = major * 100 + minor;

  int compared = 0, mismatches = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string cp_hex, nfd, cat, bidi, upper, lower;
    f >> cp_hex >> nfd >> cat >> bidi >> upper >> lower;
    const char32_t cp = static_cast<char32_t>(std::stoul(cp_hex, nullptr, 16));
    const int a = age(cp);
    if (a == 0 || a > python_age) continue;  // assigned after the Python tables
    ++compared;
    auto check = [&](const std::string& what, const std::string& ours, const std::string& theirs) {
      // Each mismatch is counted, but only the first 20 are printed, so one wrong table does not
      // flood the log.
      if (ours != theirs && ++mismatches <= 20) ADD_FAILURE() << "U+" << cp_hex << " " << what << ": " << ours << " vs " << theirs;
    };
    check("nfd", hex_seq(canonical_decomposition(cp)), nfd);
    check("category", general_category_code(general_category(cp)), cat);
    check("bidi", bidi_class_code(bidi_class(cp)), bidi);
    check("upper", hex_seq(to_upper(cp)), upper);
    check("lower", hex_seq(to_lower(cp)), lower);
  }
  // Guards against a short output or an age() that skips nearly everything, with which the loop
  // would find no mismatch.
  EXPECT_GT(compared, 15000);
  EXPECT_EQ(mismatches, 0);
}
