#pragma once
// The mapping toolkit: read_json / write_json for the value types records are
// made of (bool, f64, f32, unsigned integers, strings, optional, list, fixed
// array, pair, text-keyed map, Base64 bytes), and the helpers a record, an
// enumeration or a tagged union is mapped with.
//
// A record mapping is a spec of its keys and two short functions:
//
//   constexpr JsonField kNodeFields[] = {{"x", JsonNeed::Required}, ...};
//   constexpr JsonRecordSpec kNodeSpec{"struct Node", kNodeFields};
//   bool read_json(JsonReader& r, Node& n) {
//     return read_json_fields(r, kNodeSpec, nan_on_null(n.x), ..., n.kind);
//   }
//   void write_json(JsonWriter& w, const Node& n) {
//     w.begin_object(); w.field("x", n.x); ...; if (n.smooth) w.field("smooth", true); w.end_object();
//   }
//
// A value read fresh (a list element, an optional's value, a map entry, a
// variant's record) starts as T{}, so T{} holds the values that absent keys
// read as.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/common/shared_bytes.h"

#include "base/result.h"
#include "core/json/reader.h"
#include "core/json/writer.h"
#include "core/model/boxed_optional.h"

namespace quillora {

// ---- Plain values.
inline bool read_json(JsonReader& r, bool& v) { return r.read_bool(v); }
inline bool read_json(JsonReader& r, double& v) { return r.read_f64(v); }
inline bool read_json(JsonReader& r, float& v) { return r.read_f32(v); }
bool read_json(JsonReader& r, uint8_t& v);
bool read_json(JsonReader& r, uint16_t& v);
bool read_json(JsonReader& r, uint32_t& v);
bool read_json(JsonReader& r, uint64_t& v);
inline bool read_json(JsonReader& r, std::string& v) { return r.read_string(v); }
inline bool read_json(JsonReader& r, std::monostate&) { return r.read_unit(); }

inline void write_json(JsonWriter& w, bool v) { w.boolean(v); }
inline void write_json(JsonWriter& w, double v) { w.f64(v); }
inline void write_json(JsonWriter& w, float v) { w.f32(v); }
inline void write_json(JsonWriter& w, uint8_t v) { w.u64(v); }
inline void write_json(JsonWriter& w, uint16_t v) { w.u64(v); }
inline void write_json(JsonWriter& w, uint32_t v) { w.u64(v); }
inline void write_json(JsonWriter& w, uint64_t v) { w.u64(v); }
inline void write_json(JsonWriter& w, std::string_view v) { w.string(v); }
inline void write_json(JsonWriter& w, const std::string& v) { w.string(v); }
inline void write_json(JsonWriter& w, const char* v) { w.string(v); }
inline void write_json(JsonWriter& w, std::monostate) { w.null(); }

// ---- Wrappers for the fields that read or write differently.

// An f64 for which null reads as not-a-number (the repairs after opening deal with it).
struct JsonNanOnNull {
  double& value;
};
inline JsonNanOnNull nan_on_null(double& v) { return {v}; }
inline bool read_json(JsonReader& r, JsonNanOnNull t) { return r.read_f64_or_nan(t.value); }

// A node coordinate: null reads as not-a-number, and a number beyond the
// reader's coordinate limit is refused.
struct JsonCoordinate {
  double& value;
};
inline JsonCoordinate as_coordinate(double& v) { return {v}; }
inline bool read_json(JsonReader& r, JsonCoordinate t) { return r.read_coordinate(t.value); }

// A count or index whose errors name the type "usize" (same range as u64).
struct JsonUsize {
  uint64_t& value;
};
struct JsonOptionalUsize {
  std::optional<uint64_t>& value;
};
inline JsonUsize as_usize(uint64_t& v) { return {v}; }
inline JsonOptionalUsize as_usize(std::optional<uint64_t>& v) { return {v}; }
bool read_json(JsonReader& r, JsonUsize t);
bool read_json(JsonReader& r, JsonOptionalUsize t);

// A field read by a function of its own, `read(r, value)`, for instance a
// list through read_json_list with an element reader:
//   with_reader(g.kerning, [](JsonReader& r, auto& m) { return read_json_map(r, m, read_f64_or_nan); })
template <class T, class F>
struct JsonWithReader {
  T& value;
  F read;
};
template <class T, class F>
JsonWithReader<T, F> with_reader(T& value, F read) {
  return {value, std::move(read)};
}
template <class T, class F>
bool read_json(JsonReader& r, JsonWithReader<T, F> t) {
  return t.read(r, t.value);
}
inline bool read_f64_or_nan(JsonReader& r, double& v) { return r.read_f64_or_nan(v); }

// Bytes held as a string of standard Base64; a text that does not decode
// fails with the decoder's message.
struct JsonBase64 {
  std::vector<uint8_t>& bytes;
};
struct JsonBase64Out {
  const std::vector<uint8_t>& bytes;
};
inline JsonBase64 as_base64(std::vector<uint8_t>& b) { return {b}; }
inline JsonBase64Out as_base64(const std::vector<uint8_t>& b) { return {b}; }
inline JsonBase64 as_base64(SharedBytes& b) { return {b.edit()}; }
inline JsonBase64Out as_base64(const SharedBytes& b) { return {b.bytes()}; }
bool read_json(JsonReader& r, JsonBase64 t);
void write_json(JsonWriter& w, JsonBase64Out t);

// ---- Containers (declared first so that they nest).
template <class T>
bool read_json(JsonReader& r, std::optional<T>& v);
template <class T>
bool read_json(JsonReader& r, BoxedOptional<T>& v);
template <class T>
bool read_json(JsonReader& r, std::vector<T>& v);
template <class T, size_t N>
bool read_json(JsonReader& r, std::array<T, N>& v);
template <class A, class B>
bool read_json(JsonReader& r, std::pair<A, B>& v);
template <class T, class C>
bool read_json(JsonReader& r, std::map<std::string, T, C>& v);

template <class T>
void write_json(JsonWriter& w, const std::optional<T>& v);
template <class T>
void write_json(JsonWriter& w, const BoxedOptional<T>& v);
template <class T>
void write_json(JsonWriter& w, const std::vector<T>& v);
template <class T, size_t N>
void write_json(JsonWriter& w, const std::array<T, N>& v);
template <class A, class B>
void write_json(JsonWriter& w, const std::pair<A, B>& v);
template <class T, class C>
void write_json(JsonWriter& w, const std::map<std::string, T, C>& v);

// null gives the absent value; anything else is read as T. For a
// std::optional and a BoxedOptional alike.
template <class Optional>
bool read_json_optional(JsonReader& r, Optional& v) {
  bool was_null = false;
  if (!r.read_null_if_present(was_null)) return false;
  if (was_null) {
    v.reset();
    return true;
  }
  v.emplace();
  return read_json(r, *v);
}
template <class T>
bool read_json(JsonReader& r, std::optional<T>& v) {
  return read_json_optional(r, v);
}
template <class T>
bool read_json(JsonReader& r, BoxedOptional<T>& v) {
  return read_json_optional(r, v);
}

// A list or a text-keyed map whose elements are read by `element(r, T&)`
// instead of read_json (for instance null read as not-a-number).
template <class T, class F>
bool read_json_list(JsonReader& r, std::vector<T>& v, F&& element) {
  v.clear();
  return r.read_array("a sequence", [&] {
    v.emplace_back();
    return element(r, v.back());
  });
}

// A key given twice keeps the later value.
template <class T, class C, class F>
bool read_json_map(JsonReader& r, std::map<std::string, T, C>& v, F&& element) {
  v.clear();
  return r.read_map([&](std::string_view key_text) {
    std::string key(key_text);
    T value{};
    if (!element(r, value)) return false;
    v.insert_or_assign(std::move(key), std::move(value));
    return true;
  });
}

template <class T>
bool read_json(JsonReader& r, std::vector<T>& v) {
  return read_json_list(r, v, [](JsonReader& r, T& e) { return read_json(r, e); });
}

std::string json_array_length_text(size_t n);  // "an array of length N"

template <class T, size_t N>
bool read_json(JsonReader& r, std::array<T, N>& v) {
  static const std::string expected = json_array_length_text(N);
  return r.read_fixed_array(N, expected, [&](size_t i) { return read_json(r, v[i]); });
}

template <class A, class B>
bool read_json(JsonReader& r, std::pair<A, B>& v) {
  return r.read_fixed_array(2, "a tuple of size 2",
                            [&](size_t i) { return i == 0 ? read_json(r, v.first) : read_json(r, v.second); });
}

template <class T, class C>
bool read_json(JsonReader& r, std::map<std::string, T, C>& v) {
  return read_json_map(r, v, [](JsonReader& r, T& e) { return read_json(r, e); });
}

template <class T>
void write_json(JsonWriter& w, const std::optional<T>& v) {
  if (v) write_json(w, *v);
  else w.null();
}
template <class T>
void write_json(JsonWriter& w, const BoxedOptional<T>& v) {
  if (v) write_json(w, *v);
  else w.null();
}

template <class T>
void write_json(JsonWriter& w, const std::vector<T>& v) {
  w.begin_array();
  for (const T& e : v) write_json(w, e);
  w.end_array();
}

template <class T, size_t N>
void write_json(JsonWriter& w, const std::array<T, N>& v) {
  w.begin_array();
  for (const T& e : v) write_json(w, e);
  w.end_array();
}

template <class A, class B>
void write_json(JsonWriter& w, const std::pair<A, B>& v) {
  w.begin_array();
  write_json(w, v.first);
  write_json(w, v.second);
  w.end_array();
}

// Keys in ascending byte order (the order of std::map over std::string, with
// std::less<std::string> or the transparent std::less<>).
template <class T, class C>
void write_json(JsonWriter& w, const std::map<std::string, T, C>& v) {
  w.begin_object();
  for (const auto& [key, value] : v) {
    w.key(key);
    write_json(w, value);
  }
  w.end_object();
}

template <class T>
void JsonWriter::field(std::string_view name, const T& value) {
  key(name);
  write_json(*this, value);
}

// ---- Records.

// Reads a record whose fields are given in spec order (own fields, then the
// group's); each target is a field or a wrapper such as nan_on_null(x).
template <class... Ts>
bool read_json_fields(JsonReader& r, const JsonRecordSpec& spec, Ts&&... targets) {
  return r.read_record(spec, [&](size_t i) {
    bool ok = false;
    size_t k = 0;
    (void)((k++ == i ? (ok = read_json(r, targets), true) : false) || ...);
    return ok;
  });
}

// ---- Enumerations without data: the enumerators are the variants' indices.
template <class E>
bool read_json_enum(JsonReader& r, std::span<const JsonVariant> variants, E& v) {
  size_t index = 0;
  if (!r.read_enum(variants, index)) return false;
  v = static_cast<E>(index);
  return true;
}

template <class E>
void write_json_enum(JsonWriter& w, std::span<const JsonVariant> variants, E v) {
  w.string(variants[static_cast<size_t>(v)].name);
}

// ---- Tagged unions held as std::variant, alternative i being variant i
// (std::monostate for a variant without data).
template <class... Ts>
bool read_json_union(JsonReader& r, std::span<const JsonVariant> variants, std::variant<Ts...>& v) {
  size_t index = 0;
  auto read_alternative = [&]<size_t... I>(size_t i, std::index_sequence<I...>) {
    bool ok = false;
    (void)((i == I ? (ok = [&] {
       std::variant_alternative_t<I, std::variant<Ts...>> value{};
       if (!read_json(r, value)) return false;
       v.template emplace<I>(std::move(value));
       return true;
     }(), true) : false) || ...);
    return ok;
  };
  if (!r.read_union(variants, index, [&](size_t i) { return read_alternative(i, std::index_sequence_for<Ts...>{}); }))
    return false;
  if (variants[index].kind == JsonVariantKind::Unit) {
    [&]<size_t... I>(std::index_sequence<I...>) {
      (void)((index == I ? (v.template emplace<I>(), true) : false) || ...);
    }(std::index_sequence_for<Ts...>{});
  }
  return true;
}

template <class... Ts>
void write_json_union(JsonWriter& w, std::span<const JsonVariant> variants, const std::variant<Ts...>& v) {
  const JsonVariant& variant = variants[v.index()];
  if (variant.kind == JsonVariantKind::Unit) {
    w.string(variant.name);
    return;
  }
  w.begin_object();
  w.key(variant.name);
  std::visit([&](const auto& value) { write_json(w, value); }, v);
  w.end_object();
}

// ---- Whole texts.

// Reads one value that must be the whole text (white space may follow).
template <class F>
Status read_json_text_with(std::string_view text, F&& read) {
  JsonReader r(text);
  bool ok = read(r);
  ok = r.finish() && ok;
  if (!ok) return fail(r.error_text());
  return {};
}

// GCC 12 warns of a maybe-uninitialized variant member when a recursive
// std::variant is moved into the result; the value is always initialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// `value` starts as the reading default of the record.
template <class T>
Result<T> read_json_text(std::string_view text, T value) {
  auto status = read_json_text_with(text, [&](JsonReader& r) { return read_json(r, value); });
  if (!status) return fail(status.error());
  return Result<T>(std::move(value));
}

template <class T>
Result<T> read_json_text(std::string_view text) {
  return read_json_text(text, T{});
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <class T>
std::string write_json_text(const T& value, JsonStyle style = JsonStyle::Compact) {
  JsonWriter w(style);
  write_json(w, value);
  return w.take();
}

}  // namespace quillora
