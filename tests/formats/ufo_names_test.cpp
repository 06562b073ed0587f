/*
 * Checks how glyph and layer names become file names and which names a UFO may hold at all.
 * user_name_to_file_name adds each result to the caller's set and avoids what is already there, so
 * calls that share a set influence one another and their order matters. is_valid_ufo_name keeps no
 * such state.
 */
#include <gtest/gtest.h>

#include "ufo/names.h"

using namespace quillora::ufo;

TEST(UfoNames, UserNameRuleGivesTheFormatsFileNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"a", "a"},
      {"A", "A_"},
      {"AE", "A_E_"},
      {"Ae", "A_e"},
      {"aE", "aE_"},
      {"a.alt", "a.alt"},
      {"A.Alt", "A_.A_lt"},
      {"T_H", "T__H_"},
      {"f_f_i", "f_f_i"},
      {"Aacute_V.swash", "A_acute_V_.swash"},
      {".notdef", "_notdef"},
      {"con", "_con"},
      {"CON", "C_O_N_"},
      {"con.alt", "_con.alt"},
      {"alt.con", "alt._con"},
      {"a*b:c?d|e\"f<g>h[i]j(k)l+m\\n", "a_b_c_d_e_f_g_h_i_j_k_l_m_n"},
      {"\xc3\x89t\xc3\xa9", "\xc3\x89_t\xc3\xa9"},  // Été: the upper-case É is marked too
      {"../../etc/passwd", "_._.._etc_passwd"},
  };
  for (const auto& [user, file] : cases) {
    // A fresh set for each row keeps an earlier result from forcing a number onto a later one.
    std::set<std::string> used;
    EXPECT_EQ(user_name_to_file_name(user, used, "", ".glif"), file + ".glif") << user;
  }
}

TEST(UfoNames, LayerFoldersTakeThePrefixAndKeepTheLeadingDot) {
  std::set<std::string> used{"glyphs"};
  EXPECT_EQ(user_name_to_file_name("support.S.wide", used, "glyphs."), "glyphs.support.S_.wide");
  // The leading dot becomes an underscore just when it would start the whole file name; after the
  // prefix it stays.
  EXPECT_EQ(user_name_to_file_name(".hidden", used, "glyphs."), "glyphs..hidden");
}

TEST(UfoNames, NamesDifferingOnlyInCaseGetDifferentFiles) {
  std::set<std::string> used;
  // "a_" would be the file of both "a_" and "A" on a case-insensitive file system.
  EXPECT_EQ(user_name_to_file_name("a_", used, "", ".glif"), "a_.glif");
  // "A" maps to "A_", which equals the taken "a_" once case is ignored, so a 15-digit counter
  // starting at 1 is appended.
  EXPECT_EQ(user_name_to_file_name("A", used, "", ".glif"), "A_000000000000001.glif");
  EXPECT_EQ(user_name_to_file_name("A", used, "", ".glif"), "A_000000000000002.glif");
  EXPECT_EQ(used.size(), 3u);
  // Beyond ASCII too.
  EXPECT_EQ(user_name_to_file_name("\u00E9_", used, "", ".glif"), "\u00E9_.glif");
  EXPECT_EQ(user_name_to_file_name("\u00C9", used, "", ".glif"), "\u00C9_000000000000001.glif");
}

TEST(UfoNames, LongNamesStayWithinTheFileSystemLimit) {
  std::set<std::string> used;
  std::string ascii = user_name_to_file_name(std::string(300, 'a'), used, "", ".glif");
  EXPECT_EQ(ascii.size(), 255u);
  // 250 letters plus the 5 bytes of ".glif" make 255, so the last letter is at offset 249.
  EXPECT_EQ(ascii.substr(249), "a.glif");
  std::string clash = user_name_to_file_name(std::string(300, 'a'), used, "", ".glif");
  EXPECT_EQ(clash.size(), 255u);
  // The counter counts towards the limit: 235 letters, 15 digits and 5 bytes of suffix.
  EXPECT_EQ(clash.substr(234), "a000000000000001.glif");
  // 200 three-byte characters are 200 characters but 600 bytes: cut at a character boundary.
  std::string cjk;
  for (int i = 0; i < 200; ++i) cjk += "\xe4\xb8\x80";
  std::string name = user_name_to_file_name(cjk, used, "", ".glif");
  EXPECT_LE(name.size(), 255u);
  // Without the suffix, a multiple of three bytes remains: at most 83 characters, 249 bytes, fit
  // in 250.
  EXPECT_EQ((name.size() - 5) % 3, 0u);
}

TEST(UfoNames, ValidNames) {
  EXPECT_TRUE(is_valid_ufo_name("A"));
  EXPECT_TRUE(is_valid_ufo_name("public.kern1.O"));
  EXPECT_TRUE(is_valid_ufo_name("\xc3\xa9"));
  EXPECT_FALSE(is_valid_ufo_name(""));
  EXPECT_FALSE(is_valid_ufo_name("a\nb"));
  EXPECT_FALSE(is_valid_ufo_name("a\x7f"));
  EXPECT_FALSE(is_valid_ufo_name("\xc2\x85"));  // U+0085, a C1 control
  // A two-byte UTF-8 sequence cut after its lead byte is refused.
  EXPECT_FALSE(is_valid_ufo_name("\xc3"));
}
