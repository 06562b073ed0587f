/*
 * Parses a feature file and the files it includes into a Document, with the errors and warnings
 * met on the way. TokenStream stacks one Lexer per open file and splices includes in, so Parser, a
 * recursive descent over one token of lookahead, sees a single stream. A refused statement throws
 * SyntaxError; the loop of the enclosing list catches it and calls recover, while ParseAbort
 * unwinds to parse_document once the error budget is spent. Names must be defined before use,
 * because the symbol tables fill as statements are read. The resolvers at the end supply the
 * texts.
 */
#include "compiler/fea/parser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "compiler/fea/lexer.h"
#include "compiler/wording.h"
#include "platform/files.h"

namespace quillora::compiler::fea {

namespace {

// Thrown inside the parser only: the current statement is abandoned (its
// diagnostic is already recorded) and parsing resumes after it.
struct SyntaxError {};
// Thrown when the error budget is spent: parsing ends.
struct ParseAbort {};

// Hashing for maps keyed by text that are searched with views of the source.
struct TextHash {
  using is_transparent = void;
  // With is_transparent on both hasher and comparator, find and count take a string_view of the
  // source directly, without building a std::string. Insertion still needs an owned key, hence the
  // str() calls there.
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// Copies out the text without surrounding blanks, tabs and line ends; text of nothing else gives
// an empty string, which include reports as a missing file name.
std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

// Words a token for an error message. Kinds whose text would mislead or run long (a string, a
// comment) are named, the end has no text to show, and the rest, symbols and numbers among them,
// are quoted as written.
std::string describe(const Token& t, Lang lang) {
  switch (t.kind) {
    case TokenKind::end: return said(lang, {"la fin du fichier", "the end of the file"});
    case TokenKind::name: return said(lang, {"« {} »", "\"{}\""}, t.str());
    case TokenKind::glyph_class: return said(lang, {"« @{} »", "\"@{}\""}, t.str());
    case TokenKind::string: return said(lang, {"une chaîne", "a string"});
    case TokenKind::comment: return said(lang, {"un commentaire", "a comment"});
    case TokenKind::filename: return said(lang, {"un nom de fichier", "a file name"});
    default: return said(lang, {"« {} »", "\"{}\""}, t.str());
  }
}

// The token source of the parser: the lexers of the main file and of the
// files it includes, stacked; include(...) is handled here, so the parser sees
// one stream. Comments are kept aside for the statement lists.
class TokenStream {
 public:
  TokenStream(Diagnostics& diagnostics, Document& document, const SourceResolver& resolver,
              const ParseOptions& options)
      : diagnostics_(diagnostics), document_(document), resolver_(resolver), options_(options), lang_(options.lang) {}

  // The main file is asked for with an empty including name, which is how single_text_resolver
  // tells it from an include. False means the reason is already among the diagnostics and nothing
  // was pushed.
  bool open_main(const std::string& name) {
    ResolvedSource src = resolver_ ? resolver_(name, std::string()) : ResolvedSource{false, {}, "no resolver"};
    if (!src.found) {
      diagnostics_.push_back({Severity::error, said(lang_, {"Impossible de lire « {} » : {}",
                                                     "Cannot read \"{}\": {}"}, name, src.error), name, {}});
      return false;
    }
    // The same limit is applied again in include to the running total, so it bounds the sources
    // together and not just this one.
    if (src.text.size() > options_.max_source_bytes) {
      diagnostics_.push_back({Severity::error, said(lang_, {"« {} » est trop grand", "\"{}\" is too large"}, name), name, {}});
      return false;
    }
    push(name, std::move(src.text));
    return true;
  }

  // The token k places ahead; the reference holds until the next take.
  const Token& peek(std::size_t k = 0) {
    // Comments go to comments_ and unreadable tokens are dropped, so neither counts toward k. With
    // k at 0 a second peek reads nothing new, which is what keeps an earlier reference valid.
    while (ahead_.size() - head_ <= k) {
      Token t = raw();
      if (t.kind == TokenKind::comment) {
        comments_.push_back(std::move(t));
        continue;
      }
      if (t.kind == TokenKind::invalid) continue;  // already reported by the lexer
      ahead_.push_back(std::move(t));
    }
    return ahead_[head_ + k];
  }

  Token take() {
    // Makes sure there is a token to move out. At the end of the main file raw gives the end token
    // again and again, so taking past the end yields it once more.
    peek();
    Token t = std::move(ahead_[head_]);
    // Emptying the queue when its last token goes lets the vector reuse its storage, and leaves
    // nothing read ahead, which anonymous_block requires.
    if (++head_ == ahead_.size()) {
      ahead_.clear();
      head_ = 0;
    }
    // What the last token is asked for: its place, its kind and, for a
    // symbol, its character; names and strings are not copied again.
    last_.kind = t.kind;
    last_.file = t.file;
    last_.begin = t.begin;
    last_.end = t.end;
    if (t.kind == TokenKind::symbol) last_.text = t.text;
    else last_.text = {};
    // Counts taken tokens, so recover can tell whether a statement took anything before it failed.
    ++taken_;
    return t;
  }

  std::size_t taken() const { return taken_; }

  // The last token taken: its kind and place, and the text of a symbol.
  const Token& last() const { return last_; }

  std::vector<Token> take_comments() { return std::exchange(comments_, {}); }

  // The raw text of an anonymous block; the opening brace must be the last token taken.
  bool anonymous_block(const std::string& tag, std::string& content) {
    // A token waiting in ahead_ would mean the lexer has already moved past the start of the raw
    // text, and the block's first characters would be lost.
    if (stack_.empty() || head_ != ahead_.size()) return false;
    return stack_.back()->lexer->scan_anonymous_block(tag, content);
  }

  const std::string& file_name(std::uint32_t index) const { return document_.files.at(index); }

  // About how many statements the block being read has left (see the lexer).
  std::size_t statements_hint() const { return stack_.empty() ? 0 : stack_.back()->lexer->semicolons_before_brace(); }

  // The text of every file read, by its index in the document's files; the
  // stream reads nothing more after it.
  std::vector<std::string> take_texts() {
    // Texts go back by index: push gave each source the place of its name in document_.files, so
    // the two lists match. Moving the strings may leave the lexers with views of memory that is
    // gone, which is why both lists are cleared right after.
    std::vector<std::string> texts(document_.files.size());
    for (auto* list : {&stack_, &done_})
      for (auto& source : *list) texts.at(source->index) = std::move(source->text);
    stack_.clear();
    done_.clear();
    return texts;
  }

 private:
  // Held by unique_ptr so its address is fixed: the lexer views `text`, and a short string kept
  // inside the object would move with it if the stack's vector held sources directly.
  struct Source {
    std::uint32_t index = 0;
    std::string text;
    std::unique_ptr<Lexer> lexer;
  };

  void push(const std::string& name, std::string text) {
    // Including a file twice counts its bytes twice and gives it two entries in document_.files.
    total_bytes_ += text.size();
    auto index = static_cast<std::uint32_t>(document_.files.size());
    document_.files.push_back(name);
    auto src = std::make_unique<Source>();
    src->index = index;
    src->text = std::move(text);
    // Built from src->text after the move into its final place; a view of the parameter would
    // point at a string about to be destroyed.
    src->lexer = std::make_unique<Lexer>(src->text, index, name, diagnostics_, lang_);
    stack_.push_back(std::move(src));
  }

  void error(const Token& at, std::string message) {
    diagnostics_.push_back({Severity::error, std::move(message), document_.files.at(at.file), {at.file, at.begin, at.end}});
  }

  // The end of an included file is swallowed and reading goes on in the file that included it, so
  // the end the parser sees is that of the main file. An include may thus stand in the middle of a
  // statement or a block.
  Token raw() {
    for (;;) {
      if (stack_.empty()) return end_;
      Token t = stack_.back()->lexer->next();
      if (t.kind == TokenKind::end) {
        if (stack_.size() > 1) {
          // Kept alive: tokens and diagnostics only copy from it, but the
          // parser may still report against its file index.
          done_.push_back(std::move(stack_.back()));
          stack_.pop_back();
          continue;
        }
        end_ = t;
        return t;
      }
      // An escaped \include is not a word and passes through as a glyph name.
      if (t.is_word("include")) {
        include(t);
        continue;
      }
      return t;
    }
  }

  // Reads the parenthesis, name and closing parenthesis straight from the current lexer, then
  // pushes the new file on top. A semicolon after the inclusion stays in the including file and
  // comes back later as an empty statement, which the statement loops accept.
  void include(const Token& keyword) {
    Lexer& lexer = *stack_.back()->lexer;
    Token open = lexer.next();
    // When the file stops right after the keyword, the end has no text to point at, so the keyword
    // is marked instead.
    if (!open.is_symbol('(')) {
      error(open.kind == TokenKind::end ? keyword : open, said(lang_, {"« ( » attendu après include", "Expected '(' after include"}));
      return;
    }
    Token file = lexer.next();
    if (file.kind != TokenKind::filename) return;  // the lexer reported it
    Token close = lexer.next();
    if (!close.is_symbol(')')) {
      error(close, said(lang_, {"« ) » attendu après le nom du fichier inclus", "Expected ')' after the included file name"}));
      return;
    }
    std::string name = trim(file.str());
    if (name.empty()) {
      error(file, said(lang_, {"Nom de fichier attendu dans include()", "Expected a file name in include()"}));
      return;
    }
    // The main file counts in the stack: with a limit of 1 it may include a file, but that file,
    // read with two entries on the stack, may not include another. This also ends a file that
    // includes itself.
    if (static_cast<int>(stack_.size()) > options_.max_include_depth) {
      error(file, said(lang_, {"Trop d'inclusions imbriquées", "Too many recursive includes"}));
      return;
    }
    // The resolver is also told which file holds the include, found by the keyword's file index.
    const std::string& from = document_.files.at(keyword.file);
    ResolvedSource src = resolver_ ? resolver_(name, from) : ResolvedSource{false, {}, "no resolver"};
    if (!src.found) {
      error(file, said(lang_, {"Impossible d'inclure « {} » : {}", "Cannot include \"{}\": {}"}, name, src.error));
      return;
    }
    if (total_bytes_ + src.text.size() > options_.max_source_bytes) {
      error(file, said(lang_, {"Impossible d'inclure « {} » : les sources sont trop grandes",
                        "Cannot include \"{}\": the sources are too large"}, name));
      return;
    }
    push(name, std::move(src.text));
  }

