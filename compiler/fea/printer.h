#pragma once
// Writes a syntax tree back as feature-file text that parses to the same tree.
#include <string>

#include "compiler/fea/ast.h"

namespace quillora::compiler::fea {

std::string to_fea(const Document& document);
std::string to_fea(const Statement& statement);
std::string to_fea(const GlyphSet& glyphs);

}  // namespace quillora::compiler::fea
