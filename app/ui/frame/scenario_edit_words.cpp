/*
 * Carries out one editing command of a scenario, given as a list of words. run_scenario_edit_word
 * tries a table of argument-free actions, then picks a handler by the first word. Handlers read
 * their arguments by position and, when one is missing or unreadable, use a default or leave the
 * matter alone. Several font changes go through recorded_font_edit; handlers that write font data
 * directly call touch afterwards. Handlers that report make their change first and print to stderr
 * last, so the text shows the resulting state.
 */
#include "app/ui/frame/scenario_edit_words.h"

#include <algorithm>
#include <iostream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/commands/command_names.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/commands/seams.h"
#include "app/services/export_run.h"
#include "app/shell/app_state.h"
#include "app/shell/last_action.h"
#include "app/shell/lang_text.h"
#include "app/ui/frame/scenario_args.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "app/ui/command_menus.h"
#include "app/ui/info/font_info.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/side_panel/side_panel_state.h"
#include "core/glyphdata/glyph_names.h"
#include "core/interpolation/variation_model.h"
#include "core/model/align.h"
#include "core/model/brush.h"
#include "core/model/em_scale.h"
#include "core/model/color.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"
#include "core/outline/curve_measures.h"
#include "core/spacing/kern_compression.h"
#include "core/spacing/kern_groups.h"
#include "core/stroke/skeletonize.h"
#include "core/common/text.h"

