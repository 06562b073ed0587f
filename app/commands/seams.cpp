// Seams on the active glyph: a request made from the node selection, sewn on
// the edited layer and repeated on every master whose contours match, and
// the removal of a seam from the whole glyph.
#include <algorithm>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/commands/seams.h"
#include "core/model/seam_id.h"
#include "core/seam/seams.h"

namespace quillora {
namespace {

constexpr TextPair kBridgeHint{
    "Sélectionnez deux bouts de tracés ouverts (Pont), ou utilisez l’outil Couture (J)\u00a0: clic sur un point, "
    "puis sur le tracé où il doit atterrir.",
    "Select two ends of open paths (Bridge), or use the Seam tool (J): click a point, then the path it should "
    "land on."};
constexpr TextPair kTangentHint{
    "Pour une Tangence, utilisez l’outil Couture (J)\u00a0: clic sur le point, puis sur le tracé où il doit "
    "atterrir.",
    "For a Tangent seam, use the Seam tool (J): click the point, then the path it should land on."};
constexpr TextPair kSeamsNoActiveGlyph{"Aucun glyphe actif.", "No active glyph."};
constexpr TextPair kSelectSewn{"Sélectionnez un nœud cousu (pointillés orange).", "Select a sewn node (orange dashes)."};
constexpr TextPair kUnsewLabel{"Découdre", "Unsew"};
constexpr TextPair kUnsewn{"Décousu\u00a0: le tracé reste, il n’est plus recalculé.",
                           "Unsewn: the path stays, it is no longer recalculated."};
constexpr TextPair kMaster{"master", "master"};
constexpr TextPair kMasters{"masters", "masters"};
constexpr TextPair kLeftOver{"master laissé (contours différents)", "master left (different contours)"};
constexpr TextPair kLeftOvers{"masters laissés (contours différents)", "masters left (different contours)"};
constexpr TextPair kSpiroRefused{
    "Spiro\u00a0: il faut un contour d’au moins deux points sur la courbe, sans segment quadratique.",
    "Spiro: the contour needs at least two on-curve points and no quadratic segment."};

// The label names the undo step and the done text opens the status message. The table below is
// indexed by the request's variant index, so its rows must stay in the order of SeamRequest's
// alternatives.
struct SeamTexts {
  TextPair label, done;
};
// By request kind: Bridge, Tangent, Edge, Spiro.
constexpr SeamTexts kSeamTexts[] = {
    {{"Coudre (Pont)", "Sew (Bridge)"}, {"Pont cousu", "Bridge sewn"}},
    {{"Coudre (Tangence)", "Sew (Tangent)"}, {"Tangence cousue", "Tangent sewn"}},
    {{"Coudre (Bord à bord)", "Sew (Edge to edge)"},
     {"Contours réunis, jonction en congés", "Contours joined, filleted junction"}},
    {{"Convertir en Spiro", "Convert to Spiro"},
     {"Contour converti en Spiro\u00a0: déplacez ses points, les poignées suivent",
      "Contour converted to Spiro: move its points, the handles follow"}},
};

// The contour index must already be valid. A lone node does not count as an end, since a path
// needs two nodes to have a direction there.
bool is_open_end(const Layer& layer, NodeRef r) {
  const Contour& c = layer.contours[r.contour];
  return !c.closed && c.nodes.size() >= 2 && (r.node == 0 || r.node + 1 == c.nodes.size());
}

// Lists the contours whose structure must agree before the request's indices can be reused on
// another master.
std::vector<std::size_t> involved_contours(const SeamRequest& r) {
  if (const auto* b = std::get_if<SeamBridge>(&r)) return {b->contour_a, b->contour_b};
  if (const auto* t = std::get_if<SeamTangent>(&r)) return {t->contour, t->target};
  if (const auto* e = std::get_if<SeamEdge>(&r)) return {e->contour_a, e->contour_b};
  return {std::get<SeamSpiro>(r).contour};
}

// Whether the layer has the copy's contour count and, on every involved
// contour, its node count and closed flag.
bool matches_involved(const Layer& layer, const Layer& like, const std::vector<std::size_t>& involved) {
  // The total count matters too, because the request names contours by index. It also lets the
  // bound check below on one layer serve for both.
  if (layer.contours.size() != like.contours.size()) return false;
  for (std::size_t c : involved) {
    if (c >= like.contours.size()) return false;
    if (layer.contours[c].nodes.size() != like.contours[c].nodes.size() ||
        layer.contours[c].closed != like.contours[c].closed)
      return false;
  }
  return true;
}

}  // namespace

// sew_seam compares these lists after sewing, to keep a repeat only when it ended with the same
// structure as the edited layer.
std::vector<std::pair<uint64_t, bool>> contour_signature(const Layer& layer) {
  std::vector<std::pair<uint64_t, bool>> out;
  for (const Contour& c : layer.contours) out.push_back({c.nodes.size(), c.closed});
  return out;
}

// Off-curve nodes and references that find no node are ignored, so two on-curve nodes plus a
// selected handle still make a pair. The tests then go from the most specific case to the least:
// two open ends, one open end, two closed contours.
std::variant<SeamRequest, TextPair> seam_request_from_selection(const Layer& layer, const NodeSelection& selection) {
  std::vector<NodeRef> nodes;
  for (const NodeRef& r : selection)
    if (const Node* n = selected_node(layer, r); n && n->kind != NodeKind::Off) nodes.push_back(r);
  if (nodes.size() != 2) return kBridgeHint;
  const NodeRef a = nodes[0], b = nodes[1];
  const bool end_a = is_open_end(layer, a), end_b = is_open_end(layer, b);
  // This precedes the same-contour test on purpose: both ends of a single open path may be bridged
  // to each other.
  if (end_a && end_b) return SeamRequest{SeamBridge{a.contour, a.node, b.contour, b.node}};
  if (a.contour == b.contour) return kTangentHint;
  if (end_a != end_b) {
    // The open end is the node that lands. The other node only designates the target contour, so
    // its own index is dropped.
    const NodeRef end = end_a ? a : b, other = end_a ? b : a;
    return SeamRequest{SeamTangent{other.contour, end.contour, end.node}};
  }
  // What remains here is two nodes on different contours, neither an open end. An edge seam needs
  // both contours closed; a middle node of an open path gets the hint instead.
  if (layer.contours[a.contour].closed && layer.contours[b.contour].closed)
    return SeamRequest{SeamEdge{a.contour, b.contour}};
  return kTangentHint;
}

// Settings hold percentages: 45 becomes 0.45 and 150 is held at 1. A continuity setting other than
// 0 or 1 selects Curvature.
SeamOptions seam_options(const Settings& st) {
  SeamOptions o;
  o.tension = std::clamp(double(st.seam_tension) / 100.0, 0.0, 1.0);
  o.ease = std::clamp(double(st.seam_ease) / 100.0, 0.0, 1.0);
  o.continuity = st.seam_continuity == 0 ? Continuity::Angle
                 : st.seam_continuity == 1 ? Continuity::Tangent
                                           : Continuity::Curvature;
  o.live = st.seam_live;
  return o;
}

// The alternatives are tried in turn and Spiro is what is left, so a new request kind needs its
// own branch before the end. Engine errors are turned into text here, which lets callers show the
// failure as it is.
SeamOutcome apply_seam_request(Layer& layer, const SeamRequest& request, uint32_t id, const SeamOptions& options,
                               double radius, std::optional<uint8_t>& bridge_choice, Lang lang) {
  const auto refused = [lang](SeamError e) { return fail(std::string(seam_error_message(e, lang))); };
  if (const auto* b = std::get_if<SeamBridge>(&request)) {
    const auto made =
        create_bridge_seam(layer, b->contour_a, b->node_a, b->contour_b, b->node_b, id, options, bridge_choice);
    if (const auto* e = std::get_if<SeamError>(&made)) return refused(*e);
    const BridgeSeam& bridge = std::get<BridgeSeam>(made);
    // Only an empty choice is filled in, so the piece count found by the first run is passed on to
    // the later masters.
    if (!bridge_choice) bridge_choice = bridge.pieces;
    return std::optional<NodeRef>{NodeRef{bridge.contour, bridge.node}};
  }
  if (const auto* t = std::get_if<SeamTangent>(&request)) {
    if (const auto e = create_tangent_seam(layer, t->contour, t->node, t->target, id, options)) return refused(*e);
    return std::optional<NodeRef>{NodeRef{t->contour, t->node}};
  }
  if (const auto* e = std::get_if<SeamEdge>(&request)) {
    const auto made = create_edge_seam(layer, e->contour_a, e->contour_b, radius, id, options);
    if (const auto* err = std::get_if<SeamError>(&made)) return refused(*err);
    // This is a success with no node to select. The outcome itself tells success from failure; the
    // inner optional only tells whether there is a node.
    return std::optional<NodeRef>{};
  }
  const std::size_t contour = std::get<SeamSpiro>(request).contour;
  if (contour >= layer.contours.size() || !convert_contour_to_spiro(layer, contour, id))
    return fail(std::string(kSpiroRefused.in(lang)));
  return std::optional<NodeRef>{};
}

// The request is first tried on a copy, then the matching masters are gathered, and only then is a
// step opened and the glyph changed. A refusal therefore ends with a message and leaves neither an
// edit nor a step.
bool sew_seam(AppState& s, const SeamRequest& request, const SeamApplier& apply) {
  const auto g = active_glyph(s);
  if (!g) {
    set_status(s, std::string(kSeamsNoActiveGlyph.in(s.lang)));
    return false;
  }
  const std::string key = edited_layer_key(s);
  const Glyph& glyph = *doc(s).font->glyphs[*g];
  const auto it = glyph.layers.find(key);
  if (it == glyph.layers.end()) return false;
  // The copy keeps the structure from before the seam. Other masters are compared with it, since
  // the sewn layer may have different contours.
  const Layer unchanged = it->second;
  const std::vector<std::size_t> involved = involved_contours(request);
  const double radius = std::max(0.0, double(s.settings.seam_radius));
  // One id serves the seam on every master, which is what lets unsew_seam remove it from the whole
  // glyph by id.
  const uint32_t id = next_seam_id(glyph);
  const SeamOptions options = seam_options(s.settings);
  const SeamTexts& texts = kSeamTexts[request.index()];

  Layer trial = unchanged;
  std::optional<uint8_t> choice;
  // Besides detecting a refusal, the trial settles the bridge choice that the real run and the
  // repeats reuse.
  const SeamOutcome tried = apply(trial, request, id, options, radius, choice, s.lang);
  if (!tried) {
    set_status(s, tried.error());
    return false;
  }
  const auto signature = contour_signature(trial);

  std::vector<std::string> repeats;
  for (const Master& m : doc(s).font->masters) {
    if (m.id == key) continue;
    const auto other = glyph.layers.find(m.id);
    if (other != glyph.layers.end() && matches_involved(other->second, unchanged, involved)) repeats.push_back(m.id);
  }

  const std::string label(texts.label.in(s.lang));
  std::optional<PendingStep> step;
  // With repeats the step is a font step; when only the edited layer changes, a glyph step is
  // enough.
  if (!repeats.empty()) step = begin_font_step(s, label);
  else step = begin_glyph_step(s, *g, label);

  // The real run starts again from the untouched layer with the choice now fixed.
  Layer edited = unchanged;
  const SeamOutcome made = apply(edited, request, id, options, radius, choice, s.lang);
  Glyph& target = edit_glyph(*doc(s).font, *g);
  if (made) target.layers[key] = std::move(edited);
  // The edited layer counts as the first one sewn.
  uint64_t count = 1;
  for (const std::string& m : repeats) {
    Layer copy = target.layers.at(m);
    // Each master gets its own copy of the choice, so a run on one cannot alter what the next
    // receives.
    std::optional<uint8_t> same = choice;
    // A repeat that fails or ends with other node counts or closed flags is dropped with its copy.
    // That master keeps its drawing and is reported as left.
    if (apply(copy, request, id, options, radius, same, s.lang) && contour_signature(copy) == signature) {
      target.layers[m] = std::move(copy);
      ++count;
    }
  }
  // Sewing can renumber contours and nodes, so the former selection is cleared before the node
  // named by the outcome is selected.
  clear_node_selection(doc(s).editor);
  if (made && made.value()) doc(s).editor.node_selection = {*made.value()};
  if (step) end_step(s, std::move(*step));

  std::string message = std::string(texts.done.in(s.lang)) + " \u00b7 " + counted(count, kMaster, kMasters, s.lang);
  const std::size_t masters = doc(s).font->masters.size();
  // With 4 masters and 3 layers sewn the message adds 1 master left. The comparison also keeps the
  // unsigned subtraction from wrapping. A layer key containing a brace gets no such count.
  if (masters > count && key.find('{') == std::string::npos)
    message += " \u00b7 " + counted(masters - count, kLeftOver, kLeftOvers, s.lang);
  set_status(s, std::move(message));
  return true;
}

// Without an active glyph or an edited layer this returns silently. A selection that makes no
// request shows its hint instead.
void sew_from_selection(AppState& s, const SeamApplier& apply) {
  const auto g = active_glyph(s);
  if (!g) return;
  const auto& layers = doc(s).font->glyphs[*g]->layers;
  const auto it = layers.find(edited_layer_key(s));
  if (it == layers.end()) return;
  const auto request = seam_request_from_selection(it->second, doc(s).editor.node_selection);
  if (const auto* hint = std::get_if<TextPair>(&request)) return set_status(s, std::string(hint->in(s.lang)));
  sew_seam(s, std::get<SeamRequest>(request), apply);
}

std::optional<Seam> seam_for_node(const AppState& s) {
  const auto g = active_glyph(s);
  if (!g) return std::nullopt;
  const auto& layers = doc(s).font->glyphs[*g]->layers;
  const auto it = layers.find(edited_layer_key(s));
  if (it == layers.end()) return std::nullopt;
  // The first selected node carrying a seam id decides. If no seam of the layer has that id the
  // result is empty, even when later nodes are sewn.
  for (const NodeRef& r : doc(s).editor.node_selection) {
    const Node* n = selected_node(it->second, r);
    if (!n || !n->seam()) continue;
    for (const Seam& seam : it->second.seams)
      if (seam.id == *n->seam()) return seam;
    return std::nullopt;
  }
  return std::nullopt;
}

void unsew_seam(AppState& s) {
  const auto seam = seam_for_node(s);
  if (!seam) return set_status(s, std::string(kSelectSewn.in(s.lang)));
  const auto g = active_glyph(s);
  if (!g) return;
  // seam_for_node returned a copy, so the id stays valid while the layers are being changed.
  const uint32_t id = seam->id;
  recorded_font_edit(
      s,
      [&](Font& font) {
        // The loop covers all layers of the glyph, not just the masters that sew_seam visits.
        for (auto& entry : edit_glyph(font, *g).layers) remove_seam(entry.second, id);
      },
      std::string(kUnsewLabel.in(s.lang)));
  set_status(s, std::string(kUnsewn.in(s.lang)));
}

}  // namespace quillora
