#pragma once
// The feature-file lexer: turns the text of one source file into tokens. It
// knows nothing of keywords; the parser decides what a name means where.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/lang_text.h"
#include "compiler/fea/diagnostics.h"

namespace quillora::compiler::fea {

enum class TokenKind {
  end,          // end of the text
  name,         // a glyph name or keyword; `text` without a leading backslash
  glyph_class,  // @NAME; `text` without the @
  cid,          // \123; `integer` holds the number
  number,       // decimal, 0x hexadecimal or 0 octal integer; `integer` holds the value
  decimal,      // a number with a fraction; `real` holds the value
  string,       // "..." ; `text` is the content between the quotes, as written
  symbol,       // one of ; , ' [ ] < > { } ( ) - = : |
  filename,     // the text between the parentheses of include(...)
  comment,      // # to the end of the line; `text` is the whole comment
  invalid,      // a character that starts no token (reported once per token)
};

// A token's text points into the source text, which outlives the tokens of
// a parse; the one text that differs from its source (a string whose line
// breaks are dropped) is held by the token itself.
struct Token {
  TokenKind kind = TokenKind::end;
  std::string_view text;
  std::shared_ptr<const std::string> owned;  // the storage of `text` when it is not the source's
  std::int64_t integer = 0;
  double real = 0;
  int radix = 10;        // of a number: 10, 16 or 8
  bool escaped = false;  // a name written with a leading backslash
  std::uint32_t file = 0;  // index of the source file
  std::uint32_t begin = 0;
  std::uint32_t end = 0;

  bool is_symbol(char c) const { return kind == TokenKind::symbol && text.size() == 1 && text[0] == c; }
  std::string str() const { return std::string(text); }
  // An unescaped name equal to `word`: keywords are never escaped.
  bool is_word(std::string_view word) const { return kind == TokenKind::name && !escaped && text == word; }
};

// Streams the tokens of one text. Errors (an unterminated string, a stray
// character) become diagnostics, worded in `lang`, and the lexer goes on after them.
class Lexer {
 public:
  Lexer(std::string_view text, std::uint32_t file_index, std::string file_name, Diagnostics& diagnostics,
        Lang lang);

  // The next token, comments included; TokenKind::end at the end and after it.
  Token next();

  // Reads the raw text of an anonymous block after its opening brace, up to a
  // line that holds "} TAG;" and past that terminator. Returns false (with a
  // diagnostic) when the text ends first.
  bool scan_anonymous_block(std::string_view tag, std::string& content);

  std::uint32_t position() const { return static_cast<std::uint32_t>(pos_); }

  // The number of semicolons between the position and the next closing
  // brace: about as many statements as the block being read has left.
  std::size_t semicolons_before_brace() const;

 private:
  void error(std::uint32_t begin, std::uint32_t end, std::string message);
  Token next_token();
  Token lex_number(std::size_t start, bool negative);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::uint32_t file_;
  std::string file_name_;
  Diagnostics& diagnostics_;
  Lang lang_;
  bool after_include_ = false;    // the previous token was the word include
  bool pending_filename_ = false;  // the "(" of include was handed out, the name comes next
};

}  // namespace quillora::compiler::fea
