// Running one batch line: the snapshot, the damaged-drawing guard, the command
// dispatch and the upkeep, and the two selection commands.
#include <cmath>

#include "core/batch/commands.h"
#include "core/features/feature_assembly.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/model/align.h"
#include "core/model/glyph_set.h"

namespace quillora {

namespace {

void assemble_features(Font& font) { assemble_feature_code(font); }

// One pointer for the whole process: a replacement applies to every font dispatched after it is
// set.
FeatureRegenerator g_regenerate_features = assemble_features;

bool finite(double v) { return std::isfinite(v); }

// One non-finite number is enough, be it the width, a node, any of the six transform values of a
// component or an anchor.
bool layer_is_damaged(const Layer& layer) {
  if (!finite(layer.width)) return true;
  for (const auto& contour : layer.contours) {
    for (const auto& node : contour.nodes) {
      if (!finite(node.x) || !finite(node.y)) return true;
    }
  }
  for (const auto& component : layer.components) {
    const Affine& t = component.xform;
    if (!finite(t.xx) || !finite(t.xy) || !finite(t.yx) || !finite(t.yy) || !finite(t.dx) || !finite(t.dy)) {
      return true;
    }
  }
  for (const auto& anchor : layer.anchors) {
    if (!finite(anchor.x) || !finite(anchor.y)) return true;
  }
  return false;
}

// Fails when a target glyph's current-master layer holds a value that is not
// finite: the operations measure and move points, and would spread the damage.
Status guard_damaged_drawings(const Font& font, const BatchState& state, std::string_view master,
                              std::string_view word, Lang lang) {
  // Views into the glyph names of the font, valid because the font is not changed here. A glyph
  // selected twice is listed and counted twice.
  std::vector<std::string_view> damaged;
  for (std::size_t index : target_glyph_indices(font, state.selection)) {
    const Glyph& glyph = *font.glyphs[index];
    auto layer = glyph.layers.find(master);
    // A glyph without a layer under this master is not damaged, just not concerned.
    if (layer != glyph.layers.end() && layer_is_damaged(layer->second)) damaged.push_back(glyph.name);
  }
  if (damaged.empty()) return {};
  std::string names;
  // Lists at most eight names while the message counts them all: nine damaged glyphs give the
  // number 9, eight names and an ellipsis.
  for (std::size_t i = 0; i < damaged.size() && i < 8; ++i) {
    if (i) names += ' ';
    names += damaged[i];
  }
  const std::string more = damaged.size() > 8 ? " \u2026" : "";
  return fail(batch::say(
      lang, {"{} {glyphe|glyphes} à coordonnées non finies (NaN) dans le master {} ({}{}) : le dessin doit être réparé "
       "avant « {} » (rouvrir le fichier le répare)",
       "{} {glyph|glyphs} with non-finite coordinates (NaN) in master {} ({}{}): the drawing must be repaired "
       "before \"{}\" (reopening the file repairs it)"},
      damaged.size(), master_display_name(font, master), names, more, word));
}

// The current master: the one the state names when a master bears that
// identifier, else the first master.
const Master* current_master(const Font& font, const BatchState& state) {
  // An identifier that no longer matches a master falls through to the first one, and the state is
  // left as it is. The result is null only for a font without masters.
  if (state.master) {
    if (const Master* m = master_by_id(font, *state.master)) return m;
  }
  return font.masters.empty() ? nullptr : &font.masters.front();
}

// Stores glyph names, not indices, so the selection does not depend on the order of glyphs in the
// font.
Result<std::string> run_select(batch::Call& call) {
  const std::string_view first = call.arg(1);
  auto by_category = [&](GlyphCategory category) {
    std::vector<std::string> names;
    for (const auto& glyph : call.font.glyphs) {
      if (glyph_category(*glyph) == category) names.push_back(glyph->name);
    }
    return names;
  };
  if (call.words.size() < 2 || first == "all") {
    // An empty selection stands for every glyph, so glyphs added later are covered too.
    call.state.selection.clear();
  } else if (first == "upper") {
    call.state.selection = by_category(GlyphCategory::Upper);
  } else if (first == "lower") {
    call.state.selection = by_category(GlyphCategory::Lower);
  } else if (first == "digits") {
    call.state.selection = by_category(GlyphCategory::Figure);
  } else {
    // The keywords above count only as the first argument: "select A upper" selects glyphs named A
    // and upper. Names are kept without checking that they exist.
    call.state.selection.assign(call.words.begin() + 1, call.words.end());
  }
  // Counted through target_glyph_indices because the size of the list would be wrong for an empty
  // selection or unknown names: "select A nope" reports 1 when only A exists.
  const std::size_t n = target_glyph_indices(call.font, call.state.selection).size();
  return batch::say(call.lang, {"{} {glyphe visé|glyphes visés}", "{} {glyph|glyphs} targeted"}, n);
}

// Accepts an identifier or a name, the first match in font order winning, and stores the
// identifier in both cases. The state is written only on a match, so a refusal needs no undoing.
Result<std::string> run_master(batch::Call& call) {
  const std::string_view wanted = call.arg(1);
  for (const auto& master : call.font.masters) {
    if (master.id == wanted || master.name == wanted) {
      call.state.master = master.id;
      return "master " + std::string(master_display_name(call.font, master.id));
    }
  }
  return fail(batch::say(call.lang, {"master « {} » inconnu", "unknown master \"{}\""}, wanted));
}

constexpr batch::CommandEntry kSelectionCommands[] = {{"select", run_select}, {"master", run_master}};

batch::Command find_command(std::string_view word) {
  // Tables are searched in this order and the first match wins, so a word in an earlier table
  // hides the same word in a later one. An unknown word gives null, which the dispatch turns into
  // a refusal.
  for (auto table : {std::span<const batch::CommandEntry>(kSelectionCommands), batch::outline_commands(),
                     batch::measure_commands(), batch::generate_commands()}) {
    for (const auto& entry : table) {
      if (entry.word == word) return entry.run;
    }
  }
  return nullptr;
}

// Lines that change nothing when they fail and need no snapshot.
bool runs_without_snapshot(const std::vector<std::string>& words) {
  // Needs at least one word; execute_batch_line returns before this call when the line is blank.
  const std::string& word = words[0];
  if (word == "select" || word == "master") return true;
  return word == "language" && (words.size() == 1 || words[1] == "list");
}

}  // namespace

void set_feature_regenerator(FeatureRegenerator regenerate) {
  // Null puts the default back, so the pointer itself is never left null.
  g_regenerate_features = regenerate ? regenerate : assemble_features;
}

namespace batch {

// Looks for an exact match anywhere in the line, the command word included.
bool Call::flag(std::string_view word) const {
  for (const auto& w : words) {
    if (w == word) return true;
  }
  return false;
}

Result<std::size_t> Call::each_layer(const LayerOperation& operation) {
  const std::size_t n = apply_to_target_layers(master, font, state.selection, operation, cancel);
  // An interrupted walk has already changed some layers, so it is reported as a failure and not as
  // a smaller count. That failure is what makes execute_batch_line put the font back.
  if (cancelled()) return fail(interrupted(lang).error());
  return n;
}

// Unlike target_glyph_indices, leaves out glyphs that have no layer under the current master.
std::vector<std::size_t> Call::targets() const {
  std::vector<std::size_t> out;
  for (std::size_t index : target_glyph_indices(font, state.selection)) {
    if (font.glyphs[index]->layers.count(master)) out.push_back(index);
  }
  return out;
}

Result<std::string> interrupted(Lang lang) { return fail(say(lang, {"commande interrompue", "command interrupted"})); }


}  // namespace batch

std::vector<std::size_t> target_glyph_indices(const Font& font, const std::vector<std::string>& selection) {
  std::vector<std::size_t> out;
  if (selection.empty()) {
    out.reserve(font.glyphs.size());
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) out.push_back(i);
    return out;
  }
  for (const auto& name : selection) {
    if (auto index = glyph_index(font, name)) out.push_back(*index);
  }
  return out;
}

