// Importing arbitrary bytes as a compiled font gives a font or a message,
// never a crash; so does importing a seed font with bytes of the input
// scattered over it (offset, value pairs), which reaches the table readers
// behind the directory checks.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "binary/import/import_binary_font.h"
#include "binary/import/import_report.h"
#include "binary/sfnt.h"

using namespace quillora;

namespace {

const std::vector<Bytes>& seed_fonts() {
  static const std::vector<Bytes> seeds = [] {
    std::vector<Bytes> out;
    const std::filesystem::path dir = std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
    for (const auto& p : {dir / "import" / "names.ttf", dir / "import" / "peaks.ttf", dir / "import" / "cff.otf", dir / "import" / "layout.ttf",
                          dir / "import" / "two_fonts.ttc", dir / "third_party" / "mutatorsans" / "MutatorSans-VF.ttf"}) {
      std::ifstream in(p, std::ios::binary);
      Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!bytes.empty()) out.push_back(std::move(bytes));
    }
    return out;
  }();
  return seeds;
}

// Glyph counts are bounded so that each input stays quick: a few hundred bytes
// may declare 65 535 empty glyphs, a legitimate font whose import takes
// seconds under the sanitizers and teaches the fuzzer nothing new.
constexpr uint16_t kMostGlyphs = 4096;

bool few_glyphs(ByteView bytes) {
  const auto maxp = find_sfnt_table(bytes, {'m', 'a', 'x', 'p'});
  return !maxp || maxp->size() < 6 || load_u16(maxp->data() + 4) <= kMostGlyphs;
}

void import_once(ByteView bytes) {
  if (!few_glyphs(bytes)) return;
  auto font = import_binary_font(bytes);
  if (font && font->import_report) (void)import_report_text(*font->import_report, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  import_once(ByteView(data, size));
  const auto& seeds = seed_fonts();
  if (seeds.empty() || size < 1) return 0;
  Bytes font = seeds[data[0] % seeds.size()];
  for (size_t i = 1; i + 4 < size; i += 4) {
    const uint32_t offset = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    font[offset % font.size()] = data[i + 3];
  }
  import_once(font);
  return 0;
}
