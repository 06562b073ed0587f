#pragma once
// Layout tables compiled from feature code by our compiler, and a font of
// named glyphs to import them into, for the tests of the layout import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/formats/import/gpos_import.h"
#include "core/formats/import/import_report.h"
#include "compiler/fea/parser.h"
#include "compiler/layout/layout_build.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora::testing {

// .notdef, A to Z, then accented letters, marks and ligatures.
inline std::vector<std::string> layout_glyph_names() {
  std::vector<std::string> names{".notdef"};
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c));
  for (const char* n : {"Aacute", "Agrave", "acute", "dotbelow", "f", "i", "l", "f_i", "f_l", "A.sc", "A.alt",
                        "A.alt2", "sub", "T.sc"}) {
    names.push_back(n);
  }
  return names;
}

inline compiler::layout::LayoutTables layout_from(const std::string& fea,
                                                  const std::vector<std::string>& names = layout_glyph_names()) {
  namespace fea_ns = compiler::fea;
  auto map = fea_ns::make_glyph_map(names);
  EXPECT_TRUE(map);
  fea_ns::ParseOptions options;
  options.glyph_map = &*map;
  auto parsed = fea_ns::parse_feature_text(fea, "fixture.fea", options);
  EXPECT_TRUE(parsed.document);
  if (const auto* error = first_error(parsed.diagnostics)) ADD_FAILURE() << error->message;
  auto built = compiler::layout::build_layout_tables(*parsed.document, *map);
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error());
  return built.ok() ? std::move(built).value() : compiler::layout::LayoutTables{};
}

// A font with one glyph per name, each with a layer in every master
// ("m01" first, the default).
inline Font named_font(const std::vector<std::string>& names, size_t master_count = 1) {
  Font font = new_font();
  for (size_t m = 1; m < master_count; ++m) {
    Master extra;
    extra.id = "m0" + std::to_string(m + 1);
    font.masters.push_back(extra);
  }
  for (const std::string& n : names) {
    Glyph g = new_glyph(n);
    for (const Master& m : font.masters) g.layers[m.id].width = 500;
    font.glyphs.emplace_back(std::move(g));
  }
  reindex_glyphs(font);
  return font;
}

inline std::vector<ImportedMaster> imported_masters_of(const Font& font) {
  std::vector<ImportedMaster> out;
  for (const Master& m : font.masters) out.push_back({{}, m});
  return out;
}

inline ByteView bytes_or_empty(const std::optional<std::vector<uint8_t>>& table) {
  return table ? ByteView(*table) : ByteView();
}

// Runs the layout import of the tables on the font, returning the report.
inline ImportReport import_layout(Font& font, const compiler::layout::LayoutTables& tables, ByteView kern = {}) {
  ImportReport report;
  const LayoutTableBytes bytes{bytes_or_empty(tables.gdef), bytes_or_empty(tables.gpos), kern,
                               bytes_or_empty(tables.gsub)};
  import_gpos_features(bytes, font, imported_masters_of(font), 0, report);
  return report;
}

}  // namespace quillora::testing
