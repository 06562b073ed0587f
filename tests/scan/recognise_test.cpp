// Marks named by comparison with the letters of a reference font.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/binary/loaded_font.h"
#include "platform/files.h"
#include "core/scan/ink_segment.h"
#include "core/scan/recognise.h"
#include "support/rendered_page.h"

namespace quillora {
namespace {

using namespace testing_pages;

// Gives nullopt both when the file cannot be read and when its bytes do not parse as a font, so a
// failed ASSERT_TRUE(font) does not tell which of the two happened.
std::optional<LoadedFont> font_at(const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) return std::nullopt;
  auto font = load_binary_font(Bytes(bytes->begin(), bytes->end()), Lang::Fr);
  if (!font) return std::nullopt;
  return std::move(font).value();
}

// Answers true at every call, so a reading given this callback is never cancelled.
const RecognitionProgress kGoOn = [](std::size_t) { return true; };

std::vector<InkMark> marks_of(const RenderedPage& page) { return segment_marks(page.scan, otsu_threshold(page.scan)); }

// Every measure scales with the point size: 24 points ask for a page of 3000 × 720, 12 points for
// 1500 × 360.
RenderedPage alphabet(double points) {
  PageDrawer drawer(kDejaVuSans, points, 300);
  RenderedPage page = blank_page(std::uint32_t(points * 125), std::uint32_t(points * 30));
  drawer.draw(page, {"A B C D E F G H I J K L M N O P Q R S T U V W X Y Z",
                     "a b c d e f g h i j k l m n o p q r s t u v w x y z", "0 1 2 3 4 5 6 7 8 9"},
              std::int64_t(points * 2.5), std::int64_t(points * 3));
  return page;
}

std::string expected_text(const RenderedPage& page) {
  std::string text;
  std::uint32_t line = 0;
  for (const DrawnChar& c : page.chars) {
    if (c.line != line) text += '\n';
    line = c.line;
    text += char(c.ch);
  }
  return text;
}

TEST(Recognise, GridsAndProfiles) {
  // Ink in one corner of a 3 × 3 grid: each cell becomes the mean of its neighbourhood clipped to
  // the grid, so the divisor shrinks at the borders. The opposite corner is two cells away and
  // receives nothing.
  const std::vector<float> corner = {9, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<float> blurred = blur_grid(corner, 3);
  EXPECT_FLOAT_EQ(blurred[0], 9.0f / 4);  // a corner has four cells
  EXPECT_FLOAT_EQ(blurred[1], 9.0f / 6);  // an edge six
  EXPECT_FLOAT_EQ(blurred[4], 1.0f);      // the centre nine
  EXPECT_FLOAT_EQ(blurred[8], 0.0f);
  // Rows come first, then columns, each as a share of the total 4: the rows hold 2 and 2, the
  // columns 1 and 3.
  EXPECT_EQ(grid_profiles({1, 1, 0, 2}, 2), (std::vector<double>{0.5, 0.5, 0.25, 0.75}));
  // A grid without ink has a total of zero; the profiles must be zeros, not the result of dividing
  // by it.
  EXPECT_EQ(grid_profiles({0, 0, 0, 0}, 2), (std::vector<double>(4, 0)));
}

TEST(Recognise, ReadsARenderedAlphabetAgainstItsFont) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  const auto font = font_at(kDejaVuSans);
  ASSERT_TRUE(font);
  const RenderedPage page = alphabet(24);
  const std::vector<InkMark> marks = marks_of(page);
  // 26 + 26 + 10 characters, one mark each, so the dots of i and j must be joined to their stems.
  ASSERT_EQ(marks.size(), 62u);
  const auto text = recognise_marks(marks, *font, {}, kGoOn);
  ASSERT_TRUE(text);
  const std::string expected = expected_text(page);
  // Must stop the test on a mismatch, because the loop below indexes both strings by the same
  // position.
  ASSERT_EQ(text->size(), expected.size()) << *text;
  std::size_t right = 0;
  std::string confusions;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == '\n') continue;
    if ((*text)[i] == expected[i]) ++right;
    else confusions += std::string(1, expected[i]) + "→" + (*text)[i] + " ";
  }
  // 59 right answers pass (0.952) and 58 do not (0.935), so at most three confusions are
  // tolerated.
  EXPECT_GE(double(right) / 62, 0.95) << confusions;
  std::printf("recognised %zu of 62; confusions: %s\n", right, confusions.c_str());

  // A static font draws four identical templates a letter: the first decides,
  // so one weight gives the same reading.
  RecognitionOptions one;
  one.weights = {400};
  EXPECT_EQ(recognise_marks(marks, *font, one, kGoOn), text);
}

