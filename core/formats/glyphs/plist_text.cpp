#include "core/formats/glyphs/plist_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "core/unicode/unicode.h"

namespace quillora::glyphs {
namespace {

bool is_bare_char(unsigned char c) {
  // Characters of unquoted strings: letters, digits and the punctuation that
  // glyph names, keys, numbers and file paths (imagePath = files/a.png) use;
  // bytes of UTF-8 sequences too. Looked up in a table made once.
  static constexpr auto kBare = [] {
    std::array<bool, 256> bare{};
    for (int b = 0; b < 256; ++b)
      bare[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '.' || b == '_' ||
                b == '-' || b == '+' || b == '$' || b == ':' || b == '/' || b >= 0x80;
    return bare;
  }();
  return kBare[c];
}

// The texts a document's values view: the parsed text itself and the decoded
// copies of strings with escapes. Neither moves once made (the deque keeps its
// elements in place as it grows), so the views hold for the document's life.
}  // namespace

struct PlistTexts {
  std::string source;
  std::deque<std::string> decoded;
};

namespace {

// The line and column (from 1, in characters) of a byte offset of `text`.
std::pair<size_t, size_t> line_and_column(std::string_view text, size_t offset) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++col;
    }
  }
  return {line, col};
}

class Parser {
 public:
  // `deferred_key` names the list whose dictionaries are left unread in the
  // dictionary at `key_depth`. With `shallow`, every list and dictionary among
  // that dictionary's entries is left unread; with `shallow_list`, the
  // dictionaries of that list are read that way instead, each keeping its text.
  // The decoded strings go to `decoded`, made when the first one is.
  Parser(std::string_view source, PlistDecoded& decoded, Lang lang, std::string_view deferred_key = {}, int key_depth = 0,
         bool shallow = false, bool shallow_list = false)
      : decoded_(decoded), lang_(lang), t_(source), deferred_key_(deferred_key), key_depth_(key_depth),
        shallow_at_(shallow ? key_depth : -1), shallow_list_(shallow_list) {}

  // The dictionary whose text `item.text` views, parsed where it stands in
  // the text, so a fault is placed as in the whole text.
  Result<PlistValue> deferred(const PlistValue& item) {
    pos_ = static_cast<size_t>(item.text.data() - t_.data());
    PlistValue v;
    if (!value(v, kDeferredDepth)) return fail(error_);
    if (pos_ != pos_of_end(item)) return fail(std::string(tr(lang_, "liste de propriétés illisible", "unreadable property list")));
    return v;
  }

  Result<PlistValue> document() {
    PlistValue v;
    if (!value(v, 0)) return fail(error_);
    skip_space();
    if (ok_ && pos_ < t_.size()) set_error(tr(lang_, "texte inattendu après la valeur", "unexpected text after the value"));
    if (!ok_) return fail(error_);
    return v;
  }

 private:
  void set_error(std::string_view what) {
    if (!ok_) return;
    ok_ = false;
    const auto [line, col] = line_and_column(t_, pos_);
    error_ = fmt::format(fmt::runtime(tr(lang_, "liste de propriétés illisible, ligne {} colonne {} : {}",
                                                  "unreadable property list, line {} column {}: {}")),
                         line, col, what);
  }

  void skip_space() {
    while (pos_ < t_.size()) {
      char c = t_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < t_.size() && t_[pos_ + 1] == '/') {
        while (pos_ < t_.size() && t_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < t_.size() && t_[pos_ + 1] == '*') {
        size_t end = t_.find("*/", pos_ + 2);
        pos_ = end == std::string_view::npos ? t_.size() : end + 2;
      } else {
        break;
      }
    }
  }

  bool expect(char c) {
    skip_space();
    if (pos_ < t_.size() && t_[pos_] == c) {
      ++pos_;
      return true;
    }
    expected_char(c);
    return false;
  }

  // The fault of a missing `c`, saying whether the text ended before it.
  void expected_char(char c) {
    if (pos_ < t_.size()) set_error(fmt::format(fmt::runtime(tr(lang_, "« {} » attendu", "“{}” expected")), c));
    else set_error(fmt::format(fmt::runtime(tr(lang_, "« {} » attendu, fin du texte", "“{}” expected, but the text ends")), c));
  }

