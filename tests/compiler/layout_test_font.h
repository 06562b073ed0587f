#pragma once
// A minimal font around layout tables, for the tools that read fonts: head,
// maxp 0.5 and a post table that names every glyph.
#include <map>
#include <string>
#include <vector>

#include "compiler/tables/tables.h"

namespace layout_test {

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

inline std::vector<uint8_t> minimal_head() {
  std::vector<uint8_t> h;
  put32(h, 0x00010000);  // version
  put32(h, 0x00010000);  // font revision
  put32(h, 0);           // checksum adjustment
  put32(h, 0x5F0F3CF5);  // magic
  put16(h, 0x0003);      // flags
  put16(h, 1000);        // units per em
  for (int i = 0; i < 4; ++i) put32(h, 0);  // created, modified
  for (int i = 0; i < 4; ++i) put16(h, 0);  // box
  put16(h, 0);           // mac style
  put16(h, 3);           // lowest ppem
  put16(h, 2);           // direction hint
  put16(h, 0);           // short loca
  put16(h, 0);           // glyph data format
  return h;
}

inline std::vector<uint8_t> minimal_maxp(std::size_t glyphs) {
  std::vector<uint8_t> m;
  put32(m, 0x00005000);
  put16(m, static_cast<uint32_t>(glyphs));
  return m;
}

// post format 2 with every name stored in the table.
inline std::vector<uint8_t> named_post(const std::vector<std::string>& names) {
  std::vector<uint8_t> p;
  put32(p, 0x00020000);
  for (int i = 0; i < 7; ++i) put32(p, 0);
  put16(p, static_cast<uint32_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) put16(p, static_cast<uint32_t>(258 + i));
  for (const auto& n : names) {
    p.push_back(static_cast<uint8_t>(n.size()));
    p.insert(p.end(), n.begin(), n.end());
  }
  return p;
}

inline std::vector<uint8_t> font_with(const std::vector<std::string>& names,
                                      std::map<std::string, std::vector<uint8_t>> tables) {
  tables["head"] = minimal_head();
  tables["maxp"] = minimal_maxp(names.size());
  tables["post"] = named_post(names);
  return quillora::compiler::assemble_sfnt(tables);
}

}  // namespace layout_test
