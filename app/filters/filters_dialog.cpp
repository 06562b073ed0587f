/*
 * Drives the filter dialog: its texts, its settings, a live preview and the final apply. Opening
 * picks a kind; run_filter_preview then compares a text key of the settings, glyph and master with
 * the last one and, on a change, sends a copy of the saved layer to a background job. The job's
 * answer is written into the font only if it still matches the current key and snapshot. Applying
 * or cancelling first takes the preview back, so the real filter starts from the unfiltered
 * drawing. Text commands reach the same functions through filter_command.
 */
#include "app/filters/filters_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "app/filters/script_words.h"
#include "app/jobs/background_jobs.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "base/number_text.h"
#include "core/model/em_scale.h"
#include "core/model/font.h"
#include "core/model/glyph_set.h"

namespace quillora {
namespace {

struct KindTexts {
  const char* name;
  const char* title_fr;
  const char* title_en;
  const char* help_fr;
  const char* help_en;
};

// Rows follow the order of FilterKind: texts_of indexes by the kind's value, and
// filter_kind_from_name casts a row number back to a kind. A row in the wrong place would give one
// filter the name and help of another.
constexpr KindTexts kKindTexts[kFilterKinds] = {
    {"RoundCorners", "Arrondir les coins", "Round corners",
     "Les nœuds d'angle choisis deviennent des arcs tangents aux deux segments ; les nœuds lisses ne bougent pas.",
     "Chosen corner nodes become arcs tangent to both segments; smooth nodes stay."},
    {"Offset", "Décaler le contour", "Offset curve",
     "« Trait » développe les contours ouverts et fermés en traits de l'épaisseur donnée.",
     "\u201cStroke\u201d expands open and closed paths into strokes of the given thickness."},
    {"FitCurve", "Ajuster les courbes", "Fit curve",
     "En pourcentage de la distance entre le nœud et le croisement des tangentes : 55 % donne l'arc de cercle, plus "
     "donne une courbe plus carrée.",
     "Percentage of the distance from the node to where the tangents cross: 55% gives a circular arc, more gives a "
     "squarer curve."},
    {"Simplify", "Simplifier le tracé", "Simplify path",
     "Chaque contour est rejoué en courbes avec moins de nœuds ; les bosses plus petites que la tolérance "
     "disparaissent.",
     "Each path is refitted with fewer curve nodes; bumps smaller than the tolerance vanish."},
    {"Redraw", "Redessiner le scan", "Redraw scan",
     "Chaque contour fermé est refait avec des nœuds aux angles, aux extrémités et aux jonctions droite/courbe ; le "
     "tremblé de l'impression disparaît. Un contour n'est remplacé que s'il s'allège et reste fidèle à son encre.",
     "Each closed path is redrawn with nodes at corners, extremes and line/curve joins; the print wobble goes away. "
     "A path is replaced only if it gets lighter and stays true to its ink."},
    {"Transform", "Transformer", "Transform",
     "Autour du centre de la sélection. Avec des copies, l'original reste et chaque copie reçoit la transformation "
     "une fois de plus que la précédente (rosace, escalier).",
     "Around the selection centre. With copies, the original stays and each copy gets the transformation once more "
     "than the previous one (rosette, staircase)."},
    {"Interpolate", "Interpoler avec l’arrière-plan", "Interpolate with background",
     "0 : le dessin, 100 : l'arrière-plan, au-delà : extrapolation. Seuls les contours compatibles bougent : même "
     "rang, même nombre de nœuds (Glyphe › Copier dans l'arrière-plan, puis modifiez le dessin).",
     "0: the drawing, 100: the background, beyond: extrapolation. Only compatible outlines move: same rank, same "
     "node count (Glyph › Copy to background, then edit the drawing)."},
    {"BgVectorize", "Vectoriser l’image de fond", "Trace the background image",
     "L'image de fond se place par Glyphe › Image de fond ; sa position et son échelle se règlent dans le panneau "
     "latéral. Les contours obtenus sont des courbes à retoucher.",
     "The background image is placed via Glyph › Background image; its position and scale are set in the side "
     "panel. The outlines are curves to touch up."},
    {"Warp", "Déformer", "Warp",
     "Nœuds et poignées sont déplacés dans la boîte de la sélection ; les segments longs suivent mieux après Tracé › "
     "Ajouter les extrêmes ou un point au milieu.",
     "Nodes and handles move within the selection box; long segments follow better after Path › Add extremes or a "
     "midpoint."},
    {"Envelope", "Enveloppe", "Envelope",
     "Chaque coin de la boîte de la sélection est déplacé de ces valeurs ; le dessin suit par interpolation "
     "bilinéaire.",
     "Each corner of the selection box moves by these values; the drawing follows by bilinear interpolation."},
};

// The clamp keeps the index inside the ten rows; the 9 has to follow if the table grows.
const KindTexts& texts_of(FilterKind kind) { return kKindTexts[std::min<std::size_t>(std::size_t(kind), 9)]; }

// Folds only A to Z, so the result does not depend on the locale and other bytes must match
// exactly.
bool same_ascii_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<double> filter_number(std::string_view t) { return finite_number_word(t); }

// The words are matched exactly, in lower case. An unknown word gives no value, which the callers
// use to leave the setting as it was.
std::optional<bool> filter_switch(std::string_view t) {
  if (t == "on" || t == "true" || t == "1") return true;
  if (t == "off" || t == "false" || t == "0") return false;
  return std::nullopt;
}

// An enumeration's value by its name (any ASCII case) or its number.
template <class E, std::size_t N>
std::optional<E> filter_choice(std::string_view t, const char* const (&names)[N]) {
  // The position in `names` becomes the enum value, so each list must be in the order of its enum,
  // starting at zero.
  for (std::size_t i = 0; i < N; ++i)
    if (same_ascii_letters(t, names[i])) return E(i);
  // With three names, "2" picks the third, while "3", "-1" and "1.5" are refused.
  if (auto n = filter_number(t); n && *n >= 0 && *n < double(N) && *n == std::floor(*n)) return E(std::size_t(*n));
  return std::nullopt;
}

// Stores the value read, when one was; whether it was.
template <class T>
bool store_read(const std::optional<T>& value, T& field) {
  // A failed read leaves the field untouched, so a mistyped value never resets a setting.
  if (value) field = *value;
  return value.has_value();
}

// The edited glyph's index and name, when it exists.
std::optional<std::size_t> previewed_glyph(const AppState& s) {
  // Tested first because callers use the index to read the font's glyphs.
  if (!doc(s).font) return std::nullopt;
  return edited_glyph(s);
}

// Clearing the key as well makes the next change check see a difference, so a preview can be asked
// for again.
void forget_preview(AppState& s) {
  revert_filter_preview(s);
  s.filters.preview_key.clear();
}

// Hands the worker the filter on a copy of the saved, unfiltered layer.
void ask_for_preview(AppState& s, const std::string& key) {
  // Needs a snapshot, a chosen kind and a font; run_filter_preview checks these before calling.
  const FilterPreviewSnapshot& snapshot = *s.filter_preview;
  const FiltersDialogState& d = s.filters;
  // A font with 0 units per em counts as 1, so the filter never receives a zero em.
  const double upm = doc(s).font->info.upm == 0 ? 1.0 : double(doc(s).font->info.upm);
  // All captures are copies, the snapshot included, so the job does not touch state that the
  // interface may change meanwhile. Since each run starts from the saved layer, moving a radius
  // from 10 to 20 shows 20 on the original outline and not 20 on top of 10.
  s.filters.job.submit([key, kind = *d.kind, params = d.params, snapshot, upm] {
    FilterPreviewResult result{key, snapshot.glyph, snapshot.layer_key, snapshot.layer};
    apply_filter_params(kind, params, result.layer, snapshot.selection, upm);
    return result;
  });
}

// The newest answer, written into the glyph only while it answers the
// current key and the preview it was computed for still stands.
void take_preview_answer(AppState& s) {
  FiltersDialogState& d = s.filters;
  auto answer = d.job.take();
  // An answer to an older request is dropped: if settings changed twice while the worker was busy,
  // only the result for the second change may be shown.
  if (!answer || answer->serial != d.job.last_submitted()) return;
  FilterPreviewResult& r = answer->value;
  // Cancelling, applying or switching filter clears the key, so an answer that arrives afterwards
  // fails here and cannot overwrite the drawing.
  if (r.key != d.preview_key || !s.filter_preview || s.filter_preview->glyph != r.glyph ||
      s.filter_preview->layer_key != r.layer_key)
    return;
  // The glyph is looked up again by name, because its index may have changed while the job ran.
  const auto index = glyph_index(*doc(s).font, r.glyph);
  if (!index) return;
  // The layer replaced is most often the worker's previous answer: freed off
  // this thread.
  Layer& layer = edit_glyph(*doc(s).font, *index).layers[r.layer_key];
  release_in_background(std::make_shared<Layer>(std::exchange(layer, std::move(r.layer))));
  // The layer's content has changed, so the edit generation moves with it. `previews` counts the
  // answers really written, not the requests.
  s.edit_generation += 1;
  d.previews += 1;
}

}  // namespace

const char* filter_kind_name(FilterKind kind) { return texts_of(kind).name; }

std::optional<FilterKind> filter_kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kFilterKinds; ++i)
    if (same_ascii_letters(name, kKindTexts[i].name)) return FilterKind(i);
  return std::nullopt;
}

