#pragma once
// An optional value kept on the heap, for a large value that few records
// carry (a contour's own brush): the record holds one pointer, 8 bytes,
// where a std::optional would hold the whole value. Reads and writes as a
// std::optional does; copies copy the value, comparisons compare it.
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillora {

template <typename T>
class BoxedOptional {
  template <typename U>
  static constexpr bool FromValue = std::is_constructible_v<T, U&&> &&
                                    !std::is_same_v<std::remove_cvref_t<U>, T> &&
                                    !std::is_same_v<std::remove_cvref_t<U>, BoxedOptional> &&
                                    !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
                                    !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>;

 public:
  BoxedOptional() = default;
  BoxedOptional(std::nullopt_t) {}
  BoxedOptional(const T& value) : value_(std::make_unique<T>(value)) {}
  BoxedOptional(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
  BoxedOptional(const std::optional<T>& value) : value_(value ? std::make_unique<T>(*value) : nullptr) {}
  BoxedOptional(std::optional<T>&& value) : value_(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}
  // From what T is made of (a string from its text), as a std::optional is.
  template <typename U>
    requires FromValue<U>
  BoxedOptional(U&& value) : value_(std::make_unique<T>(std::forward<U>(value))) {}
  BoxedOptional(const BoxedOptional& other) : value_(other ? std::make_unique<T>(*other) : nullptr) {}
  BoxedOptional(BoxedOptional&&) noexcept = default;
  BoxedOptional& operator=(const BoxedOptional& other) {
    if (this != &other) assign(other.get());
    return *this;
  }
  BoxedOptional& operator=(BoxedOptional&&) noexcept = default;
  BoxedOptional& operator=(std::nullopt_t) {
    value_.reset();
    return *this;
  }
  BoxedOptional& operator=(const T& value) {
    assign(&value);
    return *this;
  }
  BoxedOptional& operator=(T&& value) {
    if (value_) *value_ = std::move(value);
    else value_ = std::make_unique<T>(std::move(value));
    return *this;
  }
  BoxedOptional& operator=(const std::optional<T>& value) {
    assign(value ? &*value : nullptr);
    return *this;
  }
  BoxedOptional& operator=(std::optional<T>&& value) {
    if (value) *this = std::move(*value);
    else value_.reset();
    return *this;
  }
  template <typename U>
    requires FromValue<U>
  BoxedOptional& operator=(U&& value) {
    return *this = T(std::forward<U>(value));
  }
  ~BoxedOptional() = default;

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return value_ != nullptr; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }
  T& value() {
    if (!value_) throw std::bad_optional_access();
    return *value_;
  }
  const T& value() const {
    if (!value_) throw std::bad_optional_access();
    return *value_;
  }
  template <typename U>
  T value_or(U&& fallback) const {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }
  void reset() { value_.reset(); }
  template <typename... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *value_;
  }
  // The value, or none: for callers that take a std::optional.
  operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }
  // The value's address, or null.
  const T* get() const { return value_.get(); }

  bool operator==(const BoxedOptional& o) const { return same(get(), o.get()); }
  bool operator==(const std::optional<T>& o) const { return same(get(), o ? &*o : nullptr); }
  bool operator==(const T& o) const { return value_ && *value_ == o; }
  bool operator==(std::nullopt_t) const { return !value_; }

 private:
  static bool same(const T* a, const T* b) { return a && b ? *a == *b : !a && !b; }
  void assign(const T* value) {
    if (!value) value_.reset();
    else if (value_) *value_ = *value;
    else value_ = std::make_unique<T>(*value);
  }
  std::unique_ptr<T> value_;
};

}  // namespace quillora
