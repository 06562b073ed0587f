/*
 * Builds and edits the trees of values kept from a source file, and stores them as named sections
 * that copies share until one changes. Every change to a `Kept` goes through `writable`, which
 * copies the sections first if another store holds them, while reads use the shared list directly.
 * Within a dictionary, as among the sections, the key identifies an entry, so setting replaces in
 * place and the order stays as first set.
 */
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
  // Only an empty dictionary or array is skipped; an empty string is still set. Skipping leaves an
  // entry already under that key as it was.
  if ((value.kind == Kind::Dict || value.kind == Kind::Array) && value.items.empty()) return;
  value.key = std::move(entry_key);
  set(std::move(value));
}

const KeptValue* KeptValue::find(std::string_view entry_key) const {
  // Array items have keys too, usually empty, so the kind is checked to keep a lookup from
  // matching one of them.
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
  // One shared empty list lets a store with no sections hand out a reference without allocating.
  static const std::vector<KeptValue> none;
  return sections_ ? *sections_ : none;
}

const KeptValue* Kept::find(std::string_view section) const {
  for (const KeptValue& s : sections())
    if (s.key == section) return &s;
  return nullptr;
}

namespace {

// A value built item by item holds spare room in each list; stored, it is
// kept for as long as its record, so the lists are fitted to their items.
void fit_to_items(KeptValue& value) {
  // The items are fitted before their own list, at every depth of the tree.
  for (KeptValue& item : value.items) fit_to_items(item);
  value.items.shrink_to_fit();
}

}  // namespace

// The returned reference is for immediate use: once the store is copied, writing through it would
// change the copy as well.
std::vector<KeptValue>& Kept::writable() {
  // A store no copy shares is changed where it is: copying every section for
  // each one set made reading a source's sections one after the other cost
  // the square of their size. The vector is made here, never const, so the
  // cast is sound.
  if (!sections_) sections_ = std::make_shared<std::vector<KeptValue>>();
  else if (sections_.use_count() != 1) sections_ = std::make_shared<std::vector<KeptValue>>(*sections_);
  return const_cast<std::vector<KeptValue>&>(*sections_);
}

void Kept::set(std::string section, KeptValue dict) {
  // Only an empty dictionary means removal. The section name passed in replaces any key the value
  // had.
  if (dict.kind == KeptValue::Kind::Dict && dict.items.empty()) {
    erase(section);
    return;
  }
  fit_to_items(dict);
  std::vector<KeptValue>& next = writable();
  dict.key = std::move(section);
  auto it = std::find_if(next.begin(), next.end(), [&](const KeptValue& s) { return s.key == dict.key; });
  if (it != next.end()) *it = std::move(dict);
  else next.push_back(std::move(dict));
}

void Kept::set_entry(std::string_view section, KeptValue entry) {
  std::vector<KeptValue>& next = writable();
  auto it = std::find_if(next.begin(), next.end(), [&](const KeptValue& s) { return s.key == section; });
  if (it == next.end()) {
    next.push_back(KeptValue::dict(std::string(section)));
    // The push may move the list, so the iterator is taken again from the new end.
    it = std::prev(next.end());
  }
  fit_to_items(entry);
  it->set(std::move(entry));
}

void Kept::erase(std::string_view section) {
  // Checking first means that erasing an absent section neither copies a shared list nor creates
  // one.
  if (!find(section)) return;
  std::vector<KeptValue>& next = writable();
  next.erase(std::remove_if(next.begin(), next.end(), [&](const KeptValue& s) { return s.key == section; }),
             next.end());
  if (next.empty()) sections_.reset();
}

bool Kept::operator==(const Kept& other) const {
  // Stores that share one list are equal without a walk through the tree, even if it holds a NaN,
  // which would compare unequal to itself. Past this point, a store without a list equals one
  // whose list is empty.
  if (sections_ == other.sections_) return true;
  return sections() == other.sections();
}

}  // namespace quillora