std::string filter_title(FilterKind kind, Lang lang) {
  return tr(lang, texts_of(kind).title_fr, texts_of(kind).title_en);
}
std::string filter_help(FilterKind kind, Lang lang) {
  return tr(lang, texts_of(kind).help_fr, texts_of(kind).help_en);
}

namespace {

// Brings the lengths in font units that the user has not set to `em` times
// their start values, on the step of their control.
void scale_filter_lengths(FiltersDialogState& d, double em) {
  // The settings in font units whose start values are those of a 1000-unit
  // em, with the step of their control.
  static constexpr std::pair<double FilterParams::*, double> kLengths[] = {
      {&FilterParams::radius, 1}, {&FilterParams::dx, 0.5}, {&FilterParams::dy, 0.5}, {&FilterParams::tolerance, 0.5}};
  // Default-built parameters supply the start values; each member pointer then picks the same
  // length from the current settings, the remembered em lengths and these defaults.
  const FilterParams start;
  for (const auto& [field, step] : kLengths) follow_em(d.params.*field, d.em_lengths.*field, start.*field, em, step);
}

}  // namespace

// Any running preview is taken back before the kind changes, so the new filter does not start from
// the output of the previous one.
void open_filter_dialog(AppState& s, FilterKind kind) {
  revert_filter_preview(s);
  // Done at each opening, since the document in front may have another em than at the last one.
  if (doc(s).font) scale_filter_lengths(s.filters, em_scale(*doc(s).font));
  s.filters.kind = kind;
  s.filters.preview_key.clear();
}

