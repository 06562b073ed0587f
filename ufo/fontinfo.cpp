/*
 * Converts font information between a property-list dictionary and the typed FontInfo record, and
 * checks its values. The field list macro drives the work: an expansion runs the same code for
 * each key, and the field's type picks the `take` overload that reads it or the `put` overload
 * that writes it. Reading is lenient and leaves a field unset when its value does not fit, while
 * writing fails on a malformed guideline. Neither direction applies the value rules, so a caller
 * that wants them runs validate_fontinfo as a separate step.
 */
#include "ufo/fontinfo.h"

#include <algorithm>
#include <cmath>

#include "ufo/names.h"
#include "ufo/wording.h"

// GCC 12 reports the moved-from alternatives of std::variant in the array
// builders below as maybe uninitialised; they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace quillora::ufo {
namespace {

// Never rounds: a real 1000.0 gives 1000, while 0.5 gives nothing. The 9.2e18 bound stays below
// the int64_t maximum of about 9.22e18, because casting a double outside that range is undefined
// behaviour.
std::optional<int64_t> as_integer(const PlistValue& v) {
  if (auto* i = v.integer()) return *i;
  // Some tools write integral numbers as <real>.
  if (auto* d = v.real(); d && std::isfinite(*d) && *d == std::trunc(*d) && std::fabs(*d) < 9.2e18)
    return static_cast<int64_t>(*d);
  return std::nullopt;
}

// The writing counterpart of as_integer: 500.0 becomes the integer 500 and 12.5 stays a real.
// Values too large for int64_t, infinities and NaN stay reals as well.
PlistValue number_value(double d) {
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return PlistValue(static_cast<int64_t>(d));
  return PlistValue(d);
}

// The take overloads report no error. fontinfo_from_plist resets the field beforehand, so
// returning without an assignment leaves it unset.
void take(const PlistValue& v, InfoText& out) {
  if (auto* s = v.string()) out = *s;
}
void take(const PlistValue& v, InfoInt& out) { out = as_integer(v); }
void take(const PlistValue& v, InfoNumber& out) { out = v.number(); }
void take(const PlistValue& v, InfoBool& out) {
  if (auto* b = v.boolean()) out = *b;
}
// Lists are all or nothing: the result is built aside and moved into `out` only after the last
// element has passed, so [1, 2, "x"] leaves the field unset rather than holding [1, 2]. An empty
// array gives a set but empty list.
void take(const PlistValue& v, InfoInts& out) {
  auto* a = v.array();
  if (!a) return;
  std::vector<int64_t> r;
  for (const auto& e : *a) {
    auto i = as_integer(e);
    if (!i) return;
    r.push_back(*i);
  }
  out = std::move(r);
}
void take(const PlistValue& v, InfoNumbers& out) {
  auto* a = v.array();
  if (!a) return;
  std::vector<double> r;
  for (const auto& e : *a) {
    auto d = e.number();
    if (!d) return;
    r.push_back(*d);
  }
  out = std::move(r);
}
void take(const PlistValue& v, InfoGasp& out) {
  auto* a = v.array();
  if (!a) return;
  std::vector<GaspRangeRecord> r;
  for (const auto& e : *a) {
    auto* d = e.dict();
    if (!d) return;
    GaspRangeRecord g;
    auto* ppem = d->find("rangeMaxPPEM");
    auto max = ppem ? as_integer(*ppem) : std::nullopt;
    // Reuses the integer-list overload, so one behaviour entry that is not an integer leaves
    // `behaviour` unset, and that in turn drops the whole record list.
    InfoInts behaviour;
    if (auto* b = d->find("rangeGaspBehavior")) take(*b, behaviour);
    if (!max || !behaviour) return;
    r.push_back({*max, std::move(*behaviour)});
  }
  out = std::move(r);
}
void take(const PlistValue& v, InfoNames& out) {
  auto* a = v.array();
  if (!a) return;
  std::vector<NameRecord> r;
  for (const auto& e : *a) {
    auto* d = e.dict();
    if (!d) return;
    NameRecord n;
    // Pairs each key with the address of its member, so the four numbers share one test. A record
    // that lacks any of them, or has a non-integer there, discards the complete list.
    for (auto [key, slot] : {std::pair<const char*, int64_t*>{"nameID", &n.nameID}, {"platformID", &n.platformID},
                             {"encodingID", &n.encodingID}, {"languageID", &n.languageID}}) {
      auto* x = d->find(key);
      auto i = x ? as_integer(*x) : std::nullopt;
      if (!i) return;
      *slot = *i;
    }
    auto* s = d->find("string");
    if (!s || !s->string()) return;
    n.string = *s->string();
    r.push_back(std::move(n));
  }
  out = std::move(r);
}
// More forgiving than the other record lists: an attribute that is missing or has the wrong type
// just stays unset, and only an element that is not a dictionary discards the list. An incomplete
// guideline can therefore be read here and is refused later by put.
void take(const PlistValue& v, InfoGuidelines& out) {
  auto* a = v.array();
  if (!a) return;
  std::vector<GlifGuideline> r;
  for (const auto& e : *a) {
    auto* d = e.dict();
    if (!d) return;
    GlifGuideline g;
    for (auto [key, slot] : {std::pair<const char*, std::optional<double>*>{"x", &g.x}, {"y", &g.y}, {"angle", &g.angle}})
      if (auto* x = d->find(key)) *slot = x->number();
    for (auto [key, slot] : {std::pair<const char*, std::optional<std::string>*>{"name", &g.name}, {"color", &g.color},
                             {"identifier", &g.identifier}})
      if (auto* x = d->find(key); x && x->string()) *slot = *x->string();
    r.push_back(std::move(g));
  }
  out = std::move(r);
}
void take(const PlistValue& v, InfoValue& out) { out = v; }

// An unset field adds no key, whereas a set but empty string or list is written. The overloads
// share one signature, including a Lang that most ignore, so that the macro in fontinfo_to_plist
// can call them alike.
Status put(PlistDict& d, const char* key, const InfoText& v, Lang) {
  if (v) d.set(key, *v);
  return {};
}
Status put(PlistDict& d, const char* key, const InfoInt& v, Lang) {
  if (v) d.set(key, *v);
  return {};
}
Status put(PlistDict& d, const char* key, const InfoNumber& v, Lang) {
  if (v) d.set(key, number_value(*v));
  return {};
}
Status put(PlistDict& d, const char* key, const InfoBool& v, Lang) {
  if (v) d.set(key, *v);
  return {};
}
Status put(PlistDict& d, const char* key, const InfoInts& v, Lang) {
  if (!v) return {};
  PlistArray a;
  for (int64_t i : *v) a.push_back(PlistValue(i));
  d.set(key, std::move(a));
  return {};
}
Status put(PlistDict& d, const char* key, const InfoNumbers& v, Lang) {
  if (!v) return {};
  PlistArray a;
  for (double x : *v) a.push_back(number_value(x));
  d.set(key, std::move(a));
  return {};
}
Status put(PlistDict& d, const char* key, const InfoGasp& v, Lang) {
  if (!v) return {};
  PlistArray a;
  for (const auto& g : *v) {
    PlistDict e;
    // The keys of the nested dictionaries are set in byte order too, hence rangeGaspBehavior
    // before rangeMaxPPEM; keep that order when adding one.
    e.set("rangeGaspBehavior", [&] {
      PlistArray b;
      for (int64_t i : g.rangeGaspBehavior) b.push_back(PlistValue(i));
      return b;
    }());
    e.set("rangeMaxPPEM", g.rangeMaxPPEM);
    a.push_back(std::move(e));
  }
  d.set(key, std::move(a));
  return {};
}
Status put(PlistDict& d, const char* key, const InfoNames& v, Lang) {
  if (!v) return {};
  PlistArray a;
  for (const auto& n : *v) {
    PlistDict e;
    e.set("encodingID", n.encodingID);
    e.set("languageID", n.languageID);
    e.set("nameID", n.nameID);
    e.set("platformID", n.platformID);
    e.set("string", n.string);
    a.push_back(std::move(e));
  }
  d.set(key, std::move(a));
  return {};
}
Status put(PlistDict& d, const char* key, const InfoGuidelines& v, Lang lang) {
  if (!v) return {};
  PlistArray a;
  for (const auto& g : *v) {
    // Two forms pass: x, y and angle together, or exactly one of x and y without an angle. So x
    // alone is accepted, while x with y but no angle, or x with an angle, fails. write_glif
    // applies the same test.
    const bool angled = g.x && g.y && g.angle;
    const bool axis = !g.angle && (g.x.has_value() != g.y.has_value());
    if (!angled && !axis) return fail(said(lang, {"un repère demande x, y et angle, ou seulement x, ou seulement y", "a guideline needs x, y and angle, or only x, or only y"}));
    PlistDict e;
    if (g.angle) e.set("angle", number_value(*g.angle));
    if (g.color) e.set("color", *g.color);
    if (g.identifier) e.set("identifier", *g.identifier);
    if (g.name) e.set("name", *g.name);
    if (g.x) e.set("x", number_value(*g.x));
    if (g.y) e.set("y", number_value(*g.y));
    a.push_back(std::move(e));
  }
  d.set(key, std::move(a));
  return {};
}
Status put(PlistDict& d, const char* key, const InfoValue& v, Lang) {
  if (v) d.set(key, *v);
  return {};
}

}  // namespace

