#include "app/ui/proofs/proof_band.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/dock/lent_rows.h"
#include "app/ui/glyph_mesh.h"
#include "app/ui/widgets.h"
#include "core/model/font.h"
#include "core/model/outline.h"

namespace quillora::ui {
namespace {

const char* proof_texts_tooltip(Lang lang) {
  return tr(lang,
            "/? désigne le glyphe en cours, /nom un glyphe par son nom. Vide : les témoins d\xE2\x80\x99office.",
            "/? is the current glyph, /name a glyph by its name. Empty: the built-in proofs.");
}

// The header row; raises `changed` when a text field lost the focus or a
// button was clicked.
void proof_header_row(const Palette& p, Lang lang, const std::string& title, ProofClass klass, Settings& settings,
                      bool& changed) {
  const float row_right = ImGui::GetContentRegionMax().x + ImGui::GetWindowPos().x;
  ImGui::Dummy(ImVec2(16 - ImGui::GetStyle().ItemSpacing.x, 1));
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  muted_label(p, title);
  ImGui::SameLine();
  const float room = ImGui::GetContentRegionAvail().x;
  const float width = std::clamp((room - 320) * 0.6f, 160.0f, 420.0f);
  std::string& text = settings.witness[size_t(klass)];
  Response r = text_field(p, "proof-class-text", title, text, builtin_proof_texts[size_t(klass)],
                          proportional(kBodyTextSize), width);
  with_hover_text(r, proof_texts_tooltip(lang));
  changed = changed || r.lost_focus;
  ImGui::SameLine();
  const char* word = tr(lang, "Mot", "Word");
  muted_label(p, word);
  ImGui::SameLine();
  r = text_field(p, "proof-word-text", word, settings.witness_word, "Hamburg/?", proportional(kBodyTextSize), 160);
  with_hover_text(r, proof_texts_tooltip(lang));
  changed = changed || r.lost_focus;
  // The header's buttons end 12 px before the right edge.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float close_w = text_size(proportional(kButtonTextSize), "\xC3\x97").x + 2 * style.FramePadding.x;
  const float toggle_w =
      text_size(proportional(kButtonTextSize), tr(lang, "Approches", "Spacing")).x + 2 * style.FramePadding.x;
  const float header_x = row_right - 12 - toggle_w - 6 - close_w - 12;
  ImGui::SameLine();
  const float here = ImGui::GetCursorScreenPos().x;
  if (header_x > here) ImGui::SetCursorScreenPos(ImVec2(header_x, ImGui::GetCursorScreenPos().y));
  proof_band_header(p, lang, settings.show_witness, settings.witness_table, changed);
}

// The band's letters are a few tens of pixels high, while the shared fills
// are flattened within a quarter unit for the canvas: hundreds of thin
// triangles per letter, which the software renderer pays per pixel block they
// cross. The band keeps its own fills, within half a pixel at its scale (in
// power-of-two steps of font units, so that a resized band seldom builds
// again), their polygons reduced where that leaves fewer triangles. Each is
// valid while the shared fill it was made beside is the cache's current one:
// an edit replaces that one.
BandFills& band_fills(AppState& s) {
  BandFills& fills = s.proof_band.fills;
  if (fills.context != ImGui::GetCurrentContext() || fills.fills.size() > 4096) fills = BandFills{ImGui::GetCurrentContext()};
  return fills;
}

// Font units within half a pixel at that scale; 0 where the shared fill is
// already that fine.
double band_fill_tolerance(double scale) {
  const double units = 0.5 / scale;
  if (!std::isfinite(units) || !(units >= 0.5)) return 0;
  return std::exp2(std::floor(std::log2(std::min(units, 64.0))));
}

SharedTessellation band_glyph_fill(AppState& s, std::size_t glyph, const std::string& key, double scale) {
  SharedTessellation shared = cached_glyph_fill(s.glyph_meshes, *doc(s).font, s.edit_generation, glyph, key);
  const double tolerance = band_fill_tolerance(scale);
  if (!shared || shared->indices.empty() || tolerance == 0) return shared;
  BandFill& entry = band_fills(s).fills[{glyph, key}];
  if (entry.shared != shared || entry.tolerance != tolerance) {
    entry.shared = shared;
    entry.tolerance = tolerance;
    // Reducing pays on straight-sided letters and not on round ones, whose
    // corners it flattens at half the tolerance to start with: the fill with
    // fewer triangles is kept.
    const Path outline = glyph_outline(*doc(s).font, doc(s).font->glyphs[glyph]->name, key);
    // An outline slow to fill keeps the cache's fill, made on a thread.
    if (!fill_is_quick(outline)) {
      entry.fill = shared;
      return shared;
    }
    Tessellation plain = tessellate_outline(outline, tolerance), reduced = tessellate_outline_reduced(outline, tolerance);
    entry.fill = std::make_shared<const Tessellation>(
        std::move(reduced.triangle_count() < plain.triangle_count() ? reduced : plain));
  }
  return entry.fill;
}

// The glyph of an item at its origin, in its colour layers when it has them.
void paint_proof_glyph(AppState& s, CanvasPainter& painter, const ProofItem& item, const std::string& key, float ox,
                       float oy, float scale) {
  const Palette& p = s.palette;
  if (!doc(s).font->glyphs[item.glyph]->color_layers.empty())
    if (auto pieces = cached_colour_glyph_fill(s.glyph_meshes, *doc(s).font, s.edit_generation, item.glyph, key)) {
      for (const ColourPiece& piece : *pieces)
        if (piece.fill && !piece.fill->indices.empty())
          painter.mesh(*piece.fill, ox, oy, scale,
                       piece.colour ? Rgba{piece.colour->r, piece.colour->g, piece.colour->b, piece.colour->a}
                                    : p.text_strong);
      return;
    }
  if (auto fill = band_glyph_fill(s, item.glyph, key, scale)) painter.mesh(*fill, ox, oy, scale, p.text_strong);
}

}  // namespace

const char* proof_title(ProofClass klass, Lang lang) {
  switch (klass) {
    case ProofClass::Capitals: return tr(lang, "Témoins des capitales", "Capital proofs");
    case ProofClass::Lowercase: return tr(lang, "Témoins des minuscules", "Lowercase proofs");
    case ProofClass::Figures: return tr(lang, "Témoins des chiffres", "Figure proofs");
    case ProofClass::Other: break;
  }
  return tr(lang, "Témoins des autres signes", "Proofs for other signs");
}

void witness_rows(AppState& s, Rect area) {
  const Palette& p = s.palette;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 0));
  const std::optional<std::size_t> edited = doc(s).font ? edited_glyph(s) : std::nullopt;
  const std::optional<char32_t> reference = edited ? reference_code_point(*doc(s).font, *edited) : std::nullopt;
  const ProofClass klass = edited ? proof_class(reference) : ProofClass::Other;
  ImGui::SetCursorScreenPos(ImVec2(area.min.x, area.min.y + 6));
  bool changed = false;
  proof_header_row(p, s.lang, proof_title(klass, s.lang), klass, s.settings, changed);
  if (changed) save_settings(s.settings);
  // The rest of the strip shows the rows; it reacts to hovering only.
  const float top = ImGui::GetItemRectMax().y + 4;
  const Rect rows_area{{area.min.x, std::min(top, area.max.y)}, area.max};
  ImGui::SetCursorScreenPos(ImVec2(rows_area.min.x, rows_area.min.y));
  ImGui::Dummy(ImVec2(std::max(rows_area.width(), 1.0f), std::max(rows_area.height(), 1.0f)));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  if (edited) {
    const bool rtl = proof_is_right_to_left(reference);
    std::vector<ProofRow> rows = proof_rows(*doc(s).font, proof_texts(s.settings, klass), *edited);
    if (rtl) reverse_proof_rows(rows);
    const std::string key = edited_layer_key(s);
    std::vector<RowAdvances> advances;
    for (const ProofRow& row : rows) advances.push_back(proof_row_advances(*doc(s).font, row, doc(s).current_master, key));
    const ProofPlacement place = place_proof_rows(advances, proof_extent(*doc(s).font, doc(s).current_master), rtl,
                                                  rows_area.min.x, rows_area.min.y, rows_area.max.x, rows_area.max.y);
    if (place.drawn) {
      CanvasPainter painter(dl, rows_area);
      for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j) {
          const ProofItem& item = rows[i][j];
          if (item.gap) continue;
          const std::string& layer = proof_item_layer_key(*doc(s).font, item, doc(s).current_master, key);
          paint_proof_glyph(s, painter, item, layer, float(place.starts[i] + advances[i].positions[j] * place.scale),
                            float(place.baselines[i]), float(place.scale));
        }
    }
  }
  dl->AddLine(ImVec2(area.min.x, area.max.y - 0.5f), ImVec2(area.max.x, area.max.y - 0.5f), packed(p.border), 1);
  ImGui::PopStyleVar();
}

}  // namespace quillora::ui