  bool value(PlistValue& out, int depth) {
    if (depth > kMaxPlistDepth) {
      set_error(tr(lang_, "imbrication trop profonde", "nesting too deep"));
      return false;
    }
    skip_space();
    if (pos_ >= t_.size()) {
      set_error(tr(lang_, "valeur attendue, fin du texte", "value expected, but the text ends"));
      return false;
    }
    char c = t_[pos_];
    if (c == '{') return dict(out, depth);
    if (c == '(') return array(out, depth);
    if (c == '"') {
      out.kind = PlistValue::Kind::String;
      return quoted(out.text);
    }
    if (c == '<') return data(out);
    if (bare_at(pos_)) {
      out.kind = PlistValue::Kind::Token;
      out.text = bare();
      return true;
    }
    set_error(fmt::format(fmt::runtime(tr(lang_, "caractère inattendu « {} »", "unexpected character “{}”")), c));
    return false;
  }

  // A slash belongs to an unquoted string unless it starts a comment.
  bool bare_at(size_t i) const {
    if (i >= t_.size() || !is_bare_char(static_cast<unsigned char>(t_[i]))) return false;
    return t_[i] != '/' || i + 1 >= t_.size() || (t_[i + 1] != '/' && t_[i + 1] != '*');
  }

  std::string_view bare() {
    size_t start = pos_;
    while (bare_at(pos_)) ++pos_;
    return t_.substr(start, pos_ - start);
  }

  bool key(std::string_view& out) {
    skip_space();
    if (pos_ < t_.size() && t_[pos_] == '"') return quoted(out);
    if (bare_at(pos_)) {
      out = bare();
      return true;
    }
    set_error(tr(lang_, "clé attendue", "key expected"));
    return false;
  }

  // A dictionary's entries and an array's items gather on one stack shared by
  // every level and move into a list of their exact size once the container
  // closes, rather than each list growing by reallocation.
  class Gathered {
   public:
    Gathered(std::vector<PlistValue>& stack, std::vector<PlistValue>& into)
        : stack_(stack), into_(into), base_(stack.size()) {}
    ~Gathered() {
      into_.reserve(stack_.size() - base_);
      for (std::size_t i = base_; i < stack_.size(); ++i) into_.push_back(std::move(stack_[i]));
      stack_.resize(base_);
    }

   private:
    std::vector<PlistValue>& stack_;
    std::vector<PlistValue>& into_;
    std::size_t base_;
  };

  size_t pos_of_end(const PlistValue& item) const {
    return static_cast<size_t>(item.text.data() + item.text.size() - t_.data());
  }

  // Skips a dictionary from its "{" to the "}" that closes it, over strings,
  // data and comments, without reading it; false when the text ends first or
  // the brackets do not balance.
  bool skim_container() {
    // The bytes the skim stops at; the others are passed over in a tight loop.
    static constexpr auto kStops = [] {
      std::array<bool, 256> stops{};
      for (unsigned char c : std::string_view("\"/<{}()")) stops[c] = true;
      return stops;
    }();
    int open = 0;
    const size_t size = t_.size();
    while (pos_ < size) {
      while (pos_ < size && !kStops[static_cast<unsigned char>(t_[pos_])]) ++pos_;
      if (pos_ >= size) break;
      const char c = t_[pos_];
      if (c == '"') {
        // The closing quote is the first one after an even run of backslashes.
        const size_t opened = pos_ + 1;
        for (size_t from = opened;;) {
          const void* found = from < size ? std::memchr(t_.data() + from, '"', size - from) : nullptr;
          if (!found) return false;
          const size_t at = static_cast<size_t>(static_cast<const char*>(found) - t_.data());
          size_t slashes = 0;
          while (at - slashes > opened && t_[at - slashes - 1] == '\\') ++slashes;
          if (slashes % 2 == 0) {
            pos_ = at;
            break;
          }
          from = at + 1;
        }
      } else if (c == '/' && !bare_at(pos_)) {
        skip_space();
        continue;
      } else if (c == '<') {
        pos_ = t_.find('>', pos_);
        if (pos_ == std::string_view::npos) return false;
      } else if (c == '{' || c == '(') {
        ++open;
      } else if (c == '}' || c == ')') {
        if (--open < 0) return false;
        if (open == 0) {
          ++pos_;
          return true;
        }
      }
      ++pos_;
    }
    return false;
  }

