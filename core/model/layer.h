#pragma once
// The glyph-level outline records: nodes, contours, components, anchors,
// guides, notes, seams, the scan image behind a glyph, and the layer that
// holds them all.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/shared_bytes.h"
#include "core/model/boxed_optional.h"
#include "core/model/brush.h"
#include "core/model/geometry.h"
#include "core/model/kept.h"

namespace quillora {

// The kind of an on-curve node names the segment that ends at it; Off is a
// handle. Move marks the first node of an open contour.
enum class NodeKind : unsigned char { Move = 0, Line = 1, Curve = 2, Off = 3 };

inline bool is_on_curve(NodeKind kind) { return kind != NodeKind::Off; }

// The stroke data a node may carry, which few nodes do: stroke drawings and
// seam anchors. A node holds it in a record of its own, made only when one of
// the values is set, so that an outline's node stays 32 bytes.
struct NodeStroke {
  std::optional<double> w;            // stroke width at the node
  std::optional<double> cap;          // stroke cap value at the node
  std::optional<std::uint32_t> seam;  // id of the seam this node anchors
  std::optional<double> a;            // stroke angle at the node
  bool empty() const { return !w && !cap && !seam && !a; }
  bool operator==(const NodeStroke&) const = default;
};

// Where a node keeps its stroke record: copied with the node, compared by
// content, reached only through the node's accessors.
class NodeStrokeSlot {
 public:
  NodeStrokeSlot() = default;
  NodeStrokeSlot(const NodeStrokeSlot& other) : record_(copy_of(other)) {}
  NodeStrokeSlot(NodeStrokeSlot&&) noexcept = default;
  NodeStrokeSlot& operator=(const NodeStrokeSlot& other) {
    if (this != &other) record_ = copy_of(other);
    return *this;
  }
  NodeStrokeSlot& operator=(NodeStrokeSlot&&) noexcept = default;
  ~NodeStrokeSlot() = default;
  bool operator==(const NodeStrokeSlot& o) const {
    return record_ && o.record_ ? *record_ == *o.record_ : !record_ && !o.record_;
  }

 private:
  friend struct Node;
  static std::unique_ptr<NodeStroke> copy_of(const NodeStrokeSlot& other) {
    return other.record_ ? std::make_unique<NodeStroke>(*other.record_) : nullptr;
  }
  std::unique_ptr<NodeStroke> record_;  // none while every value is unset
};

struct Node {
  double x = 0;
  double y = 0;
  NodeKind kind = NodeKind::Line;
  bool smooth = false;
  bool star = false;  // curvature-continuous node
  NodeStrokeSlot stroke_slot{};  // w, cap, seam and a: read and set through the accessors

  // The stroke values, none when unset.
  std::optional<double> w() const { return stroke_slot.record_ ? stroke_slot.record_->w : std::nullopt; }
  std::optional<double> cap() const { return stroke_slot.record_ ? stroke_slot.record_->cap : std::nullopt; }
  std::optional<std::uint32_t> seam() const { return stroke_slot.record_ ? stroke_slot.record_->seam : std::nullopt; }
  std::optional<double> a() const { return stroke_slot.record_ ? stroke_slot.record_->a : std::nullopt; }
  // Sets or clears one value; the record goes with its last value.
  void set_w(std::optional<double> v) { set(&NodeStroke::w, v); }
  void set_cap(std::optional<double> v) { set(&NodeStroke::cap, v); }
  void set_seam(std::optional<std::uint32_t> v) { set(&NodeStroke::seam, v); }
  void set_a(std::optional<double> v) { set(&NodeStroke::a, v); }
  // Whether the node holds a stroke record: only while one value is set.
  bool has_stroke_record() const { return stroke_slot.record_ != nullptr; }

  // By content: an absent value differs from a present one.
  bool operator==(const Node&) const = default;

