#pragma once
// The sections of the glyph inspector, each drawn by its own file, and the
// small pieces they share. Only the inspector's files include this.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/lang_text.h"
#include "app/shell/settings.h"
#include "app/theme/palette.h"
#include "core/model/font.h"
#include "core/model/geometry.h"
#include "core/model/layer.h"

namespace quillora {
struct AppState;
struct Ghost;
}  // namespace quillora

namespace quillora::ui {

inline constexpr const char* kNbsp = "\xC2\xA0";
inline constexpr const char* kDot = " \xC2\xB7 ";
inline constexpr float kLabelColumn = 56;

// The frame of a section body: no fill, content inset 10 points left and
// right and 8 points top and bottom.
class BodyFrame {
 public:
  BodyFrame();
  ~BodyFrame();
  BodyFrame(const BodyFrame&) = delete;
  BodyFrame& operator=(const BodyFrame&) = delete;

 private:
  float saved_content_ = 0, saved_work_ = 0;
};

// Vertical space of exactly `amount` points before the next item.
void vertical_space(float amount);

// The glyph that is the active editor tab, when the font has it.
std::optional<std::size_t> active_glyph(const AppState& state);

// A kerning-group text field of the side of `prefix`, committed when it loses
// the focus; shown cut (at the end, or in the middle) while not typed into.
void group_field(AppState& state, std::size_t glyph, std::string_view prefix, std::string& text, std::string_view label,
                 std::string_view hint, float width, bool middle_cut);

// Sections, in the order the tabs draw them.
void name_section(AppState& state, std::size_t glyph, bool empty, const std::shared_ptr<const Ghost>& ghost,
                  const std::optional<std::string>& incompatibility);
void metrics_rows(AppState& state, std::size_t glyph, const Layer& shown, const std::string& key);

void kerning_groups_row(AppState& state, std::size_t glyph);
void kerning_pairs_section(AppState& state, std::size_t glyph, const std::string& key);
void transform_block(AppState& state, std::size_t glyph, const std::string& key);
// Move, scale, rotate and slant by typed amounts, each button one step.
void transform_rows(AppState& state);
// Fix direction, extremes and merge on the target glyphs' edited layers.
void contour_repair_row(AppState& state);
void background_image_section(AppState& state, std::size_t glyph, const std::string& key, ScanImage image);
void guides_section(AppState& state, const std::vector<Guide>& master_guides, const std::vector<Guide>& layer_guides);
void compatibility_section(AppState& state, std::size_t glyph);
void components_section(AppState& state, std::size_t glyph);
void anchors_section(AppState& state, std::size_t glyph);
void intermediate_layers_section(AppState& state, std::size_t glyph);
void palette_editor(AppState& state);
// The seam at a selected node of the layer, if any.
std::optional<Seam> seam_at_selected_node(const AppState& state, const Layer& layer);
void seam_body(AppState& state, std::size_t glyph, const std::optional<Seam>& seam);

}  // namespace quillora::ui
