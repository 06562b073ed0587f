/*
 * Encodes forty random byte strings with the library and with the coreutils program and expects
 * the same text. The program's output is then decoded by the library, which must give back the
 * original bytes.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/common/base64.h"
#include "platform/process.h"

using namespace quillora;

// coreutils base64 wraps at 76 columns unless told not to; -w 0 gives one line.
TEST(Base64Oracle, AgreesWithCoreutilsOnRandomBytes) {
  if (!find_program("base64")) GTEST_SKIP() << "coreutils base64 is not installed";
  // The fixed seed repeats the same lengths, 0 to 2999, on each run.
  std::mt19937 rng(20261215);
  for (int round = 0; round < 40; ++round) {
    std::string bytes(rng() % 3000, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    auto r = run_process({.program = "base64", .args = {"-w", "0"}, .stdin_data = bytes});
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->succeeded());
    EXPECT_EQ(base64_encode(bytes), r->out) << "length " << bytes.size();
    auto back = base64_decode(r->out);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(std::string(back->begin(), back->end()), bytes);
  }
}
