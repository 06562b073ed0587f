#pragma once
// Specimen cards drawn for the card reader's tests: a heading, the capitals,
// the lowercase with äöü, the digits and signs and a paragraph of 9 pt text,
// laid out on an A5 or A4 page by FreeType, with the text that is printed in
// its large lines.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/rendered_page.h"

namespace quillora::testing_pages {

inline const char* kNotoSerif = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf";
inline const char* kNotoSansItalic = "/usr/share/fonts/truetype/noto/NotoSans-Italic.ttf";

struct CardLayout {
  const char* font = kDejaVuSans;
  bool a4 = false;
  double dpi = 300;
  // Large lines; the default is the capitals, the lowercase with the umlauts,
  // and the digits followed by signs.
  std::vector<std::string> large = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz   \u00E4\u00F6\u00FC",
                                    "1234567890 & ? ! % ( )"};
  double large_points = 0;  // 0: 16 pt on A5, 22 pt on A4
  // The first occurrence of this pair of characters in a large line is set
  // with the ink of the two letters overlapping by two pixels.
  std::string touching = "rs";
};

// Draws one line of text, the pair `touching` (when it occurs) set so close
// that the ink of its two letters overlaps.
inline void draw_line_touching(const PageDrawer& drawer, RenderedPage& page, const std::string& line,
                               const std::string& touching, std::int64_t x, std::int64_t y, std::uint32_t index) {
  const std::size_t at = touching.empty() ? std::string::npos : line.find(touching);
  if (at == std::string::npos) {
    drawer.draw(page, {line}, x, y, 1.5, index);
    return;
  }
  const std::size_t cut = at + touching.size() / 2;
  const std::size_t before = page.chars.size();
  drawer.draw(page, {line.substr(0, cut)}, x, y, 1.5, index);
  if (page.chars.size() == before) return;
  const std::uint32_t left_end = page.chars.back().x1;
  RenderedPage scratch = blank_page(page.scan.width, page.scan.height);
  drawer.draw(scratch, {line.substr(cut)}, x, y, 1.5, index);
  if (scratch.chars.empty()) return;
  const std::int64_t offset = std::int64_t(scratch.chars.front().x0) - x;
  drawer.draw(page, {line.substr(cut)}, std::int64_t(left_end) - 2 - offset, y, 1.5, index);
}

struct DrawnCard {
  RenderedPage page;
  std::string text;  // the large lines, one a line, as a card text file holds them
  std::uint32_t first_large_line = 1;
};

inline DrawnCard draw_card(const CardLayout& layout) {
  const double mm = layout.dpi / 25.4;
  const double scale = layout.a4 ? 297.0 / 210.0 : 1.0;
  const auto width = std::uint32_t(std::lround(148 * scale * mm)), height = std::uint32_t(std::lround(210 * scale * mm));
  DrawnCard card{blank_page(width, height), {}, 1};
  const std::int64_t margin = std::lround(15 * scale * mm);
  const double large = layout.large_points > 0 ? layout.large_points : (layout.a4 ? 22 : 16);
  PageDrawer heading(layout.font, 2 * large, layout.dpi);
  heading.draw(card.page, {"Sp\u00E9cimen"}, margin, margin, 1.5, 0);
  PageDrawer letters(layout.font, large, layout.dpi);
  const std::int64_t large_top = margin + std::lround(3.2 * large * layout.dpi / 72);
  for (std::size_t l = 0; l < layout.large.size(); ++l)
    draw_line_touching(letters, card.page, layout.large[l], layout.touching, margin,
                       large_top + std::lround(double(l) * 2.0 * letters.ppem()), std::uint32_t(1 + l));
  PageDrawer small(layout.font, 9, layout.dpi);
  const std::int64_t small_top =
      large_top + std::lround((2.0 * double(layout.large.size()) + 1.5) * large * layout.dpi / 72);
  small.draw(card.page,
             {"Portez ce vieux whisky au juge blond qui fume.", "Voix ambigu\u00EB d'un c\u0153ur qui au z\u00E9phyr pr\u00E9f\u00E8re les jattes de kiwis."},
             margin, small_top, 1.4, 1 + std::uint32_t(layout.large.size()));
  for (const std::string& l : layout.large) card.text += l + "\n";
  return card;
}

// The page as an 8-bit grey PNG file.
inline std::vector<std::uint8_t> card_png(const GreyScan& scan) {
  auto png = encode_grey_png(GreyImage{scan.width, scan.height, scan.pixels});
  return png.ok() ? png.value() : std::vector<std::uint8_t>{};
}

}  // namespace quillora::testing_pages