// A change in this text is what triggers a new preview, so a parameter that affects a filter must
// appear in it, or the canvas would keep showing the old result. The placeholders must match the
// arguments in number. -1 stands for no filter or no glyph, and the name accompanies the index so
// that another glyph at the same index still gives a different key.
std::string filter_preview_key(const AppState& s) {
  const FiltersDialogState& d = s.filters;
  const FilterParams& p = d.params;
  std::string env;
  // The comma after each number keeps neighbours apart; without it 1 and 12 would read the same as
  // 11 and 2.
  for (double v : p.env) env += number_text(v) + ",";
  const auto g = previewed_glyph(s);
  return fmt::format(
      "{}|{}|{} {} {} {} {}|{}|{} {}|{}|{} {} {} {} {}|{}|{} {} {} {} {} {} {} {}|{} {}|{}|{}|{}",
      d.kind ? int(*d.kind) : -1, number_text(p.radius), number_text(p.dx), number_text(p.dy), int(p.mode),
      p.keep_height, p.round_joins, number_text(p.pct), number_text(p.tolerance), p.keep_curves,
      number_text(p.redraw_tolerance), number_text(p.angle), number_text(p.sx), number_text(p.sy),
      number_text(p.slant), p.copies, number_text(p.t), number_text(p.threshold), p.invert, p.replace,
      number_text(p.v_smooth), number_text(p.v_corner), number_text(p.v_speckle), number_text(p.v_close),
      int(p.v_engine), int(p.warp_kind), number_text(p.warp_amount), env, g ? int64_t(*g) : -1,
      g ? doc(s).font->glyphs[*g]->name : std::string(), doc(s).current_master);
}