std::size_t apply_to_target_layers(std::string_view master_id, Font& font,
                                   const std::vector<std::string>& selection,
                                   const LayerOperation& operation, BatchCancel cancel) {
  // The operation reads other glyphs from this copy, so what it sees does not depend on which
  // layers were edited before.
  const Font context = font;
  std::size_t count = 0;
  for (std::size_t index : target_glyph_indices(context, selection)) {
    // Relaxed order is enough, as the flag is a bare stop signal and no other data is read on the
    // strength of it.
    if (cancel && cancel->load(std::memory_order_relaxed)) break;
    // Checked on the copy first, so a glyph without the layer is never passed to edit_glyph.
    if (!context.glyphs[index]->layers.count(master_id)) continue;
    auto& layers = edit_glyph(font, index).layers;
    auto layer = layers.find(master_id);
    if (layer == layers.end()) continue;
    // A glyph selected twice comes here twice, the second time with its layer already changed: a
    // shift by 10 would move it by 20, and the count goes up by 2.
    operation(context, layer->second);
    ++count;
  }
  return count;
}

// Checks for a master, then for damage, then for the command, so an unknown word can be answered
// with one of the earlier refusals. Changes made by a failing command stay in the font here;
// undoing them is up to the caller.
Result<std::string> dispatch_batch_command(Font& font, BatchState& state, const std::vector<std::string>& words,
                                           Lang lang, BatchCancel cancel) {
  // Throws on an empty list of words.
  const std::string& word = words.at(0);
  const Master* master = current_master(font, state);
  if (!master && word != "language") {
    return fail(batch::say(lang, {"la fonte n'a pas de master", "the font has no master"}));
  }
  // A upm of 0 is passed on as 1, so commands receive a nonzero value.
  batch::Call call{font, state, words, master ? master->id : std::string(),
                   font.info.upm == 0 ? 1.0 : static_cast<double>(font.info.upm), cancel, lang};
  // "select" and "master" must get past the guard, or a user whose selection holds a damaged glyph
  // could not move away from it.
  if (word != "language" && word != "select" && word != "master" && word != "autofeatures") {
    if (auto guard = guard_damaged_drawings(font, state, call.master, word, lang); !guard) return fail(guard.error());
  }
  batch::Command command = find_command(word);
  if (!command) return fail(batch::say(lang, {"commande inconnue : {}", "unknown command: {}"}, word));
  auto report = command(call);
  if (!report) return report;
  // Reached only on success, and after "select" and "master" as well, since the upkeep depends on
  // the result and not on the word.
  realign_components(font);
  if (font.auto_features && g_regenerate_features) g_regenerate_features(font);
  reindex_glyphs(font);
  return report;
}

Result<std::string> execute_batch_line(Font& font, BatchState& state, std::string_view line, Lang lang,
                                       BatchCancel cancel) {
  const auto words = split_batch_words(line);
  // Blank lines and comments succeed with an empty report and run no upkeep. The test is on the
  // first word, so a comment may be indented.
  if (words.empty() || words[0].front() == '#') return std::string();
  if (runs_without_snapshot(words)) return dispatch_batch_command(font, state, words, lang, cancel);
  // Both copies must be taken before the dispatch, because commands edit the font and the state in
  // place.
  Font font_before = font;
  BatchState state_before = state;
  auto result = dispatch_batch_command(font, state, words, lang, cancel);
  // If a command is stopped after 40 of 100 glyphs, this takes back those 40 along with any change
  // to the state.
  if (!result) {
    font = std::move(font_before);
    state = std::move(state_before);
  }
  return result;
}

}  // namespace quillora