// These record comparisons stay in the namespace of their types, where argument-dependent lookup
// finds them when std::optional and std::vector compare their contents for FontInfo.
bool operator==(const GaspRangeRecord& a, const GaspRangeRecord& b) {
  return a.rangeMaxPPEM == b.rangeMaxPPEM && a.rangeGaspBehavior == b.rangeGaspBehavior;
}
bool operator==(const NameRecord& a, const NameRecord& b) {
  return a.nameID == b.nameID && a.platformID == b.platformID && a.encodingID == b.encodingID &&
         a.languageID == b.languageID && a.string == b.string;
}
bool operator==(const GlifGuideline& a, const GlifGuideline& b) {
  return a.x == b.x && a.y == b.y && a.angle == b.angle && a.name == b.name && a.color == b.color &&
         a.identifier == b.identifier;
}
bool operator==(const FontInfo& a, const FontInfo& b) {
#define QUILLORA_UFO_FIELD(type, name) \
  if (!(a.name == b.name)) return false;
  // Expands to one comparison per field, so a key added to the list is compared without a change
  // here. An unset field differs from one that is set to an empty string.
  QUILLORA_UFO_FONTINFO_FIELDS(QUILLORA_UFO_FIELD)
#undef QUILLORA_UFO_FIELD
  return true;
}