// Meant to be called repeatedly while the dialog is open: each call compares the key, may submit a
// job and collects a finished one, without waiting for the worker.
void run_filter_preview(AppState& s) {
  FiltersDialogState& d = s.filters;
  if (!d.kind || !doc(s).font) return;
  // With the live preview off or nothing to work on, the drawing goes back to its saved state. The
  // emptied key makes a preview start again once the condition ends.
  if (!d.live_preview || !filter_unavailable_text(s).empty()) {
    if (s.filter_preview) forget_preview(s);
    d.preview_key.clear();
  } else if (const auto g = previewed_glyph(s); doc(s).view == View::Edit && g) {
    const std::string key = filter_preview_key(s);
    if (key != d.preview_key) {
      const Glyph& glyph = *doc(s).font->glyphs[*g];
      // The layer is saved before any answer can be written over it. The selection and the
      // modified flag are saved along with it, because the preview itself is not an edit by the
      // user.
      if (!s.filter_preview) {
        const auto it = glyph.layers.find(doc(s).current_master);
        if (it != glyph.layers.end())
          s.filter_preview = FilterPreviewSnapshot{glyph.name, doc(s).current_master, it->second,
                                                   doc(s).editor.node_selection, doc(s).modified};
        if (s.filter_preview) ask_for_preview(s, key);
      } else if (s.filter_preview->glyph != glyph.name || s.filter_preview->layer_key != doc(s).current_master) {
        revert_filter_preview(s);
      } else {
        // The existing snapshot is used again; saving the layer at this point would capture an
        // already filtered outline.
        ask_for_preview(s, key);
      }
      d.preview_key = key;
    }
  }
  // Called even when the key has not changed, because an answer usually arrives some calls after
  // its request.
  take_preview_answer(s);
}

// An empty text means the filter can run. Only the background tracing can be refused, and one
// target with an image on the edited layer is enough to allow it: with three glyphs selected and
// an image in one, the result is empty.
std::string filter_unavailable_text(const AppState& s) {
  const FiltersDialogState& d = s.filters;
  if (!d.kind || *d.kind != FilterKind::BgVectorize || !doc(s).font) return {};
  const std::vector<std::size_t> targets = target_glyphs(s);
  const std::string key = edited_layer_key(s);
  for (std::size_t g : targets) {
    const auto& layers = doc(s).font->glyphs[g]->layers;
    if (const auto it = layers.find(key); it != layers.end() && it->second.image) return {};
  }
  if (targets.size() > 1)
    return tr(s.lang, "Aucun des glyphes sélectionnés n’a d’image de fond\u00a0: il n’y a rien à vectoriser.",
              "None of the selected glyphs has a background image: there is nothing to trace.");
  return tr(s.lang,
            "Ce glyphe n’a pas d’image de fond\u00a0: il n’y a rien à vectoriser. Placez-en d’abord une par "
            "Glyphe › Image de fond › Placer une image…",
            "This glyph has no background image: there is nothing to trace. Place one first with Glyph › "
            "Background image › Place an image…");
}

void apply_filter_dialog(AppState& s) {
  FiltersDialogState& d = s.filters;
  if (!d.kind || !doc(s).font) return;
  // The reason is held in a local string, so closing the dialog first cannot lose it, and the
  // status line is written last.
  if (std::string why = filter_unavailable_text(s); !why.empty()) {
    cancel_filter_dialog(s);
    s.status_text = std::move(why);
    return;
  }
  const FilterRequest request{*d.kind, d.params, doc(s).font->info.upm == 0 ? 1.0 : double(doc(s).font->info.upm)};
  // The filter must run on the saved outline; applied over the preview, it would round the same
  // corners twice. The selection is copied out before the revert, so it does not depend on the
  // snapshot still being there, and is restored because the filter's targets were chosen on the
  // original nodes.
  if (s.filter_preview) {
    NodeSelection saved = s.filter_preview->selection;
    revert_filter_preview(s);
    doc(s).editor.node_selection = std::move(saved);
  }
  // The step is named after the filter ("Round corners"), as the dialog is.
  apply_filter(s, request, filter_title(*d.kind, s.lang));
  // The kind is released only here, since the request and the step's title both read it above.
  d.kind.reset();
  d.preview_key.clear();
}

void cancel_filter_dialog(AppState& s) {
  revert_filter_preview(s);
  s.filters.kind.reset();
  s.filters.preview_key.clear();
}

