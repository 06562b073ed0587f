#pragma once
// The glyph record and the copy-on-write handle through which a font holds it.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/layer.h"
#include "core/model/ordered_map.h"

namespace quillora {

// Palette entry that means "the text colour" in a colour layer.
inline constexpr std::uint16_t kTextColorEntry = 0xFFFF;

// One colour layer of a colour glyph: another glyph drawn in a palette entry.
struct ColorLayer {
  std::string glyph;
  std::uint16_t color = 0;
  bool operator==(const ColorLayer&) const = default;
};

struct LiquidNode {
  double x = 0;
  double y = 0;
  double r = 0;  // stroke radius at the node
  bool operator==(const LiquidNode&) const = default;
};

struct LiquidStroke {
  std::vector<LiquidNode> nodes;  // in drawing order
  bool operator==(const LiquidStroke&) const = default;
};

// A cell of the module grid that a glyph fills.
using ModuleCell = std::pair<std::uint8_t, std::uint8_t>;

struct Glyph {
  std::string name;
  std::vector<std::uint32_t> unicodes;
  // One layer per master under the master's id, intermediate layers under a
  // location key.
  OrderedMap<Layer> layers;
  // The JSON key is "export", a C++ keyword.
  bool export_ = true;
  std::optional<std::uint8_t> mark;  // colour mark
  std::string note;
  std::vector<ModuleCell> modules;
  std::vector<LiquidStroke> liquid;
  OrderedMap<std::vector<Contour>> liquid_base;
  std::vector<ColorLayer> color_layers;  // bottom first
  // The glyph's class in the compiled font, as sources state it: "base",
  // "mark", "ligature" or "component"; empty when the source says nothing.
  std::string category;
  // Compiled with an advance of 0 whatever its layers' widths, which keep
  // the widths as drawn: a nonspacing mark of a Glyphs source, which the
  // Glyphs export makes without advance.
  bool built_without_advance = false;
  Kept kept;  // what the source file held for this glyph beyond these fields
  bool operator==(const Glyph&) const = default;
};

// A glyph with that name, the code point if given, no layer, exported.
Glyph new_glyph(std::string name, std::optional<std::uint32_t> code_point = std::nullopt);

// How a font holds a glyph: a shared immutable glyph that is cloned on the
// first mutable access while another handle shares it. Copying a handle is one
// atomic increment, so copying a font with thousands of glyphs copies pointers,
// and whole-font undo steps share every glyph they did not change.
//
// Reading goes through * and ->; writing through edit(), which may clone, so a
// reference it returns is invalidated by copying the handle away and editing
// the copy, never by reading.
class GlyphHandle {
 public:
  GlyphHandle() : box_(new Box{{1}, Glyph{}}) {}
  GlyphHandle(Glyph glyph) : box_(new Box{{1}, std::move(glyph)}) {}  // NOLINT: implicit by design
  GlyphHandle(const GlyphHandle& other) : box_(other.box_) { retain(); }
  GlyphHandle(GlyphHandle&& other) noexcept : box_(std::exchange(other.box_, nullptr)) {}
  GlyphHandle& operator=(const GlyphHandle& other) {
    if (box_ != other.box_) {
      GlyphHandle copy(other);
      std::swap(box_, copy.box_);
    }
    return *this;
  }
  GlyphHandle& operator=(GlyphHandle&& other) noexcept {
    std::swap(box_, other.box_);
    return *this;
  }
  GlyphHandle& operator=(Glyph glyph) {
    GlyphHandle fresh(std::move(glyph));
    std::swap(box_, fresh.box_);
    return *this;
  }
  ~GlyphHandle() { release(); }

  const Glyph& operator*() const { return box_->glyph; }
  const Glyph* operator->() const { return &box_->glyph; }
  const Glyph& get() const { return box_->glyph; }

  // The glyph for writing: cloned first when another handle shares it.
  Glyph& edit() {
    if (box_->refs.load(std::memory_order_acquire) != 1) {
      GlyphHandle clone(box_->glyph);
      std::swap(box_, clone.box_);
    }
    return box_->glyph;
  }

  // Whether two handles share one glyph (no copy was made between them).
  bool shares_with(const GlyphHandle& other) const { return box_ == other.box_; }

  bool operator==(const GlyphHandle& other) const {
    return box_ == other.box_ || box_->glyph == other.box_->glyph;
  }

 private:
  struct Box {
    std::atomic<std::uint32_t> refs;
    Glyph glyph;
  };
  void retain() { box_->refs.fetch_add(1, std::memory_order_relaxed); }
  void release() {
    if (box_ && box_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete box_;
  }
  Box* box_;
};

}  // namespace quillora
