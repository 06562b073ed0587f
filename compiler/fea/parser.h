#pragma once
// The feature-file parser: reads a source file (and what it includes, through
// a resolver the caller supplies) into a Document. It goes on after a syntax
// error, so one run reports the errors of every statement.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lang_text.h"
#include "compiler/fea/ast.h"
#include "compiler/fea/diagnostics.h"
#include "compiler/fea/glyph_map.h"

namespace quillora::compiler::fea {

// What a resolver answers for a file name: the text, or why there is none.
struct ResolvedSource {
  bool found = false;
  std::string text;
  std::string error;
};

// Called with the file name as written in include(...) (trimmed) and the name
// of the including file (empty for the main file). The parser opens nothing
// itself: the resolver alone decides which names lead to which texts.
using SourceResolver = std::function<ResolvedSource(const std::string& name, const std::string& including_file)>;

struct ParseOptions {
  // When set, a name with a hyphen inside a class is a glyph if the map has
  // it, otherwise a range of glyphs that the map has; without a map it is a
  // range (with a warning).
  const GlyphMap* glyph_map = nullptr;
  int max_include_depth = 16;
  std::size_t max_source_bytes = 64u << 20;  // over all files together
  Lang lang = Lang::Fr;                      // of the diagnostics
  std::size_t max_errors = 200;              // parsing stops after this many
};

struct ParseResult {
  std::optional<Document> document;  // absent only when the main file could not be read
  Diagnostics diagnostics;
  // The text of each file read, by its index in the document's files: the
  // diagnostics' ranges point into them.
  std::vector<std::string> texts;
};

ParseResult parse_feature_file(const std::string& file_name, const SourceResolver& resolver,
                               const ParseOptions& options = {});

// Parses a text as a file of that name; include statements fail (no resolver).
ParseResult parse_feature_text(std::string_view text, const std::string& file_name = "features.fea",
                               const ParseOptions& options = {});

// A resolver that serves one text under one name and answers "absent" for
// every other name.
SourceResolver single_text_resolver(std::string name, std::string text);

// A resolver that reads files named relative to `base` (".." allowed) that lie
// below one of `fences` once links are resolved (none given: below `base`),
// files of at most 16 MiB. Its refusals name the path and the reason, worded
// in `lang`.
SourceResolver folder_resolver(std::string base, Lang lang, std::vector<std::string> fences = {});

}  // namespace quillora::compiler::fea
