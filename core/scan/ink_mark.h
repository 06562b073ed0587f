#pragma once
// One ink mark of a scan: a connected group of ink pixels inside its box.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quillora {

// A buffer of mask bytes that the marks of one segmented page share: each
// mark reads a stretch of it, and the last mark to let go of it frees it.
class SharedMaskBuffer {
 public:
  // `size` zero bytes.
  explicit SharedMaskBuffer(std::size_t size) : block_(new Block{{1}, std::vector<std::uint8_t>(size, 0)}) {}
  SharedMaskBuffer(const SharedMaskBuffer&) = delete;
  SharedMaskBuffer& operator=(const SharedMaskBuffer&) = delete;
  ~SharedMaskBuffer() { release(block_); }
  std::uint8_t* data() { return block_->bytes.data(); }
  std::size_t size() const { return block_->bytes.size(); }

 private:
  friend class MaskBytes;
  struct Block {
    std::atomic<std::size_t> users;
    std::vector<std::uint8_t> bytes;
  };
  static void release(Block* b) {
    if (b && b->users.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b;
  }
  Block* block_;
};

// The bytes of a mark's mask: up to kInline of them held in the mask itself,
// a stretch of a page's shared buffer, or bytes of the mask's own. A noisy
// scan's tens of thousands of specks then take no allocation and no shared
// count of their own, and the few large marks of a page one allocation.
// Reading is the same in every case; a change first copies a stretch into
// bytes of the mask's own. Copies share a stretch and copy other bytes. A
// moved-from mask is empty.
class MaskBytes {
 public:
  using value_type = std::uint8_t;
  using size_type = std::size_t;
  using iterator = std::uint8_t*;
  using const_iterator = const std::uint8_t*;
  static constexpr std::size_t kInline = 16;