TEST(Recognise, LineFeedsCancellationAndEmptyInputs) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  const auto font = font_at(kDejaVuSans);
  ASSERT_TRUE(font);
  std::vector<InkMark> marks = marks_of(alphabet(12));
  marks.resize(4);
  for (auto [lines, shape] : {std::pair{std::vector<std::uint32_t>{0, 0, 1, 1}, std::string("xx\nxx")},
                              std::pair{std::vector<std::uint32_t>{1, 1, 2, 2}, std::string("\nxx\nxx")}}) {
    for (std::size_t i = 0; i < 4; ++i) marks[i].line = lines[i];
    const auto text = recognise_marks(marks, *font, {}, kGoOn);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->size(), shape.size());
    // Only the places of the line feeds are compared; which letters were read does not matter
    // here.
    for (std::size_t i = 0; i < shape.size(); ++i) EXPECT_EQ((*text)[i] == '\n', shape[i] == '\n') << *text;
  }
  std::vector<std::size_t> asked;
  // The callback refuses at its first call, made with 1, so reading must stop there without asking
  // again.
  const auto cancelled = recognise_marks(marks, *font, {}, [&](std::size_t done) {
    asked.push_back(done);
    return done < 1;
  });
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(asked, (std::vector<std::size_t>{1}));
  // No marks is a successful reading of an empty string, unlike a cancelled one, which holds no
  // value.
  EXPECT_EQ(recognise_marks({}, *font, {}, kGoOn), std::string());
}

TEST(Recognise, AnOAsTallAsTheCapitalsIsNotReadAsSmallO) {
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  const auto font = font_at(kDejaVuSans);
  ASSERT_TRUE(font);
  // A small o drawn at the height of the capitals beside it.
  RenderedPage page = blank_page(900, 300);
  PageDrawer capitals(kDejaVuSans, 24, 300), big(kDejaVuSans, 24 * 1.32, 300);
  capitals.draw(page, {"H E"}, 40, 60);
  big.draw(page, {"o"}, 400, 30);
  std::vector<InkMark> marks = marks_of(page);
  ASSERT_EQ(marks.size(), 3u);
  // The marks are put on one line and sorted from left to right so that text positions 0, 1 and 2
  // are H, E and the o, with no line feed between.
  for (InkMark& m : marks) m.line = 0;
  std::stable_sort(marks.begin(), marks.end(), [](const InkMark& a, const InkMark& b) { return a.x0 < b.x0; });
  // Checks the premise: unless the o comes near the height of the capitals, the expectations below
  // would prove nothing about size.
  ASSERT_GE(marks[2].height(), 0.82 * std::max(marks[0].height(), marks[1].height()));
  const auto text = recognise_marks(marks, *font, {}, kGoOn);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->substr(0, 2), "HE");
  EXPECT_NE((*text)[2], 'o');
  // Capital O and zero are both accepted.
  EXPECT_TRUE((*text)[2] == 'O' || (*text)[2] == '0') << *text;
}

TEST(Recognise, AFontWithoutLowercaseReadsCapitals) {
  const std::string mutator = std::string(QUILLORA_THIRD_PARTY_DATA) + "/mutatorsans/MutatorSans.ttf";
  const auto font = font_at(mutator);
  // Checked before the skip below, so failing to load this font fails the test even where DejaVu
  // Sans is absent.
  ASSERT_TRUE(font);
  if (!font_present(kDejaVuSans)) GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core) is not installed";
  const std::vector<InkMark> marks = marks_of(alphabet(12));
  const auto text = recognise_marks(marks, *font, {}, kGoOn);
  ASSERT_TRUE(text);
  std::size_t letters = 0;
  for (char c : *text) {
    if (c == '\n') continue;
    ++letters;
    // The cast matters because these functions are undefined for negative char values other than
    // EOF.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))) << c;
  }
  // Every mark yields a character, including the lowercase shapes that have no counterpart in the
  // font.
  EXPECT_EQ(letters, marks.size());
}

}  // namespace
}  // namespace quillora
