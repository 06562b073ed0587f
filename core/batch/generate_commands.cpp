// Commands that add masters and glyph sets or switch font-wide options.
#include "core/batch/commands.h"
#include "core/glyphdata/add_glyphs.h"
#include "core/glyphdata/cursive.h"
#include "core/glyphdata/font_repertoire.h"
#include "core/interpolation/derived_glyphs.h"
#include "core/interpolation/master_generators.h"
#include "core/interpolation/weight_axis.h"
#include "core/model/em_scale.h"
#include "core/model/glyph_set.h"
#include "core/model/align.h"
#include "core/unicode/unicode.h"

namespace quillora::batch {

namespace {

// Argument 1 names the new master whenever the line has arguments; the
// default name only when the command word stands alone. A name that is not
// UTF-8 is refused here: the project could not be saved with it.
Result<std::string> master_name(const Call& call, std::string_view fallback) {
  // The command word counts as a word, so fewer than two means that nothing follows it.
  if (call.words.size() < 2) return std::string(fallback);
  if (!unicode::is_valid_utf8(call.arg(1))) {
    return fail(say(call.lang, {"nom de master refusé : ce n’est pas de l’Unicode valide (UTF-8)",
                                "master name refused: it is not valid Unicode (UTF-8)"}));
  }
  return std::string(call.arg(1));
}

// Turns the outcome of a master generator into the command's answer. The error is tested first
// because made can only be dereferenced when it holds a value; a cancelled run then gives the
// interruption result instead of claiming that a master was created.
Result<std::string> master_report(const Call& call, const Result<GeneratedMaster>& made, const std::string& name) {
  if (!made) return fail(made.error());
  if (made->cancelled) return interrupted(call.lang);
  return say(call.lang, {"master « {} » créé", "master \"{}\" created"}, name);
}

// The line is read as name, wght, dx, dy, and every argument is checked before make_weight_master
// is called, so a refused line creates nothing. "weight Heavy 800" sets wght to 800 and leaves dx
// and dy at 30 and 20 units per thousand of the em.
Result<std::string> run_weight(Call& call) {
  const double u = call.units;
  const double em = em_scale(call.font);
  // The order of these checks decides which error is reported when several arguments are bad: dx,
  // then dy, then wght, then the name.
  auto dx = parse_number_arg(call.words, 3, 30 * em, name(call.lang, {"weight dx", "weight dx"}), -u, u, call.lang);
  if (!dx) return fail(dx.error());
  auto dy = parse_number_arg(call.words, 4, 20 * em, name(call.lang, {"weight dy", "weight dy"}), -u, u, call.lang);
  if (!dy) return fail(dy.error());
  auto wght = parse_number_arg(call.words, 2, 700, name(call.lang, {"weight wght", "weight wght"}), 1, 1000, call.lang);
  if (!wght) return fail(wght.error());
  const auto master = master_name(call, "Bold");
  if (!master) return fail(master.error());
  // The structure is kept unless the word "exact" stands on the line. In the position of a number,
  // "exact" also leaves that number at its default.
  const WeightChange change{.dx = *dx, .dy = *dy, .keep_height = true, .round_joins = false,
                            .keep_structure = !call.flag("exact")};
  return master_report(call, make_weight_master(call.font, call.master, *master, *wght, change, call.lang), *master);
}

// The strict reading refuses -60 and 60 themselves; a slant of 0 is accepted. Without a number the
// angle is 10 degrees.
Result<std::string> run_italic(Call& call) {
  auto degrees = parse_number_arg_strict(call.words, 2, 10, name(call.lang, {"italic degrés", "italic degrees"}), -60, 60, call.lang);
  if (!degrees) return fail(degrees.error());
  const auto master = master_name(call, "Italic");
  if (!master) return fail(master.error());
  return master_report(call, make_italic_master(call.font, call.master, *master, *degrees, call.lang), *master);
}

// The percentage becomes a factor for the generator: 80, the default, is passed as 0.8. "nostems"
// switches off the flag that is otherwise true.
Result<std::string> run_width(Call& call) {
  auto pct = parse_number_arg(call.words, 2, 80, "width pct", 1, 1000, call.lang);
  if (!pct) return fail(pct.error());
  const auto master = master_name(call, "Condensed");
  if (!master) return fail(master.error());
  return master_report(call, make_width_master(call.font, call.master, *master, *pct / 100, !call.flag("nostems"),
                                         call.lang), *master);
}

// Both factors are read strictly on either side of 1: light between 0 and 1, bold between 1 and
// 10. A factor of exactly 1 is refused for both, so neither new master can be asked for at the
// factor that separates light from bold.
Result<std::string> run_weightaxis(Call& call) {
  auto light = parse_number_arg_strict(call.words, 1, 0.6, "weightaxis light", 0, 1, call.lang);
  if (!light) return fail(light.error());
  auto bold = parse_number_arg_strict(call.words, 2, 1.6, "weightaxis bold", 1, 10, call.lang);
  if (!bold) return fail(bold.error());
  auto made = make_weight_axis(call.font, call.master, true, *light, true, *bold, call.lang);
  if (!made) return fail(made.error());
  std::string names;
  // The generator returns identifiers, while the report shows names, so each one is looked up in
  // the font after the masters have been added.
  for (const std::string& id : *made) {
    if (!names.empty()) names += ", ";
    if (const Master* m = master_by_id(call.font, id)) names += m->name;
  }
  return say(call.lang, {"axe wght : masters créés {}", "wght axis: masters created {}"}, names);
}

// In "smallcaps compensate" the option word stands where the percentage would, so the percentage
// stays 0 and the flag is set. "smallcaps 75" passes 0.75.
Result<std::string> run_smallcaps(Call& call) {
  auto pct = parse_number_arg(call.words, 1, 0, "smallcaps pct", 0, 100, call.lang);
  if (!pct) return fail(pct.error());
  const GeneratedGlyphs made = make_small_caps(call.font, {*pct / 100, call.flag("compensate")});
  // Automatic features are switched on after the glyphs are made, whatever the number created.
  // run_tabular, run_smallforms and run_forms do the same, which undoes an earlier "autofeatures
  // off".
  call.font.auto_features = true;
  return say(call.lang, {"{} {petite capitale|petites capitales}", "{} {small cap|small caps}"}, made.created);
}

// Takes no arguments and does not pass the selection on: the generator receives the whole font.
Result<std::string> run_tabular(Call& call) {
  const GeneratedGlyphs made = make_tabular_figures(call.font);
  call.font.auto_features = true;
  return say(call.lang, {"{} {chiffre tabulaire|chiffres tabulaires}", "{} {tabular figure|tabular figures}"}, made.created);
}

Result<std::string> run_smallforms(Call& call) {
  // The bare command asks for every kind. As soon as another word is present, only the kinds named
  // on the line are added, and "sups subs" asks for two of them.
  const bool all = call.words.size() < 2;
  std::vector<SmallFormKind> kinds;
  if (all || call.flag("sups")) kinds.push_back(SmallFormKind::Superior);
  if (all || call.flag("subs")) kinds.push_back(SmallFormKind::Inferior);
  // A fraction needs both halves, so this one word adds two kinds.
  if (all || call.flag("frac")) {
    kinds.push_back(SmallFormKind::Numerator);
    kinds.push_back(SmallFormKind::Denominator);
  }
  const GeneratedGlyphs made = make_small_forms(call.font, kinds, {0.6, true});
  call.font.auto_features = true;
  return say(call.lang, {"{} {glyphe créé|glyphes créés}", "{} {glyph|glyphs} created"}, made.created);
}

// The report counts forms created, and the two suffixes passed here are the only ones asked for.
Result<std::string> run_forms(Call& call) {
  const std::size_t made = make_initial_final_forms(call.font, {"init", "fina"});
  call.font.auto_features = true;
  return say(call.lang, {"{} {forme créée|formes créées}", "{} {form|forms} created"}, made);
}

// Handles three forms: "refresh" and "off" work on the whole font and return early, while the last
// one places anchors at a height in the current master. The two words must be tested before the
// number is read, since parse_number_arg treats both as option words and would quietly return its
// default.
Result<std::string> run_anchors(Call& call) {
  const std::string_view form = call.arg(1);
  if (form == "refresh") {
    return say(call.lang, {"{} {glyphe|glyphes} dont les ancres de liaison ont changé", "{} {glyph|glyphs} whose connection anchors changed"},
               refit_connection_anchors(call.font));
  }
  if (form == "off") {
    return say(call.lang, {"{} {glyphe|glyphes} sans ancres de liaison", "{} {glyph|glyphs} without connection anchors"},
               clear_connection_anchors(call.font));
  }
  // A height given on the line is used as it is, within one em above or below the baseline. With
  // no argument the height comes from connection_height for the current master. The report prints
  // the value used, so the user can see which height was chosen.
  double height = 0;
  if (call.words.size() > 1) {
    auto given = parse_number_arg(call.words, 1, 0, name(call.lang, {"anchors hauteur", "anchors height"}), -call.units,
                                  call.units, call.lang);
    if (!given) return fail(given.error());
    height = *given;
  } else {
    height = connection_height(call.font, call.master);
  }
  const std::size_t n = place_connection_anchors(call.font, call.master, height);
  return say(call.lang, {"{} {glyphe|glyphes} avec ancres de liaison à {}", "{} {glyph|glyphs} with connection anchors at {}"}, n,
             format_number(height));
}

// "align" works on the selected glyphs, "resolve" on the whole font. Any other word, or none at
// all, is answered with the expected forms and changes nothing.
Result<std::string> run_components(Call& call) {
  const std::string_view form = call.arg(1);
  if (form == "align") {
    std::vector<std::string> names;
    for (std::size_t index : target_glyph_indices(call.font, call.state.selection)) {
      const Glyph& glyph = *call.font.glyphs[index];
      // A component in any layer is enough, not just in the current master's layer. The break
      // keeps a glyph with components in several layers from being listed twice, which would
      // inflate the glyph count in the report.
      for (const auto& [key, layer] : glyph.layers) {
        if (!layer.components.empty()) {
          names.push_back(glyph.name);
          break;
        }
      }
    }
    // Only the exact word "off" unaligns; a missing second argument means on.
    const bool on = call.arg(2) != "off";
    const std::uint64_t changed = set_components_aligned(call.font, names, on);
    if (on) {
      // The two numbers measure different things: changed comes from the call, while names.size()
      // is the number of target glyphs with components, whether or not they changed.
      return say(call.lang, {"{} {composant aligné|composants alignés} dans {} {glyphe|glyphes}", "{} {component|components} aligned in {} {glyph|glyphs}"},
                 changed, names.size());
    }
    return say(call.lang, {"{} {composant désaligné|composants désalignés} dans {} {glyphe|glyphes}", "{} {component|components} unaligned in {} {glyph|glyphs}"},
               changed, names.size());
  }
  if (form == "resolve") {
    const std::uint64_t moved = realign_components(call.font);
    return say(call.lang, {"{} {calque replacé|calques replacés}", "{} {layer|layers} repositioned"}, moved);
  }
  return fail(say(call.lang, {"components : align [off] ou resolve attendu, pas « {} »",
                   "components: align [off] or resolve expected, not \"{}\""},
                  form));
}

// Without arguments the command lists the coverage, one line per language row. "add" takes all the
// remaining words as one language name.
Result<std::string> run_language(Call& call) {
  const std::string_view form = call.arg(1);
  if (call.words.size() < 2 || form == "list") {
    std::string report;
    for (const auto& row : language_coverage_report(call.font)) {
      if (!report.empty()) report += '\n';
      report += coverage_line(row, call.lang);
    }
    return report;
  }
  if (form != "add") return fail(say(call.lang, {"language list|add nom", "language list|add name"}));
  // The line was cut at white space, so a name of several words is put back together with single
  // spaces: "language add upper sorbian" looks up "upper sorbian".
  std::string typed;
  for (std::size_t i = 2; i < call.words.size(); ++i) {
    if (i > 2) typed += ' ';
    typed += call.words[i];
  }
  const Language* language = language_by_name(typed);
  if (!language) {
    return fail(say(call.lang, {"langue inconnue : « {} » (ex. polish, pl, polonais)",
                     "unknown language: \"{}\" (e.g. polish, pl, polonais)"},
                    typed));
  }
  const auto added = add_language_glyphs(call.font, *language);
  // An added glyph counts as composite when its layer under the current master has components. One
  // without such a layer still counts as added, so composite never exceeds added.size().
  std::size_t composite = 0;
  for (std::size_t index : added) {
    const auto& layers = call.font.glyphs[index]->layers;
    auto layer = layers.find(call.master);
    if (layer != layers.end() && !layer->second.components.empty()) ++composite;
  }
  return say(call.lang, {"{} : {} {glyphe ajouté|glyphes ajoutés}, dont {} {composite|composites}", "{}: {} {glyph|glyphs} added, {} of them composite"},
             language_report_name(*language, call.lang), added.size(), composite);
}

// Any argument other than the exact word "off", or no argument, turns the features on. The report
// reads the stored value back, so it tells the state now in force.
Result<std::string> run_autofeatures(Call& call) {
  call.font.auto_features = call.arg(1) != "off";
  if (!call.font.auto_features) return say(call.lang, {"features automatiques désactivées", "automatic features off"});
  return say(call.lang, {"features automatiques activées", "automatic features on"});
}

// Ties each command word to its function. All of them share the Command signature, so a new
// command needs only a function of that shape and an entry here.
constexpr CommandEntry kGenerateCommands[] = {
    {"weight", run_weight},         {"italic", run_italic},       {"width", run_width},
    {"weightaxis", run_weightaxis}, {"smallcaps", run_smallcaps}, {"tabular", run_tabular},
    {"smallforms", run_smallforms}, {"forms", run_forms},         {"anchors", run_anchors},
    {"components", run_components}, {"language", run_language},   {"autofeatures", run_autofeatures},
};

}  // namespace

// The span points into a constexpr array with static storage, so it stays valid for the whole run
// and the caller owns nothing.
std::span<const CommandEntry> generate_commands() { return kGenerateCommands; }

}  // namespace quillora::batch