  MaskBytes() : size_(0), kind_(kInlineKind) {}
  MaskBytes(std::vector<std::uint8_t> bytes) : MaskBytes() { take(std::move(bytes)); }
  MaskBytes(std::initializer_list<std::uint8_t> bytes) : MaskBytes() { copy_in(bytes.begin(), bytes.size()); }
  // `size` bytes of `buffer` from `offset` on.
  MaskBytes(const SharedMaskBuffer& buffer, std::size_t offset, std::size_t size) : size_(size), kind_(kStretchKind) {
    buffer.block_->users.fetch_add(1, std::memory_order_relaxed);
    store_.stretch = {buffer.block_, buffer.block_->bytes.data() + offset};
  }
  // `n` zero bytes.
  static MaskBytes zeros(std::size_t n) {
    MaskBytes m;
    if (n <= kInline) m.size_ = n;  // the inline bytes start zeroed
    else m.take(std::vector<std::uint8_t>(n, 0));
    return m;
  }
  MaskBytes(const MaskBytes& other) : MaskBytes() { *this = other; }
  MaskBytes(MaskBytes&& other) noexcept : store_(other.store_), size_(other.size_), kind_(other.kind_) {
    other.size_ = 0, other.kind_ = kInlineKind;
  }
  MaskBytes& operator=(const MaskBytes& other) {
    if (this == &other) return *this;
    if (other.kind_ == kStretchKind) {
      other.store_.stretch.block->users.fetch_add(1, std::memory_order_relaxed);
      drop();
      store_ = other.store_, size_ = other.size_, kind_ = kStretchKind;
    } else {
      copy_in(other.data(), other.size());
    }
    return *this;
  }
  MaskBytes& operator=(MaskBytes&& other) noexcept {
    if (this == &other) return *this;
    drop();
    store_ = other.store_, size_ = other.size_, kind_ = other.kind_;
    other.size_ = 0, other.kind_ = kInlineKind;
    return *this;
  }
  ~MaskBytes() { drop(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const std::uint8_t* data() const { return read(); }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size(); }
  std::uint8_t operator[](std::size_t i) const { return data()[i]; }

  std::uint8_t* data() { return writable(); }
  std::uint8_t* begin() { return writable(); }
  std::uint8_t* end() { return writable() + size(); }
  std::uint8_t& operator[](std::size_t i) { return writable()[i]; }

  void assign(std::size_t n, std::uint8_t value) {
    if (n <= kInline) {
      drop();
      std::fill(store_.bytes, store_.bytes + n, value);
      size_ = n;
    } else {
      take(std::vector<std::uint8_t>(n, value));
    }
  }
  template <class It>
  void assign(It first, It last) {
    take(std::vector<std::uint8_t>(first, last));  // the range may lie in this mask
  }
  void resize(std::size_t n) {
    if (kind_ != kOwnKind && n <= kInline) {
      std::uint8_t bytes[kInline] = {};
      std::copy(read(), read() + std::min<std::size_t>(size_, n), bytes);
      drop();
      std::copy(bytes, bytes + n, store_.bytes);
      size_ = n;
      return;
    }
    own().resize(n);
    size_ = n;
  }
  void push_back(std::uint8_t value) {
    if (kind_ == kInlineKind && size_ < kInline) {
      store_.bytes[size_] = value;
      size_ = size_ + 1;
      return;
    }
    own().push_back(value);
    size_ = size_ + 1;
  }
  void clear() { drop(); }

  operator std::vector<std::uint8_t>() const { return std::vector<std::uint8_t>(begin(), end()); }
  friend bool operator==(const MaskBytes& a, const MaskBytes& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  static constexpr std::uint64_t kInlineKind = 0, kStretchKind = 1, kOwnKind = 2;
  union Store {
    std::uint8_t bytes[kInline];
    struct {
      SharedMaskBuffer::Block* block;
      const std::uint8_t* data;
    } stretch;
    std::vector<std::uint8_t>* own;
  };

  const std::uint8_t* read() const {
    return kind_ == kInlineKind ? store_.bytes : kind_ == kStretchKind ? store_.stretch.data : store_.own->data();
  }
  // Lets go of what the mask held; it is then empty and inline.
  void drop() {
    if (kind_ == kStretchKind) SharedMaskBuffer::release(store_.stretch.block);
    else if (kind_ == kOwnKind) delete store_.own;
    size_ = 0, kind_ = kInlineKind;
  }
  void copy_in(const std::uint8_t* bytes, std::size_t n) {
    if (n <= kInline) {
      std::uint8_t held[kInline];
      std::copy(bytes, bytes + n, held);  // the bytes may lie in this mask
      drop();
      std::copy(held, held + n, store_.bytes);
      size_ = n;
    } else {
      take(std::vector<std::uint8_t>(bytes, bytes + n));
    }
  }
  void take(std::vector<std::uint8_t> bytes) {
    if (bytes.size() <= kInline) {
      drop();
      std::copy(bytes.begin(), bytes.end(), store_.bytes);
      size_ = bytes.size();
      return;
    }
    if (kind_ == kOwnKind) {
      *store_.own = std::move(bytes);
    } else {
      auto* own = new std::vector<std::uint8_t>(std::move(bytes));
      drop();
      store_.own = own;
      kind_ = kOwnKind;
    }
    size_ = store_.own->size();
  }
  // The mask's bytes of its own, a stretch or inline bytes copied first.
  std::vector<std::uint8_t>& own() {
    if (kind_ != kOwnKind) {
      auto* own = new std::vector<std::uint8_t>(read(), read() + size_);
      const std::size_t n = size_;
      drop();
      store_.own = own;
      size_ = n, kind_ = kOwnKind;
    }
    return *store_.own;
  }
  std::uint8_t* writable() {
    if (kind_ == kInlineKind) return store_.bytes;
    if (kind_ == kStretchKind) {
      if (size_ <= kInline) copy_in(store_.stretch.data, size_);
      else own();
      return writable();
    }
    return store_.own->data();
  }

  Store store_{};
  std::uint64_t size_ : 62;
  std::uint64_t kind_ : 2;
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
