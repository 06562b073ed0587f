// Importing arbitrary bytes as a compiled font gives a font or a message,
// never a crash; so does importing a seed font with bytes of the input
// scattered over it (offset, value pairs), which reaches the table readers
// behind the directory checks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/formats/import/import_binary_font.h"
#include "core/formats/import/import_report.h"
#include "core/binary/sfnt.h"
#include "font_inputs.h"

using namespace quillora;

namespace {

// Small fonts of the repository (the source folder is built in): a few
// glyphs each, so that every scattered import stays short.
const std::vector<Bytes>& seed_fonts() {
  static const std::vector<Bytes> seeds = [] {
    std::vector<Bytes> out;
    const std::filesystem::path root = QUILLORA_SOURCE_DIR;
    const std::filesystem::path import = root / "tests" / "data" / "import";
    for (const auto& p : {import / "names.ttf", import / "peaks.ttf", import / "cff.otf", import / "layout.ttf",
                          import / "two_fonts.ttc", root / "tests" / "fuzz" / "seeds" / "binary_import" / "mutatorsans-subset.ttf"}) {
      std::ifstream in(p, std::ios::binary);
      Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.empty()) {
        std::fprintf(stderr, "binary_import: seed font %s is missing or empty\n", p.c_str());
        std::abort();
      }
      out.push_back(std::move(bytes));
    }
    return out;
  }();
  return seeds;
}

void import_once(ByteView bytes) {
  if (!fuzz::few_glyphs(bytes)) return;
  auto font = import_binary_font(bytes, Lang::Fr);
  if (font && font->import_report) (void)import_report_text(*font->import_report, Lang::Fr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  import_once(ByteView(data, size));
  const auto& seeds = seed_fonts();
  if (size < 1) return 0;
  Bytes font = seeds[data[0] % seeds.size()];
  for (size_t i = 1; i + 4 < size; i += 4) {
    const uint32_t offset = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    font[offset % font.size()] = data[i + 3];
  }
  import_once(font);
  return 0;
}
