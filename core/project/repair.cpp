/*
 * Replaces or removes non-finite numbers in a font's layers, masters and boards, makes glyph names
 * unique, drops code points that are no characters, and looks for kept values nested past the
 * limit. The numeric repairs work in place and return a count of what they changed. Read-only
 * checks go with them: a glyph, or the list of boards, is opened for editing after its check has
 * failed, so a repair that covers a new field needs the same field in its check. The name and code
 * point repairs return French and English messages instead of a count.
 */
#include "core/project/repair.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <variant>

#include <fmt/format.h>

#include "core/glyphdata/glyph_names.h"
#include "core/json/records/kept_json.h"
#include "core/project/board_canvas.h"


namespace quillora {
namespace {

bool finite(double v) { return std::isfinite(v); }
bool node_finite(const Node& n) { return finite(n.x) && finite(n.y); }
bool affine_finite(const Affine& t) {
  return finite(t.xx) && finite(t.xy) && finite(t.yx) && finite(t.yy) && finite(t.dx) && finite(t.dy);
}
bool guide_finite(const Guide& g) { return finite(g.x) && finite(g.y) && finite(g.angle); }

// Repairs each contour; a repaired one left with fewer than 2 nodes goes.
std::uint64_t repair_contours(std::vector<Contour>& contours) {
  // A contour removed here counts once more on top of its bad nodes: an open contour of two line
  // nodes, one of them NaN, adds 2. A contour that was already short but finite stays, since
  // removal needs a bad node.
  std::uint64_t count = 0;
  std::erase_if(contours, [&](Contour& contour) {
    std::uint64_t bad = repair_contour_nodes(contour);
    count += bad;
    if (bad != 0 && contour.nodes.size() < 2) {
      ++count;
      return true;
    }
    return false;
  });
  return count;
}

template <class T, class Finite>
std::uint64_t remove_non_finite(std::vector<T>& items, Finite is_finite) {
  return std::erase_if(items, [&](const T& item) { return !is_finite(item); });
}


// The count runs on through a series of calls, so a finite value leaves both it and the value
// alone. The replacement has to be finite itself, or the checks would still fail after the repair.
void replace_non_finite(double& value, double replacement, std::uint64_t& count) {
  if (finite(value)) return;
  value = replacement;
  ++count;
}

bool contours_finite(const std::vector<Contour>& contours) {
  for (const Contour& contour : contours)
    for (const Node& node : contour.nodes)
      if (!node_finite(node)) return false;
  return true;
}

std::uint64_t repair_master(Master& master) {
  static const Master d = default_master();
  std::uint64_t count = 0;
  replace_non_finite(master.ascender, d.ascender, count);
  replace_non_finite(master.descender, d.descender, count);
  replace_non_finite(master.x_height, d.x_height, count);
  replace_non_finite(master.cap_height, d.cap_height, count);
  replace_non_finite(master.italic_angle, d.italic_angle, count);
  replace_non_finite(master.line_gap, d.line_gap, count);
  count += std::erase_if(master.location, [](const auto& entry) { return !finite(entry.second); });
  count += remove_non_finite(master.guides, guide_finite);
  for (auto& [first, seconds] : master.kerning)
    count += std::erase_if(seconds, [](const auto& entry) { return !finite(entry.second); });
  // Runs after the pairs are erased, so a first side whose pairs all went is removed too. This
  // adds nothing to the count, as those pairs are already in it.
  std::erase_if(master.kerning, [](const auto& entry) { return entry.second.empty(); });
  return count;
}

// Has to test the numbers that repair_master repairs: one missed here would let all_values_finite
// return true for a master the repair would change. An empty first side of kerning goes unnoticed,
// as it holds no number.
bool master_finite(const Master& m) {
  if (!finite(m.ascender) || !finite(m.descender) || !finite(m.x_height) || !finite(m.cap_height) ||
      !finite(m.italic_angle) || !finite(m.line_gap))
    return false;
  for (const auto& entry : m.location)
    if (!finite(entry.second)) return false;
  for (const auto& [first, seconds] : m.kerning)
    for (const auto& entry : seconds)
      if (!finite(entry.second)) return false;
  return std::all_of(m.guides.begin(), m.guides.end(), guide_finite);
}

}  // namespace

std::uint64_t repair_contour_nodes(Contour& contour) {
  std::vector<Node>& nodes = contour.nodes;
  // Counts nodes, not coordinates: a node with both x and y NaN is one.
  std::uint64_t bad = std::uint64_t(std::count_if(nodes.begin(), nodes.end(), [](const Node& n) { return !node_finite(n); }));
  if (bad == 0) return 0;
  std::vector<Node> walk = nodes;
  // The handles before an on-curve node belong to the segment that ends there. Turning a closed
  // contour so that its first on-curve node comes last puts the closing segment's handles right
  // before their end node, and the loop needs no wrap-around: A, h1, h2, B, h3, h4 is walked as
  // h1, h2, B, h3, h4, A.
  if (contour.closed) {
    auto first_on = std::find_if(walk.begin(), walk.end(), [](const Node& n) { return is_on_curve(n.kind); });
    if (first_on != walk.end()) std::rotate(walk.begin(), first_on + 1, walk.end());
  }
  std::vector<Node> result;
  result.reserve(nodes.size());
  size_t pending = 0;  // first of the handles met since the last on-curve node
  auto pending_finite = [&](size_t end) {
    return std::all_of(walk.begin() + long(pending), walk.begin() + long(end), node_finite);
  };
  for (size_t i = 0; i < walk.size(); ++i) {
    const Node& node = walk[i];
    if (!is_on_curve(node.kind)) continue;
    if (node_finite(node)) {
      if (pending_finite(i)) {
        result.insert(result.end(), walk.begin() + long(pending), walk.begin() + long(i) + 1);
      } else {
        // The node is finite but a handle leading to it is not, so all the handles of that segment
        // go. In A, h1, h2, B with h1 NaN, the finite h2 goes too and B turns from a curve into a
        // line node. Other on-curve kinds keep their kind.
        Node kept = node;
        if (kept.kind == NodeKind::Curve) kept.kind = NodeKind::Line;
        result.push_back(kept);
      }
    }
    // Moves on past a dropped node too, so the handles leading to it go with it and are not taken
    // up by the next on-curve node.
    pending = i + 1;
  }
  // An open contour may end in handles with no on-curve node after them; they stay if all are
  // finite. After the rotation a closed contour has such a tail just when it has no on-curve node
  // at all, and its result is then empty.
  if (!contour.closed && pending_finite(walk.size()))
    result.insert(result.end(), walk.begin() + long(pending), walk.end());
  // Undoes the rotation by bringing the last on-curve node kept back to the front. A closed
  // contour that began with handles therefore begins with an on-curve node once repaired.
  if (contour.closed && !result.empty()) std::rotate(result.begin(), result.end() - 1, result.end());
  nodes = std::move(result);
  return bad;
}

std::uint64_t repair_layer_non_finite(Layer& layer) {
  std::uint64_t count = 0;
  replace_non_finite(layer.width, 0, count);
  count += repair_contours(layer.contours);
  count += repair_contours(layer.background);
  for (Component& component : layer.components) {
    if (affine_finite(component.xform)) continue;
    // One bad coefficient resets the whole transform and counts once, so no mix of old and
    // replaced coefficients remains.
    component.xform = Affine{};
    ++count;
  }
  count += remove_non_finite(layer.anchors, [](const Anchor& a) { return finite(a.x) && finite(a.y); });
  count += remove_non_finite(layer.guides, guide_finite);
  count += remove_non_finite(layer.notes, [](const Note& n) { return finite(n.x) && finite(n.y); });
  return count;
}

// Counterpart of repair_layer_non_finite. Since repair_non_finite skips glyphs whose layers all
// pass here, a field repaired there but not tested here would keep its bad value in an otherwise
// finite glyph.
bool layer_values_finite(const Layer& layer) {
  if (!finite(layer.width) || !contours_finite(layer.contours) || !contours_finite(layer.background)) return false;
  for (const Component& component : layer.components)
    if (!affine_finite(component.xform)) return false;
  for (const Anchor& a : layer.anchors)
    if (!finite(a.x) || !finite(a.y)) return false;
  for (const Note& n : layer.notes)
    if (!finite(n.x) || !finite(n.y)) return false;
  return std::all_of(layer.guides.begin(), layer.guides.end(), guide_finite);
}

std::uint64_t repair_non_finite(Font& font) {
  std::uint64_t count = 0;
  for (GlyphHandle& handle : font.glyphs) {
    bool clean = true;
    for (const auto& entry : handle->layers) clean = clean && layer_values_finite(entry.second);
    if (clean) continue;  // a shared glyph is cloned only when it needs a repair
    // One bad layer brings the whole glyph here; the repair leaves its finite layers as they are
    // and adds 0 for them.
    for (auto& entry : handle.edit().layers) count += repair_layer_non_finite(entry.second);
  }
  for (Master& master : font.masters) count += repair_master(master);
  // Shared boards are copied only when one of them needs a repair.
  if (!std::all_of(font.boards.begin(), font.boards.end(), board_values_finite))
    for (Board& board : font.boards.edit()) count += repair_board(board);
  return count;
}

// Stops at the first non-finite value. Boards come last and cost the most, as board_values_finite
// copies each board it tests.
bool all_values_finite(const Font& font) {
  for (const GlyphHandle& handle : font.glyphs)
    for (const auto& entry : handle->layers)
      if (!layer_values_finite(entry.second)) return false;
  if (!std::all_of(font.masters.begin(), font.masters.end(), master_finite)) return false;
  return std::all_of(font.boards.begin(), font.boards.end(), board_values_finite);
}

// Beside the layer repairs that a drawing item shares.
std::uint64_t repair_board(Board& board) {
  std::uint64_t count = 0;
  // Canvas nodes get 0 for the bad coordinate and are not dropped as in a layer, so their number
  // and order stay the same. A node with both coordinates bad counts once.
  for (Contour& contour : board.canvas.contours) {
    for (Node& node : contour.nodes) {
      if (finite(node.x) && finite(node.y)) continue;
      if (!finite(node.x)) node.x = 0;
      if (!finite(node.y)) node.y = 0;
      ++count;
    }
  }
  static const Staff d{};
  // The predicate repairs the item as a side effect and returns true for a non-finite guide alone,
  // which is removed with a count of one. The other items stay, with replacements for their bad
  // numbers. Each item is visited once, so nothing is counted twice.
  std::erase_if(board.items, [&](BoardItem& item) {
    if (auto* drawing = std::get_if<Drawing>(&item)) {
      count += repair_layer_non_finite(drawing->layer);
    } else if (auto* text = std::get_if<TextLine>(&item)) {
      replace_non_finite(text->x, 0, count);
      replace_non_finite(text->y, 0, count);
      replace_non_finite(text->size, 1000, count);
    } else if (auto* picture = std::get_if<Picture>(&item)) {
      replace_non_finite(picture->image.x, 0, count);
      replace_non_finite(picture->image.y, 0, count);
      replace_non_finite(picture->image.scale, 1, count);
      replace_non_finite(picture->opacity, 1, count);
    } else if (auto* staff = std::get_if<Staff>(&item)) {
      replace_non_finite(staff->x, 0, count);
      replace_non_finite(staff->y, 0, count);
      replace_non_finite(staff->width, d.width, count);
      replace_non_finite(staff->ascender, d.ascender, count);
      replace_non_finite(staff->cap_height, d.cap_height, count);
      replace_non_finite(staff->x_height, d.x_height, count);
      replace_non_finite(staff->descender, d.descender, count);
    } else if (auto* guide = std::get_if<Guide>(&item)) {
      if (!finite(guide->x) || !finite(guide->y) || !finite(guide->angle)) {
        ++count;
        return true;
      }
    } else if (auto* copy = std::get_if<GlyphCopy>(&item)) {
      replace_non_finite(copy->x, 0, count);
      replace_non_finite(copy->y, 0, count);
      replace_non_finite(copy->scale, 1, count);
    }
    return false;
  });
  return count;
}

namespace {

// "U+110000, U+D800", the first eight, then the count of the others.
std::string code_point_list(const std::vector<std::uint32_t>& code_points) {
  // Ten code points give the first eight followed by " (+2)".
  std::string out;
  for (std::size_t i = 0; i < code_points.size() && i < 8; ++i) out += fmt::format("{}U+{:04X}", i ? ", " : "", code_points[i]);
  if (code_points.size() > 8) out += fmt::format(" (+{})", code_points.size() - 8);
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> repair_glyph_names_and_code_points(Font& font) {
  std::vector<std::pair<std::string, std::string>> repairs;
  std::unordered_set<std::string> names;
  names.reserve(font.glyphs.size());
  std::vector<std::size_t> to_rename;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const std::string& name = font.glyphs[i]->name;
    if (name.empty() || !names.insert(name).second) to_rename.push_back(i);
  }
  // A fresh name is free among every name of the font, later glyphs included.
  for (std::size_t i : to_rename) {
    // A copy, since the messages below need the old name after the glyph has received the new one.
    const std::string old = font.glyphs[i]->name;
    const std::string base = old.empty() ? "unnamed" : old;
    std::string fresh = base;
    for (std::uint64_t k = 1; names.contains(fresh); ++k) fresh = base + "." + std::to_string(k);
    // Entered at once so that the next rename sees it: two nameless glyphs become "unnamed" and
    // "unnamed.1".
    names.insert(fresh);
    font.glyphs[i].edit().name = fresh;
    if (old.empty())
      repairs.emplace_back(fmt::format("glyphe sans nom (position {}) nommé « {} »", i + 1, fresh),
                           fmt::format("glyph without a name (position {}) named “{}”", i + 1, fresh));
    else
      repairs.emplace_back(fmt::format("glyphe « {} » en double (position {}) renommé « {} »", old, i + 1, fresh),
                           fmt::format("duplicate glyph “{}” (position {}) renamed “{}”", old, i + 1, fresh));
  }
  // Comes after the renaming, so these messages carry the glyph's final name.
  for (GlyphHandle& handle : font.glyphs) {
    const std::vector<std::uint32_t>& held = handle->unicodes;
    if (std::all_of(held.begin(), held.end(), is_scalar_value)) continue;
    // Editing may put a copy in place of a shared glyph, so from here the code points are reached
    // through glyph and no longer through held.
    Glyph& glyph = handle.edit();
    std::vector<std::uint32_t> removed;
    std::erase_if(glyph.unicodes, [&](std::uint32_t cp) {
      if (is_scalar_value(cp)) return false;
      removed.push_back(cp);
      return true;
    });
    const std::string list = code_point_list(removed);
    repairs.emplace_back(
        fmt::format("glyphe « {} » : {} retiré{} (pas de caractère Unicode : au-delà de U+10FFFF ou demi-code de "
                    "U+D800 à U+DFFF)",
                    glyph.name, list, removed.size() > 1 ? "s" : ""),
        fmt::format("glyph “{}”: {} removed (no Unicode character: past U+10FFFF or a surrogate from U+D800 to "
                    "U+DFFF)",
                    glyph.name, list));
  }
  return repairs;
}

bool board_values_finite(const Board& board) {
  // Runs the repair on a copy and looks at its count, so this check cannot fall out of step with
  // repair_board. The price is a full copy of the board, drawings included, on each call.
  Board copy = board;
  return repair_board(copy) == 0;
}

namespace {

// The keys down to the first value below `value` (at `depth`) past the bound.
bool too_deep_path(const KeptValue& value, int depth, std::vector<std::string_view>& path) {
  // Tested before going down, so the recursion goes at most one level past kMaxKeptDepth however
  // deep the data is. On true the path keeps the keys down to the value that is too deep; on false
  // each push has been undone.
  if (depth > kMaxKeptDepth) return true;
  for (const KeptValue& item : value.items) {
    // The views point into the keys of the kept value, so the path must not outlive it. An array
    // element has no key of its own and shows as [].
    path.push_back(value.is_dict() ? std::string_view(item.key) : std::string_view("[]"));
    if (too_deep_path(item, depth + 1, path)) return true;
    path.pop_back();
  }
  return false;
}

std::optional<std::string> too_deep_in(const Kept& kept) {
  for (const KeptValue& section : kept.sections()) {
    std::vector<std::string_view> path{section.key};
    // A section counts as depth 1, and a value at exactly kMaxKeptDepth still passes.
    if (!too_deep_path(section, 1, path)) continue;
    // The first keys say where it is; the rest are the levels too many.
    std::string text;
    // A path of nine keys shows its first six, then the ellipsis.
    for (size_t i = 0; i < path.size() && i < 6; ++i) text += (i ? " > " : "") + std::string(path[i]);
    if (path.size() > 6) text += " > …";
    return text;
  }
  return std::nullopt;
}

}  // namespace

// Returns at the first hit, in the order font, masters, instances, glyphs, with a glyph's own kept
// values before those of its layers. The font is only read.
std::optional<std::pair<std::string, std::string>> kept_nested_too_deeply(const Font& font) {
  auto said = [](std::string fr_record, std::string en_record, const std::string& keys) {
    constexpr std::string_view kFr = " : valeurs gardées imbriquées sur plus de {} niveaux ({}), qu’un projet ne peut garder";
    constexpr std::string_view kEn = ": kept values nested more than {} levels deep ({}), which a project cannot keep";
    return std::pair{fr_record + fmt::format(fmt::runtime(kFr), kMaxKeptDepth, keys),
                     en_record + fmt::format(fmt::runtime(kEn), kMaxKeptDepth, keys)};
  };
  if (auto keys = too_deep_in(font.kept)) return said("police", "font", *keys);
  for (const Master& m : font.masters)
    if (auto keys = too_deep_in(m.kept)) return said("master « " + m.name + " »", "master “" + m.name + "”", *keys);
  for (const Instance& i : font.instances)
    if (auto keys = too_deep_in(i.kept)) return said("instance « " + i.name + " »", "instance “" + i.name + "”", *keys);
  for (const GlyphHandle& g : font.glyphs) {
    if (auto keys = too_deep_in(g->kept)) return said("glyphe « " + g->name + " »", "glyph “" + g->name + "”", *keys);
    for (const auto& entry : g->layers)
      if (auto keys = too_deep_in(entry.second.kept))
        return said("glyphe « " + g->name + " », calque " + entry.first, "glyph “" + g->name + "”, layer " + entry.first,
                    *keys);
  }
  return std::nullopt;
}

}  // namespace quillora
