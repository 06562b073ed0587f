#pragma once
// What a source file holds that the model has no field for, kept beside the
// record it belongs to (font, master, instance, glyph, layer) so that the
// writer of the same format can give it back: the font information keys and
// lib keys of a UFO, a Glyphs file's properties and custom parameters, and so
// on. The values are a small tree of the shapes both property-list syntaxes
// know; the model never interprets them, only the format that wrote them.
//
// A store is a list of sections, each a dictionary under a name that says
// which format and which part of the file it came from (for instance
// "ufo.fontinfo", "ufo.lib", "glyphs"). Copies share the sections until one of
// them is changed, so copying a font for undo or a worker costs nothing here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

struct KeptValue {
  // Bare: an unquoted token of the Glyphs syntax (kept as its text, so a
  // number keeps its spelling). Data: the text of the bytes as the file
  // wrote it (Base64 in XML, hexadecimal in Glyphs). Date: the file's text.
  enum class Kind : std::uint8_t { String, Bare, Integer, Real, Boolean, Data, Date, Array, Dict };
  Kind kind = Kind::String;
  bool boolean = false;  // beside the kind, so that the two share one word
  std::string key;   // the key of a dictionary entry
  std::string text;  // String, Bare, Data, Date
  std::int64_t integer = 0;
  double real = 0;
  std::vector<KeptValue> items;  // an array's items, a dictionary's entries (each with its key)

  bool operator==(const KeptValue&) const = default;

  static KeptValue string(std::string text, std::string key = {});
  static KeptValue bare(std::string text, std::string key = {});
  static KeptValue number(std::int64_t value, std::string key = {});
  static KeptValue number(double value, std::string key = {});
  static KeptValue dict(std::string key = {});
  static KeptValue array(std::string key = {});

  bool is_dict() const { return kind == Kind::Dict; }
  // An integer or a real as a number; none for the other kinds.
  std::optional<double> as_number() const;
  // The text of a string or a bare token; null for the other kinds.
  const std::string* as_text() const;
  // Sets `value` under `entry_key` when it is not empty (a dictionary or an
  // array with no items).
  void set_unless_empty(std::string entry_key, KeptValue value);
  // The entry of a dictionary under that key (the first one), or null.
  const KeptValue* find(std::string_view entry_key) const;
  // Replaces the first entry of that key, else appends.
  void set(KeptValue entry);
  bool erase(std::string_view entry_key);
};

class Kept {
 public:
  bool empty() const { return !sections_ || sections_->empty(); }
  // The sections in the order they were set.
  const std::vector<KeptValue>& sections() const;
  // The section of that name (a dictionary), or null.
  const KeptValue* find(std::string_view section) const;
  // Sets a section; an empty dictionary removes it.
  void set(std::string section, KeptValue dict);
  void erase(std::string_view section);
  // Sets one entry (by its key) of a section, which is made when absent.
  void set_entry(std::string_view section, KeptValue entry);
  void clear() { sections_.reset(); }

  bool operator==(const Kept& other) const;

 private:
  // The sections to change: this store's own, copied first when a copy of it
  // shares them.
  std::vector<KeptValue>& writable();
  std::shared_ptr<const std::vector<KeptValue>> sections_;
};

}  // namespace quillora
