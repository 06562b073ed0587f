// Turning drawing aids into outlines: adopting the ghosts the editor proposes
// for undrawn glyphs, and baking brush drawings into filled contours.
#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/services/ghost_cache.h"
#include "app/services/reference_fonts.h"
#include "app/shell/undo.h"
#include "core/glyphdata/proposals.h"
#include "core/stroke/inking.h"

namespace quillora {
namespace {

constexpr TextPair kGhostAdopted{"fantôme adopté", "ghost adopted"};
constexpr TextPair kGhostsAdopted{"fantômes adoptés", "ghosts adopted"};
constexpr TextPair kAfter{"D’après", "After"};
constexpr TextPair kToRedraw{"à redessiner", "to be redrawn"};
constexpr TextPair kLicenceNotDeclared{"licence non déclarée", "licence not declared"};
constexpr TextPair kBake{"Figer", "Bake"};
// The built-in reference typeface, used when no reference font is loaded.
constexpr std::string_view kBuiltInReference = "Inter";

// The first `n` characters of a UTF-8 text.
std::string first_characters(const std::string& text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < n; ++count) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace

std::string ghost_source_note(const std::string& source, const std::string& licence, Lang lang) {
  std::string label = !licence.empty()            ? first_characters(licence, 60)
                      : source == kBuiltInReference ? std::string("OFL")
                                                    : std::string(kLicenceNotDeclared.in(lang));
  return std::string(kAfter.in(lang)) + " " + source + " (" + label + "), " + std::string(kToRedraw.in(lang));
}

void adopt_ghosts(AppState& s) {
  const std::vector<std::size_t> targets = target_glyphs(s);
  if (targets.empty()) return;
  // The reference font the user loaded, as the ghosts on screen were drawn
  // from it; its family names the source in the note.
  const ReferenceProfile* reference = s.reference_profile.get();
  const std::string source = reference ? reference->family : std::string(kBuiltInReference);
  const std::string licence = reference ? reference_licence_note(reference->licence) : std::string();
  // Every proposal is computed on the font as it was, so that a ghost adopted
  // in one glyph does not change the proposals for the next ones.
  const Font before = *doc(s).font;
  std::vector<StemArgument> stems;
  for (const Master& m : before.masters) {
    const auto stem = measure_stem_for(s.ghosts, before, m.id);
    stems.push_back(stem ? StemArgument::known(*stem) : StemArgument{});
  }
  uint64_t adopted = 0;
  recorded_font_edit(s, [&](Font& font) {
    for (std::size_t g : targets) {
      const std::string name = before.glyphs[g]->name;
      for (std::size_t m = 0; m < before.masters.size(); ++m) {
        auto proposal = propose_for(s.ghosts, before, before.masters[m].id, name, reference, stems[m], false);
        if (!proposal) continue;
        Glyph& glyph = edit_glyph(font, g);
        if (proposal->source.kind == GhostSource::Kind::Reference && glyph.note.find(source) == std::string::npos) {
          const std::string line = ghost_source_note(source, licence, s.lang);
          glyph.note = glyph.note.empty() ? line : glyph.note + " \u00b7 " + line;
        }
        glyph.layers[before.masters[m].id] = std::move(proposal->layer);
        ++adopted;
      }
    }
  });
  if (adopted > 0) clear_node_selection(doc(s).editor);
  set_status(s, counted(adopted, kGhostAdopted, kGhostsAdopted, s.lang));
}

void apply_brush(AppState& s) {
  // The skeletons of a layer with a brush become the filled contours the brush
  // makes, and the brush goes; layers without one stay as they are.
  apply_to_target_layers(
      s, LayerScope::Edited, false,
      [](Layer& layer, const NodeSelection&) {
        ink_layer_in_place(layer);
        return uint64_t(0);
      },
      frame_action_label(s).value_or(std::string(kBake.in(s.lang))));
}

}  // namespace quillora
