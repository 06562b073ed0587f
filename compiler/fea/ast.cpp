/*
 * Flattens the glyph positions of rules into plain glyph lists and decodes the escaped text of
 * naming strings. A position goes through glyphs_of, which hands class items and references to
 * append_item; the two name decoders share hex_at to recognise escapes. Nothing here reports an
 * error: a reference out of bounds adds no glyph, and a malformed escape stays as ordinary text.
 */
#include "compiler/fea/ast.h"

#include "compiler/fea/glyph_map.h"

namespace quillora::compiler::fea {

namespace {

void append_item(const ClassItem& item, const Document& doc, std::vector<GlyphName>& out) {
  if (const auto* g = std::get_if<GlyphName>(&item)) {
    out.push_back(*g);
  } else if (const auto* r = std::get_if<GlyphRange>(&item)) {
    std::string error;  // not kept: any language serves
    auto names = r->first.cid && r->last.cid ? expand_cid_range(*r->first.cid, *r->last.cid, error, Lang::Fr)
                                             : expand_glyph_range(r->first.name, r->last.name, error, Lang::Fr);
    if (!names) {
      // The parser refuses such ranges; keep the two ends for a tree built by hand.
      out.push_back(r->first);
      out.push_back(r->last);
      return;
    }
    // Each name takes the range's own source position, and CIDs count up from the first end: for
    // \10 - \12 the third name (i = 2) gets CID 12.
    for (std::size_t i = 0; i < names->size(); ++i) {
      GlyphName g{std::move((*names)[i]), std::nullopt, r->range};
      if (r->first.cid) g.cid = *r->first.cid + static_cast<int>(i);
      out.push_back(std::move(g));
    }
  } else if (const auto* c = std::get_if<ClassReference>(&item)) {
    // Class glyphs are stored already expanded, so one copy is enough and no recursion is needed.
    if (c->index < doc.classes.size()) {
      const auto& glyphs = doc.classes[c->index].glyphs;
      out.insert(out.end(), glyphs.begin(), glyphs.end());
    }
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at i, or -1.
long hex_at(const std::string& s, std::size_t i, std::size_t digits) {
  // An escape cut short by the end of the text is no escape.
  if (i + digits > s.size()) return -1;
  long v = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    int d = hex_value(s[i + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Code points above U+FFFF become a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D and
// 0xDE00.
void append_utf16(char32_t cp, std::u16string& out) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    out += static_cast<char16_t>(cp);
  }
}

}  // namespace

std::vector<GlyphName> glyphs_of(const GlyphSet& set, const Document& document) {
  std::vector<GlyphName> out;
  if (const auto* g = std::get_if<GlyphName>(&set)) {
    out.push_back(*g);
  } else if (const auto* c = std::get_if<ClassReference>(&set)) {
    append_item(*c, document, out);
  } else if (const auto* cls = std::get_if<GlyphClass>(&set)) {
    for (const auto& item : cls->items) append_item(item, document, out);
  }
  return out;
}

std::u16string decode_windows_name(const NameString& name) {
  const std::string& s = name.text;
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\\') {
      // The value goes out as a raw code unit, so two escapes in a row can spell a surrogate pair.
      // Without four hex digits the backslash falls through and is kept as a character.
      long v = hex_at(s, i + 1, 4);
      if (v >= 0) {
        out += static_cast<char16_t>(v);
        i += 5;
        continue;
      }
    }
    // UTF-8 to a code point; a broken sequence gives U+FFFD for its first byte.
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence. For
    // C3 A9, 0xC3 >> 5 is 6, so two bytes: 3 << 6 | 0x29 is U+00E9.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok || cp > 0x10FFFF) {
      out += u'\uFFFD';
      // Stepping a single byte lets decoding resume at the next byte, which may start a valid
      // character.
      i += 1;
      continue;
    }
    append_utf16(cp, out);
    i += len;
  }
  return out;
}

std::string decode_mac_name(const NameString& name) {
  const std::string& s = name.text;
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\\') {
      // Two digits make one byte, so \8e moves i by 3 and appends 0x8E.
      long v = hex_at(s, i + 1, 2);
      if (v >= 0) {
        out += static_cast<char>(v);
        i += 3;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

}  // namespace quillora::compiler::fea
