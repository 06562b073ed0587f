#include "core/model/kept.h"

#include <algorithm>

namespace quillora {

KeptValue KeptValue::string(std::string text, std::string key) {
  KeptValue v;
  v.kind = Kind::String;
  v.text = std::move(text);
  v.key = std::move(key);
  return v;
}

KeptValue KeptValue::bare(std::string text, std::string key) {
  KeptValue v = string(std::move(text), std::move(key));
  v.kind = Kind::Bare;
  return v;
}

KeptValue KeptValue::number(std::int64_t value, std::string key) {
  KeptValue v;
  v.kind = Kind::Integer;
  v.integer = value;
  v.key = std::move(key);
  return v;
}

KeptValue KeptValue::number(double value, std::string key) {
  KeptValue v;
  v.kind = Kind::Real;
  v.real = value;
  v.key = std::move(key);
  return v;
}

KeptValue KeptValue::dict(std::string key) {
  KeptValue v;
  v.kind = Kind::Dict;
  v.key = std::move(key);
  return v;
}

KeptValue KeptValue::array(std::string key) {
  KeptValue v;
  v.kind = Kind::Array;
  v.key = std::move(key);
  return v;
}

std::optional<double> KeptValue::as_number() const {
  if (kind == Kind::Real) return real;
  if (kind == Kind::Integer) return double(integer);
  return std::nullopt;
}

const std::string* KeptValue::as_text() const {
  return kind == Kind::String || kind == Kind::Bare ? &text : nullptr;
}

void KeptValue::set_unless_empty(std::string entry_key, KeptValue value) {
  if ((value.kind == Kind::Dict || value.kind == Kind::Array) && value.items.empty()) return;
  value.key = std::move(entry_key);
  set(std::move(value));
}

const KeptValue* KeptValue::find(std::string_view entry_key) const {
  if (kind != Kind::Dict) return nullptr;
  for (const KeptValue& e : items)
    if (e.key == entry_key) return &e;
  return nullptr;
}

void KeptValue::set(KeptValue entry) {
  for (KeptValue& e : items)
    if (e.key == entry.key) {
      e = std::move(entry);
      return;
    }
  items.push_back(std::move(entry));
}

bool KeptValue::erase(std::string_view entry_key) {
  auto it = std::find_if(items.begin(), items.end(), [&](const KeptValue& e) { return e.key == entry_key; });
  if (it == items.end()) return false;
  items.erase(it);
  return true;
}

const std::vector<KeptValue>& Kept::sections() const {
  static const std::vector<KeptValue> none;
  return sections_ ? *sections_ : none;
}

const KeptValue* Kept::find(std::string_view section) const {
  for (const KeptValue& s : sections())
    if (s.key == section) return &s;
  return nullptr;
}

void Kept::set(std::string section, KeptValue dict) {
  if (dict.kind == KeptValue::Kind::Dict && dict.items.empty()) {
    erase(section);
    return;
  }
  auto next = std::make_shared<std::vector<KeptValue>>(sections());
  dict.key = std::move(section);
  auto it = std::find_if(next->begin(), next->end(), [&](const KeptValue& s) { return s.key == dict.key; });
  if (it != next->end()) *it = std::move(dict);
  else next->push_back(std::move(dict));
  sections_ = std::move(next);
}

void Kept::set_entry(std::string_view section, KeptValue entry) {
  const KeptValue* now = find(section);
  KeptValue dict = now ? *now : KeptValue::dict();
  dict.set(std::move(entry));
  set(std::string(section), std::move(dict));
}

void Kept::erase(std::string_view section) {
  if (!find(section)) return;
  auto next = std::make_shared<std::vector<KeptValue>>();
  for (const KeptValue& s : sections())
    if (s.key != section) next->push_back(s);
  if (next->empty()) sections_.reset();
  else sections_ = std::move(next);
}

bool Kept::operator==(const Kept& other) const {
  if (sections_ == other.sections_) return true;
  return sections() == other.sections();
}

}  // namespace quillora
