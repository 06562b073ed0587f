#pragma once
// What the glyph inspector of the dock keeps between frames: the texts of its
// name, Unicode and group fields with the glyph they were filled for, the open
// flags of its sections, and the undo slot of its value fields. It lives in
// the application state, is never saved, and survives document switches.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/ui/widgets.h"
#include "core/model/geometry.h"
#include "core/model/layer.h"

namespace quillora {

struct AppState;
struct Font;

namespace ui {

// The bounds of a layer's decomposed outline (decomposed_bounds), kept
// between calls contour by contour: a contour equal to the one measured at its
// index the time before gives the bounds it gave then, so that a drag measures
// again only the contours it moves. Components are measured every time, and
// an inked layer (whose outline comes from its strokes) whole every time.
class KeptLayerBounds {
 public:
  std::optional<quillora::Rect> of(const Font& font, const Layer& layer, const std::string& key);
  // How many contours the last call measured.
  std::size_t contours_measured() const { return measured_; }

 private:
  struct Entry {
    Contour contour;
    std::optional<quillora::Rect> box;
  };
  std::vector<std::optional<Entry>> entries_;
  std::size_t measured_ = 0;
};

}  // namespace ui

// A drag or typing of a kerning pair field: the keys it writes to, fixed when
// it starts, so that passing through 0 never moves the edit to another entry.
struct PairGesture {
  uint32_t field = 0;
  std::string master;
  std::string first, second;
  double value = 0;
};

struct SidePanelState {
  std::string name_text;
  std::string unicode_text;
  std::string left_group_text;   // "public.kern2." side, without the prefix
  std::string right_group_text;  // "public.kern1." side, without the prefix
  std::optional<std::string> synced_glyph;
  bool name_completions_open = false;
  std::optional<uint32_t> undo_field;
  std::optional<PairGesture> pair_gesture;
  // The shown layer's bounds, so that a drag in the canvas measures the moved
  // contours only.
  ui::KeptLayerBounds layer_bounds;
  // The position typed for a new intermediate layer, by axis tag.
  std::map<std::string, double, std::less<>> new_layer_location;

  // The transform rows' amounts and the new anchor's name: the running
  // program's, shared by the documents, never saved.
  double move_x = 10, move_y = 0, scale_percent = 110, rotation_degrees = 5, slant_degrees = 12;
  std::string new_anchor_name = "top";
  bool open_metrics = true;
  bool open_transform = true;
  bool open_guides = false;
  bool open_kerning = false;
  bool open_interpolation = true;
  bool open_components = true;
  bool open_anchors = true;
  std::optional<bool> open_colour;
  std::optional<bool> open_curvature;
  std::optional<bool> open_seam;
  bool seam_tool_seen = false;
  bool seam_gesture = false;  // a seam-setting edit is in progress: one step per drag

  // The palette editor: the palette shown and the hexadecimal text being
  // typed in one of its rows (palette, entry, text).
  std::size_t selected_palette = 0;
  struct HexEdit {
    std::size_t palette = 0, entry = 0;
    std::string text;
  };
  std::optional<HexEdit> hex_edit;

  // The Colour section: the highlighted layer row, the colour-glyph form,
  // the name typed in the add menu and the form's fallback choice.
  std::optional<std::size_t> selected_color_layer;
  bool color_glyph_form_open = false;
  std::string existing_layer_name;
  bool fallback_as_components = false;
};

// Records the layer undo step of a value field at most once per continuous
// edit: on the first change, under `key`. Later changes of the same field
// record nothing until release_field_undo lets it go.
void record_field_undo(AppState& state, uint32_t field, const ui::Response& response, std::size_t glyph_index,
                       const std::string& key, const std::string& label);
// Ends the field's continuous edit once it is neither dragged nor typed into.
void release_field_undo(AppState& state, const ui::Response& response);

// The next drawing of the inspector refills its texts from the font.
void reset_cached_label(AppState& state);

}  // namespace quillora