  Diagnostics& diagnostics_;
  Document& document_;
  const SourceResolver& resolver_;
  const ParseOptions& options_;
  const Lang lang_;
  std::vector<std::unique_ptr<Source>> stack_;
  std::vector<std::unique_ptr<Source>> done_;
  std::vector<Token> ahead_;  // from head_ on: the tokens peeked and not yet taken
  std::size_t head_ = 0;
  std::vector<Token> comments_;
  Token last_;
  Token end_;
  std::size_t total_bytes_ = 0;
  std::size_t taken_ = 0;
};

// A class lists at most this many glyphs (repeats included).
constexpr std::size_t kMaxClassGlyphs = std::size_t{1} << 17;

std::string too_large_class(Lang lang) {
  return said(lang, {"Une classe de glyphes contient au plus {} glyphes", "A glyph class may hold at most {} glyphs"},
              kMaxClassGlyphs);
}

// In these features a lone number in a value record goes to the vertical advance instead of the
// horizontal one.
bool is_vertical_feature(std::string_view tag) {
  return tag == "vkrn" || tag == "vpal" || tag == "vhal" || tag == "valt";
}

bool is_digits(std::string_view s) {
  // The empty string is refused explicitly, as all_of over nothing is true.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

enum class BlockKind { feature, lookup };

// What a statement may be depends on where it stands. A nested lookup copies its feature's
// context, so the tag and direction survive inside it; a standalone one has an empty tag, and
// in_lookup with an empty tag is how the two are told apart.
struct BlockContext {
  BlockKind kind = BlockKind::feature;
  std::string feature_tag;  // of the enclosing feature ("" in a standalone lookup)
  bool in_lookup = false;   // inside a lookup block (standalone or nested)
  bool vertical = false;
};

// One rule's sequence, as parallel lists indexed like `glyphs`. `marked` and `lookups` may be
// shorter, so a missing entry means unmarked or without lookups; `values` is empty when values are
// not allowed and otherwise has an entry per glyph.
struct Pattern {
  std::vector<GlyphSet> glyphs;
  std::vector<bool> marked;  // per glyph up to the last marked one

  bool is_marked(std::size_t i) const { return i < marked.size() && marked[i]; }
  std::vector<std::optional<ValueRecord>> values;  // one per glyph where values are allowed
  std::vector<std::vector<std::string>> lookups;       // per glyph up to the last one with lookups
  bool has_marks = false;
  bool has_lookups = false;
  bool has_values = false;
};

class Parser {
 public:
  Parser(TokenStream& tokens, Diagnostics& diagnostics, Document& document, const ParseOptions& options)
      : ts_(tokens), diagnostics_(diagnostics), doc_(document), options_(options), lang_(options.lang) {}

  // A spent error budget ends parsing quietly here. Statements finished so far stay in the
  // document; a block still open at that moment is not added.
  void parse_document() {
    try {
      parse_top_level();
    } catch (const ParseAbort&) {
    }
  }

 private:
  // ---- Diagnostics and ranges ----

  SourceRange range_of(const Token& t) const { return {t.file, t.begin, t.end}; }
  // From `first` to the last token taken (within the file of `first`).
  SourceRange span_from(const Token& first) const {
    // When an include began or ended inside the statement, the last token may lie in another file,
    // whose offsets mean nothing here; the range then stays on the first token.
    const Token& l = ts_.last();
    SourceRange r{first.file, first.begin, first.end};
    if (l.file == first.file && l.end >= first.begin) r.end = l.end;
    return r;
  }

  void report(Severity severity, SourceRange range, std::string message) {
    // The diagnostic is stored before the budget is checked, so the error that spends it is still
    // shown. Warnings do not count, nor do errors the lexer and the token stream record
    // themselves.
    diagnostics_.push_back({severity, std::move(message), doc_.files.at(range.file), range});
    if (severity == Severity::error && ++errors_ >= options_.max_errors) throw ParseAbort{};
  }
  [[noreturn]] void fail(SourceRange range, std::string message) {
    // Either this throws ParseAbort or the next line throws SyntaxError; both ways control does
    // not come back, as [[noreturn]] promises.
    report(Severity::error, range, std::move(message));
    throw SyntaxError{};
  }
  [[noreturn]] void fail(const Token& at, std::string message) { fail(range_of(at), std::move(message)); }
  void warn(SourceRange range, std::string message) { report(Severity::warning, range, std::move(message)); }

  // Skips what is left of a broken statement: up to its semicolon, or over a
  // whole block with its closing "} NAME;", stopping before a brace that
  // closes the enclosing block. `start` is the token count when the
  // statement began: a statement refused after its semicolon skips nothing.
  void recover(std::size_t start) {
    // Say an unknown `lookup X;` is refused after its semicolon: the statement is over, and
    // skipping on would eat the next one. The count is compared because, if nothing was taken, the
    // semicolon seen last belongs to the previous statement.
    if (ts_.taken() > start && ts_.last().is_symbol(';')) return;
    int depth = 0;
    for (;;) {
      const Token& t = ts_.peek();
      if (t.kind == TokenKind::end) return;
      // This brace belongs to the enclosing block, whose loop must see it to close.
      if (t.is_symbol('}') && depth == 0) return;
      Token taken = ts_.take();
      if (taken.is_symbol('{')) ++depth;
      if (taken.is_symbol('}')) {
        // Back at depth 0, the skipped block's name and semicolon are part of it. Left in the
        // stream, they would be read as a new statement and raise a second error.
        if (--depth == 0) {
          if (ts_.peek().kind == TokenKind::name) ts_.take();
          if (ts_.peek().is_symbol(';')) ts_.take();
          return;
        }
      }
      // Semicolons inside a skipped block end its inner statements, not this one, hence the depth
      // test.
      if (taken.is_symbol(';') && depth == 0) return;
    }
  }

  void flush_comments(Statements& out) {
    // Comments are gathered while peeking at the next token, so the callers peek first. One
    // written in the middle of a statement comes out after it, ahead of the next.
    for (Token& c : ts_.take_comments()) {
      out.push_back(Statement{Comment{c.str()}, range_of(c)});
    }
  }

  // ---- Token helpers ----

  const Token& peek(std::size_t k = 0) { return ts_.peek(k); }
  // Ends the validity of references from peek. Text views of names and symbols stay good, as they
  // point into the source.
  Token take() { return ts_.take(); }
  bool next_is_symbol(char c) { return peek().is_symbol(c); }
  bool next_is_word(std::string_view w) { return peek().is_word(w); }

  Token expect_symbol(char c) {
    if (!next_is_symbol(c)) fail(peek(), said(lang_, {"« {} » attendu, trouvé {}", "Expected '{}', got {}"}, c, describe(peek(), lang_)));
    return take();
  }
  Token expect_word(std::string_view w) {
    if (!next_is_word(w)) fail(peek(), said(lang_, {"« {} » attendu, trouvé {}", "Expected \"{}\", got {}"}, std::string(w), describe(peek(), lang_)));
    return take();
  }
  Token expect_name(TextPair what = {"un nom", "a name"}) {
    if (peek().kind != TokenKind::name) fail(peek(), said(lang_, {"{} attendu, trouvé {}",
                                                           "Expected {}, got {}"}, std::string(what.in(lang_)), describe(peek(), lang_)));
    return take();
  }
  std::string expect_tag(TextPair what = {"une étiquette", "a tag"}) {
    Token t = expect_name(what);
    // Counted in bytes of the source text. Shorter tags are kept as written, without padding.
    if (t.text.size() > 4) fail(t, said(lang_, {"Une étiquette a 4 caractères au plus : « {} »",
                                         "Tags cannot be longer than 4 characters: \"{}\""}, t.str()));
    return t.str();
  }
  std::string expect_script_tag() {
    Token t = expect_name({"une étiquette de script", "a script tag"});
    if (t.text.size() > 4) fail(t, said(lang_, {"Une étiquette a 4 caractères au plus : « {} »",
                                         "Tags cannot be longer than 4 characters: \"{}\""}, t.str()));
    // The default script is upper case and the default language lower case; taking either spelling
    // for the other would quietly name a different tag.
    if (t.text == "dflt") fail(t, said(lang_, {"« dflt » n'est pas une étiquette de script valable ; écrivez « DFLT »",
                                        "\"dflt\" is not a valid script tag; use \"DFLT\" instead"}));
    return t.str();
  }
  std::string expect_language_tag() {
    Token t = expect_name({"une étiquette de langue", "a language tag"});
    if (t.text.size() > 4) fail(t, said(lang_, {"Une étiquette a 4 caractères au plus : « {} »",
                                         "Tags cannot be longer than 4 characters: \"{}\""}, t.str()));
    if (t.text == "DFLT") fail(t, said(lang_, {"« DFLT » n'est pas une étiquette de langue valable ; écrivez « dflt »",
                                        "\"DFLT\" is not a valid language tag; use \"dflt\" instead"}));
    return t.str();
  }
  // A decimal integer (hexadecimal and octal only where `any_radix`).
  int expect_integer(bool any_radix = false, std::int64_t lo = INT32_MIN, std::int64_t hi = INT32_MAX) {
    const Token& t = peek();
    // `t` refers into the lookahead queue, so the range is checked and the message built before
    // take() moves the token out. A literal too long for the lexer to add up is at least 2^40 in
    // size and fails the range test like another large number.
    if (t.kind != TokenKind::number || (!any_radix && t.radix != 10)) fail(t, said(lang_, {"Nombre attendu, trouvé {}",
                                                                                    "Expected a number, got {}"}, describe(t, lang_)));
    if (t.integer < lo || t.integer > hi) {
      fail(t, said(lang_, {"Nombre entre {} et {} attendu, trouvé {}",
                    "Expected a number between {} and {}, got {}"}, std::to_string(lo), std::to_string(hi), t.str()));
    }
    return static_cast<int>(take().integer);
  }
  double expect_real() {
    const Token& t = peek();
    if (t.kind == TokenKind::decimal) return take().real;
    if (t.kind == TokenKind::number && t.radix == 10) {
      // Keeps whole numbers to about 32 bits; fractions pass as they are.
      if (std::llabs(t.integer) > (std::int64_t{1} << 31)) fail(t, said(lang_, {"Nombre hors limites : {}", "Number out of range: {}"}, t.str()));
      return static_cast<double>(take().integer);
    }
    fail(t, said(lang_, {"Nombre attendu, trouvé {}", "Expected a number, got {}"}, describe(t, lang_)));
  }

  // A size: points when written with a fraction, decipoints otherwise.
  double expect_decipoints() {
    // The kind has to be looked at before expect_real takes the token. 10.5 is points and gives
    // 105; 105 is already decipoints and stays 105.
    bool points = peek().kind == TokenKind::decimal;
    double v = expect_real();
    return points ? v * 10 : v;
  }

  // ---- Symbols ----

  std::optional<std::uint32_t> find_class(std::string_view name) const {
    // A name is in one of the two tables at most, since each kind of definition refuses a name the
    // other holds. The result is an index into the document's classes.
    if (auto f = glyph_classes_.find(name); f != glyph_classes_.end()) return f->second;
    auto m = mark_classes_.find(name);
    if (m != mark_classes_.end()) return m->second;
    return std::nullopt;
  }
  const AnchorDefinition* find_anchor(std::string_view name) const {
    for (auto it = anchor_scopes_.rbegin(); it != anchor_scopes_.rend(); ++it) {
      auto f = it->find(name);
      if (f != it->end()) return &f->second;
    }
    return nullptr;
  }
  const ValueRecord* find_value_record(std::string_view name) const {
    // Searched from the innermost scope outward, so a record redefined in a block hides the file's
    // one until the block ends.
    for (auto it = value_scopes_.rbegin(); it != value_scopes_.rend(); ++it) {
      auto f = it->find(name);
      if (f != it->end()) return &f->second;
    }
    return nullptr;
  }
  // Anchors and value records named in a block stay in it; glyph classes are
  // one name space, whichever block defines them (UFOs written from Glyphs
  // sources define a class in one lookup and use it in the next).
  void push_scope() {
    anchor_scopes_.emplace_back();
    value_scopes_.emplace_back();
  }
  void pop_scope() {
    anchor_scopes_.pop_back();
    value_scopes_.pop_back();
  }

  // ---- Glyphs ----

  GlyphName glyph_from(const Token& t) {
    GlyphName g;
    g.range = range_of(t);
    if (t.kind == TokenKind::cid) {
      // The lexer's CID is never negative, so the upper bound is enough. The generated name,
      // cid00042 for 42, lets a CID be handled by name as well.
      if (t.integer > 65535) fail(t, said(lang_, {"CID hors limites : {}", "CID out of range: {}"}, t.str()));
      g.cid = static_cast<int>(t.integer);
      g.name = cid_glyph_name(*g.cid);
    } else {
      g.name = t.text;
    }
    return g;
  }

  bool next_is_glyph() {
    const Token& t = peek();
    return t.kind == TokenKind::cid || t.kind == TokenKind::name;
  }

  ClassReference class_reference(const Token& t) {
    auto index = find_class(t.text);
    if (!index) fail(t, said(lang_, {"Classe de glyphes inconnue @{}", "Unknown glyph class @{}"}, t.str()));
    // The reference keeps the index as well as the name: when a glyph class is defined again
    // later, the new definition gets a new index and this reference still means the old one.
    return ClassReference{t.str(), doc_.classes[*index].mark_class, *index, range_of(t)};
  }

  // Gives the names of a range or refuses the statement. The inline class calls it just for the
  // check and drops the names; it keeps the range's ends.
  std::vector<std::string> expand_range_or_fail(const GlyphName& first, const GlyphName& last, SourceRange range) {
    std::string error;
    std::optional<std::vector<std::string>> names;
    if (first.cid && last.cid) {
      names = expand_cid_range(*first.cid, *last.cid, error, lang_);
    } else if (first.cid || last.cid) {
      error = said(lang_, {"Une plage ne peut mêler un CID et un nom de glyphe", "A range cannot mix a CID and a glyph name"});
    } else {
      names = expand_glyph_range(first.name, last.name, error, lang_);
    }
    if (!names) fail(range, error);
    return *names;
  }

  // Splits a hyphenated name of a class into a range when it is not itself a
  // glyph: against the glyph map when there is one, at its only hyphen
  // otherwise. Returns nullopt to keep it as one name.
  std::optional<GlyphRange> split_hyphenated(const GlyphName& g) {
    // With a map, the name is kept when it is a glyph, and a cut counts when both halves are
    // glyphs; two such cuts are an error. Without one, a-z is cut at its hyphen and marked as
    // guessed, while a-b-c, with two hyphens, stays one name.
    const GlyphMap* map = options_.glyph_map;
    if (map && contains(*map, g.name)) return std::nullopt;
    std::vector<std::size_t> cuts;
    // The bounds leave at least one character on either side of the hyphen.
    for (std::size_t i = 1; i + 1 < g.name.size(); ++i) {
      if (g.name[i] != '-') continue;
      if (map && !(contains(*map, std::string_view(g.name).substr(0, i)) && contains(*map, std::string_view(g.name).substr(i + 1)))) continue;
      cuts.push_back(i);
    }
    if (map) {
      if (cuts.empty()) return std::nullopt;  // an unknown glyph: the validator says so
      if (cuts.size() > 1) fail(g.range, said(lang_, {"Plage de glyphes ambiguë « {} »", "Ambiguous glyph range \"{}\""}, g.name));
    } else {
      // Warned of even when the name is then kept whole, since without a map neither reading can
      // be confirmed.
      warn(g.range, said(lang_, {"Nom de glyphe ambigu, qui ressemble à une plage : « {} »",
                          "Ambiguous glyph name that looks like a range: '{}'"}, g.name));
      if (cuts.size() != 1) return std::nullopt;
    }
    GlyphRange r;
    r.first = GlyphName{g.name.substr(0, cuts[0]), std::nullopt, g.range};
    r.last = GlyphName{g.name.substr(cuts[0] + 1), std::nullopt, g.range};
    r.range = g.range;
    r.guessed = map == nullptr;
    std::string error;
    if (!expand_glyph_range(r.first.name, r.last.name, error, lang_)) {
      // With a map both halves are known glyphs, so a range that cannot be expanded is an error.
      // Without one, the failure shows the guess was wrong: foo-bar differs in more than a letter
      // and stays a name.
      if (map) fail(g.range, error);
      return std::nullopt;
    }
    return r;
  }

  // A range reaches here in three shapes: a - z with spaces is a name, a symbol and a name; a-z is
  // one name token, split by split_hyphenated; \1-\5 is two CIDs around a symbol. An escaped name
  // is not split at its hyphen.
  GlyphClass parse_inline_class() {
    Token open = expect_symbol('[');
    GlyphClass c;
    for (;;) {
      const Token& t = peek();
      if (t.is_symbol(']')) {
        take();
        break;
      }
      if (t.kind == TokenKind::name || t.kind == TokenKind::cid) {
        // Held by value: once taken, the token is gone from the queue that `t` refers into.
        Token first_token = take();
        GlyphName first = glyph_from(first_token);
        if (next_is_symbol('-')) {
          take();
          if (!next_is_glyph()) fail(peek(), said(lang_, {"Nom de glyphe attendu après « - », trouvé {}",
                                                   "Expected a glyph name after '-', got {}"}, describe(peek(), lang_)));
          if ((peek().kind == TokenKind::cid) != (first_token.kind == TokenKind::cid)) {
            fail(peek(), said(lang_, {"Une plage ne peut mêler un CID et un nom de glyphe", "A range cannot mix a CID and a glyph name"}));
          }
          GlyphName last = glyph_from(take());
          GlyphRange r{first, last, false, span_from(first_token)};
          // Checked at once so the error points at the range itself; later uses can then rely on
          // it expanding.
          expand_range_or_fail(r.first, r.last, r.range);
          c.items.emplace_back(std::move(r));
        } else if (first_token.kind == TokenKind::name && !first_token.escaped &&
                   first.name.find('-') != std::string::npos) {
          if (auto r = split_hyphenated(first)) {
            c.items.emplace_back(std::move(*r));
          } else {
            c.items.emplace_back(std::move(first));
          }
        } else {
          c.items.emplace_back(std::move(first));
        }
        continue;
      }
      if (t.kind == TokenKind::glyph_class) {
        c.items.emplace_back(class_reference(take()));
        continue;
      }
      fail(t, said(lang_, {"Nom de glyphe, plage de glyphes ou référence à une classe attendu, trouvé {}",
                    "Expected glyph name, glyph range, or glyph class reference, got {}"}, describe(t, lang_)));
    }
    c.range = span_from(open);
    // Classes made of classes could otherwise double with every definition.
    if (count_of(c) > kMaxClassGlyphs) fail(c.range, too_large_class(lang_));
    return c;
  }

  // `accept_glyph` is false where a class is required: class definitions, the right side of
  // `from`, lookup flag classes and GDEF class lists.
  GlyphSet parse_glyph_set(bool accept_glyph) {
    const Token& t = peek();
    if (t.kind == TokenKind::glyph_class) return class_reference(take());
    if (t.is_symbol('[')) return parse_inline_class();
    if (accept_glyph && (t.kind == TokenKind::name || t.kind == TokenKind::cid)) return glyph_from(take());
    if (accept_glyph) fail(t, said(lang_, {"Glyphe ou classe de glyphes attendu, trouvé {}",
                                    "Expected a glyph or glyph class, got {}"}, describe(t, lang_)));
    fail(t, said(lang_, {"Classe de glyphes attendue, trouvé {}", "Expected a glyph class, got {}"}, describe(t, lang_)));
  }

  GlyphName parse_glyph() {
    if (!next_is_glyph()) fail(peek(), said(lang_, {"Nom de glyphe attendu, trouvé {}", "Expected a glyph name, got {}"}, describe(peek(), lang_)));
    return glyph_from(take());
  }

  // The number of glyphs of a set, without listing them.
  std::size_t count_of(const ClassItem& item) const {
    if (std::holds_alternative<GlyphName>(item)) return 1;
    // For a named class this is its size at the moment; a mark class can still grow through later
    // markClass statements.
    if (const auto* c = std::get_if<ClassReference>(&item)) return doc_.classes[c->index].glyphs.size();
    const auto& r = std::get<GlyphRange>(item);
    // CIDs are counted by subtraction, \10-\19 giving 10; names go through the same shape test as
    // their expansion.
    if (r.first.cid && r.last.cid) return static_cast<std::size_t>(std::max(0, *r.last.cid - *r.first.cid + 1));
    return glyph_range_size(r.first.name, r.last.name).value_or(2);
  }
  std::size_t count_of(const GlyphClass& c) const {
    std::size_t n = 0;
    // Repeats are counted again, so [a a b] has a size of 3.
    for (const auto& i : c.items) n += count_of(i);
    return n;
  }
  std::size_t count_of(const GlyphSet& set) const {
    if (const auto* c = std::get_if<GlyphClass>(&set)) return count_of(*c);
    if (const auto* r = std::get_if<ClassReference>(&set)) return count_of(ClassItem{*r});
    return 1;
  }

  // Whether the size of a set rests on a hyphenated name taken for a range
  // without a glyph map; class sizes are then not compared, as the name may
  // well be one glyph.
  bool guessed_size(const GlyphSet& set) const {
    auto item_guessed = [&](const ClassItem& i) {
      if (const auto* r = std::get_if<GlyphRange>(&i)) return r->guessed;
      // A named class carries the mark from its own definition, so a guess made in one class
      // reaches those built from it.
      if (const auto* c = std::get_if<ClassReference>(&i)) return doc_.classes[c->index].guessed_size;
      return false;
    };
    if (const auto* c = std::get_if<ClassReference>(&set)) return doc_.classes[c->index].guessed_size;
    if (const auto* cls = std::get_if<GlyphClass>(&set)) {
      for (const auto& i : cls->items) {
        if (item_guessed(i)) return true;
      }
    }
    return false;
  }
  static bool is_single_glyph(const GlyphSet& set) { return std::holds_alternative<GlyphName>(set); }

  // ---- Numbers, devices, value records, anchors ----

  Metric parse_metric() {
    Metric m;
    if (next_is_symbol('(')) {
      // A variable value also fills the plain one, with its first master's number, so code that
      // reads just `value` still gets a number.
      m.variable = parse_variable_scalar();
      if (!m.variable->masters.empty()) m.value = m.variable->masters.front().value;
      return m;
    }
    m.value = expect_integer(false, -32768, 65535);
    return m;
  }

  // (wght=200:12 wght=900,wdth=150:22)
  VariableScalar parse_variable_scalar() {
    Token open = expect_symbol('(');
    VariableScalar s;
    // Traced on (wght=200:12 wght=900,wdth=150:22): the lexer gives the name wght, the symbol =,
    // the number 200 and then :12 as one name. That ends a master with one axis; the comma after
    // 900 adds a second axis to the next one, whose value is 22.
    while (!next_is_symbol(')')) {
      VariableScalar::Master master;
      for (;;) {
        Token axis = expect_name({"une étiquette d'axe", "an axis tag"});
        if (axis.text.size() > 4) fail(axis, said(lang_, {"Une étiquette a 4 caractères au plus : « {} »",
                                                   "Tags cannot be longer than 4 characters: \"{}\""}, axis.str()));
        expect_symbol('=');
        double v = expect_real();
        master.location.emplace_back(axis.str(), v);
        if (next_is_symbol(',')) {
          take();
          continue;
        }
        break;
      }
      // ":12" reads as one name, since a colon may start a glyph name.
      const Token& colon = peek();
      if (colon.kind != TokenKind::name || colon.text.empty() || colon.text[0] != ':') {
        fail(colon, said(lang_, {"« : » et une valeur attendus dans une valeur variable, trouvé {}",
                          "Expected ':' and a value in a variable scalar, got {}"}, describe(colon, lang_)));
      }
      Token c = take();
      std::string digits = c.str().substr(1);
      // With a space after the colon the name is the colon alone and the number is the next token.
      if (digits.empty()) {
        master.value = expect_integer(false, -32768, 65535);
      } else {
        // :-5 arrives whole, as a hyphen may continue a name, so the sign is cut off by hand.
        bool negative = digits[0] == '-';
        if (negative) digits.erase(0, 1);
        // Six digits at most keep std::stol in range and still cover the largest value, 65535.
        if (!is_digits(digits) || digits.size() > 6) fail(c, said(lang_, {"Nombre attendu après « : », trouvé « {} »",
                                                                   "Expected a number after ':', got \"{}\""}, c.str()));
        long v = std::stol(digits) * (negative ? -1 : 1);
        if (v < -32768 || v > 65535) fail(c, said(lang_, {"Nombre hors limites : {}", "Number out of range: {}"}, c.str().substr(1)));
        master.value = static_cast<int>(v);
      }
      s.masters.push_back(std::move(master));
      // Caught here, the end is reported as a missing parenthesis; the loop would otherwise
      // complain of a missing axis tag.
      if (peek().kind == TokenKind::end) fail(peek(), said(lang_, {"« ) » attendu pour finir la valeur variable",
                                                            "Expected ')' to end the variable scalar"}));
    }
    take();
    if (s.masters.empty()) fail(span_from(open), said(lang_, {"Une valeur variable demande au moins une valeur",
                                                       "A variable scalar needs at least one value"}));
    return s;
  }

  std::optional<Device> parse_device() {
    expect_symbol('<');
    expect_word("device");
    if (next_is_word("NULL")) {
      take();
      expect_symbol('>');
      // A NULL device gives the same result as none: an empty optional.
      return std::nullopt;
    }
    Device d;
    for (;;) {
      int size = expect_integer(false, 0, 65535);
      // Entries are pairs of size and delta with commas between them; the delta must fit a signed
      // byte.
      int delta = expect_integer(false, -128, 127);
      d.entries.emplace_back(size, delta);
      if (next_is_symbol(',')) {
        take();
        continue;
      }
      break;
    }
    expect_symbol('>');
    return d;
  }

  bool next_is_value() {
    const Token& t = peek();
    // Hexadecimal and octal numbers do not start a value: pos a 010; is refused at the number.
    return (t.kind == TokenKind::number && t.radix == 10) || t.is_symbol('(') || t.is_symbol('<');
  }

  // Accepted forms are -20, <-20>, <NULL>, <NAME>, <1 2 3 4> and the last with four devices after
  // the numbers. The first two mean the same, one advance along the writing direction; in <1 2 3
  // 4> the order is x placement, y placement, x advance, y advance.
  ValueRecord parse_value_record(bool vertical) {
    const Token& first = peek();
    // Copied, because `first` stops being valid at the first take and the range must start here.
    Token start = first;
    ValueRecord v;
    v.vertical = vertical;
    auto set_short = [&](Metric m) {
      v.short_form = true;
      (vertical ? v.y_advance : v.x_advance) = std::move(m);
    };
    if (first.kind == TokenKind::number || first.is_symbol('(')) {
      set_short(parse_metric());
      v.range = span_from(start);
      return v;
    }
    expect_symbol('<');
    if (peek().kind == TokenKind::name) {
      Token name = take();
      if (name.is_word("NULL")) {
        v.null = true;
      } else {
        const ValueRecord* def = find_value_record(name.text);
        if (!def) fail(name, said(lang_, {"valueRecordDef inconnu « {} »", "Unknown valueRecordDef \"{}\""}, name.str()));
        // Copies the whole definition, so a short one keeps the direction it was defined with,
        // whatever `vertical` says here. The range is then set to this use.
        v = *def;
        v.name = name.str();
      }
      expect_symbol('>');
      v.range = span_from(start);
      return v;
    }
    // One number is not yet decisive: a closing bracket makes it the short form, otherwise it is
    // the first of four.
    Metric a = parse_metric();
    if (next_is_symbol('>')) {
      take();
      set_short(std::move(a));
      v.range = span_from(start);
      return v;
    }
    v.x_placement = std::move(a);
    v.y_placement = parse_metric();
    v.x_advance = parse_metric();
    v.y_advance = parse_metric();
    if (next_is_symbol('<')) {
      // Once one device is given all four must be, with <device NULL> for those not wanted.
      v.x_placement_device = parse_device();
      v.y_placement_device = parse_device();
      v.x_advance_device = parse_device();
      v.y_advance_device = parse_device();
    }
    expect_symbol('>');
    v.range = span_from(start);
    return v;
  }

  Anchor parse_anchor() {
    Token open = expect_symbol('<');
    expect_word("anchor");
    Anchor a;
    if (peek().kind == TokenKind::name) {
      Token name = take();
      if (name.is_word("NULL")) {
        a.null = true;
      } else {
        const AnchorDefinition* def = find_anchor(name.text);
        if (!def) fail(name, said(lang_, {"Ancre inconnue « {} »", "Unknown anchor \"{}\""}, name.str()));
        // The definition's numbers are copied in, so a later anchorDef of the same name does not
        // change this anchor.
        a.x.value = def->x;
        a.y.value = def->y;
        a.contour_point = def->contour_point;
        a.name = name.str();
      }
      expect_symbol('>');
      a.range = span_from(open);
      return a;
    }
    a.x = parse_metric();
    a.y = parse_metric();
    if (next_is_word("contourpoint")) {
      take();
      a.contour_point = expect_integer(false, 0, 65535);
    }
    if (next_is_symbol('<')) {
      // Devices come as a pair, x then y.
      a.x_device = parse_device();
      a.y_device = parse_device();
    }
    expect_symbol('>');
    a.range = span_from(open);
    return a;
  }

  // ---- Top level ----

  void parse_top_level() {
    Statements& out = doc_.statements;
    for (;;) {
      const Token& t = peek();
      // After the peek that gathered them, and before the end test, so comments at the end of the
      // file are kept too.
      flush_comments(out);
      if (t.kind == TokenKind::end) break;
      const std::size_t start = ts_.taken();
      try {
        parse_top_statement(out);
      } catch (const SyntaxError&) {
        recover(start);
        // A stray closing brace at the top level would stop recovery for good.
        if (next_is_symbol('}')) {
          report(Severity::error, range_of(peek()), said(lang_, {"« }} » inattendu", "Unexpected '}}'"}));
          take();
        }
      }
    }
  }

  void parse_top_statement(Statements& out) {
    const Token& t = peek();
    // A copy for the statement's range: `t` is lost as soon as a token is taken.
    Token start = t;
    // Also met after include(...); as the semicolon stays behind in the including file.
    if (t.is_symbol(';')) {
      take();
      return;
    }
    if (t.kind == TokenKind::glyph_class) {
      out.push_back(parse_class_definition());
      return;
    }
    if (t.is_word("languagesystem")) {
      take();
      LanguageSystem ls;
      ls.script = expect_script_tag();
      ls.language = expect_language_tag();
      expect_symbol(';');
      out.push_back({std::move(ls), span_from(start)});
      return;
    }
    if (t.is_word("feature")) {
      out.push_back(parse_feature_block());
      return;
    }
    if (t.is_word("variation")) {
      out.push_back(parse_variation_block());
      return;
    }
    if (t.is_word("lookup")) {
      BlockContext ctx;
      ctx.kind = BlockKind::lookup;
      Statement s = parse_lookup(ctx, /*standalone=*/true);
      out.push_back(std::move(s));
      return;
    }
    if (t.is_word("markClass")) {
      out.push_back(parse_mark_class());
      return;
    }
    if (t.is_word("anchorDef")) {
      out.push_back(parse_anchor_definition());
      return;
    }
    if (t.is_word("valueRecordDef")) {
      out.push_back(parse_value_record_definition(false));
      return;
    }
    if (t.is_word("table")) {
      out.push_back(parse_table());
      return;
    }
    if (t.is_word("conditionset")) {
      out.push_back(parse_condition_set());
      return;
    }
    if (t.is_word("anon") || t.is_word("anonymous")) {
      out.push_back(parse_anonymous());
      return;
    }
    fail(t, said(lang_, {"feature, languagesystem, lookup, markClass, table ou définition de classe de glyphes attendu, trouvé {}",
                  "Expected feature, languagesystem, lookup, markClass, table, or glyph class definition, got {}"}, describe(t, lang_)));
  }

  Statement parse_class_definition() {
    Token name = take();
    if (name.text.size() > 63) fail(name, said(lang_, {"Un nom de classe de glyphes a 63 caractères au plus",
                                                "Glyph class names must not be longer than 63 characters"}));
    if (mark_classes_.count(name.text)) fail(name, said(lang_, {"@{} est déjà définie comme classe de marques",
                                                         "@{} is already defined as a mark class"}, name.str()));
    expect_symbol('=');
    // Read before the name is registered: in @a = [@a b]; the inner @a is the earlier definition.
    GlyphSet glyphs = parse_glyph_set(false);
    expect_symbol(';');
    // The class is stored as a flat list of glyphs, next to the statement that keeps it as
    // written. guessed_size records whether that list rests on a guess, for size checks on classes
    // that use it.
    NamedClass nc{name.str(), false, guessed_size(glyphs), glyphs_of(glyphs, doc_), span_from(name)};
    auto index = static_cast<std::uint32_t>(doc_.classes.size());
    doc_.classes.push_back(std::move(nc));
    // A redefinition points the name at the new entry; the old one stays in the list for the
    // references that hold its index.
    glyph_classes_[name.str()] = index;
    return {GlyphClassDefinition{name.str(), std::move(glyphs)}, span_from(name)};
  }

  Statement parse_mark_class() {
    Token start = take();
    GlyphSet glyphs = parse_glyph_set(true);
    Anchor anchor = parse_anchor();
    if (anchor.null) fail(anchor.range, said(lang_, {"Une classe de marques demande une ancre, pas <anchor NULL>",
                                              "A mark class needs an anchor, not <anchor NULL>"}));
    if (peek().kind != TokenKind::glyph_class) fail(peek(), said(lang_, {"Nom de classe de marques attendu, trouvé {}",
                                                                  "Expected a mark class name, got {}"}, describe(peek(), lang_)));
    Token name = take();
    if (glyph_classes_.count(name.text)) fail(name, said(lang_, {"@{} est déjà définie comme classe de glyphes",
                                                          "@{} is already defined as a glyph class"}, name.str()));
    auto it = mark_classes_.find(name.text);
    // A separate list, made before the append below, so a class given as its own member adds the
    // glyphs it has now.
    std::vector<GlyphName> members = glyphs_of(glyphs, doc_);
    if (it == mark_classes_.end()) {
      auto index = static_cast<std::uint32_t>(doc_.classes.size());
      doc_.classes.push_back(NamedClass{name.str(), true, false, std::move(members), range_of(name)});
      mark_classes_[name.str()] = index;
    } else {
      // Statements with the same class name add up into one class, and the size limit applies to
      // the sum.
      auto& list = doc_.classes[it->second].glyphs;
      if (list.size() + members.size() > kMaxClassGlyphs) fail(name, too_large_class(lang_));
      list.insert(list.end(), members.begin(), members.end());
    }
    expect_symbol(';');
    return {MarkClassDefinition{std::move(glyphs), std::make_shared<const Anchor>(std::move(anchor)), name.str()},
            span_from(start)};
  }

  Statement parse_anchor_definition() {
    Token start = take();
    AnchorDefinition a;
    a.x = expect_integer(false, -32768, 32767);
    a.y = expect_integer(false, -32768, 32767);
    if (next_is_word("contourpoint")) {
      take();
      a.contour_point = expect_integer(false, 0, 65535);
    }
    a.name = expect_name({"un nom d'ancre", "an anchor name"}).text;
    expect_symbol(';');
    // Stored before the node is moved into the statement on the next line.
    anchor_scopes_.back()[a.name] = a;
    return {std::move(a), span_from(start)};
  }

  // `vertical` decides where a short value goes. At the top level it is false; inside a block it
  // follows the feature.
  Statement parse_value_record_definition(bool vertical) {
    Token start = take();
    ValueRecord v = parse_value_record(vertical);
    Token name = expect_name({"un nom de valeur", "a value record name"});
    expect_symbol(';');
    // The name is bound after the semicolon, so a broken definition defines nothing, and the
    // record is copied before `v` is moved away.
    value_scopes_.back()[name.str()] = v;
    return {ValueRecordDefinition{name.str(), std::make_shared<const ValueRecord>(std::move(v))}, span_from(start)};
  }

  Statement parse_anonymous() {
    Token start = take();
    AnonymousBlock a;
    a.tag = expect_tag();
    expect_symbol('{');
    // From the brace on, the lexer reads raw text, so nothing may be peeked between the two calls.
    // On failure it has recorded the error itself; throwing directly avoids a second one.
    if (!ts_.anonymous_block(a.tag, a.content)) throw SyntaxError{};
    return {std::move(a), span_from(start)};
  }

  Statement parse_condition_set() {
    Token start = take();
    ConditionSet cs;
    cs.name = expect_name({"un nom de jeu de conditions", "a condition set name"}).text;
    expect_symbol('{');
    while (!next_is_symbol('}')) {
      ConditionSet::Condition c;
      Token axis = expect_name({"une étiquette d'axe", "an axis tag"});
      if (axis.text.size() > 4) fail(axis, said(lang_, {"Une étiquette a 4 caractères au plus : « {} »",
                                                 "Tags cannot be longer than 4 characters: \"{}\""}, axis.str()));
      c.axis = axis.str();
      // For instance wght 400 700; gives a minimum of 400 and a maximum of 700.
      c.minimum = expect_real();
      c.maximum = expect_real();
      expect_symbol(';');
      cs.conditions.push_back(std::move(c));
    }
    take();
    close_block_name(cs.name);
    // Known from here on: a variation block can name just those sets that come before it.
    condition_sets_.insert(cs.name);
    return {std::move(cs), span_from(start)};
  }

  // "} NAME;" after a block; the brace is already taken.
  void close_block_name(const std::string& name) {
    const Token& t = peek();
    // The text is compared without regard to a leading backslash. On a mismatch the brace is
    // already taken, so recover skips the wrong name and its semicolon, and the block is not
    // added.
    if (t.kind != TokenKind::name || t.text != name) fail(t, said(lang_, {"« {} » attendu, trouvé {}",
                                                                   "Expected \"{}\", got {}"}, name, describe(t, lang_)));
    take();
    expect_symbol(';');
  }

  // ---- Features, lookups, variations ----

  Statement parse_feature_block() {
    Token start = take();
    FeatureBlock f;
    f.tag = expect_tag({"une étiquette de fonctionnalité", "a feature tag"});
    parse_feature_body(f.tag, f.use_extension, f.statements);
    return {std::move(f), span_from(start)};
  }

  // [useExtension] { ... } TAG;  — what feature and variation blocks share.
  void parse_feature_body(const std::string& tag, bool& use_extension, Statements& statements) {
    if (next_is_word("useExtension")) {
      take();
      use_extension = true;
    }
    expect_symbol('{');
    BlockContext ctx;
    ctx.kind = BlockKind::feature;
    ctx.feature_tag = tag;
    ctx.vertical = is_vertical_feature(tag);
    // Errors in single statements are dealt with inside the body, so one bad rule does not cost
    // the whole feature.
    parse_block_body(statements, ctx);
    close_block_name(tag);
  }

  Statement parse_variation_block() {
    Token start = take();
    VariationBlock v;
    v.tag = expect_tag({"une étiquette de fonctionnalité", "a feature tag"});
    Token cs = expect_name({"un nom de jeu de conditions", "a condition set name"});
    if (!condition_sets_.count(cs.text)) fail(cs, said(lang_, {"Jeu de conditions inconnu « {} »", "Unknown condition set \"{}\""}, cs.str()));
    v.condition_set = cs.str();
    parse_feature_body(v.tag, v.use_extension, v.statements);
    return {std::move(v), span_from(start)};
  }

  // lookup NAME [useExtension] { ... } NAME;   or, inside a feature, lookup NAME;
  Statement parse_lookup(const BlockContext& outer, bool standalone) {
    Token start = take();
    Token name = expect_name({"un nom de lookup", "a lookup name"});
    // A semicolon right after the name makes this a reference, for which the lookup must already
    // be complete.
    if (next_is_symbol(';')) {
      if (standalone) fail(name, said(lang_, {"Une référence à un lookup n'est permise que dans un bloc feature ou lookup",
                                       "A lookup reference is only allowed inside a feature or lookup block"}));
      take();
      if (!lookups_.count(name.text)) fail(name, said(lang_, {"Lookup inconnu « {} »", "Unknown lookup \"{}\""}, name.str()));
      return {LookupReference{name.str()}, span_from(start)};
    }
    LookupBlock l;
    l.name = name.str();
    if (next_is_word("useExtension")) {
      take();
      l.use_extension = true;
    }
    if (!next_is_symbol('{')) fail(peek(), said(lang_, {"« {{ » ou « ; » attendu après le nom du lookup, trouvé {}",
                                                 "Expected '{{' or ';' after the lookup name, got {}"}, describe(peek(), lang_)));
    // This check and the two after it run while the opening brace is still ahead. recover then
    // sees it, counts it and skips the whole block; with the brace taken first, the block's
    // statements would be read as if they stood outside.
    if (!standalone && outer.in_lookup) fail(start, said(lang_, {"Un bloc lookup ne peut être défini dans un autre bloc lookup",
                                                          "A lookup block cannot be defined inside another lookup block"}));
    if (!standalone && outer.feature_tag == "aalt") fail(start, said(lang_, {"Un bloc lookup ne peut être placé dans une fonctionnalité « aalt »",
                                                                      "Lookup blocks cannot be placed inside 'aalt' features"}));
    if (lookups_.count(l.name)) fail(name, said(lang_, {"Le lookup « {} » est déjà défini", "Lookup \"{}\" has already been defined"}, l.name));
    take();
    // A nested lookup keeps the feature's tag and direction; a standalone one clears the tag,
    // which is what forbids script and language in it.
    BlockContext ctx = outer;
    ctx.kind = BlockKind::lookup;
    ctx.in_lookup = true;
    if (standalone) ctx.feature_tag.clear();
    parse_block_body(l.statements, ctx);
    close_block_name(l.name);
    // Defined once the block is read: a lookup cannot refer to itself.
    lookups_.insert(l.name);
    return {std::move(l), span_from(start)};
  }

  // Statements up to the closing brace, which is taken.
  void parse_block_body(Statements& out, const BlockContext& ctx) {
    // Generated blocks hold thousands of rules: room for them at once rather
    // than moving the statements at every growth.
    out.reserve(out.size() + std::min<std::size_t>(ts_.statements_hint(), std::size_t{1} << 16));
    push_scope();
    for (;;) {
      const Token& t = peek();
      // Comments go into the list of the block they stand in, since the first peek after its
      // opening brace happens here.
      flush_comments(out);
      if (t.kind == TokenKind::end) {
        // The throw would leave this block's names in scope, so they are dropped first. When
        // blocks are nested, the end is reported again for the outer one.
        pop_scope();
        fail(t, said(lang_, {"« }} » attendu pour finir le bloc, trouvé {}", "Expected '}}' to end the block, got {}"}, describe(t, lang_)));
      }
      if (t.is_symbol('}')) {
        take();
        break;
      }
      const std::size_t start = ts_.taken();
      try {
        parse_block_statement(out, ctx);
      } catch (const SyntaxError&) {
        // One refused statement is skipped and the block goes on, with what came before it kept.
        recover(start);
      }
    }
    pop_scope();
  }

  void parse_block_statement(Statements& out, const BlockContext& ctx) {
    const Token& t = peek();
    Token start = t;
    // True for a lookup outside a feature; one nested in a feature carries that feature's tag.
    const bool standalone_lookup = ctx.in_lookup && ctx.feature_tag.empty();
    if (t.is_symbol(';')) {
      take();
      return;
    }
    if (t.kind == TokenKind::glyph_class) {
      out.push_back(parse_class_definition());
      return;
    }
    // Statements begin with plain keywords, so an escaped name, which is read as a glyph, cannot
    // start one.
    if (t.kind != TokenKind::name || t.escaped) {
      fail(t, said(lang_, {"Définition de classe de glyphes ou instruction attendue, trouvé {}",
                    "Expected glyph class definition or statement, got {}"}, describe(t, lang_)));
    }
    // The view is of the source text, not of the token, so it stays good after the take() calls
    // below, where `t` does not.
    const std::string_view w = t.text;
    if (w == "sub" || w == "substitute" || w == "rsub" || w == "reversesub") {
      out.push_back(parse_substitute(ctx));
      return;
    }
    if (w == "pos" || w == "position" || w == "enum" || w == "enumerate") {
      out.push_back(parse_position(ctx));
      return;
    }
    if (w == "ignore") {
      out.push_back(parse_ignore(ctx));
      return;
    }
    if (w == "lookup") {
      out.push_back(parse_lookup(ctx, false));
      return;
    }
    if (w == "lookupflag") {
      out.push_back(parse_lookup_flag());
      return;
    }
    if (w == "script") {
      take();
      // The keyword is taken first and the complaint follows, so recovery starts past it and runs
      // to the statement's semicolon.
      if (standalone_lookup) fail(start, said(lang_, {"« script » n'est pas permis dans un bloc lookup autonome",
                                               "\"script\" is not allowed inside a standalone lookup block"}));
      if (ctx.feature_tag == "aalt") fail(start, said(lang_, {"Les instructions script ne sont pas permises dans « feature aalt »",
                                                       "Script statements are not allowed within \"feature aalt\""}));
      if (ctx.feature_tag == "size") fail(start, said(lang_, {"Les instructions script ne sont pas permises dans « feature size »",
                                                       "Script statements are not allowed within \"feature size\""}));
      Script s{expect_script_tag()};
      expect_symbol(';');
      out.push_back({std::move(s), span_from(start)});
      return;
    }
    if (w == "language") {
      take();
      if (standalone_lookup) fail(start, said(lang_, {"« language » n'est pas permis dans un bloc lookup autonome",
                                               "\"language\" is not allowed inside a standalone lookup block"}));
      if (ctx.feature_tag == "aalt") fail(start, said(lang_, {"Les instructions language ne sont pas permises dans « feature aalt »",
                                                       "Language statements are not allowed within \"feature aalt\""}));
      if (ctx.feature_tag == "size") fail(start, said(lang_, {"Les instructions language ne sont pas permises dans « feature size »",
                                                       "Language statements are not allowed within \"feature size\""}));
      Language l;
      l.tag = expect_language_tag();
      // Two spellings of either option are read. exclude_dflt clears the field, while include_dflt
      // leaves the node as it was made.
      if (next_is_word("exclude_dflt") || next_is_word("excludeDFLT")) {
        take();
        l.include_default = false;
      } else if (next_is_word("include_dflt") || next_is_word("includeDFLT")) {
        take();
      }
      if (next_is_word("required")) {
        take();
        l.required = true;
      }
      expect_symbol(';');
      out.push_back({std::move(l), span_from(start)});
      return;
    }
    if (w == "subtable") {
      take();
      expect_symbol(';');
      out.push_back({SubtableBreak{}, span_from(start)});
      return;
    }
    if (w == "markClass") {
      out.push_back(parse_mark_class());
      return;
    }
    if (w == "valueRecordDef") {
      out.push_back(parse_value_record_definition(ctx.vertical));
      return;
    }
    if (w == "feature") {
      take();
      if (ctx.feature_tag != "aalt" || ctx.in_lookup) {
        fail(start, said(lang_, {"Les références à une fonctionnalité ne sont permises que dans « feature aalt »",
                          "Feature references are only allowed inside \"feature aalt\""}));
      }
      FeatureReference r{expect_tag({"une étiquette de fonctionnalité", "a feature tag"})};
      expect_symbol(';');
      out.push_back({std::move(r), span_from(start)});
      return;
    }
    if (w == "parameters") {
      take();
      // A lookup nested in a feature still carries its tag, so in_lookup has to be tested as well.
      if (ctx.feature_tag != "size" || ctx.in_lookup) fail(start, said(lang_, {"« parameters » n'est permis que dans « feature size »",
                                                                        "\"parameters\" is only allowed in \"feature size\""}));
      SizeParameters p;
      // parameters 10.0 1 80 139; gives a design size of 100, subfamily 1 and a range of 80 to
      // 139, in decipoints.
      p.design_size = expect_decipoints();
      p.subfamily_id = expect_integer(false, 0, 65535);
      if (!next_is_symbol(';')) {
        double lo = expect_decipoints();
        double hi = expect_decipoints();
        p.range = std::make_pair(lo, hi);
      }
      expect_symbol(';');
      out.push_back({std::move(p), span_from(start)});
      return;
    }
    if (w == "sizemenuname") {
      take();
      if (ctx.feature_tag != "size" || ctx.in_lookup) {
        fail(start, said(lang_, {"« sizemenuname » n'est permis que dans « feature size »",
                          "\"sizemenuname\" is only allowed in \"feature size\""}));
      }
      // parse_name_string takes the closing semicolon, so none is expected here.
      SizeMenuName m{parse_name_string(start)};
      out.push_back({std::move(m), span_from(start)});
      return;
    }
    if (w == "featureNames") {
      take();
      const std::string& tag = ctx.feature_tag;
      // The length is tested before substr(2), which throws std::out_of_range on a tag of one
      // character.
      if (ctx.in_lookup || tag.size() != 4 || tag.compare(0, 2, "ss") != 0 || !is_digits(tag.substr(2))) {
        fail(start, said(lang_, {"« featureNames » n'est permis que dans les jeux stylistiques (ss01 à ss20)",
                          "\"featureNames\" is only allowed in stylistic set features (ss01 to ss20)"}));
      }
      FeatureNames names;
      expect_symbol('{');
      while (!next_is_symbol('}')) {
        Token n = expect_word("name");
        names.names.push_back(parse_name_string(n));
      }
      take();
      expect_symbol(';');
      out.push_back({std::move(names), span_from(start)});
      return;
    }
    if (w == "cvParameters") {
      take();
      const std::string& tag = ctx.feature_tag;
      // Same shape test as for the stylistic sets: cv and two digits.
      if (ctx.in_lookup || tag.size() != 4 || tag.compare(0, 2, "cv") != 0 || !is_digits(tag.substr(2))) {
        fail(start, said(lang_, {"« cvParameters » n'est permis que dans les variantes de caractère (cv01 à cv99)",
                          "\"cvParameters\" is only allowed in character variant features (cv01 to cv99)"}));
      }
      // `start` is the keyword already taken; the entries up to the closing semicolon are read
      // there.
      out.push_back(parse_cv_parameters(start));
      return;
    }
    fail(t, said(lang_, {"Définition de classe de glyphes ou instruction attendue, trouvé {}",
                  "Expected glyph class definition or statement, got {}"}, describe(t, lang_)));
  }

  // name [platform [encoding language]] "text"; after the keyword.
  NameString parse_name_string(const Token& keyword) {
    // Forms read here are "text", 3 "text" and 3 1 0x409 "text"; the numbers may be hexadecimal,
    // so 0x409 is 1033. Encoding and language come together or not at all. The closing semicolon
    // is taken too.
    NameString n;
    if (peek().kind == TokenKind::number) {
      n.explicit_platform = true;
      Token p = peek();
      n.platform_id = expect_integer(true, 0, 65535);
      if (n.platform_id != 1 && n.platform_id != 3) fail(p, said(lang_, {"Identifiant de plateforme 1 ou 3 attendu, trouvé {}",
                                                                  "Expected platform id 1 or 3, got {}"}, p.str()));
      // For platform 1 the two ids become 0 unless given, replacing what the node starts with.
      if (n.platform_id == 1) {
        n.encoding_id = 0;
        n.language_id = 0;
      }
      if (peek().kind == TokenKind::number) {
        n.encoding_id = expect_integer(true, 0, 65535);
        n.language_id = expect_integer(true, 0, 65535);
      }
    }
    if (peek().kind != TokenKind::string) fail(peek(), said(lang_, {"Chaîne attendue, trouvé {}", "Expected a string, got {}"}, describe(peek(), lang_)));
    Token s = take();
    // The escapes stay in the text as written; the check that follows just warns about them.
    n.text = s.str();
    n.range = range_of(s);
    check_name_escapes(n, s);
    expect_symbol(';');
    return n;
  }

  // A backslash not followed by the escape's hexadecimal digits stands for
  // itself, as the usual compilers read it; say so, as it is rarely meant.
  void check_name_escapes(const NameString& n, const Token& s) {
    // Platform 1 text is escaped with two digits, as in \8e, other text with four, as in \00e9.
    const std::size_t digits = n.platform_id == 1 ? 2 : 4;
    for (std::size_t i = 0; i < n.text.size(); ++i) {
      if (n.text[i] != '\\') continue;
      std::size_t k = 0;
      while (k < digits && i + 1 + k < n.text.size() && std::isxdigit(static_cast<unsigned char>(n.text[i + 1 + k]))) ++k;
      // On \00e9t with four digits, k reaches 4 and the index jumps over them to the t; on \00g, k
      // stops at 2 and the warning is given, once per string.
      if (k != digits) {
        warn(range_of(s), said(lang_, {"Une barre oblique inverse de ce nom n'est pas suivie de {} chiffres hexadécimaux et reste telle quelle",
                                "A backslash in this naming string is not followed by {} hexadecimal digits and is kept as it stands"}, std::to_string(digits)));
        return;
      }
      i += digits;
    }
  }

  Statement parse_cv_parameters(const Token& start) {
    CvParameters cv;
    expect_symbol('{');
    while (!next_is_symbol('}')) {
      Token key = expect_name({"une entrée de cvParameters", "a cvParameters entry"});
      if (key.text == "Character") {
        // A code point, which may be written in hexadecimal, up to the last one of Unicode.
        cv.characters.push_back(static_cast<std::uint32_t>(expect_integer(true, 0, 0x10FFFF)));
        expect_symbol(';');
        continue;
      }
      // Points at the list that the names below go into. For ParamUILabelNameID a new inner list
      // is added each time, so repeated blocks stay apart; the pointer holds because no other
      // label is added while this block is read.
      std::vector<NameString>* target = nullptr;
      if (key.text == "FeatUILabelNameID") target = &cv.label;
      else if (key.text == "FeatUITooltipTextNameID") target = &cv.tooltip;
      else if (key.text == "SampleTextNameID") target = &cv.sample_text;
      else if (key.text == "ParamUILabelNameID") target = &cv.parameter_labels.emplace_back();
      else fail(key, said(lang_, {"FeatUILabelNameID, FeatUITooltipTextNameID, SampleTextNameID, ParamUILabelNameID ou Character attendu, trouvé {}",
                           "Expected FeatUILabelNameID, FeatUITooltipTextNameID, SampleTextNameID, ParamUILabelNameID or Character, got {}"}, describe(key, lang_)));
      expect_symbol('{');
      while (!next_is_symbol('}')) {
        Token n = expect_word("name");
        target->push_back(parse_name_string(n));
      }
      take();
      expect_symbol(';');
    }
    take();
    expect_symbol(';');
    return {std::move(cv), span_from(start)};
  }

  Statement parse_lookup_flag() {
    Token start = take();
    LookupFlag f;
    // A number stands for the flag word itself and cannot be mixed with flag names.
    if (peek().kind == TokenKind::number) {
      f.flags = static_cast<std::uint16_t>(expect_integer(false, 0, 65535));
      f.numeric = true;
      expect_symbol(';');
      return {std::move(f), span_from(start)};
    }
    struct Word {
      const char* name;
      std::uint16_t bit;
    };
    static constexpr Word words[] = {{"RightToLeft", lookup_flag::right_to_left},
                                     {"IgnoreBaseGlyphs", lookup_flag::ignore_base_glyphs},
                                     {"IgnoreLigatures", lookup_flag::ignore_ligatures},
                                     {"IgnoreMarks", lookup_flag::ignore_marks}};
    bool any = false;
    while (!next_is_symbol(';')) {
      Token w = expect_name({"un drapeau de lookup", "a lookup flag"});
      any = true;
      if (w.text == "MarkAttachmentType") {
        if (f.mark_attachment) fail(w, said(lang_, {"MarkAttachmentType ne peut être donné qu'une fois",
                                             "MarkAttachmentType can be specified only once"}));
        // MarkAttachmentType keeps its class in a field of its own and sets no bit here, unlike
        // UseMarkFilteringSet, which does both.
        f.mark_attachment = parse_glyph_set(false);
        continue;
      }
      if (w.text == "UseMarkFilteringSet") {
        if (f.mark_filtering) fail(w, said(lang_, {"UseMarkFilteringSet ne peut être donné qu'une fois",
                                            "UseMarkFilteringSet can be specified only once"}));
        f.mark_filtering = parse_glyph_set(false);
        f.flags |= lookup_flag::use_mark_filtering_set;
        continue;
      }
      const Word* found = nullptr;
      for (const Word& candidate : words) {
        if (w.text == candidate.name) found = &candidate;
      }
      if (!found) fail(w, said(lang_, {"Drapeau de lookup inconnu « {} »", "Unknown lookup flag \"{}\""}, w.str()));
      // A repeated flag is found by its bit already being set.
      if (f.flags & found->bit) fail(w, said(lang_, {"{} ne peut être donné qu'une fois", "{} can be specified only once"}, w.str()));
      f.flags |= found->bit;
    }
    // lookupflag; alone is refused; a flag word of zero is written lookupflag 0;
    if (!any) fail(peek(), said(lang_, {"lookupflag demande une valeur", "lookupflag must have a value"}));
    take();
    return {std::move(f), span_from(start)};
  }

  // ---- Rules ----

  bool next_starts_glyph_set() {
    const Token& t = peek();
    if (t.kind == TokenKind::glyph_class || t.kind == TokenKind::cid || t.is_symbol('[')) return true;
    if (t.kind != TokenKind::name) return false;
    // \by is a glyph called by, while the bare words by, from and lookup end the pattern.
    if (t.escaped) return true;
    return t.text != "by" && t.text != "from" && t.text != "lookup";
  }

  // Reads glyph sets up to by, from, a semicolon or whatever else cannot start one. After a set
  // may come the quote mark, then a value where allowed, then lookups, in that order.
  Pattern parse_pattern(bool allow_values, bool vertical) {
    Pattern p;
    while (next_starts_glyph_set()) {
      p.glyphs.push_back(parse_glyph_set(true));
      bool marked = false;
      if (next_is_symbol('\'')) {
        take();
        marked = true;
        p.has_marks = true;
      }
      if (marked) {
        // For a b' c the list grows to two entries, false and true; c gets none and is_marked says
        // false for it.
        p.marked.resize(p.glyphs.size());
        p.marked.back() = true;
      }
      if (allow_values) {
        // An entry is added for each glyph, with or without a value, so indexes in `values` match
        // those in `glyphs`.
        std::optional<ValueRecord>& value = p.values.emplace_back();
        if (next_is_value()) {
          value = parse_value_record(vertical);
          p.has_values = true;
        }
      }
      while (next_is_word("lookup")) {
        Token kw = take();
        if (!marked) fail(kw, said(lang_, {"Les lookups ne peuvent suivre que des glyphes marqués", "Lookups can only follow marked glyphs"}));
        Token name = expect_name({"un nom de lookup", "a lookup name"});
        if (!lookups_.count(name.text)) fail(name, said(lang_, {"Lookup inconnu « {} »", "Unknown lookup \"{}\""}, name.str()));
        // Resizing fills in empty lists for glyphs passed over; a glyph may add several names to
        // its own list.
        p.lookups.resize(p.glyphs.size());
        p.lookups.back().push_back(name.str());
        p.has_lookups = true;
      }
    }
    return p;
  }

  // Splits a pattern at its run of marked glyphs; without marks the whole
  // pattern is the input.
  RuleContext split_context(Pattern& p, const Token& at) {
    // For a b' c' d the prefix is a, the input b c and the suffix d. The glyph sets are moved out
    // of the pattern, so anything computed from p.glyphs must be computed before this call.
    RuleContext c;
    if (!p.has_marks) {
      c.input = std::move(p.glyphs);
      return c;
    }
    // has_marks guarantees a marked glyph, so both searches stop within the pattern.
    std::size_t first = 0, last = p.glyphs.size();
    while (!p.is_marked(first)) ++first;
    while (!p.is_marked(last - 1)) --last;
    for (std::size_t i = first; i < last; ++i) {
      // An unmarked glyph between marked ones, as in a' b c', would make two runs.
      if (!p.is_marked(i)) {
        fail(at, said(lang_, {"Suite cible contextuelle non prise en charge : une seule suite de glyphes ou classes marqués (') est permise",
                       "Unsupported contextual target sequence: at most one run of marked (') glyph/class names allowed"}));
      }
    }
    for (std::size_t i = 0; i < p.glyphs.size(); ++i) {
      (i < first ? c.prefix : i < last ? c.input : c.suffix).push_back(std::move(p.glyphs[i]));
    }
    return c;
  }

  // One list per marked glyph, empty where it has no lookup, so the result lines up with the input
  // that split_context makes. It needs the pattern unsplit.
  std::vector<std::vector<std::string>> marked_lookups(const Pattern& p) {
    std::vector<std::vector<std::string>> out;
    for (std::size_t i = 0; i < p.glyphs.size(); ++i) {
      if (p.is_marked(i)) out.push_back(i < p.lookups.size() ? p.lookups[i] : std::vector<std::string>());
    }
    return out;
  }

  // Reads one substitution and picks the rule type from its shape: reverse keyword, from, no
  // replacement, NULL, one for one, one for several, several for one. The order of the tests
  // matters, as the later ones rely on the earlier ones having returned.
  Statement parse_substitute(const BlockContext& ctx) {
    Token start = take();
    const bool reverse = start.text == "rsub" || start.text == "reversesub";
    Pattern p = parse_pattern(false, false);
    if (p.glyphs.empty()) fail(peek(), said(lang_, {"Glyphe ou classe de glyphes attendu, trouvé {}",
                                             "Expected a glyph or glyph class, got {}"}, describe(peek(), lang_)));
    std::vector<GlyphSet> replacement;
    bool by = false, from = false, null = false;
    if (next_is_word("by")) {
      take();
      by = true;
      // Tested before the glyph sets, since NULL is a name token and would be read as a glyph.
      if (next_is_word("NULL")) {
        take();
        null = true;
      } else {
        while (next_starts_glyph_set()) replacement.push_back(parse_glyph_set(true));
        if (replacement.empty()) fail(peek(), said(lang_, {"Glyphe ou classe de glyphes attendu après « by », trouvé {}",
                                                    "Expected a glyph or glyph class after \"by\", got {}"}, describe(peek(), lang_)));
      }
    } else if (next_is_word("from")) {
      take();
      from = true;
      replacement.push_back(parse_glyph_set(false));
    }
    // The statement is complete from here, so a check that fails below does not make recover skip
    // anything further.
    expect_symbol(';');
    const bool chained = p.has_marks;
    // Taken before split_context, which moves the glyph sets away; without marks it empties
    // p.glyphs, and the count below would be zero.
    auto lookups = marked_lookups(p);
    const std::size_t input_count = [&] {
      std::size_t n = 0;
      for (bool m : p.marked) n += m;
      return chained ? n : p.glyphs.size();
    }();
    if (p.has_lookups && (by || from)) fail(start, said(lang_, {"Une substitution ne peut avoir à la fois des lookups explicites et « by »/« from »",
                                                         "A substitution cannot have both explicit lookups and \"by\"/\"from\""}));
    RuleContext context = split_context(p, start);

    if (reverse) {
      if (p.has_lookups) fail(start, said(lang_, {"Les substitutions chaînées inverses ne prennent pas de lookups explicites",
                                           "Reverse chaining substitutions do not take explicit lookups"}));
      if (!by || null || replacement.size() != 1) {
        fail(start, said(lang_, {"Les substitutions chaînées inverses demandent « by » et un glyphe ou une classe de glyphes",
                          "Reverse chaining substitutions need \"by\" and one glyph or glyph class"}));
      }
      if (context.input.size() != 1) fail(start, said(lang_, {"Dans une substitution chaînée inverse simple, un seul glyphe ou une seule classe peut être remplacé",
                                                       "In reverse chaining single substitutions, only a single glyph or glyph class can be replaced"}));
      check_single_counts(context.input[0], replacement[0], start);
      return {ReverseChainSubst{std::move(context), std::move(replacement[0])}, span_from(start)};
    }
    if (from) {
      // Without marks the whole pattern is the input, so sub a b from [x y]; has a count of 2 and
      // is refused.
      if (input_count != 1 || !is_single_glyph(context.input[0])) {
        fail(start, said(lang_, {"Un seul glyphe attendu avant « from »", "Expected a single glyph before \"from\""}));
      }
      return {AlternateSubst{std::move(context), std::move(replacement[0]), chained}, span_from(start)};
    }
    if (!by) {
      // Left over is a rule with no replacement, valid when the marked glyphs name lookups, as in
      // sub a' lookup X b;
      if (!p.has_lookups) fail(start, said(lang_, {"« by », « from » ou des références à des lookups attendus",
                                            "Expected \"by\", \"from\" or explicit lookup references"}));
      return {ChainContextSubst{std::move(context), std::move(lookups)}, span_from(start)};
    }
    if (null) {
      if (context.input.size() != 1) fail(start, said(lang_, {"Un seul glyphe ou une seule classe de glyphes peut être supprimé",
                                                       "Only a single glyph or glyph class can be deleted"}));
      // Deletion is kept as a one-to-many rule with an empty list of replacements.
      return {MultipleSubst{std::move(context), {}, chained}, span_from(start)};
    }
    if (context.input.size() == 1 && replacement.size() == 1) {
      check_single_counts(context.input[0], replacement[0], start);
      return {SingleSubst{std::move(context), std::move(replacement[0]), chained}, span_from(start)};
    }
    if (context.input.size() == 1) {
      // One glyph by several: each replacement position is a glyph, or a class
      // as large as a class input.
      std::size_t n = count_of(context.input[0]);
      // sub [f_i f_l] by f [i l]; has an input of 2: f goes with either glyph, and [i l] must have
      // 2 elements too. Positions whose size is a guess are let through.
      for (const GlyphSet& r : replacement) {
        if (is_single_glyph(r) || guessed_size(r) || guessed_size(context.input[0])) continue;
        if (is_single_glyph(context.input[0])) fail(start, said(lang_, {"Des glyphes, et non des classes, attendus après « by » quand un glyphe est remplacé par plusieurs",
                                                                 "Expected glyphs, not glyph classes, after \"by\" when one glyph is replaced by several"}));
        if (count_of(r) != n) {
          fail(start, said(lang_, {"Classe de {} éléments attendue après « by », mais classe de {} éléments trouvée",
                            "Expected a glyph class with {} elements after \"by\", but found a glyph class with {} elements"}, std::to_string(n), std::to_string(count_of(r))));
        }
      }
      return {MultipleSubst{std::move(context), std::move(replacement), chained}, span_from(start)};
    }
    if (replacement.size() == 1) {
      if (!is_single_glyph(replacement[0])) fail(start, said(lang_, {"Un seul glyphe attendu après « by » dans une substitution de ligature",
                                                              "Expected a single glyph after \"by\" in a ligature substitution"}));
      // Several glyphs by one. The get cannot fail, as the test above made sure a GlyphName is
      // held.
      return {LigatureSubst{std::move(context), std::get<GlyphName>(std::move(replacement[0])), chained}, span_from(start)};
    }
    fail(start, said(lang_, {"La substitution directe de plusieurs glyphes par plusieurs glyphes n'est pas prise en charge",
                      "Direct substitution of multiple glyphs by multiple glyphs is not supported"}));
  }

  // A single substitution maps a class to a class of the same size, or any
  // input to one glyph.
  void check_single_counts(const GlyphSet& input, const GlyphSet& replacement, const Token& at) {
    std::size_t out = count_of(replacement);
    // One glyph out, alone or as a class of one, takes an input of whatever size; guessed sizes
    // are not compared. Otherwise the counts must agree: [a b c] by [x y] is 3 against 2 and is
    // refused.
    if (is_single_glyph(replacement) || out == 1 || guessed_size(input) || guessed_size(replacement)) return;
    std::size_t in = count_of(input);
    if (in != out) {
      fail(at, said(lang_, {"Classe de {} éléments attendue après « by », mais classe de {} éléments trouvée",
                     "Expected a glyph class with {} elements after \"by\", but found a glyph class with {} elements"}, std::to_string(in), std::to_string(out)));
    }
  }

  Statement parse_ignore(const BlockContext& ctx) {
    Token start = take();
    const Token& kw = peek();
    // Worked out before take(), which invalidates `kw`.
    bool sub = kw.is_word("sub") || kw.is_word("substitute");
    bool rsub = kw.is_word("rsub") || kw.is_word("reversesub");
    bool pos = kw.is_word("pos") || kw.is_word("position");
    if (!sub && !rsub && !pos) fail(kw, said(lang_, {"« substitute » ou « position » attendu, trouvé {}",
                                              "Expected \"substitute\" or \"position\", got {}"}, describe(kw, lang_)));
    take();
    std::vector<RuleContext> contexts;
    for (;;) {
      Token at = peek();
      // A comma starts a new pattern with its own marks; one without marks becomes an input with
      // no context.
      Pattern p = parse_pattern(false, ctx.vertical);
      if (p.glyphs.empty()) fail(peek(), said(lang_, {"Glyphe ou classe de glyphes attendu, trouvé {}",
                                               "Expected a glyph or glyph class, got {}"}, describe(peek(), lang_)));
      if (p.has_lookups) fail(at, said(lang_, {"Une instruction ignore ne peut avoir de lookups", "An ignore statement cannot have lookups"}));
      contexts.push_back(split_context(p, at));
      if (next_is_symbol(',')) {
        take();
        continue;
      }
      break;
    }
    expect_symbol(';');
    if (pos) return {IgnorePos{std::move(contexts)}, span_from(start)};
    return {IgnoreSubst{rsub, std::move(contexts)}, span_from(start)};
  }

  std::vector<MarkAttachment> parse_anchor_marks() {
    std::vector<MarkAttachment> marks;
    while (next_is_symbol('<')) {
      MarkAttachment m;
      m.anchor = parse_anchor();
      // <anchor NULL> has no mark class after it. It still counts as an entry, so a ligature
      // component may consist of it alone.
      if (!m.anchor.null) {
        expect_word("mark");
        if (peek().kind != TokenKind::glyph_class) fail(peek(), said(lang_, {"Classe de marques attendue, trouvé {}",
                                                                      "Expected a mark class, got {}"}, describe(peek(), lang_)));
        Token name = take();
        ClassReference ref = class_reference(name);
        // Ordinary glyph classes resolve too, so the kind is checked separately.
        if (!ref.mark_class) fail(name, said(lang_, {"@{} n'est pas une markClass", "@{} is not a markClass"}, name.str()));
        m.mark_class = std::move(ref);
      }
      marks.push_back(std::move(m));
    }
    return marks;
  }

  Statement parse_position(const BlockContext& ctx) {
    Token start = take();
    bool enumerated = false;
    if (start.text == "enum" || start.text == "enumerate") {
      enumerated = true;
      if (!next_is_word("pos") && !next_is_word("position")) fail(peek(), said(lang_, {"« pos » attendu après « enum », trouvé {}",
                                                                                "Expected \"pos\" after \"enum\", got {}"}, describe(peek(), lang_)));
      take();
    }
    // cursive, base, ligature and mark are read as keywords here; a glyph of that name has to be
    // written with a backslash to begin a pattern.
    if (next_is_word("cursive")) {
      take();
      if (enumerated) fail(start, said(lang_, {"« enumerate » n'est pas permis avec un positionnement d'attache cursive",
                                        "\"enumerate\" is not allowed with cursive attachment positioning"}));
      CursivePos c;
      c.glyphs = parse_glyph_set(true);
      c.entry = std::make_shared<const Anchor>(parse_anchor());
      c.exit = std::make_shared<const Anchor>(parse_anchor());
      expect_symbol(';');
      return {std::move(c), span_from(start)};
    }
    if (next_is_word("base")) {
      take();
      if (enumerated) fail(start, said(lang_, {"« enumerate » n'est pas permis avec un positionnement de marque sur base",
                                        "\"enumerate\" is not allowed with mark-to-base attachment positioning"}));
      MarkBasePos m;
      m.bases = parse_glyph_set(true);
      m.marks = parse_anchor_marks();
      if (m.marks.empty()) fail(peek(), said(lang_, {"Ancre attendue, trouvé {}", "Expected an anchor, got {}"}, describe(peek(), lang_)));
      expect_symbol(';');
      return {std::move(m), span_from(start)};
    }
    if (next_is_word("ligature")) {
      take();
      if (enumerated) fail(start, said(lang_, {"« enumerate » n'est pas permis avec un positionnement de marque sur ligature",
                                        "\"enumerate\" is not allowed with mark-to-ligature attachment positioning"}));
      MarkLigaturePos m;
      m.ligatures = parse_glyph_set(true);
      // The first component follows the ligature directly and ligComponent introduces the others,
      // so one keyword means two components.
      m.components.push_back(parse_anchor_marks());
      while (next_is_word("ligComponent")) {
        take();
        m.components.push_back(parse_anchor_marks());
      }
      for (const auto& c : m.components) {
        // A component without marks has to say <anchor NULL>; a bare one is an error.
        if (c.empty()) fail(peek(), said(lang_, {"Une ancre attendue pour chaque composant de la ligature",
                                          "Expected an anchor for every ligature component"}));
      }
      expect_symbol(';');
      return {std::move(m), span_from(start)};
    }
    if (next_is_word("mark")) {
      take();
      if (enumerated) fail(start, said(lang_, {"« enumerate » n'est pas permis avec un positionnement de marque sur marque",
                                        "\"enumerate\" is not allowed with mark-to-mark attachment positioning"}));
      MarkMarkPos m;
      m.base_marks = parse_glyph_set(true);
      m.marks = parse_anchor_marks();
      if (m.marks.empty()) fail(peek(), said(lang_, {"Ancre attendue, trouvé {}", "Expected an anchor, got {}"}, describe(peek(), lang_)));
      expect_symbol(';');
      return {std::move(m), span_from(start)};
    }
    // No keyword: a pair, a single adjustment or a contextual rule, told apart below by lookups,
    // marks and the number of glyph sets.
    Pattern p = parse_pattern(true, ctx.vertical);
    if (p.glyphs.empty()) fail(peek(), said(lang_, {"Glyphe ou classe de glyphes attendu, trouvé {}",
                                             "Expected a glyph or glyph class, got {}"}, describe(peek(), lang_)));
    expect_symbol(';');
    if (p.has_lookups) {
      if (p.has_values) fail(start, said(lang_, {"Si « lookup » est présent, aucune valeur ne doit être donnée",
                                          "If \"lookup\" is present, no values must be specified"}));
      // Before split_context moves the glyph sets, as in substitutions.
      auto lookups = marked_lookups(p);
      return {ChainContextPos{split_context(p, start), std::move(lookups)}, span_from(start)};
    }
    // p.values has as many entries as there are glyph sets, since values were allowed, so the
    // indexes 0 and 1 exist.
    if (!p.has_marks && p.glyphs.size() == 2) {
      PairPos pair;
      pair.enumerated = enumerated;
      pair.first = std::move(p.glyphs[0]);
      pair.second = std::move(p.glyphs[1]);
      if (!p.values[0] && !p.values[1]) fail(start, said(lang_, {"Valeur attendue dans un positionnement de paire",
                                                          "Expected a value record in a pair positioning"}));
      if (!p.values[0]) {
        // pos a b -20: the value after the second glyph belongs to the first.
        pair.first_value = std::make_shared<const ValueRecord>(std::move(*p.values[1]));
      } else {
        // pos a 10 b 5; sets both values; with pos a 10 b; the second stays unset.
        pair.first_value = std::make_shared<const ValueRecord>(std::move(*p.values[0]));
        if (p.values[1]) pair.second_value = std::make_shared<const ValueRecord>(std::move(*p.values[1]));
      }
      return {std::move(pair), span_from(start)};
    }
    if (enumerated) fail(start, said(lang_, {"« enumerate » n'est permis qu'avec les positionnements de paires",
                                      "\"enumerate\" is only allowed with pair positionings"}));
    SinglePos s;
    s.chained = p.has_marks;
    if (!p.has_marks) {
      // Three or more unmarked sets are refused; the count of two went to the pair branch.
      if (p.glyphs.size() != 1) fail(start, said(lang_, {"Un glyphe ou une classe de glyphes attendu, ou deux pour un positionnement de paire",
                                                  "Expected one glyph or glyph class, or two for a pair positioning"}));
      if (!p.values[0]) fail(start, said(lang_, {"Valeur attendue", "Expected a value record"}));
      s.positions.emplace_back(std::move(p.glyphs[0]), std::move(*p.values[0]));
      return {std::move(s), span_from(start)};
    }
    // The values must stand in the marked run.
    std::size_t first = 0, last = p.glyphs.size();
    while (!p.is_marked(first)) ++first;
    while (!p.is_marked(last - 1)) --last;
    for (std::size_t i = 0; i < p.glyphs.size(); ++i) {
      // A value after an unmarked glyph, as in pos a' b 20; is refused: values go with the marked
      // glyphs alone.
      if ((i < first || i >= last) && p.values[i]) {
        fail(start, said(lang_, {"Les valeurs de positionnement ne sont permises que dans la suite de glyphes marqués",
                          "Positioning values are allowed only in the marked glyph sequence"}));
      }
    }
    if (!p.has_values) fail(start, said(lang_, {"Valeur ou lookup attendu dans un positionnement contextuel",
                                         "Expected a value record or a lookup in a contextual positioning"}));
    // Cut to the marked run before the split, so that index i here and in context.input means the
    // same glyph. A marked glyph may lack a value and then gets an empty one.
    std::vector<std::optional<ValueRecord>> values(p.values.begin() + first, p.values.begin() + last);
    RuleContext context = split_context(p, start);
    s.prefix = std::move(context.prefix);
    s.suffix = std::move(context.suffix);
    for (std::size_t i = 0; i < context.input.size(); ++i) {
      s.positions.emplace_back(std::move(context.input[i]), std::move(values[i]));
    }
    return {std::move(s), span_from(start)};
  }

  // ---- Tables ----

  Statement parse_table() {
    Token start = take();
    Token tag = expect_name({"une étiquette de table", "a table tag"});
    TableBlock table;
    table.tag = tag.str();
    static const std::unordered_set<std::string> known = {"GDEF", "head", "hhea", "name", "OS/2",
                                                           "vhea", "vmtx", "BASE", "STAT"};
    // Refused with the opening brace still ahead, so recover can skip the whole table.
    if (!known.count(table.tag)) fail(tag, said(lang_, {"« table {} » n'est pas prise en charge", "\"table {}\" is not supported"}, table.tag));
    expect_symbol('{');
    push_scope();
    for (;;) {
      const Token& t = peek();
      flush_comments(table.statements);
      if (t.kind == TokenKind::end) {
        pop_scope();
        fail(t, said(lang_, {"« }} » attendu pour finir la table, trouvé {}", "Expected '}}' to end the table, got {}"}, describe(t, lang_)));
      }
      if (t.is_symbol('}')) {
        take();
        break;
      }
      if (t.is_symbol(';')) {
        take();
        continue;
      }
      // Hides the outer `start` token inside the loop; the range at the end uses the token.
      const std::size_t start = ts_.taken();
      try {
        table.statements.push_back(parse_table_statement(table.tag));
      } catch (const SyntaxError&) {
        recover(start);
      }
    }
    pop_scope();
    close_block_name(table.tag);
    return {std::move(table), span_from(start)};
  }

  // Takes the semicolon as well, and may return an empty list. Callers that need a number check
  // for that and then report at the last token, the semicolon.
  std::vector<int> parse_numbers_to_semicolon(int lo, int hi, bool any_radix = false) {
    std::vector<int> out;
    while (!next_is_symbol(';')) out.push_back(expect_integer(any_radix, lo, hi));
    take();
    return out;
  }

  Statement parse_table_statement(const std::string& tag) {
    Token start = peek();
    if (tag == "GDEF") return parse_gdef_statement();
    Token key = expect_name({"une entrée de table", "a table entry"});
    const std::string k = key.str();
    // Builds the statement with a range up to the last token taken, so it must run after the
    // semicolon is taken.
    auto done = [&](auto node) { return Statement{std::move(node), span_from(start)}; };
    auto metric = [&](int lo, int hi) {
      MetricField f{k, expect_integer(false, lo, hi)};
      expect_symbol(';');
      return done(std::move(f));
    };
    if (tag == "head") {
      if (k != "FontRevision") fail(key, said(lang_, {"FontRevision attendu, trouvé {}", "Expected FontRevision, got {}"}, describe(key, lang_)));
      const Token& v = peek();
      // A revision must be written with a point: 1.000 passes, 1 does not. Both the value and the
      // text as written are kept.
      if (v.kind != TokenKind::decimal) fail(v, said(lang_, {"Nombre à virgule attendu, trouvé {}",
                                                      "Expected a floating-point number, got {}"}, describe(v, lang_)));
      Token num = take();
      expect_symbol(';');
      return done(HeadFontRevision{num.real, num.str()});
    }
    if (tag == "hhea") {
      if (k != "CaretOffset" && k != "Ascender" && k != "Descender" && k != "LineGap") {
        fail(key, said(lang_, {"CaretOffset, Ascender, Descender ou LineGap attendu, trouvé {}",
                        "Expected CaretOffset, Ascender, Descender or LineGap, got {}"}, describe(key, lang_)));
      }
      return metric(-32768, 32767);
    }
    if (tag == "vhea") {
      if (k != "VertTypoAscender" && k != "VertTypoDescender" && k != "VertTypoLineGap") {
        fail(key, said(lang_, {"VertTypoAscender, VertTypoDescender ou VertTypoLineGap attendu, trouvé {}",
                        "Expected VertTypoAscender, VertTypoDescender or VertTypoLineGap, got {}"}, describe(key, lang_)));
      }
      return metric(-32768, 32767);
    }
    if (tag == "vmtx") {
      if (k != "VertOriginY" && k != "VertAdvanceY") fail(key, said(lang_, {"VertOriginY ou VertAdvanceY attendu, trouvé {}",
                                                                     "Expected VertOriginY or VertAdvanceY, got {}"}, describe(key, lang_)));
      VmtxField f;
      f.key = k;
      f.glyph = parse_glyph();
      f.value = expect_integer(false, -32768, 65535);
      expect_symbol(';');
      return done(std::move(f));
    }
    if (tag == "name") {
      if (k != "nameid") fail(key, said(lang_, {"nameid attendu, trouvé {}", "Expected nameid, got {}"}, describe(key, lang_)));
      NameRecord r;
      // In nameid 9 3 1 0x409 "text"; the first number is the name id, and parse_name_string reads
      // the rest.
      r.name_id = expect_integer(true, 0, 32767);
      r.name = parse_name_string(key);
      return done(std::move(r));
    }
    if (tag == "OS/2") {
      if (k == "Panose") {
        Os2ListField f{k, {}};
        // Ten numbers exactly: fewer fail on the semicolon, more fail when the semicolon is
        // expected.
        for (int i = 0; i < 10; ++i) f.values.push_back(expect_integer(false, 0, 255));
        expect_symbol(';');
        return done(std::move(f));
      }
      if (k == "UnicodeRange") return done(Os2ListField{k, parse_numbers_to_semicolon(0, 127)});
      if (k == "CodePageRange") return done(Os2ListField{k, parse_numbers_to_semicolon(0, 65535)});
      if (k == "Vendor") {
        if (peek().kind != TokenKind::string) fail(peek(), said(lang_, {"Chaîne attendue, trouvé {}",
                                                                 "Expected a string, got {}"}, describe(peek(), lang_)));
        Token s = take();
        if (s.text.size() > 4) fail(s, said(lang_, {"L'identifiant du fabricant a 4 caractères au plus",
                                             "The vendor id has at most 4 characters"}));
        expect_symbol(';');
        return done(Os2Vendor{s.str()});
      }
      static const std::unordered_set<std::string> unsigned_fields = {
          "FSType", "winAscent", "winDescent", "WeightClass", "WidthClass", "LowerOpSize", "UpperOpSize", "FamilyClass"};
      static const std::unordered_set<std::string> signed_fields = {"TypoAscender", "TypoDescender", "TypoLineGap",
                                                                    "XHeight", "CapHeight"};
      if (unsigned_fields.count(k)) {
        // These fields may be written in hexadecimal or octal; the signed ones below go through
        // `metric`, which takes decimal alone.
        MetricField f{k, expect_integer(true, 0, 65535)};
        expect_symbol(';');
        return done(std::move(f));
      }
      if (signed_fields.count(k)) return metric(-32768, 32767);
      fail(key, said(lang_, {"Champ OS/2 inconnu {}", "Unknown OS/2 field {}"}, describe(key, lang_)));
    }
    if (tag == "BASE") return parse_base_statement(key, start);
    if (tag == "STAT") return parse_stat_statement(key, start);
    fail(key, said(lang_, {"{} inattendu", "Unexpected {}"}, describe(key, lang_)));
  }

  Statement parse_gdef_statement() {
    Token key = expect_name({"une entrée de GDEF", "a GDEF entry"});
    const std::string k = key.str();
    if (k == "GlyphClassDef") {
      GdefGlyphClasses c;
      // Pointers to the four fields in the order the statement lists them. A slot left blank stays
      // null, but its comma is required: GlyphClassDef @b,,@m,; sets the base and mark classes.
      std::shared_ptr<const GlyphSet>* slots[] = {&c.base, &c.ligature, &c.mark, &c.component};
      for (int i = 0; i < 4; ++i) {
        if (!next_is_symbol(',') && !next_is_symbol(';')) *slots[i] = std::make_shared<const GlyphSet>(parse_glyph_set(false));
        if (i < 3) expect_symbol(',');
      }
      expect_symbol(';');
      return {std::move(c), span_from(key)};
    }
    if (k == "Attach") {
      GdefAttach a;
      a.glyphs = parse_glyph_set(true);
      a.contour_points = parse_numbers_to_semicolon(0, 65535);
      // The list reader has taken the semicolon, so the error is placed on it and recovery has
      // nothing to skip.
      if (a.contour_points.empty()) fail(ts_.last(), said(lang_, {"Numéros de points de contour attendus", "Expected contour point numbers"}));
      return {std::move(a), span_from(key)};
    }
    if (k == "LigatureCaretByPos" || k == "LigatureCaretByIndex") {
      GlyphSet glyphs = parse_glyph_set(true);
      // Positions are signed and indexes are not, hence the two ranges for one syntax.
      std::vector<int> carets = k == "LigatureCaretByPos" ? parse_numbers_to_semicolon(-32768, 32767)
                                                          : parse_numbers_to_semicolon(0, 65535);
      if (carets.empty()) fail(ts_.last(), said(lang_, {"Positions de curseur attendues", "Expected caret values"}));
      if (k == "LigatureCaretByPos") return {GdefLigatureCaretByPos{std::move(glyphs), std::move(carets)}, span_from(key)};
      return {GdefLigatureCaretByIndex{std::move(glyphs), std::move(carets)}, span_from(key)};
    }
    fail(key, said(lang_, {"GlyphClassDef, Attach, LigatureCaretByPos ou LigatureCaretByIndex attendu, trouvé {}",
                    "Expected GlyphClassDef, Attach, LigatureCaretByPos or LigatureCaretByIndex, got {}"}, describe(key, lang_)));
  }

  Statement parse_base_statement(const Token& key, const Token& start) {
    const std::string k = key.str();
    // A period is a name character, so HorizAxis.BaseTagList arrives as one token. The prefixes
    // VertAxis. and HorizAxis. are 9 and 10 characters long with the period; a key with neither
    // leaves `field` empty and falls to the error at the end.
    bool vertical = k.rfind("VertAxis.", 0) == 0;
    bool horizontal = k.rfind("HorizAxis.", 0) == 0;
    std::string field = vertical ? k.substr(9) : horizontal ? k.substr(10) : "";
    if (field == "BaseTagList") {
      BaseTagList l{vertical, {}};
      while (!next_is_symbol(';')) l.tags.push_back(expect_tag({"une étiquette de ligne de base", "a baseline tag"}));
      take();
      if (l.tags.empty()) fail(key, said(lang_, {"Étiquettes de ligne de base attendues", "Expected baseline tags"}));
      return {std::move(l), span_from(start)};
    }
    if (field == "BaseScriptList") {
      BaseScriptList l{vertical, {}};
      for (;;) {
        BaseScriptList::Record r;
        // One record per script: its tag, its default baseline and one coordinate or more, with
        // commas between records. Coordinates run on until a token is not a number.
        r.script = expect_script_tag();
        r.default_baseline = expect_tag({"une étiquette de ligne de base", "a baseline tag"});
        while (peek().kind == TokenKind::number) r.coordinates.push_back(expect_integer(false, -32768, 32767));
        if (r.coordinates.empty()) fail(peek(), said(lang_, {"Coordonnées de ligne de base attendues, trouvé {}",
                                                      "Expected baseline coordinates, got {}"}, describe(peek(), lang_)));
        l.records.push_back(std::move(r));
        if (next_is_symbol(',')) {
          take();
          continue;
        }
        break;
      }
      expect_symbol(';');
      return {std::move(l), span_from(start)};
    }
    if (field == "MinMax") {
      BaseMinMax m;
      m.vertical = vertical;
      m.script = expect_script_tag();
      m.language = expect_language_tag();
      // HorizAxis.MinMax latn dflt -250, 950; gives a minimum of -250 and a maximum of 950.
      m.minimum = expect_integer(false, -32768, 32767);
      expect_symbol(',');
      m.maximum = expect_integer(false, -32768, 32767);
      expect_symbol(';');
      return {std::move(m), span_from(start)};
    }
    fail(key, said(lang_, {"HorizAxis ou VertAxis avec BaseTagList, BaseScriptList ou MinMax attendu, trouvé {}",
                    "Expected HorizAxis or VertAxis with BaseTagList, BaseScriptList or MinMax, got {}"}, describe(key, lang_)));
  }

  // Takes both braces but not a semicolon after them, which is left to the caller. The list may be
  // empty, and the callers refuse that.
  std::vector<NameString> parse_name_block() {
    std::vector<NameString> names;
    expect_symbol('{');
    while (!next_is_symbol('}')) {
      Token n = expect_word("name");
      names.push_back(parse_name_string(n));
    }
    take();
    return names;
  }

  Statement parse_stat_statement(const Token& key, const Token& start) {
    const std::string k = key.str();
    if (k == "ElidedFallbackName") {
      StatElidedFallbackName e{parse_name_block()};
      if (e.names.empty()) fail(key, said(lang_, {"Nom attendu", "Expected a name"}));
      expect_symbol(';');
      return {std::move(e), span_from(start)};
    }
    if (k == "ElidedFallbackNameID") {
      StatElidedFallbackNameId e{expect_integer(true, 0, 32767)};
      expect_symbol(';');
      return {std::move(e), span_from(start)};
    }
    if (k == "DesignAxis") {
      StatDesignAxis a;
      a.tag = expect_tag({"une étiquette d'axe", "an axis tag"});
      a.order = expect_integer(false, 0, 65535);
      a.names = parse_name_block();
      if (a.names.empty()) fail(key, said(lang_, {"Nom attendu", "Expected a name"}));
      expect_symbol(';');
      // Makes the axis known to the AxisValue entries that follow; one that comes earlier is
      // refused.
      stat_axes_.insert(a.tag);
      return {std::move(a), span_from(start)};
    }
    if (k == "AxisValue") {
      StatAxisValue v;
      expect_symbol('{');
      while (!next_is_symbol('}')) {
        Token w = expect_name({"location, name ou flag", "location, name or flag"});
        // Locations, names and flags may come in whatever order and repeat; what must be there is
        // checked after the closing brace.
        if (w.text == "location") {
          StatAxisValue::Location loc;
          Token tag = expect_name({"une étiquette d'axe", "an axis tag"});
          if (!stat_axes_.count(tag.str())) fail(tag, said(lang_, {"DesignAxis non défini pour {}.",
                                                            "DesignAxis not defined for {}."}, tag.str()));
          loc.tag = tag.str();
          while (!next_is_symbol(';')) loc.values.push_back(expect_real());
          take();
          if (loc.values.empty() || loc.values.size() > 3) fail(w, said(lang_, {"Un emplacement a une, deux ou trois valeurs",
                                                                         "A location has one, two or three values"}));
          v.locations.push_back(std::move(loc));
        } else if (w.text == "name") {
          v.names.push_back(parse_name_string(w));
        } else if (w.text == "flag") {
          while (!next_is_symbol(';')) {
            Token f = expect_name({"un drapeau", "a flag"});
            // Either word sets a bit of its own, so both together give 3.
            if (f.text == "OlderSiblingFontAttribute") v.flags |= 1;
            else if (f.text == "ElidableAxisValueName") v.flags |= 2;
            else fail(f, said(lang_, {"Drapeau d'AxisValue non valable {}", "Invalid AxisValue flag {}"}, describe(f, lang_)));
          }
          take();
        } else {
          fail(w, said(lang_, {"location, name ou flag attendu, trouvé {}", "Expected location, name or flag, got {}"}, describe(w, lang_)));
        }
      }
      take();
      expect_symbol(';');
      if (v.locations.empty()) fail(key, said(lang_, {"Un AxisValue demande un emplacement", "An AxisValue needs a location"}));
      if (v.names.empty()) fail(key, said(lang_, {"Un AxisValue demande un nom", "An AxisValue needs a name"}));
      // One location may have up to three values; with several, each axis gets a single one.
      if (v.locations.size() > 1) {
        for (const auto& l : v.locations) {
          if (l.values.size() != 1) fail(key, said(lang_, {"Un AxisValue à plusieurs emplacements prend une valeur par axe",
                                                    "An AxisValue with several locations takes one value per axis"}));
        }
      }
      return {std::move(v), span_from(start)};
    }
    fail(key, said(lang_, {"ElidedFallbackName, ElidedFallbackNameID, DesignAxis ou AxisValue attendu, trouvé {}",
                    "Expected ElidedFallbackName, ElidedFallbackNameID, DesignAxis or AxisValue, got {}"}, describe(key, lang_)));
  }

  TokenStream& ts_;
  Diagnostics& diagnostics_;
  Document& doc_;
  const ParseOptions& options_;
  const Lang lang_;
  std::size_t errors_ = 0;
  TextMap<std::uint32_t> glyph_classes_;  // by name: the definition in force
  // Starts with one scope, that of the file, so back() is valid outside blocks and names defined
  // there are found from within them.
  std::vector<TextMap<AnchorDefinition>> anchor_scopes_ = std::vector<TextMap<AnchorDefinition>>(1);
  std::vector<TextMap<ValueRecord>> value_scopes_ = std::vector<TextMap<ValueRecord>>(1);
  TextMap<std::uint32_t> mark_classes_;
  // Fills as blocks close; a lookup is thus visible to what comes after it, in other features too.
  TextSet lookups_;
  TextSet condition_sets_;
  TextSet stat_axes_;
};

}  // namespace

ParseResult parse_feature_file(const std::string& file_name, const SourceResolver& resolver,
                               const ParseOptions& options) {
  ParseResult result;
  // Declared ahead of the stream and the parser, which hold references to it.
  Document doc;
  TokenStream tokens(result.diagnostics, doc, resolver, options);
  // On failure the result carries the diagnostics, with its document and texts left as they were
  // made.
  if (!tokens.open_main(file_name)) return result;
  Parser parser(tokens, result.diagnostics, doc, options);
  parser.parse_document();
  // Called before the document is moved, as it sizes its list by the document's files.
  result.texts = tokens.take_texts();
  result.document = std::move(doc);
  return result;
}

ParseResult parse_feature_text(std::string_view text, const std::string& file_name, const ParseOptions& options) {
  // The resolver knows this one text, so an include in it is reported as an error.
  return parse_feature_file(file_name, single_text_resolver(file_name, std::string(text)), options);
}

SourceResolver single_text_resolver(std::string name, std::string text) {
  // The main file is asked for with no including file; an include of the
  // same name is refused all the same, so a file cannot include itself.
  return [name = std::move(name), text = std::move(text)](const std::string& wanted,
                                                           const std::string& from) -> ResolvedSource {
    // Returns a copy of the text, so the resolver can be asked more than once.
    if (wanted == name && from.empty()) return {true, text, {}};
    return {false, {}, "absent"};
  };
}

// Resolves includes below `base`, whichever file the include stands in: the second argument is
// ignored. `fences` are the folders a resolved file may lie in, `base` alone when none is given.
SourceResolver folder_resolver(std::string base, Lang lang, std::vector<std::string> fences) {
  namespace fs = std::filesystem;
  // Has to run before the lambda below moves `base` away.
  if (fences.empty()) fences.push_back(base);
  return [base = std::move(base), fences = std::move(fences), lang](const std::string& wanted,
                                                                    const std::string&) -> ResolvedSource {
    fs::path rel(wanted);
    // Besides absolute paths this refuses one with a drive but no root, such as C:x on Windows,
    // since joining it to the folder could discard the folder.
    if (rel.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
      return {false, {}, said(lang, {"seuls des chemins relatifs au dossier des sources peuvent être inclus",
                               "only paths relative to the source folder can be included"})};
    }
    std::error_code ec;
    const fs::path from = fs::canonical(base, ec);
    if (ec) return {false, {}, said(lang, {"le dossier des sources {} ne peut être lu", "the source folder {} cannot be read"},
                                    base)};
    // canonical follows links and folds out dots, and fails when the file does not exist.
    // Comparing paths is meaningful just afterwards, when ../ and links no longer hide where the
    // file is.
    const fs::path full = fs::canonical(from / rel, ec);
    if (ec) return {false, {}, said(lang, {"{} est introuvable", "{} does not exist"}, (from / rel).lexically_normal().string())};
    // Links resolved, the file must lie below one of the family's folders.
    std::optional<fs::path> inside;
    for (const auto& fence : fences) {
      const fs::path root = fs::canonical(fence, ec);
      // A fence that cannot be resolved is passed over; the others may still hold the file.
      if (ec) continue;
      // Compared part by part and not as text, so /a/fam is not taken for a parent of /a/family/x.
      // The fence holds the file when its parts run out first.
      auto [b, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
      if (b == root.end()) {
        inside = root;
        break;
      }
    }
    std::string folders;
    for (const auto& fence : fences) folders += (folders.empty() ? "" : ", ") + fence;
    // Shared by two outcomes: no fence holds the file, or a link is found at the open.
    const auto outside = [&] {
      return ResolvedSource{false, {}, said(lang, {"{} est hors du dossier de la famille ({})",
                                                   "{} lies outside the family's folder ({})"}, full.string(), folders)};
    };
    if (!inside) return outside();
    // The check above looked at names, which may change before the open: the
    // file is opened one part at a time below the folder, following no link,
    // so a link swapped in since the check fails the open instead of leading
    // out of the folder.
    auto text = read_regular_file_beneath(*inside, full.lexically_relative(*inside), 16u << 20);
    if (text) return {true, std::move(*text), {}};
    switch (text.error()) {
      case BoundedReadFault::SymbolicLink: return outside();
      case BoundedReadFault::Missing: return {false, {}, said(lang, {"{} est introuvable", "{} does not exist"}, full.string())};
      case BoundedReadFault::NotRegular: return {false, {}, said(lang, {"{} n'est pas un fichier ordinaire",
                                                                       "{} is not a regular file"}, full.string())};
      case BoundedReadFault::TooLarge: return {false, {}, said(lang, {"{} est trop grand", "{} is too large"}, full.string())};
      // These two share the general message after the switch.
      case BoundedReadFault::CannotOpen:
      case BoundedReadFault::CannotRead: break;
    }
    return {false, {}, said(lang, {"{} ne peut être ouvert", "{} cannot be opened"}, full.string())};
  };
}

}  // namespace quillora::compiler::fea
