/*
 * Runs the lexer over short texts and compares what comes out: kinds and spellings of tokens,
 * their byte ranges, and the diagnostics for malformed input. Most checks go through a helper that
 * drains the lexer into a vector and another that flattens the tokens into one readable line.
 * Anonymous blocks drive the lexer by hand instead, since their content is taken raw and not as
 * tokens.
 */
#include <gtest/gtest.h>

#include "base/lang_text.h"
#include "compiler/fea/lexer.h"

using namespace quillora::compiler::fea;

namespace {

// The messages are the English ones.
std::vector<Token> lex(std::string_view text, Diagnostics& diags) {
  Lexer lexer(text, 0, "t.fea", diags, quillora::Lang::En);
  std::vector<Token> out;
  // The end token stops the loop and is not stored, so an empty text gives an empty vector.
  for (Token t = lexer.next(); t.kind != TokenKind::end; t = lexer.next()) out.push_back(t);
  return out;
}

std::string kind_name(TokenKind k) {
  switch (k) {
    case TokenKind::end: return "end";
    case TokenKind::name: return "name";
    case TokenKind::glyph_class: return "class";
    case TokenKind::cid: return "cid";
    case TokenKind::number: return "number";
    case TokenKind::decimal: return "decimal";
    case TokenKind::string: return "string";
    case TokenKind::symbol: return "symbol";
    case TokenKind::filename: return "filename";
    case TokenKind::comment: return "comment";
    case TokenKind::invalid: return "invalid";
  }
  return "?";
}

// "kind:text" per token, joined by spaces.
std::string render(std::string_view text) {
  Diagnostics diags;
  std::string out;
  for (const auto& t : lex(text, diags)) {
    if (!out.empty()) out += ' ';
    out += kind_name(t.kind) + ":" + t.str();
    if (t.escaped) out += "(esc)";
    // Integers show their value beside the spelling, which tells the bases apart: 017 is read as
    // octal, 1 * 8 + 7 = 15, while 09 has a digit octal lacks and gives 9.
    if (t.kind == TokenKind::number || t.kind == TokenKind::cid) out += "=" + std::to_string(t.integer);
  }
  return out;
}

}  // namespace

TEST(FeaLexer, TokensOfEachKind) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"sub a.sc by A_B;", "name:sub name:a.sc name:by name:A_B symbol:;"},
      {"\\sub \\12 @Cls", "name:sub(esc) cid:\\12=12 class:Cls"},
      {"10 -20 0x1F 017 09 1.5 -0.25", "number:10=10 number:-20=-20 number:0x1F=31 number:017=15 number:09=9 "
                                       "decimal:1.5 decimal:-0.25"},
      {"a-b - c", "name:a-b symbol:- name:c"},
      {"wght=200:12", "name:wght symbol:= number:200=200 name::12"},
      {"\"two\nlines\" # note\nx", "string:twolines comment:# note name:x"},
      {"include ( dir/a b.fea ) ;", "name:include symbol:( filename:dir/a b.fea  symbol:) symbol:;"},
      {"[a b]' <1 2 3 4>", "symbol:[ name:a name:b symbol:] symbol:' symbol:< number:1=1 number:2=2 number:3=3 "
                           "number:4=4 symbol:>"},
      {"\xEF\xBB\xBF" "a", "name:a"},
  };
  for (const auto& c : cases) EXPECT_EQ(render(c.text), c.tokens) << c.text;
}

// Ranges are half-open byte offsets. After two spaces `sub` covers 2 to 5; the newline and the tab
// take 5 and 6, so `@X` covers 7 to 9 and `;` begins at 9.
TEST(FeaLexer, ByteRangesOfTokens) {
  Diagnostics diags;
  auto tokens = lex("  sub\n\t@X;", diags);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].begin, 2u);
  EXPECT_EQ(tokens[0].end, 5u);
  EXPECT_EQ(tokens[1].begin, 7u);
  EXPECT_EQ(tokens[1].end, 9u);
  EXPECT_EQ(tokens[2].begin, 9u);
}

TEST(FeaLexer, ErrorsAreReportedAndLexingGoesOn) {
  struct Case {
    const char* text;
    const char* at;  // the reported range
    const char* message;
  } cases[] = {
      {"a \"open", "\"open", "Expected '\"' to terminate string"},
      {"a $ b", "$", "Unexpected character: '$'"},
      {"a \xC3\xA9 b", "\xC3\xA9", "Unexpected character"},
      {"@ a", "@", "Expected glyph class name"},
      {"0x;", "0x", "Expected hexadecimal digits"},
  };
  for (const auto& c : cases) {
    Diagnostics diags;
    auto tokens = lex(c.text, diags);
    std::string text = c.text;
    // Exactly one diagnostic is required, so a malformed token must not set off further errors in
    // the text after it. This has to be an ASSERT: the lines below index the first element.
    ASSERT_EQ(diags.size(), 1u) << c.text;
    EXPECT_NE(diags[0].message.find(c.message), std::string::npos) << diags[0].message;
    EXPECT_EQ(diags[0].range.begin, text.find(c.at)) << c.text;
    EXPECT_EQ(diags[0].range.end, text.find(c.at) + std::string(c.at).size()) << c.text;
  }
}

TEST(FeaLexer, AnonymousBlockRunsToItsClosingLine) {
  Diagnostics diags;
  std::string text = "anon sbit {\n  } other;\n  raw } sbit; text\n} sbit;\nfeature";
  Lexer lexer(text, 0, "t.fea", diags, quillora::Lang::En);
  // The scan starts where the lexer stands, so the opening tokens must be consumed first, up to
  // and including the brace. The content then begins with the newline after it.
  for (int i = 0; i < 3; ++i) lexer.next();  // anon sbit {
  std::string content;
  ASSERT_TRUE(lexer.scan_anonymous_block("sbit", content));
  EXPECT_EQ(content, "\n  } other;\n  raw } sbit; text\n");
  // Neither `} other;` nor the `} sbit;` in the middle of a line ended the block. The closing line
  // itself is consumed, so the next token is the one that follows it.
  EXPECT_EQ(lexer.next().text, "feature");

  Lexer open("anon x {\n no end", 0, "t.fea", diags, quillora::Lang::En);
  for (int i = 0; i < 3; ++i) open.next();
  EXPECT_FALSE(open.scan_anonymous_block("x", content));
  EXPECT_EQ(diags.back().message, "Expected '} x;' to terminate anonymous block");
}