FontInfo fontinfo_from_plist(const PlistDict& dict) {
  FontInfo info;
  // Should a key occur twice, the last entry decides: the reset clears the earlier value even if
  // the later one has the wrong type. The macro body relies on `continue` reaching this loop, so
  // it must not be wrapped in a do-while.
  for (const auto& e : dict.entries) {
#define QUILLORA_UFO_FIELD(type, name) \
  if (e.key == #name) {                \
    info.name.reset();                 \
    take(e.value, info.name);          \
    continue;                          \
  }
    QUILLORA_UFO_FONTINFO_FIELDS(QUILLORA_UFO_FIELD)
#undef QUILLORA_UFO_FIELD
  }
  return info;
}

// Stops at the first field that cannot be written and puts its key before the message, as in
// "guidelines: a guideline needs x, y and angle, ...".
Result<PlistDict> fontinfo_to_plist(const FontInfo& info, Lang lang) {
  PlistDict d;
#define QUILLORA_UFO_FIELD(type, name) \
  if (auto s = put(d, #name, info.name, lang); !s) return fail(said(lang, {"{} : {}", "{}: {}"}, #name, s.error()));
  QUILLORA_UFO_FONTINFO_FIELDS(QUILLORA_UFO_FIELD)
#undef QUILLORA_UFO_FIELD
  return d;
}

// True only when no field is set at all; a field holding an empty string or an empty list already
// makes the record non-empty.
bool fontinfo_empty(const FontInfo& info) { return info == FontInfo{}; }

namespace {

// An unset value passes this and the checks below it, since every key is optional. The bounds are
// inclusive, and INT64_MAX as `hi` means there is no upper limit.
bool in(const InfoInt& v, int64_t lo, int64_t hi) { return !v || (*v >= lo && *v <= hi); }
bool in(const InfoNumber& v, double lo) { return !v || *v >= lo; }

// For bit lists with gaps in the permitted set. Repeated numbers and an empty list pass.
bool bits(const InfoInts& v, std::initializer_list<int64_t> allowed) {
  if (!v) return true;
  for (int64_t b : *v)
    if (std::find(allowed.begin(), allowed.end(), b) == allowed.end()) return false;
  return true;
}
bool bit_range(const InfoInts& v, int64_t hi) {
  if (!v) return true;
  for (int64_t b : *v)
    if (b < 0 || b > hi) return false;
  return true;
}
// `max` counts numbers, not zones: with `pairs` set, 14 values are seven bottom and top pairs, and
// an odd count fails.
bool zones(const InfoNumbers& v, size_t max, bool pairs) {
  return !v || (v->size() <= max && (!pairs || v->size() % 2 == 0));
}

// Reads by index without a length check, so the caller must ensure that from + n lies within the
// string. Testing each character also refuses signs and spaces, which std::stoi would let through.
bool digits(std::string_view s, size_t from, size_t n, int lo, int hi) {
  int v = 0;
  for (size_t i = from; i < from + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  return v >= lo && v <= hi;
}

// "YYYY/MM/DD HH:MM:SS" with a day that exists in its month.
bool valid_created(const std::string& s) {
  // The length test comes first and makes the fixed indexes here and in digits valid.
  if (s.size() != 19 || s[4] != '/' || s[7] != '/' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return false;
  // The month must be known to be 1 to 12 before it is used as an index into kDays, so the day is
  // tested last.
  if (!digits(s, 0, 4, 0, 9999) || !digits(s, 5, 2, 1, 12) || !digits(s, 11, 2, 0, 23) || !digits(s, 14, 2, 0, 59) ||
      !digits(s, 17, 2, 0, 59))
    return false;
  const int year = std::stoi(s.substr(0, 4)), month = std::stoi(s.substr(5, 2));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // February gains a day in leap years: 2024/02/29 passes, 2023/02/29 fails, and 1900/02/29 fails
  // because 1900 divides by 100 but not by 400.
  return digits(s, 8, 2, 1, kDays[month - 1] + (month == 2 && leap ? 1 : 0));
}

}  // namespace

// Numbers outside 0 to 15 are skipped, which also keeps the shift in range; repeats change
// nothing. For example {2, 8} gives 4 + 256 = 260.
uint16_t os2_type_value(const std::vector<int64_t>& bits) {
  uint16_t value = 0;
  for (int64_t b : bits)
    if (b >= 0 && b < 16) value = static_cast<uint16_t>(value | (1u << b));
  return value;
}

// Lists the bits in ascending order: 260 gives {2, 8}. Other set bits are dropped, so converting
// back may yield a smaller value.
std::vector<int64_t> os2_type_bits(uint16_t fs_type) {
  std::vector<int64_t> bits;
  for (int b : {0, 1, 2, 3, 8, 9})
    if (fs_type & (1u << b)) bits.push_back(b);
  return bits;
}

Status validate_fontinfo(const FontInfo& i, Lang lang) {
  auto check = [lang](bool ok, const char* key) -> Status {
    if (ok) return {};
    return fail(said(lang, {"{} a une valeur que le format n’admet pas", "{} has a value the format does not allow"}, key));
  };
  // All entries are evaluated while the table is built, whatever the earlier ones gave. Each must
  // therefore guard itself: an unset test before a dereference, and a size test before an index,
  // as for openTypeOS2FamilyClass.
  const std::pair<bool, const char*> rules[] = {
      {!i.styleMapStyleName || *i.styleMapStyleName == "regular" || *i.styleMapStyleName == "italic" ||
           *i.styleMapStyleName == "bold" || *i.styleMapStyleName == "bold italic",
       "styleMapStyleName"},
      {in(i.unitsPerEm, 0), "unitsPerEm"},
      {in(i.versionMinor, 0, INT64_MAX), "versionMinor"},
      {in(i.openTypeHeadLowestRecPPEM, 0, INT64_MAX), "openTypeHeadLowestRecPPEM"},
      {in(i.openTypeOS2WeightClass, 0, INT64_MAX), "openTypeOS2WeightClass"},
      {in(i.openTypeOS2WidthClass, 1, 9), "openTypeOS2WidthClass"},
      {in(i.openTypeOS2WinAscent, 0, INT64_MAX), "openTypeOS2WinAscent"},
      {in(i.openTypeOS2WinDescent, 0, INT64_MAX), "openTypeOS2WinDescent"},
      {in(i.postscriptWindowsCharacterSet, 1, 20), "postscriptWindowsCharacterSet"},
      {in(i.woffMajorVersion, 0, INT64_MAX), "woffMajorVersion"},
      {in(i.woffMinorVersion, 0, INT64_MAX), "woffMinorVersion"},
      {!i.openTypeHeadCreated || valid_created(*i.openTypeHeadCreated), "openTypeHeadCreated"},
      {bit_range(i.openTypeHeadFlags, 15), "openTypeHeadFlags"},
      {bits(i.openTypeOS2Selection, {1, 2, 3, 4, 7, 8, 9}), "openTypeOS2Selection"},
      {bits(i.openTypeOS2Type, {0, 1, 2, 3, 8, 9}), "openTypeOS2Type"},
      {bit_range(i.openTypeOS2UnicodeRanges, 127), "openTypeOS2UnicodeRanges"},
      {bit_range(i.openTypeOS2CodePageRanges, 63), "openTypeOS2CodePageRanges"},
      {!i.openTypeOS2Panose || (i.openTypeOS2Panose->size() == 10 && bit_range(i.openTypeOS2Panose, INT64_MAX)),
       "openTypeOS2Panose"},
      {!i.openTypeOS2FamilyClass || (i.openTypeOS2FamilyClass->size() == 2 && (*i.openTypeOS2FamilyClass)[0] >= 0 &&
                                     (*i.openTypeOS2FamilyClass)[0] <= 14 && (*i.openTypeOS2FamilyClass)[1] >= 0 &&
                                     (*i.openTypeOS2FamilyClass)[1] <= 15),
       "openTypeOS2FamilyClass"},
      {zones(i.postscriptBlueValues, 14, true), "postscriptBlueValues"},
      {zones(i.postscriptOtherBlues, 10, true), "postscriptOtherBlues"},
      {zones(i.postscriptFamilyBlues, 14, true), "postscriptFamilyBlues"},
      {zones(i.postscriptFamilyOtherBlues, 10, true), "postscriptFamilyOtherBlues"},
      {zones(i.postscriptStemSnapH, 12, false), "postscriptStemSnapH"},
      {zones(i.postscriptStemSnapV, 12, false), "postscriptStemSnapV"},
  };
  // Only the first failing rule in table order is reported.
  for (const auto& [ok, key] : rules)
    if (auto s = check(ok, key); !s) return s;
  if (i.openTypeGaspRangeRecords)
    for (const auto& g : *i.openTypeGaspRangeRecords)
      if (g.rangeMaxPPEM < 0 || !bits(g.rangeGaspBehavior, {0, 1, 2, 3})) return check(false, "openTypeGaspRangeRecords");
  // Writing does not look at guideline colours, so a bad one is caught only here. The completeness
  // of a guideline is left to put.
  if (i.guidelines)
    for (const auto& g : *i.guidelines)
      if (g.color && !is_valid_ufo_color(*g.color)) return check(false, "guidelines");
  return {};
}

}  // namespace quillora::ufo