 private:
  template <typename T>
  void set(std::optional<T> NodeStroke::*field, std::optional<T> v) {
    auto& record = stroke_slot.record_;
    if (v) {
      if (!record) record = std::make_unique<NodeStroke>();
      (*record).*field = v;
    } else if (record) {
      (*record).*field = std::nullopt;
      if (record->empty()) record.reset();
    }
  }
};
static_assert(sizeof(Node) <= 32, "a node of an outline stays within 32 bytes");

struct Contour {
  std::vector<Node> nodes;
  bool closed = false;
  BoxedOptional<Brush> ink;  // the contour's own brush, which few have: 8 bytes while absent
  bool operator==(const Contour&) const = default;
};

struct Component {
  std::string base;
  Affine xform;
  bool aligned = false;  // position derived from anchors
  bool operator==(const Component&) const = default;
};

struct Anchor {
  std::string name;
  double x = 0;
  double y = 0;
  bool operator==(const Anchor&) const = default;
};

struct Guide {
  double x = 0;
  double y = 0;
  double angle = 0;  // degrees, counter-clockwise from the x axis
  bool locked = false;
  bool operator==(const Guide&) const = default;
};

// An annotation of a layer; never exported.
struct Note {
  double x = 0;
  double y = 0;
  std::string text;
  bool operator==(const Note&) const = default;
};

enum class SeamKind : unsigned char { Bridge = 0, Tangent = 1, Spiro = 2 };
enum class Continuity : unsigned char { Angle = 0, Tangent = 1, Curvature = 2 };

// The four options of a seam, taken and replaced as one value by the seam
// operations; stored flat in the seam's JSON object.
struct SeamParams {
  Continuity continuity = Continuity::Angle;
  double tension = 0;
  double ease = 0;
  bool live = false;
  bool operator==(const SeamParams&) const = default;
};

// The last successful solve of a bridge or Spiro seam; memory only.
struct SeamSolve {
  std::uint64_t fingerprint = 0;
  bool matched = true;
  bool operator==(const SeamSolve&) const = default;
};

// A live join between contour parts of a layer.
struct Seam {
  using Params = SeamParams;
  std::uint32_t id = 0;
  SeamKind kind = SeamKind::Bridge;
  SeamParams params;
  std::optional<std::uint64_t> target;  // contour a tangent seam lands on
  std::uint8_t parts = 1;
  std::optional<SeamSolve> last_solve;  // never written or read
  bool operator==(const Seam&) const = default;
};

// A picture kept in the font: pixel (px, py) lies at (x + px·scale, y − py·scale),
// then `xform` (absent: the identity) applies. Default-constructed it is the
// empty 1 × 1 picture of a board.
struct ScanImage {
  std::uint32_t w = 1;
  std::uint32_t h = 1;
  SharedBytes png;  // the bytes of a PNG file, shared by copies until edited
  double x = 0;
  double y = 0;
  double scale = 1;
  std::optional<Affine> xform;
  bool operator==(const ScanImage&) const = default;
};

// A layer's metric key (its side bearings or width stated as a formula, such
// as "=H"), which few layers carry: one pointer while absent.
using StatedKey = BoxedOptional<std::string>;

// A font holds one layer per glyph and master, most of them plain outlines:
// the values few layers carry (the metric keys, the image and its transform)
// are held behind a pointer each, so an empty one costs 8 bytes.
struct Layer {
  double width = 0;
  std::vector<Contour> contours;
  std::vector<Component> components;
  std::vector<Anchor> anchors;
  std::vector<Guide> guides;
  BoxedOptional<Brush> ink;  // the contours are stroke drawings inked with it
  std::vector<Contour> background;
  StatedKey lsb_key;
  StatedKey rsb_key;
  StatedKey width_key;
  std::vector<Note> notes;
  BoxedOptional<ScanImage> image;
  BoxedOptional<Affine> scan_xform;
  std::vector<Seam> seams;
  Kept kept;  // what the source file held for this layer beyond these fields
  bool operator==(const Layer&) const = default;
};

Component new_component(std::string base, const Affine& xform);
Component new_component_at(std::string base, double dx, double dy);


// None when the transform is the identity within 1e-9, else the transform: what
// a writer stores for `scan_xform`.
std::optional<Affine> non_identity_xform(const Affine& xform);

// Replaces the image's own transform X (the identity when absent) by t ∘ X and
// drops it when the result is the identity within 1e-9. Returns whether the
// image keeps a transform.
bool compose_scan_xform(ScanImage& image, const Affine& t);

}  // namespace quillora
