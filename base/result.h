/*
 * Carries either a value or an error through return types: fail and fail_with wrap the error in a
 * Failure, which converts implicitly into the Result a function returns. The caller tests ok()
 * before reading either side.
 */
#pragma once
// Result<T, E>: the value of an operation or the reason it failed. Failures are
// values in this code base; exceptions stay inside a module.
#include <string>
#include <utility>
#include <variant>

namespace quillora {

template <class E = std::string>
struct Failure {
  E error;
};

inline Failure<std::string> fail(std::string message) { return {std::move(message)}; }

template <class E>
Failure<E> fail_with(E error) {
  return {std::move(error)};
}

template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  // Built by index, so Result<std::string> still tells a value from an error when T and E are one
  // type.
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
  Result(Failure<F> failure) : v_(std::in_place_index<1>, E(std::move(failure.error))) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // value(), -> and * throw std::bad_variant_access on a failure.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return std::get<0>(v_); }
  const T& operator*() const& { return std::get<0>(v_); }

  // Throws in the same way on a success.
  const E& error() const { return std::get<1>(v_); }
  E&& take_error() { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
  Result(Failure<F> failure) : failed_(true), error_(std::move(failure.error)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  // Unlike the general template, this gives a default-constructed E on success instead of
  // throwing.
  const E& error() const { return error_; }

 private:
  bool failed_ = false;
  E error_{};
};

using Status = Result<void>;

}  // namespace quillora
