#pragma once
// One ink mark of a scan: a connected group of ink pixels inside its box.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace quillora {

// The bytes of a mark's mask: bytes of its own, or a stretch of one buffer
// that the segmentation of a page fills for all its marks, so that a page of
// many small marks (a noisy scan) makes one allocation in place of one per
// mark. Reading is the same either way; a change first copies the stretch
// into bytes of the mark's own. A moved-from mask is empty.
class MaskBytes {
 public:
  using value_type = std::uint8_t;
  using size_type = std::size_t;
  using iterator = std::uint8_t*;
  using const_iterator = const std::uint8_t*;

  MaskBytes() = default;
  MaskBytes(std::vector<std::uint8_t> bytes) : own_(std::move(bytes)) {}
  MaskBytes(std::initializer_list<std::uint8_t> bytes) : own_(bytes) {}
  // `size` bytes of `page` from `offset` on.
  MaskBytes(std::shared_ptr<const std::vector<std::uint8_t>> page, std::size_t offset, std::size_t size)
      : page_(std::move(page)), offset_(offset), size_(size) {}

  std::size_t size() const { return page_ ? size_ : own_.size(); }
  bool empty() const { return size() == 0; }
  const std::uint8_t* data() const { return page_ ? page_->data() + offset_ : own_.data(); }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size(); }
  std::uint8_t operator[](std::size_t i) const { return data()[i]; }

  std::uint8_t* data() { return own().data(); }
  std::uint8_t* begin() { return own().data(); }
  std::uint8_t* end() { return own().data() + own_.size(); }
  std::uint8_t& operator[](std::size_t i) { return own()[i]; }

  void assign(std::size_t n, std::uint8_t value) { drop_page(), own_.assign(n, value); }
  template <class It>
  void assign(It first, It last) {
    std::vector<std::uint8_t> bytes(first, last);  // the range may lie in this mask
    drop_page();
    own_ = std::move(bytes);
  }
  void resize(std::size_t n) { own().resize(n); }
  void push_back(std::uint8_t value) { own().push_back(value); }
  void clear() { drop_page(), own_.clear(); }

  operator std::vector<std::uint8_t>() const { return std::vector<std::uint8_t>(begin(), end()); }
  friend bool operator==(const MaskBytes& a, const MaskBytes& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

 private:
  std::vector<std::uint8_t>& own() {
    if (page_) {
      own_.assign(page_->begin() + std::ptrdiff_t(offset_), page_->begin() + std::ptrdiff_t(offset_ + size_));
      drop_page();
    }
    return own_;
  }
  void drop_page() { page_.reset(), offset_ = size_ = 0; }

  std::shared_ptr<const std::vector<std::uint8_t>> page_;
  std::size_t offset_ = 0, size_ = 0;
  std::vector<std::uint8_t> own_;
};

struct InkMark {
  // (x1 − x0) × (y1 − y0) bytes, row by row from the top: 1 for ink of this mark.
  MaskBytes mask;
  // The box in scan pixels, y downwards: x0, y0 inclusive, x1, y1 exclusive.
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t area = 0;  // ink pixels in the mask
  std::uint32_t line = 0;  // index of the mark's line of writing
  std::uint32_t width() const { return x1 - x0; }
  std::uint32_t height() const { return y1 - y0; }
};

}  // namespace quillora
