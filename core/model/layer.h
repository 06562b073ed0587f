#pragma once
// The glyph-level outline records: nodes, contours, components, anchors,
// guides, notes, seams, the scan image behind a glyph, and the layer that
// holds them all.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/shared_bytes.h"
#include "model/brush.h"
#include "model/geometry.h"
#include "model/kept.h"

namespace quillora {

// The kind of an on-curve node names the segment that ends at it; Off is a
// handle. Move marks the first node of an open contour.
enum class NodeKind : unsigned char { Move = 0, Line = 1, Curve = 2, Off = 3 };

inline bool is_on_curve(NodeKind kind) { return kind != NodeKind::Off; }

struct Node {
  double x = 0;
  double y = 0;
  NodeKind kind = NodeKind::Line;
  bool smooth = false;
  bool star = false;                    // curvature-continuous node
  std::optional<double> w;              // stroke width at the node
  std::optional<double> cap;            // stroke cap value at the node
  std::optional<std::uint32_t> seam;    // id of the seam this node anchors
  std::optional<double> a;              // stroke angle at the node
  bool operator==(const Node&) const = default;
};

struct Contour {
  std::vector<Node> nodes;
  bool closed = false;
  std::optional<Brush> ink;  // the contour's own brush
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

struct Layer {
  double width = 0;
  std::vector<Contour> contours;
  std::vector<Component> components;
  std::vector<Anchor> anchors;
  std::vector<Guide> guides;
  std::optional<Brush> ink;  // the contours are stroke drawings inked with it
  std::vector<Contour> background;
  std::optional<std::string> lsb_key;
  std::optional<std::string> rsb_key;
  std::optional<std::string> width_key;
  std::vector<Note> notes;
  std::optional<ScanImage> image;
  std::optional<Affine> scan_xform;
  std::vector<Seam> seams;
  Kept kept;  // what the source file held for this layer beyond these fields
  bool operator==(const Layer&) const = default;
};

Component new_component(std::string base, const Affine& xform);
Component new_component_at(std::string base, double dx, double dy);

// The first anchor of the layer with that name.
std::optional<Anchor> anchor_by_name(const Layer& layer, std::string_view name);

// True when absent, or within 1e-9 of the identity in every coefficient.
bool xform_is_identity(const std::optional<Affine>& xform);

// None when the transform is the identity within 1e-9, else the transform: what
// a writer stores for `scan_xform`.
std::optional<Affine> non_identity_xform(const Affine& xform);

// Replaces the image's own transform X (the identity when absent) by t ∘ X and
// drops it when the result is the identity within 1e-9. Returns whether the
// image keeps a transform.
bool compose_scan_xform(ScanImage& image, const Affine& t);

}  // namespace quillora
