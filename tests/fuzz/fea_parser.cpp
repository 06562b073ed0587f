// Feeds arbitrary bytes to the feature-file parser, with and without a glyph
// map, and through the printer and the validator: none may crash, and what the
// printer writes of a clean parse must parse again without errors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compiler/fea/parser.h"
#include "compiler/fea/printer.h"
#include "compiler/fea/validator.h"

using namespace quillora::compiler::fea;
using quillora::Lang;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const GlyphMap map = *make_glyph_map({".notdef", "a", "b", "c", "f", "i", "f_i", "a-b", "x.001", "x.002"});
  std::string text(reinterpret_cast<const char*>(data), size);
  // Includes of "inc.fea" lead back to the same text, so nesting is exercised.
  SourceResolver resolver = [&](const std::string& name, const std::string&) -> ResolvedSource {
    if (name == "main.fea" || name == "inc.fea") return {true, text, {}};
    return {false, {}, "absent"};
  };
  ParseOptions options;
  options.max_include_depth = 4;
  for (const GlyphMap* m : {static_cast<const GlyphMap*>(nullptr), &map}) {
    options.glyph_map = m;
    auto result = parse_feature_file("main.fea", resolver, options);
    if (!result.document) std::abort();
    for (const auto& d : result.diagnostics) {
      if (d.range.file >= result.document->files.size() || d.range.begin > d.range.end) std::abort();
    }
    validate_document(*result.document, map, Lang::Fr);
    std::string printed = to_fea(*result.document);
    if (!first_error(result.diagnostics) && result.document->files.size() == 1) {
      auto again = parse_feature_text(printed, "printed.fea", options);
      if (first_error(again.diagnostics) != nullptr) std::abort();
    }
  }
  return 0;
}