// Takes the field name followed by its value and returns whether something was stored. Too few
// words, an unknown field or an unreadable value changes nothing.
bool set_filter_field(FilterParams& p, const std::vector<std::string>& w) {
  if (w.size() < 2) return false;
  const std::string& field = w[0];
  // Pairs each command word with the member it sets. The numbers are stored as read, without a
  // range check; a new parameter needs a row here and a place in filter_preview_key.
  const std::pair<const char*, double FilterParams::*> reals[] = {
      {"radius", &FilterParams::radius},
      {"dx", &FilterParams::dx},
      {"dy", &FilterParams::dy},
      {"pct", &FilterParams::pct},
      {"tolerance", &FilterParams::tolerance},
      {"redraw_tolerance", &FilterParams::redraw_tolerance},
      {"angle", &FilterParams::angle},
      {"sx", &FilterParams::sx},
      {"sy", &FilterParams::sy},
      {"slant", &FilterParams::slant},
      {"t", &FilterParams::t},
      {"threshold", &FilterParams::threshold},
      {"v_smooth", &FilterParams::v_smooth},
      {"v_corner", &FilterParams::v_corner},
      {"v_speckle", &FilterParams::v_speckle},
      {"v_close", &FilterParams::v_close},
      {"warp_amount", &FilterParams::warp_amount},
  };
  for (const auto& [name, member] : reals)
    if (field == name) return store_read(filter_number(w[1]), p.*member);
  const std::pair<const char*, bool FilterParams::*> switches[] = {
      {"keep_height", &FilterParams::keep_height}, {"round_joins", &FilterParams::round_joins},
      {"keep_curves", &FilterParams::keep_curves}, {"invert", &FilterParams::invert},
      {"replace", &FilterParams::replace},
  };
  for (const auto& [name, member] : switches)
    if (field == name) return store_read(filter_switch(w[1]), p.*member);
  if (field == "copies") {
    // Whole copies from 0 to 24, as the dialog's control.
    const auto v = filter_number(w[1]);
    // Rounded, then limited: 2.6 gives 3, 40 gives 24 and -1 gives 0. Clamping before the cast
    // matters, as converting a negative double to an unsigned type is undefined.
    if (v) p.copies = std::size_t(std::clamp(std::round(*v), 0.0, 24.0));
    return v.has_value();
  }
  if (field == "mode") {
    static const char* const names[] = {"Expand", "Contract", "Stroke"};
    // Accepts "stroke" in any case or its position, 2.
    return store_read(filter_choice<OffsetMode>(w[1], names), p.mode);
  }
  if (field == "v_engine") {
    static const char* const names[] = {"Precise", "Classic"};
    return store_read(filter_choice<VectorizeEngine>(w[1], names), p.v_engine);
  }
  if (field == "warp_kind") {
    static const char* const names[] = {"Arc", "Bulge", "Perspective", "Wave", "Flag"};
    return store_read(filter_choice<WarpKind>(w[1], names), p.warp_kind);
  }
  if (field == "env" && w.size() > 3) {
    const auto i = filter_number(w[1]);
    const auto x = filter_number(w[2]), y = filter_number(w[3]);
    // Everything is checked before the first write, so a bad word cannot leave a corner with a new
    // x and an old y.
    if (!i || !x || !y || *i < 0 || *i > 3 || *i != std::floor(*i)) return false;
    // The four corners lie in one flat array as x, y pairs: corner 2 with 15 and -10 sets env[4]
    // to 15 and env[5] to -10.
    p.env[std::size_t(*i) * 2] = *x;
    p.env[std::size_t(*i) * 2 + 1] = *y;
    return true;
  }
  return false;
}

void filter_command(AppState& s, const std::vector<std::string>& w) {
  // The first word is read below, so an empty command has to stop here.
  if (w.empty()) return;
  // The word "set" is dropped, so the field name comes first as set_filter_field expects. Its
  // result is ignored: a wrong field or value is passed over silently.
  if (w[0] == "set") set_filter_field(s.filters.params, std::vector<std::string>(w.begin() + 1, w.end()));
  else if (w[0] == "preview" && w.size() > 1) {
    // Only the setting changes here; the preview itself starts or goes away at the next
    // run_filter_preview.
    if (auto on = filter_switch(w[1])) s.filters.live_preview = *on;
  } else if (w[0] == "apply") apply_filter_dialog(s);
  else if (w[0] == "cancel") cancel_filter_dialog(s);
  else if (auto kind = filter_kind_from_name(w[0])) open_filter_dialog(s, *kind);
}

std::string filters_report_line(const AppState& s) {
  const auto& d = s.filters;
  const Lang l = s.lang;
  const char* none = tr(l, "aucun", "none");
  // The format string is picked by language at run time, so fmt cannot check it while compiling.
  // Both translations must keep two placeholders in the same order: the filter's name, then the
  // previewed glyph.
  return fmt::format(fmt::runtime(tr(l, "filtre {} aperçu {}", "filter {} preview {}")),
                     d.kind ? filter_kind_name(*d.kind) : none, s.filter_preview ? s.filter_preview->glyph : std::string(none));
}

}  // namespace quillora
