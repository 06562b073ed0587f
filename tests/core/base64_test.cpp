/*
 * Checks the encoder and the decoder against fixed texts. Well-formed pairs are taken both ways,
 * and malformed texts must be refused with an exact message.
 */
#include <gtest/gtest.h>

#include "core/common/base64.h"

using namespace quillora;

TEST(Base64, KnownVectors) {
  struct Case { const char* plain; const char* encoded; };
  const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(std::string_view(c.plain)), c.encoded);
    auto back = base64_decode(c.encoded);
    ASSERT_TRUE(back) << c.encoded << ": " << back.error();
    EXPECT_EQ(std::string(back->begin(), back->end()), c.plain);
  }
  // The bits 111110 111111 1111 give 62, 63 and, filled with two zeros, 60: the symbols +, / and
  // 8.
  EXPECT_EQ(base64_encode(std::string_view("\xfb\xff", 2)), "+/8=");
}

TEST(Base64, RefusesNonCanonicalText) {
  struct Case { const char* text; const char* message; };
  // Zh== is refused for its spare bits: two symbols carry 12 bits for one byte, and h is 33,
  // 100001, whose low four bits are not zero.
  const Case cases[] = {
      {"Zm9v!A==", "Invalid symbol 33, offset 4."},
      {"Zm 9v", "Invalid symbol 32, offset 2."},
      {"Zm9v\n", "Invalid symbol 10, offset 4."},
      {"Zg", "Invalid padding"},
      {"Zg=", "Invalid padding"},
      {"Zm8", "Invalid padding"},
      {"Zm9vY", "Invalid input length: 5"},
      {"Zm9vY===", "Invalid input length: 5"},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"Zm9v=", "Invalid symbol 61, offset 4."},
      {"Zg===", "Invalid symbol 61, offset 4."},
      {"Zg==Zg==", "Invalid symbol 61, offset 2."},
      {"=", "Invalid symbol 61, offset 0."},
  };
  for (const auto& c : cases) {
    auto r = base64_decode(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}
