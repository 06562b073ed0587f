/*
 * Draws the inspector in two forms: one for the glyph of the active editor tab, one for the target
 * glyphs, which may be none, one or several. Each form finds its glyph anew on every frame and
 * shows a note when there is none. For a single glyph the name, code point and group fields are
 * synced before the sections that show them are drawn. The field texts and the open state of the
 * headers live in s.side_panel and last between frames, while BodyFrame gives the section bodies
 * their inset.
 */
#include "app/ui/side_panel/side_panel.h"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/ghost_fill.h"
#include "app/ui/side_panel/curvature_section.h"
#include "app/ui/side_panel/colour_layers.h"
#include "app/ui/side_panel/sections.h"
#include "app/ui/widgets.h"
#include "core/interpolation/compatibility.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/outline/curve_measures.h"

namespace quillora::ui {

// Narrows the current window from the right by hand, as Indent moves only the left edge: a right
// edge at 300 becomes 290. Both rectangles are changed because ImGui reads them in different
// places; the usage captions of the palette rows, for one, are placed from the content region.
BodyFrame::BodyFrame() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  vertical_space(8);
  saved_content_ = w->ContentRegionRect.Max.x;
  saved_work_ = w->WorkRect.Max.x;
  w->ContentRegionRect.Max.x -= 10;
  w->WorkRect.Max.x -= 10;
  ImGui::Indent(10);
}

// Puts back the saved edges in the window that is current now, so a frame has to end in the same
// window it began in, and nested frames must close in reverse order, as scopes do.
BodyFrame::~BodyFrame() {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  ImGui::Unindent(10);
  w->ContentRegionRect.Max.x = saved_content_;
  w->WorkRect.Max.x = saved_work_;
  vertical_space(8);
}

// ImGui adds its item spacing after the gap, so only the rest is laid out: for 8 with a spacing of
// 4, an item 4 high moves the cursor by 8. An amount no larger than the spacing adds nothing.
void vertical_space(float amount) {
  const float gap = amount - ImGui::GetStyle().ItemSpacing.y;
  if (gap > 0) ImGui::ItemSize(ImVec2(0, gap));
}

std::optional<std::size_t> active_glyph(const AppState& s) {
  if (!doc(s).font) return std::nullopt;
  return active_tab_glyph_index(doc(s).editor, *doc(s).font);
}

// The buttons only note which repair was asked for, and the repair runs once after the whole row
// is drawn, so the layers do not change between two buttons.
void contour_repair_row(AppState& s) {
  const Lang l = s.lang;
  const Palette& p = s.palette;
  std::optional<LayerRepair> fired;
  Response fix = text_button(p, tr(l, "Corriger le sens", "Fix direction"));
  if (fix.hovered) ImGui::SetTooltip("Ctrl+Shift+R");
  if (fix.clicked) fired = LayerRepair::Direction;
  ImGui::SameLine();
  if (text_button(p, tr(l, "Extrêmes", "Extremes")).clicked) fired = LayerRepair::Extremes;
  ImGui::SameLine();
  // Scales each channel, alpha included, to 85 % with rounding: 200 becomes 170.
  auto dimmed = [](Rgba c) {
    auto m = [](uint8_t v) { return uint8_t(v * 0.85 + 0.5); };
    return Rgba{m(c.r), m(c.g), m(c.b), m(c.a)};
  };
  Response merge = styled_button(RichText{tr(l, "Fusionner", "Merge"), p.on_accent}, p.accent, p.accent, dimmed(p.accent));
  if (merge.hovered) ImGui::SetTooltip("Ctrl+Shift+O");
  if (merge.clicked) fired = LayerRepair::Overlap;
  if (fired) repair_edited_layers(s, *fired);
}