  bool dict(PlistValue& out, int depth) {
    out.kind = PlistValue::Kind::Dict;
    const Gathered gathered(pending_, out.items);
    ++pos_;
    for (;;) {
      skip_space();
      if (pos_ >= t_.size()) {
        expected_char('}');
        return false;
      }
      if (t_[pos_] == '}') {
        ++pos_;
        return true;
      }
      std::string_view k;
      if (!key(k) || !expect('=')) return false;
      PlistValue v;
      skip_space();
      if (depth == shallow_at_ && pos_ < t_.size() && (t_[pos_] == '{' || t_[pos_] == '(')) {
        const size_t start = pos_;
        if (skim_container()) {
          v.kind = PlistValue::Kind::Deferred;
          v.text = t_.substr(start, pos_ - start);
        } else {
          pos_ = start;
          if (!value(v, depth + 1)) return false;
        }
        if (!expect(';')) return false;
        v.key = k;
        pending_.push_back(std::move(v));
        continue;
      }
      const bool deferred = depth == key_depth_ && !deferred_key_.empty() && k == deferred_key_ && pos_ < t_.size() && t_[pos_] == '(';
      if (!(deferred ? array(v, depth + 1, true) : value(v, depth + 1)) || !expect(';')) return false;
      v.key = k;
      pending_.push_back(std::move(v));
    }
  }

  // With `defer_dicts`, dictionary items keep their text to be parsed when
  // wanted (one whose end cannot be found is parsed now, which gives its fault).
  bool array(PlistValue& out, int depth, bool defer_dicts = false) {
    out.kind = PlistValue::Kind::Array;
    const Gathered gathered(pending_, out.items);
    ++pos_;
    skip_space();
    if (pos_ < t_.size() && t_[pos_] == ')') {
      ++pos_;
      return true;
    }
    for (;;) {
      PlistValue v;
      const size_t start = pos_;
      if (defer_dicts && shallow_list_ && pos_ < t_.size() && t_[pos_] == '{') {
        shallow_at_ = depth + 1;
        const bool read = dict(v, depth + 1);
        shallow_at_ = -1;
        if (!read) return false;
        v.text = t_.substr(start, pos_ - start);
      } else if (defer_dicts && pos_ < t_.size() && t_[pos_] == '{' && skim_container()) {
        v.kind = PlistValue::Kind::Deferred;
        v.text = t_.substr(start, pos_ - start);
      } else {
        pos_ = start;
        if (!value(v, depth + 1)) return false;
      }
      pending_.push_back(std::move(v));
      skip_space();
      if (pos_ < t_.size() && t_[pos_] == ',') {
        ++pos_;
        skip_space();
        if (pos_ < t_.size() && t_[pos_] == ')') {  // a trailing comma is tolerated
          ++pos_;
          return true;
        }
        continue;
      }
      if (pos_ < t_.size() && t_[pos_] == ')') {
        ++pos_;
        return true;
      }
      set_error(tr(lang_, "« , » ou « ) » attendu", "“,” or “)” expected"));
      return false;
    }
  }

