#include <gtest/gtest.h>

#include <cerrno>

#include "core/common/io_error_text.h"
#include "core/common/text.h"

using namespace quillora;

TEST(Text, CountedWordsFollowEachLanguage) {
  const TextPair one{"glyphe", "glyph"}, many{"glyphes", "glyphs"};
  struct Case { uint64_t n; bool english; const char* expected; };
  const Case cases[] = {
      {0, false, "0\u00A0glyphe"}, {1, false, "1\u00A0glyphe"}, {2, false, "2\u00A0glyphes"},
      {0, true, "0\u00A0glyphs"},  {1, true, "1\u00A0glyph"},   {2, true, "2\u00A0glyphs"},
      // Large counts grouped by thousands, a comma in English, a no-break space in French.
      {999, true, "999\u00A0glyphs"}, {1000, true, "1,000\u00A0glyphs"}, {41969, true, "41,969\u00A0glyphs"},
      {41969, false, "41\u00A0969\u00A0glyphes"}, {1234567, false, "1\u00A0234\u00A0567\u00A0glyphes"},
  };
  for (const auto& c : cases) EXPECT_EQ(counted(c.n, one, many, lang_of(c.english)), c.expected);
}

TEST(Text, CountRulesWriteThePlainNumberAndTheSingularOfExactlyOne) {
  const TextPair one{"glyphe", "glyph"}, many{"glyphes", "glyphs"};
  struct Case { uint64_t n; Lang lang; CountRule rule; const char* expected; };
  const Case cases[] = {
      {41969, Lang::Fr, kCountPlain, "41969\u00A0glyphes"},      {41969, Lang::En, kCountPlain, "41969\u00A0glyphs"},
      {0, Lang::Fr, kCountPlain, "0\u00A0glyphe"},               {0, Lang::En, kCountPlain, "0\u00A0glyphs"},
      {0, Lang::Fr, kCountExactlyOne, "0\u00A0glyphes"},         {1, Lang::Fr, kCountExactlyOne, "1\u00A0glyphe"},
      {1, Lang::En, kCountExactlyOne, "1\u00A0glyph"},           {12000, Lang::Fr, kCountExactlyOne, "12000\u00A0glyphes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(counted(c.n, one, many, c.lang, c.rule), c.expected) << c.n;
    EXPECT_EQ(counted_word(c.n, one, many, c.lang, c.rule), std::string(c.expected).substr(std::to_string(c.n).size() + 2));
  }
}

TEST(Text, CountedFormatPicksEachWordByItsCount) {
  struct Case { bool english; const char* pattern; uint64_t a, b; const char* expected; };
  const Case cases[] = {
      {false, "{} {calque|calques} : {} {contour simplifié|contours simplifiés}", 0, 1,
       "0 calque : 1 contour simplifié"},
      {false, "{} {calque|calques} : {} {contour simplifié|contours simplifiés}", 2, 1234,
       "2 calques : 1\u00A0234 contours simplifiés"},
      {true, "{} {layer|layers}: {} {contour|contours} simplified", 0, 1, "0 layers: 1 contour simplified"},
      {true, "{} {layer|layers}: {} {contour|contours} simplified", 1, 41969, "1 layer: 41,969 contours simplified"},
      // A formatted number keeps its format and still chooses the word; literal braces pass.
      {true, "{:d} {pair|pairs} {{kept}} of {}", 1234, 2, "1234 pairs {kept} of 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(counted_format(c.pattern, lang_of(c.english), c.a, c.b), c.expected) << c.pattern;
  // Values that are no counts are put in as they are and leave the word to the count before.
  EXPECT_EQ(counted_format("{} {glyph|glyphs} in {} at {:.1f}", Lang::En, 1, std::string("m01"), 2.25),
            "1 glyph in m01 at 2.2");
  EXPECT_EQ(counted_format("{} {pair|pairs}", Lang::En, -3), "-3 pairs");
  // The plain form keeps the digits for the reports that tools read.
  EXPECT_EQ(counted_format_plain("{} {glyphe|glyphes}", Lang::Fr, 6253), "6253 glyphes");
  EXPECT_EQ(counted_format_plain("{} {glyph|glyphs}", Lang::En, 1), "1 glyph");
}

TEST(Text, IoErrorTexts) {
  struct Case { int err; const char* fr; const char* en; };
  const Case cases[] = {
      {ENOENT, "dossier ou fichier introuvable", "folder or file not found"},
      {EACCES, "accès refusé", "permission denied"},
      {EEXIST, "le fichier existe déjà", "the file already exists"},
      {ENOTDIR, "un élément du chemin n’est pas un dossier", "a part of the path is not a folder"},
      {EISDIR, "c’est un dossier", "it is a folder"},
      {EROFS, "disque en lecture seule", "read-only disk"},
      {EILSEQ, "ce n’est pas un fichier texte (UTF-8)", "not a text file (UTF-8)"},
      {ENOSPC, "disque plein", "disk full"},
      {EPERM, "accès refusé", "permission denied"},
      {EDQUOT, "disque plein", "disk full"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(io_error_text(io_error_from_errno(c.err), Lang::Fr), c.fr);
    EXPECT_EQ(io_error_text(io_error_from_errno(c.err), Lang::En), c.en);
  }
  // Any other error: the French text carries the number alone, never the
  // system's English words; the English one adds the number to them.
  EXPECT_EQ(io_error_text(io_error_from_errno(EMLINK), Lang::Fr), "erreur du système n\u00B0\u00A031");
  const std::string en = io_error_text(io_error_from_errno(EMLINK), Lang::En);
  EXPECT_TRUE(en.ends_with(" (os error 31)")) << en;
  EXPECT_GT(en.size(), std::string(" (os error 31)").size());
  // Our own detail (no system code) stays as it was worded.
  EXPECT_EQ(io_error_text(io_error(IoErrorKind::Other, "rien"), Lang::En), "rien");
}