namespace {

// The fallback counts only the first time, while the flag is still unset. From then on the flag
// holds the user's choice, and a fallback that changes later has no effect.
bool optional_header(const Palette& p, std::string_view title, std::optional<bool>& flag, bool fallback) {
  if (!flag) flag = fallback;
  return collapsible_header(p, title, *flag);
}

void empty_state_note(AppState& s, bool glyph_tab) {
  BodyFrame frame;
  const Lang l = s.lang;
  if (glyph_tab)
    muted_label(s.palette, tr(l, "Aucun glyphe sélectionné\xC2\xA0: cliquez une case de la grille.",
                              "No glyph selected: click a cell in the grid."));
  else
    note_paragraph(s.palette, tr(l,
                                 "Aucun glyphe actif\xC2\xA0: ouvrez-en un depuis la vue Fonte, ou tapez du texte "
                                 "avec l\xE2\x80\x99outil Texte.",
                                 "No active glyph: open one from the Font view, or type text with the Text tool."));
}

// Colour layers count even without a palette, since a layer can use the text colour, which is in
// no palette.
bool font_has_colour(const Font& f) {
  if (!f.palettes.empty()) return true;
  return std::any_of(f.glyphs.begin(), f.glyphs.end(), [](const GlyphHandle& g) { return !g->color_layers.empty(); });
}

}  // namespace

// Refills the fields only when the glyph's name differs from the last one synced. Running it on
// each frame therefore leaves half-typed text alone, and a renamed glyph is read again.
void sync_side_fields(AppState& s, std::size_t glyph_index) {
  SidePanelState& sp = s.side_panel;
  const Glyph& g = *doc(s).font->glyphs[glyph_index];
  if (sp.synced_glyph == g.name) return;
  sp.synced_glyph = g.name;
  sp.name_text = g.name;
  sp.unicode_text.clear();
  for (const std::string& hex : code_point_hex_texts(g.unicodes)) {
    if (!sp.unicode_text.empty()) sp.unicode_text += ' ';
    sp.unicode_text += hex;
  }
  auto group = [&](std::string_view prefix) {
    const auto name = kerning_group_of(*doc(s).font, g.name, prefix);
    return name ? short_group_name(*name) : std::string();
  };
  // The first glyph of a kerning pair meets the second with its right side, so the first-side
  // prefix fills the right group and the second-side prefix the left. A glyph in no group gets an
  // empty field.
  sp.right_group_text = group(kKern1Prefix);
  sp.left_group_text = group(kKern2Prefix);
}

