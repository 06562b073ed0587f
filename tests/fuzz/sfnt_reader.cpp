// Reading arbitrary bytes as an sfnt font or collection must never crash, and
// whatever reads must write and read back to the same tables.
#include <cstdint>
#include <cstdlib>

#include "core/binary/sfnt.h"

using namespace quillora;

namespace {

void check_round_trip(const SfntFont& font) {
  Bytes file = write_sfnt(font.sfnt_version, font.tables);
  if (file.size() % 4 != 0) std::abort();
  auto back = read_sfnt_tables(file, Lang::Fr);
  if (!back || back->tables.size() != font.tables.size()) std::abort();
  auto order = tables_in_tag_order(font.tables);
  for (size_t i = 0; i < order.size(); ++i) {
    if (back->tables[i].tag != order[i]->tag || back->tables[i].data.size() != order[i]->data.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteView bytes(data, size);
  if (auto font = read_sfnt_tables(bytes, Lang::Fr)) check_round_trip(*font);
  if (auto count = sfnt_collection_font_count(bytes, Lang::Fr)) {
    for (uint32_t i = 0; i < std::min<uint32_t>(*count, 4); ++i) {
      if (auto font = read_sfnt_collection_font(bytes, i, Lang::Fr)) check_round_trip(*font);
    }
  }
  return 0;
}