  bool data(PlistValue& out) {
    out.kind = PlistValue::Kind::Data;
    ++pos_;
    std::string& bytes = new_decoded({});
    int nibble = -1;
    while (pos_ < t_.size() && t_[pos_] != '>') {
      char c = t_[pos_];
      int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (v < 0) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
          ++pos_;
          continue;
        }
        set_error(tr(lang_, "chiffre hexadécimal attendu", "hexadecimal digit expected"));
        return false;
      }
      if (nibble < 0) nibble = v;
      else {
        bytes.push_back(static_cast<char>(nibble << 4 | v));
        nibble = -1;
      }
      ++pos_;
    }
    if (pos_ >= t_.size()) {
      expected_char('>');
      return false;
    }
    ++pos_;
    out.text = bytes;
    return true;
  }

  // A string without escapes is viewed where it stands; one with escapes is
  // decoded into a copy of its own.
  bool quoted(std::string_view& view) {
    ++pos_;
    const size_t start = pos_;
    size_t stop = pos_;  // the first quote or backslash, else the end
    while (stop < t_.size() && t_[stop] != '"' && t_[stop] != '\\') ++stop;
    if (stop == t_.size()) stop = std::string_view::npos;
    if (stop != std::string_view::npos && t_[stop] == '"') {
      view = t_.substr(start, stop - start);
      pos_ = stop + 1;
      return true;
    }
    std::string& out = new_decoded(t_.substr(start, std::min(stop, t_.size()) - start));
    pos_ = std::min(stop, t_.size());
    while (pos_ < t_.size()) {
      char c = t_[pos_];
      if (c == '"') {
        // Octal escapes spell bytes: together they must still be UTF-8.
        if (!unicode::is_valid_utf8(out)) {
          set_error(tr(lang_, "le texte entre guillemets n’est pas de l’UTF-8 valide", "the quoted text is not valid UTF-8"));
          return false;
        }
        ++pos_;
        view = out;
        return true;
      }
      if (c != '\\') {
        out.push_back(c);
        ++pos_;
        continue;
      }
      if (++pos_ >= t_.size()) break;
      char e = t_[pos_++];
      switch (e) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case 'a': out.push_back('\a'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'v': out.push_back('\v'); break;
        case 'U':
        case 'u': {
          // \U followed by up to four hexadecimal digits; pairs of surrogates combine.
          char32_t cp = hex_escape();
          if (cp >= 0xD800 && cp < 0xDC00 && pos_ + 1 < t_.size() && t_[pos_] == '\\' &&
              (t_[pos_ + 1] == 'U' || t_[pos_ + 1] == 'u')) {
            size_t save = pos_;
            pos_ += 2;
            char32_t low = hex_escape();
            if (low >= 0xDC00 && low < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            else pos_ = save;
          }
          // A half of a pair alone names no character: the text could not be saved as Unicode.
          if (cp >= 0xD800 && cp < 0xE000) {
            set_error(fmt::format(fmt::runtime(tr(lang_, "\\U{:04X} est une moitié de paire de substitution seule, pas un caractère",
                                                  "\\U{:04X} is a lone surrogate, not a character")),
                                  std::uint32_t(cp)));
            return false;
          }
          unicode::append_utf8(out, cp);
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            // Octal escapes of up to three digits (\012 is a line feed).
            int v = e - '0';
            for (int k = 0; k < 2 && pos_ < t_.size() && t_[pos_] >= '0' && t_[pos_] <= '7'; ++k) v = v * 8 + (t_[pos_++] - '0');
            out.push_back(static_cast<char>(v & 0xFF));
          } else {
            out.push_back(e);  // \" \\ \/ and any other character stand for themselves
          }
      }
    }
    set_error(tr(lang_, "guillemet fermant attendu, fin du texte", "closing quote expected, but the text ends"));
    return false;
  }

  std::string& new_decoded(std::string_view start) {
    if (!decoded_) decoded_ = std::make_shared<PlistTexts>();
    return decoded_->decoded.emplace_back(start);
  }

  char32_t hex_escape() {
    char32_t cp = 0;
    int digits = 0;
    if (pos_ < t_.size() && t_[pos_] == '+') ++pos_;
    while (digits < 4 && pos_ < t_.size()) {
      char c = t_[pos_];
      int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (v < 0) break;
      cp = cp * 16 + static_cast<char32_t>(v);
      ++pos_;
      ++digits;
    }
    return cp;
  }

  PlistDecoded& decoded_;
  Lang lang_;  // the language of the messages
  std::string_view t_;
  size_t pos_ = 0;
  bool ok_ = true;
  std::vector<PlistValue> pending_;  // the open containers' entries, innermost last
  std::string_view deferred_key_;    // the array whose dictionaries wait, in the dictionary at key_depth_
  int key_depth_ = 0;
  int shallow_at_ = -1;  // the depth of the dictionary whose nested values are skimmed, if any
  bool shallow_list_ = false;
  std::string error_;
};

}  // namespace

const std::vector<PlistValue>& PlistValue::dict() const {
  static const std::vector<PlistValue> kNone;
  return kind == Kind::Dict ? items : kNone;
}

const std::vector<PlistValue>& PlistValue::array() const {
  static const std::vector<PlistValue> kNone;
  return kind == Kind::Array ? items : kNone;
}

std::optional<std::string_view> PlistValue::as_text() const {
  if (!is_text()) return std::nullopt;
  return text;
}

std::optional<int64_t> PlistValue::as_int() const {
  if (!is_text() || text.empty()) return std::nullopt;
  const char* b = text.data();
  const char* e = b + text.size();
  if (*b == '+') ++b;
  int64_t v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e) return std::nullopt;
  return v;
}

std::optional<double> PlistValue::as_number() const {
  if (!is_text() || text.empty()) return std::nullopt;
  const char* b = text.data();
  const char* e = b + text.size();
  if (*b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || p != e || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool is_unusable_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (p != text.data() + text.size()) return false;
  if (ec == std::errc()) return !std::isfinite(v);
  if (ec != std::errc::result_out_of_range) return false;
  // Out of range either way: too large (refused) or too small (near 0,
  // which is what it means). The decimal exponent of the first significant
  // digit tells which.
  const size_t e = text.find_first_of("eE");
  const std::string_view digits = text.substr(0, e);
  long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view x = text.substr(e + 1);
    if (!x.empty() && x.front() == '+') x.remove_prefix(1);
    std::from_chars(x.data(), x.data() + x.size(), exponent);
  }
  const size_t dot = digits.find('.');
  const std::string_view whole = digits.substr(0, dot);
  const size_t first = whole.find_first_not_of("-0");
  if (first != std::string_view::npos) return exponent + long(whole.size() - first) > 0;
  return false;
}

