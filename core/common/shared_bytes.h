#pragma once
// Bytes that copies share until one of them is written: a stored picture's
// file bytes (megabytes) travel with every copy of its layer or board, and an
// undo step copies those whole. Reading goes through the vector's read-only
// face; writing through edit(), which copies the bytes first when another
// holder shares them.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace quillora {

class SharedBytes {
 public:
  using value_type = std::uint8_t;
  using const_iterator = const std::uint8_t*;

  SharedBytes() = default;
  SharedBytes(std::vector<std::uint8_t> bytes)  // NOLINT: implicit by design
      : bytes_(bytes.empty() ? nullptr : std::make_shared<std::vector<std::uint8_t>>(std::move(bytes))) {}
  SharedBytes(std::initializer_list<std::uint8_t> bytes) : SharedBytes(std::vector<std::uint8_t>(bytes)) {}

  const std::vector<std::uint8_t>& bytes() const { return bytes_ ? *bytes_ : empty_bytes(); }
  operator const std::vector<std::uint8_t>&() const { return bytes(); }  // NOLINT: reading as a vector

  bool empty() const { return !bytes_ || bytes_->empty(); }
  std::size_t size() const { return bytes_ ? bytes_->size() : 0; }
  const std::uint8_t* data() const { return bytes().data(); }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size(); }
  std::uint8_t operator[](std::size_t i) const { return bytes()[i]; }

  // The bytes for writing: copied first when another holder shares them.
  std::vector<std::uint8_t>& edit() {
    if (!bytes_ || bytes_.use_count() != 1)
      bytes_ = std::make_shared<std::vector<std::uint8_t>>(bytes());
    return *bytes_;
  }

  // Whether two holders share one buffer (no copy was made between them).
  bool shares_with(const SharedBytes& other) const { return bytes_ && bytes_ == other.bytes_; }

  friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
    return a.bytes_ == b.bytes_ || a.bytes() == b.bytes();
  }
  friend bool operator==(const SharedBytes& a, const std::vector<std::uint8_t>& b) { return a.bytes() == b; }

 private:
  static const std::vector<std::uint8_t>& empty_bytes() {
    static const std::vector<std::uint8_t> none;
    return none;
  }
  // Handed out read-only; edit() writes it only while this holder is its
  // sole owner.
  std::shared_ptr<std::vector<std::uint8_t>> bytes_;
};

}  // namespace quillora