namespace quillora {
namespace {

using scenario_args::ascii_iequal;
using scenario_args::edited_layer;
using scenario_args::parse_index;
using scenario_args::parse_real;
using scenario_args::rest;

// Looks through the whole list, the command word included, so a flag such as "apply" may stand at
// any position.
bool has_word(const std::vector<std::string>& w, std::string_view word) {
  return std::find(w.begin(), w.end(), word) != w.end();
}

// The edited layer of the active glyph, for reading; null without one.
const Layer* active_layer(const AppState& s) {
  const auto g = edited_glyph(s);
  if (!g) return nullptr;
  const auto& layers = doc(s).font->glyphs[*g]->layers;
  // The key may name a layer this glyph does not have, so it is looked up with find, which adds
  // nothing to the map.
  const auto it = layers.find(edited_layer_key(s));
  return it == layers.end() ? nullptr : &it->second;
}

// The actions that take no argument.
// The words that do a menu entry's or a button's work, each named as it is.
bool word_action(AppState& s, const std::string& word) {
  // Ties a scenario word to the menu label and the function behind it. The label stays a pair
  // because the table is built once, while the language is read at each call.
  struct WordAction {
    const char* word;
    TextPair entry;
    void (*action)(AppState&);
  };
  static const WordAction actions[] = {
      {"anchors", command_names::kPlaceConnectionAnchors, add_connection_anchors},
      {"adopt", {"Adopter le fantôme", "Adopt the ghost"}, adopt_ghosts},
      {"join", {"Fusionner les traits", "Join strokes"}, join_touching_strokes},
      {"star", {"Nœud étoile (courbure continue)", "Star node (continuous curvature)"}, toggle_star_nodes},
      {"forms", command_names::kInitialFinalForms, create_initial_final_forms},
      {"realign", {"Recaler sur le dessin", "Realign to the drawing"}, realign_backgrounds},
      {"weightaxis", command_names::kWeightAxisFromBrush, create_weight_axis},
  };
  for (const WordAction& a : actions)
    if (word == a.word) {
      // One label serves as both texts of the last action, which is set before the function runs
      // so that the name is already in place during the work.
      const std::string entry(a.entry.in(s.lang));
      set_last_action(ActionKind::Menu, entry, entry);
      a.action(s);
      return true;
    }
  // Tells the caller to go on to the words that take arguments.
  return false;
}

// "background [clear | swap]": copies the outline behind, swaps or clears.
void word_background(AppState& s, const std::vector<std::string>& w) {
  // Anything other than "clear" or "swap", a misspelt word included, ends up as a copy.
  const std::string sub = w.size() > 1 ? w[1] : std::string();
  const TextPair entry = sub == "clear"  ? TextPair{"Effacer l’arrière-plan", "Clear background"}
                         : sub == "swap" ? TextPair{"Échanger avec l’arrière-plan", "Swap with background"}
                                         : TextPair{"Copier dans l’arrière-plan", "Copy to background"};
  set_last_action(ActionKind::Menu, std::string(entry.in(s.lang)), std::string(entry.in(s.lang)));
  // The operation is passed as a number that must agree with the label chosen above: 0 copies, 1
  // swaps, 2 clears.
  set_backgrounds(s, sub == "clear" ? 2 : sub == "swap" ? 1 : 0);
}

// The position of a name in the list is the mode number handed to align_or_distribute_nodes, so
// "align top" passes 3. Reordering the list changes what the words do. An unknown name matches
// nothing and leaves the nodes as they are.
void word_align(AppState& s, const std::vector<std::string>& w) {
  static const char* const modes[] = {"left", "hcenter", "right", "top", "vcenter", "bottom", "disth", "distv"};
  if (w.size() < 2) return;
  for (uint8_t m = 0; m < std::size(modes); ++m)
    if (w[1] == modes[m]) align_or_distribute_nodes(s, m);
}

// "cap cut [x]" gives the selected open ends a cut cap of x; any other "cap"
// gives them the plain cap.
void word_cap(AppState& s, const std::vector<std::string>& w) {
  const bool cut = w.size() > 1 && w[1] == "cut";
  // "cap cut" without a readable number passes 0, and so does the plain cap, whatever follows it.
  const double x = cut && w.size() > 2 ? parse_real(w[2]).value_or(0) : 0;
  set_stroke_cap(s, cut, x);
  // The selection is dropped after the cap is set, because it is what tells set_stroke_cap which
  // ends to change.
  doc(s).editor.node_selection.clear();
  touch(s);
}

// The words that do a menu entry's work name their step as the entry does.
void word_skeletonize(AppState& s, const std::vector<std::string>& w) {
  // Only the second word is passed on. Without one the list is empty, and skeleton_preset_named
  // picks the preset for that case.
  const SkeletonPreset preset =
      skeleton_preset_named(w.size() > 1 ? std::vector<std::string>{w[1]} : std::vector<std::string>{});
  // The label and the work below come from the same preset, so the named step matches what is
  // done.
  const std::string entry(command_names::skeleton_entry(preset).in(s.lang));
  set_last_action(ActionKind::Menu, entry, entry);
  skeletonise(s, skeleton_preset(preset));
}

// "guide [global] [_ v]": the `v` must be the third word.
void word_guide(AppState& s, const std::vector<std::string>& w) {
  const bool global = w.size() > 1 && w[1] == "global";
  // "guide global v" and "guide _ v" both give 90; "guide v" has only two words and gives 0.
  const double angle = w.size() > 2 && w[2] == "v" ? 90 : 0;
  const std::string entry(guide_entry_label(global, angle).in(s.lang));
  set_last_action(ActionKind::Menu, entry, entry);
  add_guide(s, global, angle);
}

void word_addglyph(AppState& s, const std::vector<std::string>& w) {
  // A name the font already has is skipped, so repeating the word does not add a second glyph.
  if (w.size() < 2 || glyph_index(*doc(s).font, w[1])) return;
  // A name that stands for a character ("Q", "eacute") carries it, unless
  // another glyph has it already; a variant ("Q.alt") carries none.
  Glyph g = new_glyph(w[1]);
  // A dot anywhere rules out a character, so ".notdef" gets none, just like "Q.alt".
  const auto cp = w[1].find('.') == std::string::npos ? char_of_glyph_name(w[1]) : std::nullopt;
  if (cp && !glyph_index_by_unicode(*doc(s).font, *cp)) g.unicodes.push_back(*cp);
  recorded_font_edit(
      s,
      [&](Font& f) {
        // The glyph is moved into the font, so g must not be read after this. The reindexing
        // follows because the list of glyphs has just changed.
        insert_glyph(f, std::move(g));
        reindex_glyphs(f);
      },
      std::string(tr(s.lang, "Ajouter des glyphes", "Add glyphs")));
}

// The name is the joined rest of the command, so "dropmaster Extra Bold" finds a master whose name
// has a space. The comparison is exact, and the first match wins when two masters share a name.
void word_dropmaster(AppState& s, const std::string& name) {
  const Master* found = nullptr;
  for (const Master& m : doc(s).font->masters)
    if (m.name == name) {
      found = &m;
      break;
    }
  if (!found) return;
  // Copied out because `found` points into the list of masters that the deletion is about to
  // change.
  const std::string id = found->id;
  recorded_font_edit(s, [&](Font& f) {
    delete_master(f, id);
    // The current master becomes the first one left, even when another was deleted, or an empty id
    // when none remains. Done inside the edit, it leaves no moment after it where the id names the
    // deleted master.
    doc(s).current_master = f.masters.empty() ? std::string() : f.masters.front().id;
  });
}

// The count is printed even when it is 0, so the output shows that the word ran and found nothing
// to put back.
void word_components(AppState& s) {
  const uint64_t moved = realign_components(*doc(s).font);
  touch(s);
  std::cerr << counted_format_plain(tr(s.lang, "components resolve : {} {calque replacé|calques replacés}\n",
                                       "components resolve: {} {layer|layers} put back\n"),
                                    s.lang, moved);
}

void word_brush(AppState& s, const std::vector<std::string>& w) {
  // The presets' widths are given for a 1000-unit em.
  const auto presets = brush_presets(doc(s).font ? em_scale(*doc(s).font) : 1.0);
  // A preset is sought by name first, ignoring ASCII case, and by number only when no name
  // matches. Numbers start at 0; one past the end is ignored and the current brush stays.
  std::optional<size_t> index;
  if (w.size() > 1) {
    for (size_t i = 0; i < presets.size() && !index; ++i)
      if (ascii_iequal(presets[i].name, w[1])) index = i;
    if (!index)
      if (auto n = parse_index(w[1])) index = size_t(*n);
  }
  if (index && *index < presets.size()) {
    // The brush and the preset number are set together so that they describe the same choice.
    s.settings.brush = presets[*index];
    s.settings.brush_preset = *index;
  }
  // The flag may stand at any position, so "brush skeleton" works without a preset. This word can
  // switch the setting on but not off.
  for (const auto& word : w)
    if (word == "skeleton") s.settings.brush_skeleton = true;
}

void word_melt(AppState& s, const std::vector<std::string>& w) {
  double x = w.size() > 1 ? parse_real(w[1]).value_or(0) : 0;
  // A missing or unreadable value has become 0 by now; 1.5 becomes 1 and -2 becomes 0.
  x = std::clamp(x, 0.0, 1.0);
  // The setting is changed before the glyph is looked up, so the new value holds for the brush
  // even when no glyph is active.
  s.settings.brush.melt = x;
  const auto g = edited_glyph(s);
  if (!g) return;
  const auto& layers = doc(s).font->glyphs[*g]->layers;
  const auto it = layers.find(edited_layer_key(s));
  // The layer is checked through a read-only lookup first. edited_layer, which gives access for
  // writing, is asked for only when there is ink to change.
  if (it == layers.end() || !it->second.ink) return;
  edited_layer(s, *g)->ink->melt = x;
  mark_glyph_edited(s, *g);
  touch(s);
}

// Sets the left, right or width key of the edited layer: "metrickey gauche H" stores "H" in
// lsb_key. A second word other than "gauche" or "droite" selects the width key.
void word_metrickey(AppState& s, const std::vector<std::string>& w) {
  const auto g = edited_glyph(s);
  if (!g || w.size() < 3) return;
  // edited_layer returns null when the glyph lacks the layer, so this test must come before the
  // pointer is used.
  if (!doc(s).font->glyphs[*g]->layers.count(edited_layer_key(s))) return;
  Layer* layer = edited_layer(s, *g);
  (w[1] == "gauche" ? layer->lsb_key : w[1] == "droite" ? layer->rsb_key : layer->width_key) = w[2];
  mark_glyph_edited(s, *g);
  touch(s);
}

// An intermediate layer of the active glyph on the first axis at the value
// (the axis default when missing or not a number): interpolated from the
// masters, else a copy of the current master's layer, else empty.
void word_brace(AppState& s, const std::vector<std::string>& w) {
  const auto g = edited_glyph(s);
  if (!g || doc(s).font->axes.empty()) return;
  const Axis& axis = doc(s).font->axes.front();
  const double value = (w.size() > 1 ? parse_real(w[1]) : std::nullopt).value_or(axis.default_);
  Location location;
  location[axis.tag] = value;
  // The layer is stored under a key made from its location, so giving the same value again
  // replaces that layer instead of adding another.
  const std::string key = format_location_key(location);
  const Glyph& glyph = *doc(s).font->glyphs[*g];
  std::optional<Layer> layer = interpolate_layer_at(normalized_master_locations(*doc(s).font), glyph, location);
  if (!layer) {
    // Reached when the masters give no interpolated layer. The copy leaves the master's own layer
    // unchanged.
    const auto own = glyph.layers.find(doc(s).current_master);
    layer = own != glyph.layers.end() ? own->second : Layer{};
  }
  recorded_font_edit(s, [&](Font& f) { edit_glyph(f, *g).layers[key] = std::move(*layer); });
  // Selected after the edit, once the font holds a layer under this key.
  doc(s).selected_layer = key;
}

// "vmetrics [info | apply [factor] | window]": opens the Font info window's
// masters, applies the family's recommendation or opens the export dialog,
// then prints the family report as it stands.
void word_vmetrics(AppState& s, const std::vector<std::string>& w) {
  const std::string sub = w.size() > 1 ? w[1] : std::string();
  if (sub == "info") {
    ui::show_font_info(s, FontInfoTab::MastersAxes);
  } else if (sub == "apply") {
    // The factor is stored before the report below is requested, because the report is built from
    // the state. An unreadable factor leaves the earlier target in place.
    if (w.size() > 2)
      if (const auto factor = parse_real(w[2])) s.font_info.target_line_height = *factor;
    const auto report = ui::family_vertical_metrics_report(s);
    const size_t n = apply_vertical_metrics(
        s, {report->recommended_ascender, report->recommended_descender, report->recommended_line_gap});
    std::cerr << counted_format_plain(tr(s.lang, "vmetrics : appliqué à {} {fonte|fontes}\n", "vmetrics: applied to {} {font|fonts}\n"),
                                      s.lang, n);
  } else if (sub == "window") {
    open_export_window(s);
  }
  // The report is computed again here rather than reused, so after "apply" it shows the values
  // just written. An unknown sub-command, or none, simply prints it.
  std::cerr << tr(s.lang, "vmetrics :\n", "vmetrics:\n") << format_vertical_metrics_report(*ui::family_vertical_metrics_report(s), s.lang);
}


// "seam sew | bridge a b c d | tangent a b c | edge a b [r] | spiro a |
// slide x | unsew | select c n | continuity [n]", then the seam report of
// the active glyph.
void word_seam(AppState& s, const std::vector<std::string>& w) {
  const std::string sub = w.size() > 1 ? w[1] : std::string();
  // The indices after the sub-command; none unless all `n` are valid.
  const auto indices = [&](size_t n) -> std::optional<std::vector<size_t>> {
    // The command and sub-command take the first two places, so "seam bridge 1 2 3 4" needs six
    // words. One bad index drops the whole operation, yet the report at the end is still printed.
    if (w.size() < 2 + n) return std::nullopt;
    std::vector<size_t> out;
    for (size_t i = 0; i < n; ++i) {
      const auto v = parse_index(w[2 + i]);
      if (!v) return std::nullopt;
      out.push_back(size_t(*v));
    }
    return out;
  };
  if (sub == "sew") {
    sew_from_selection(s);
  } else if (sub == "bridge") {
    if (const auto i = indices(4)) sew_seam(s, SeamBridge{(*i)[0], (*i)[1], (*i)[2], (*i)[3]});
  } else if (sub == "tangent") {
    if (const auto i = indices(3)) sew_seam(s, SeamTangent{(*i)[0], (*i)[1], (*i)[2]});
  } else if (sub == "edge") {
    if (const auto i = indices(2)) {
      // The radius is optional and must be set before sewing: "seam edge 3 4 12.5" stores 12.5,
      // then sews with nodes 3 and 4. Without it the radius from the settings stays.
      if (w.size() > 4)
        if (const auto r = parse_real(w[4])) s.settings.seam_radius = float(*r);
      sew_seam(s, SeamEdge{(*i)[0], (*i)[1]});
    }
  } else if (sub == "spiro") {
    if (const auto i = indices(1)) sew_seam(s, SeamSpiro{(*i)[0]});
  } else if (sub == "slide") {
    if (w.size() > 2)
      if (const auto x = parse_real(w[2])) slide_node_command(s, *x);
  } else if (sub == "unsew") {
    unsew_seam(s);
  } else if (sub == "select") {
    // Adds one node, given as contour and node, to the selection without clearing it, so repeated
    // commands build up the selection that "seam sew" uses.
    if (const auto i = indices(2)) doc(s).editor.node_selection.insert(NodeRef{(*i)[0], (*i)[1]});
  } else if (sub == "continuity") {
    const auto n = w.size() > 2 ? parse_index(w[2]) : std::nullopt;
    // A missing or unreadable level gives 2, and higher ones are cut to 2. The limit is applied
    // before narrowing to 8 bits; otherwise 256 would wrap round to 0.
    s.settings.seam_continuity = uint8_t(std::min<uint64_t>(n.value_or(2), 2));
  }
  const Layer* layer = active_layer(s);
  if (!layer) return;
  // Dereferencing edited_glyph is valid here because active_layer returns null when there is no
  // active glyph.
  std::cerr << counted_format_plain(tr(s.lang, "couture {} : {} {couture|coutures}, {} {contour|contours}, {} {à-coup|à-coups} · {}\n",
                                       "seam {}: {} {seam|seams}, {} {contour|contours}, {} {jolt|jolts} · {}\n"),
                           s.lang, doc(s).font->glyphs[*edited_glyph(s)]->name, layer->seams.size(), layer->contours.size(),
                           layer_continuity_report(*layer).size(), s.status_text);
}

// "curvature comb [off] | tunni [off] | line | balance |
// harmonize [handles] [fidelity]", then the curvature report.
void word_curvature(AppState& s, const std::vector<std::string>& w) {
  const std::string sub = w.size() > 1 ? w[1] : std::string();
  // Only "off" as the third word hides the display; "curvature comb" alone shows it.
  const bool on = !(w.size() > 2 && w[2] == "off");
  if (sub == "comb") {
    s.settings.show_comb = on;
  } else if (sub == "tunni") {
    s.settings.show_tunni = on;
  } else if (sub == "line") {
    refine_curvature(s, 2);
  } else if (sub == "balance") {
    refine_curvature(s, 1);
  } else if (sub == "harmonize") {
    // Rewritten by each "harmonize", so a plain one turns the handles option off again. The
    // fidelity is the fourth word: "curvature harmonize handles 140" stores 100, the upper limit.
    // Both settings are in place before the refinement starts.
    s.settings.harmonize_handles = w.size() > 2 && w[2] == "handles";
    if (w.size() > 3)
      if (const auto f = parse_real(w[3])) s.settings.harmonize_fidelity = float(std::clamp(*f, 0.0, 100.0));
    refine_curvature(s, 0);
  }
  const Layer* layer = active_layer(s);
  if (!layer) return;
  const auto jumps = layer_continuity_report(*layer);
  // These joins are a subset of the jumps: "5 jolts (2 line → curve)" means five in all, two of
  // them where a line meets a curve.
  const auto line_joins = std::count_if(jumps.begin(), jumps.end(), [](const ContinuityJump& j) { return j.line_join; });
  std::cerr << counted_format_plain(tr(s.lang, "courbure {} : {} {à-coup|à-coups} ({} droite → courbe) · {}\n",
                                       "curvature {}: {} {jolt|jolts} ({} line → curve) · {}\n"),
                           s.lang, doc(s).font->glyphs[*edited_glyph(s)]->name, jumps.size(), line_joins, s.status_text);
}

// "component [align [off] [index]]": (un)aligns the active glyph's
// components, then lists those of its current master's layer.
void word_component(AppState& s, const std::vector<std::string>& w) {
  const auto g = edited_glyph(s);
  if (!g) {
    std::cerr << tr(s.lang, "component : aucun glyphe actif\n", "component: no active glyph\n");
    return;
  }
  if (w.size() > 1 && w[1] == "align") {
    const bool on = !(w.size() > 2 && w[2] == "off");
    // The index must be the fourth word, so "component align off 2" unaligns component 2, while
    // "component align off" passes no index.
    std::optional<size_t> component;
    if (w.size() > 3)
      if (const auto i = parse_index(w[3])) component = size_t(*i);
    const size_t changed = set_component_alignment(s, *g, component, on);
    std::cerr << counted_format_plain(
        on ? tr(s.lang, "component align : {} {composant aligné|composants alignés}\n",
                "component align: {} {component|components} aligned\n")
           : tr(s.lang, "component align : {} {composant désaligné|composants désalignés}\n",
                "component align: {} {component|components} unaligned\n"),
        s.lang, changed);
  }
  // The glyph is looked up after the alignment, so the list shows the new state and holds no
  // reference across the change.
  const Glyph& glyph = *doc(s).font->glyphs[*g];
  const auto it = glyph.layers.find(doc(s).current_master);
  if (it == glyph.layers.end()) return;
  const Layer& layer = it->second;
  for (size_t c = 0; c < layer.components.size(); ++c) {
    const Component& k = layer.components[c];
    std::cerr << fmt::format("  {} {} {} ({}, {}){}\n", glyph.name, c, k.base, k.xform.dx, k.xform.dy,
                             k.aligned ? tr(s.lang, " aligné", " aligned") : "");
  }
  std::cerr << fmt::format(fmt::runtime(tr(s.lang, "  chasse {}\n", "  width {}\n")), layer.width);
}

// "color plan | make [components] | select indices…" on the active glyph.
void word_color(AppState& s, const std::vector<std::string>& w) {
  const auto g = edited_glyph(s);
  if (!g || w.size() < 2) return;
  if (w[1] == "plan") {
    s.side_panel.open_colour = true;
  } else if (w[1] == "make") {
    // The chosen contours are taken from the selection before the edit, since the selection is
    // cleared afterwards.
    const ContourSelection chosen = contours_of(doc(s).editor.node_selection);
    const bool components = has_word(w, "components");
    std::optional<std::string> failure;
    recorded_font_edit(s, [&](Font& f) {
      // An error is carried out of the edit and shown in the status text once the edit is over; a
      // success leaves that text alone here.
      if (auto made = make_color_glyph(f, *g, chosen, components, s.lang); !made) failure = made.error();
    });
    if (failure) s.status_text = *failure;
    doc(s).editor.node_selection.clear();
    touch(s);
  } else if (w[1] == "select") {
    // Unlike "seam select", this replaces the selection.
    doc(s).editor.node_selection.clear();
    const Layer* layer = active_layer(s);
    if (!layer) return;
    for (size_t i = 2; i < w.size(); ++i) {
      const auto c = parse_index(w[i]);
      // A bad index is skipped and the others still count: with three contours, "color select 0 9
      // 2" selects every node of contours 0 and 2.
      if (!c || *c >= layer->contours.size()) continue;
      for (size_t n = 0; n < layer->contours[*c].nodes.size(); ++n)
        doc(s).editor.node_selection.insert(NodeRef{size_t(*c), n});
    }
  }
}

// "kerning groups|compress [threshold] [apply]": with `apply` the current
// master's kerning is grouped or compressed at once and the outcome printed;
// without it the Font info window opens on the tool.
void word_kerning(AppState& s, const std::vector<std::string>& w) {
  const bool apply = has_word(w, "apply");
  double threshold = 0;
  bool given = false;
  // In "kerning groups apply" the third word is not a number, so `given` stays false and the
  // tool's own default is used.
  if (w.size() > 2)
    if (const auto t = parse_real(w[2])) threshold = *t, given = true;
  const std::string sub = w.size() > 1 ? w[1] : std::string();
  if (sub == "groups" && apply) {
    // The plan is worked out from the font as it is before the edit, then applied as one recorded
    // step. The default threshold is 0.1 here but 5 for compression, so the two cannot share one.
    const KernGroupPlan plan = plan_kern_groups(*doc(s).font, doc(s).current_master, given ? threshold : 0.1);
    size_t placed = 0;
    recorded_font_edit(
        s,
        [&](Font& f) {
          if (auto n = apply_kern_groups(f, plan, s.lang))
            placed = *n;
          else
            s.status_text = n.error();
        },
        tr(s.lang, "Groupes de crénage", "Kerning groups"));
    touch(s);
    reset_cached_label(s);
    // If applying the plan failed, the status text holds the reason and `placed` is still 0, while
    // the number of groups counts the proposals of the plan.
    std::cerr << counted_format_plain(tr(s.lang, "kerning groups : {} {groupe|groupes}, {} {glyphe rangé|glyphes rangés}\n",
                                         "kerning groups: {} {group|groups}, {} {glyph|glyphs} placed\n"),
                                      s.lang, plan.proposals.size(), placed);
    for (const KernGroupProposal& group : plan.proposals)
      std::cerr << "  " << group.name << tr(s.lang, " : ", ": ") << fmt::format("{}", fmt::join(group.members, " ")) << '\n';
  } else if (sub == "groups") {
    ui::show_font_info(s, FontInfoTab::Kerning);
    s.font_info.tool = KerningTool::Proposal;
    s.font_info.tool_request = true;
    // The window's own threshold changes only when the command gives one, limited to 0 to 1, so
    // 1.4 becomes 1.
    if (given) s.font_info.similarity_threshold = std::clamp(threshold, 0.0, 1.0);
  } else if (sub == "compress" && apply) {
    // Declared outside the edit so that the counts filled in there can be printed after it.
    KerningCompression c;
    recorded_font_edit(
        s, [&](Font& f) { c = compress_master_kerning(f, doc(s).current_master, given ? threshold : 5); },
        tr(s.lang, "Compression du crénage", "Kerning compression"));
    touch(s);
    std::cerr << counted_format_plain(
        tr(s.lang,
           "kerning compress : {} {paire|paires} → {} {paire|paires} de groupes + {} {exception|exceptions}, {} {retirée|retirées}, {} après\n",
           "kerning compress: {} {pair|pairs} → {} group {pair|pairs} + {} {exception|exceptions}, {} removed, {} after\n"),
        s.lang, c.before, c.classes, c.exceptions, c.removed, c.after);
  } else if (sub == "compress") {
    ui::show_font_info(s, FontInfoTab::Kerning);
    s.font_info.tool = KerningTool::Compression;
    s.font_info.tool_request = true;
    // A negative tolerance becomes 0; there is no upper limit here.
    if (given) s.font_info.compression_tolerance = std::max(threshold, 0.0);
  } else {
    std::cerr << tr(s.lang, "kerning groups|compress [seuil] [apply]\n", "kerning groups|compress [threshold] [apply]\n");
  }
}

}  // namespace

// Returns true when the word is known, even if its handler found nothing to do, for instance with
// no active glyph. An empty command or an unknown word returns false.
bool run_scenario_edit_word(AppState& s, const std::vector<std::string>& w) {
  if (w.empty()) return false;
  const std::string& word = w[0];
  // The table comes first, so a word added to it would hide a handler of the same name below.
  if (word_action(s, word)) return true;
  if (word == "background") word_background(s, w);
  else if (word == "align") word_align(s, w);
  else if (word == "cap") word_cap(s, w);
  else if (word == "skeletonize") word_skeletonize(s, w);
  else if (word == "guide") word_guide(s, w);
  else if (word == "family") {
    // The words are joined again, so "family My Sans" stores "My Sans"; "family" alone stores an
    // empty name.
    doc(s).font->info.family = rest(w);
    touch(s);
  } else if (word == "addglyph") word_addglyph(s, w);
  else if (word == "dropmaster") word_dropmaster(s, rest(w));
  else if (word == "components") word_components(s);
  else if (word == "vmetrics") word_vmetrics(s, w);
  else if (word == "brush") word_brush(s, w);
  else if (word == "melt") word_melt(s, w);
  else if (word == "metrickey") word_metrickey(s, w);
  else if (word == "brace") word_brace(s, w);
  else if (word == "seam") word_seam(s, w);
  else if (word == "curvature") word_curvature(s, w);
  else if (word == "component") word_component(s, w);
  else if (word == "color") word_color(s, w);
  else if (word == "kerning") word_kerning(s, w);
  else return false;
  return true;
}

}  // namespace quillora