std::optional<std::pair<size_t, size_t>> place_in_document(const PlistDocument& document, std::string_view view) {
  for (const auto& texts : document.texts) {
    const std::string& source = texts->source;
    if (view.data() < source.data() || view.data() > source.data() + source.size()) continue;
    return line_and_column(source, size_t(view.data() - source.data()));
  }
  return std::nullopt;
}

const PlistValue* PlistValue::get(std::string_view key) const {
  if (kind != Kind::Dict) return nullptr;
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->key == key) return &*it;
  return nullptr;
}

const PlistValue* PlistValue::get_array(std::string_view key) const {
  const PlistValue* v = get(key);
  return v && v->is_array() ? v : nullptr;
}

const PlistValue* PlistValue::get_dict(std::string_view key) const {
  const PlistValue* v = get(key);
  return v && v->is_dict() ? v : nullptr;
}

std::optional<std::string_view> PlistValue::get_text(std::string_view key) const {
  const PlistValue* v = get(key);
  return v ? v->as_text() : std::nullopt;
}

std::optional<int64_t> PlistValue::get_int(std::string_view key) const {
  const PlistValue* v = get(key);
  return v ? v->as_int() : std::nullopt;
}

std::optional<double> PlistValue::get_number(std::string_view key) const {
  const PlistValue* v = get(key);
  return v ? v->as_number() : std::nullopt;
}

void PlistDocument::adopt_texts(PlistDocument& other) {
  texts.insert(texts.end(), std::make_move_iterator(other.texts.begin()), std::make_move_iterator(other.texts.end()));
  other.texts.clear();
}

void PlistDocument::adopt_decoded(PlistDecoded decoded) {
  if (decoded && !decoded->decoded.empty()) texts.push_back(std::move(decoded));
}

Result<PlistDocument> parse_plist_text(std::string text, Lang lang, std::string_view deferred_key) {
  auto texts = std::make_shared<PlistTexts>();
  texts->source = std::move(text);
  auto value = Parser(texts->source, texts, lang, deferred_key).document();
  // A fault after a skipped entry may not be the first one: a parse of it all names that.
  if (!value && !deferred_key.empty()) value = Parser(texts->source, texts, lang).document();
  if (!value) return fail(value.error());
  PlistDocument document;
  static_cast<PlistValue&>(document) = std::move(value).value();
  document.main = texts;
  document.texts.push_back(std::move(texts));
  return document;
}

namespace {

Result<PlistValue> parse_deferred_with(const PlistDocument& document, const PlistValue& item,
                                       std::string_view deferred_key, bool shallow, bool shallow_list, Lang lang,
                                       PlistDecoded& into) {
  if (item.kind != PlistValue::Kind::Deferred || !document.main) return item;
  const std::string_view source = document.main->source;
  auto value = Parser(source, into, lang, deferred_key, kDeferredDepth, shallow, shallow_list).deferred(item);
  if (value) return value;
  // The first fault of the text in reading order, as a parse of it all gives;
  // what that parse decodes is let go with it.
  PlistDecoded scratch;
  auto all = Parser(source, scratch, lang).document();
  return fail(all ? value.error() : all.error());
}

}  // namespace

Result<PlistValue> parse_deferred(const PlistDocument& document, const PlistValue& item, Lang lang) {
  PlistDecoded into = document.main;
  return parse_deferred_with(document, item, {}, false, false, lang, into);
}

Result<PlistValue> parse_deferred(const PlistDocument& document, const PlistValue& item, Lang lang, PlistDecoded& into) {
  return parse_deferred_with(document, item, {}, false, false, lang, into);
}

Result<PlistValue> parse_deferred_glance(const PlistDocument& document, const PlistValue& item, std::string_view list_key,
                                         Lang lang) {
  PlistDecoded into = document.main;
  return parse_deferred_with(document, item, list_key, false, true, lang, into);
}

Result<PlistValue> parse_deferred_glance(const PlistDocument& document, const PlistValue& item, std::string_view list_key,
                                         Lang lang, PlistDecoded& into) {
  return parse_deferred_with(document, item, list_key, false, true, lang, into);
}

}  // namespace quillora::glyphs