void glyph_side_panel(AppState& s) {
  const auto g = active_glyph(s);
  if (!g) {
    empty_state_note(s, false);
    return;
  }
  sync_side_fields(s, *g);
  const std::string key = edited_layer_key(s);
  // The sections read the layer as the frame began, never write it: the
  // handle held keeps that glyph while an edit clones the font's.
  const GlyphHandle held = doc(s).font->glyphs[*g];
  // Without a layer for the edited key, no section is drawn at all.
  const auto it = held->layers.find(key);
  if (it == held->layers.end()) return;
  const Layer& snapshot = it->second;
  SidePanelState& sp = s.side_panel;
  const Palette p = s.palette;
  const Lang l = s.lang;

  if (collapsible_header(p, tr(l, "Métriques", "Metrics"), sp.open_metrics)) {
    BodyFrame frame;
    // The metrics use the inked layer when there is one and the edited layer otherwise.
    const auto inked = inked_layer(s, *g);
    metrics_rows(s, *g, inked ? *inked : snapshot, key);
  }
  if (collapsible_header(p, tr(l, "Transformation", "Transform"), sp.open_transform)) {
    BodyFrame frame;
    transform_block(s, *g, key);
  }
  if (snapshot.image) {
    BodyFrame frame;
    background_image_section(s, *g, key, *snapshot.image);
  }
  const Master* master = master_by_id(*doc(s).font, doc(s).current_master);
  // A copy, so the list stays whole while the section edits guides; without a master it is empty
  // and the title counts 0.
  const std::vector<Guide> master_guides = master ? master->guides : std::vector<Guide>{};
  const std::string guides_title =
      fmt::format("{} ({} + {})", tr(l, "Repères", "Guides"), master_guides.size(), snapshot.guides.size());
  if (collapsible_header(p, guides_title, sp.open_guides)) {
    BodyFrame frame;
    guides_section(s, master_guides, snapshot.guides);
  }
  if (collapsible_header(p, tr(l, "Crénage", "Kerning"), sp.open_kerning)) {
    BodyFrame frame;
    kerning_pairs_section(s, *g, key);
  }
  // The count is tested first, so a font with one master does not even show the header.
  if (doc(s).font->masters.size() > 1 && collapsible_header(p, "Interpolation", sp.open_interpolation)) {
    BodyFrame frame;
    compatibility_section(s, *g);
  }
  components_section(s, *g);
  anchors_section(s, *g);
  if (optional_header(p, tr(l, "Courbure", "Curvature"), sp.open_curvature, s.settings.show_comb)) {
    BodyFrame frame;
    curvature_section(s, curvature_inputs(s, snapshot));
  }
  const bool seam_tool = doc(s).editor.tool == Tool::Seam;
  // Opens the section only on the frame where the Seam tool becomes active. The user can then
  // close it with the tool still in hand; leaving the tool and taking it again reopens it. The
  // fallback of optional_header could not do this, as it counts only once.
  if (seam_tool && !sp.seam_tool_seen) sp.open_seam = true;
  sp.seam_tool_seen = seam_tool;
  if (optional_header(p, tr(l, "Couture", "Seam"), sp.open_seam, !snapshot.seams.empty() || seam_tool)) {
    BodyFrame frame;
    seam_body(s, *g, seam_at_selected_node(s, snapshot));
  }
  vertical_space(6);
  {
    BodyFrame frame;
    contour_repair_row(s);
  }
}

void multi_glyph_panel(AppState& s) {
  const std::vector<std::size_t> targets = target_glyphs(s);
  if (targets.empty()) {
    empty_state_note(s, true);
    return;
  }
  // Several targets share one section that needs only their number; the code below handles exactly
  // one glyph.
  if (targets.size() > 1) {
    BodyFrame frame;
    selected_glyphs_section(s, SelectedGlyphsContext{s.lang, targets.size()});
    return;
  }
  const std::size_t g = targets.front();
  sync_side_fields(s, g);
  const Glyph& glyph = *doc(s).font->glyphs[g];
  const auto it = glyph.layers.find(doc(s).current_master);
  // Empty means no layer for the current master, or one with neither contours nor components; a
  // glyph made only of components is not empty.
  const bool empty = it == glyph.layers.end() || (it->second.contours.empty() && it->second.components.empty());
  std::optional<std::string> incompatibility;
  // With fewer than two masters there is nothing to compare, and the message stays unset.
  if (doc(s).font->masters.size() >= 2) incompatibility = check_compatibility(*doc(s).font, glyph, s.lang);
  // Only an empty glyph asks for its ghost.
  const std::shared_ptr<const Ghost> ghost =
      empty ? glyph_ghost(s.ghosts, *doc(s).font, s.edit_generation, doc(s).current_master, g, s.reference_profile.get(), false) : nullptr;
  {
    BodyFrame frame;
    name_section(s, g, empty, ghost, incompatibility);
  }
  const Lang l = s.lang;
  // Starts open when the font already has palettes or colour layers.
  if (optional_header(s.palette, tr(l, "Couleur", "Colour"), s.side_panel.open_colour, font_has_colour(*doc(s).font))) {
    BodyFrame frame;
    colour_layers_section(s, g);
    vertical_space(8);
    section_heading(s.palette, tr(l, "Couleurs", "Colours"));
    palette_editor(s);
  }
  components_section(s, g);
  anchors_section(s, g);
}

}  // namespace quillora::ui
