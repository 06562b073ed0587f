/*
 * Answers where board items lie, what they look like and what they are called. Text is laid out
 * glyph by glyph into pen positions, from which both its outline and its extent are built; glyph
 * copies are resolved by name, decomposed and placed. The caches keep extents between calls: the
 * text one is emptied when the font or its generation changes, the drawing one checks a stamp and
 * then the layer itself. Bounds, outlines and labels each branch on the item type, and items
 * without an outline or a box yield an empty result.
 */
#include "core/board/item_geometry.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "core/common/text.h"
#include "core/model/glyph_set.h"
#include "core/model/kerning.h"
#include "core/model/outline.h"
#include "core/outline/decompose.h"
#include "core/poster/poster_geometry.h"
#include "core/stroke/exact.h"
#include "core/stroke/ink_layer.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

// The labels of board items, French first.
constexpr TextPair kDrawingWord{"Dessin", "Drawing"};
constexpr TextPair kContourWord{"contour", "contour"};
constexpr TextPair kContoursWord{"contours", "contours"};
constexpr TextPair kTextWord{"Texte", "Text"};
constexpr TextPair kImageWord{"Image", "Image"};
constexpr TextPair kStaffWord{"Portée", "Staff"};
constexpr TextPair kGuideWord{"Repère", "Guide"};
constexpr TextPair kGlyphWord{"Glyphe", "Glyph"};

// Null when the glyph has no layer for the master; callers then count a default width and draw
// nothing. The pointer leads into the glyph's own map, so it must not outlive a change to the
// glyph.
const Layer* master_layer(const Glyph& glyph, std::string_view master_id) {
  auto it = glyph.layers.find(master_id);
  return it == glyph.layers.end() ? nullptr : &it->second;
}

const Layer* named_glyph_layer(const Font& font, std::string_view name, std::string_view master_id) {
  const auto index = glyph_index(font, name);
  return index ? master_layer(*font.glyphs[*index], master_id) : nullptr;
}

// False for NaN and infinities as well as for zero and negative values.
bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

// Board units per font unit: size 500 with 1000 units per em gives 0.5. An unusable size falls
// back to 1, and an em of 0 counts as 1 to avoid dividing by zero.
double text_scale(const TextLine& line, const Font& font) {
  const double upm = font.info.upm == 0 ? 1.0 : double(font.info.upm);
  return positive_finite(line.size) ? line.size / upm : 1.0;
}

double copy_scale(const GlyphCopy& copy) { return positive_finite(copy.scale) ? copy.scale : 1.0; }

// The union of two boxes; a NaN coordinate gives way to the other value.
Rect unite(const Rect& a, const Rect& b) {
  return {std::fmin(a.x_min, b.x_min), std::fmin(a.y_min, b.y_min), std::fmax(a.x_max, b.x_max),
          std::fmax(a.y_max, b.y_max)};
}

// A whole number, ties to even; a negative value that rounds to zero keeps its sign.
std::string whole_number(double v) { return fmt::format("{:.0f}", std::nearbyint(v)); }

void trim_end(std::string& text) {
  // Works on whole characters, so a multi-byte space is removed entire and never cut in half.
  std::u32string chars = unicode::utf8_to_utf32(text);
  while (!chars.empty() && unicode::is_white_space(chars.back())) chars.pop_back();
  text = unicode::utf32_to_utf8(chars);
}

}  // namespace

// An unknown id falls back to the first master, so an item whose master is gone can still be
// measured. The font must have at least one master, since front() on an empty vector is undefined.
const Master& board_item_master(const Font& font, std::string_view id) {
  for (const Master& m : font.masters)
    if (m.id == id) return m;
  return font.masters.front();
}

std::vector<BoardGlyph> layout_board_text(const TextLine& line, const Font& font, const CodePointIndex* code_points) {
  const double upm = font.info.upm == 0 ? 1.0 : double(font.info.upm);
  const double s = text_scale(line, font);
  const std::string& master_id = board_item_master(font, line.master).id;
  std::vector<BoardGlyph> placed;
  double pen = line.x;
  std::optional<std::size_t> partner;
  std::optional<CodePointIndex> own;
  // Without an index from the caller, one is built for this call alone; code that measures many
  // lines passes its own to avoid the repeated work.
  if (!code_points) code_points = &own.emplace(font);
  for (char32_t c : unicode::utf8_to_utf32(line.text)) {
    const auto index = code_points->find(c);
    if (!index) {
      // A space the font lacks still advances by a third of the size, 24 for size 72, and ends the
      // kerning pair. Other characters without a glyph are skipped entirely, so the glyphs on
      // either side of them kern together.
      if (c == U' ') {
        pen += upm / 3 * s;
        partner.reset();
      }
      continue;
    }
    const Glyph& glyph = *font.glyphs[*index];
    // Kerning moves the pen before the glyph is placed. At scale 0.1, after a glyph 600 wide
    // placed at 0 and with a pair value of -80, the next one lands at 60 - 8 = 52.
    if (partner) pen += pair_kerning(font, master_id, font.glyphs[*partner]->name, glyph.name) * s;
    placed.push_back({*index, pen, line.y, s});
    const Layer* layer = master_layer(glyph, master_id);
    // A glyph with no layer for this master is still placed, with no advance, so that it keeps its
    // entry and its part in kerning.
    pen += (layer ? layer->width : 0) * s;
    partner = index;
  }
  return placed;
}

namespace {

// The outline of a text line's placed glyphs.
Path placed_glyphs_path(const TextLine& line, const Font& font, const std::vector<BoardGlyph>& placed) {
  const std::string& master_id = board_item_master(font, line.master).id;
  Path path;
  for (const BoardGlyph& g : placed) {
    const Layer* layer = master_layer(*font.glyphs[g.glyph], master_id);
    if (!layer) continue;
    // Scales the glyph about its own origin, then moves that origin to the pen position.
    const Affine place{g.scale, 0, 0, g.scale, g.x, g.y};
    // Components at every depth, as the Board view fills the glyph: an "i" made
    // of a dotless i and a combining dot that is itself a component keeps its dot.
    ComponentBudget budget;
    append_decomposed_outline(font, *layer, master_id, place, 0, path, budget);
  }
  return path;
}

}  // namespace

Path text_line_path(const TextLine& line, const Font& font, const CodePointIndex* index) {
  return placed_glyphs_path(line, font, layout_board_text(line, font, index));
}

namespace {

// The extent of the line laid out at the origin.
Rect text_line_extent(const TextLine& placed_line, const Font& font, const CodePointIndex* index) {
  // The position is zeroed so that the result depends only on text, scale and master for a given
  // font, which is what lets TextExtentCache reuse it wherever the line stands.
  TextLine line = placed_line;
  line.x = 0;
  line.y = 0;
  const Master& m = board_item_master(font, line.master);
  const double s = text_scale(line, font);
  const std::vector<BoardGlyph> placed = layout_board_text(line, font, index);
  double advance = 0;
  if (!placed.empty()) {
    const Layer* layer = master_layer(*font.glyphs[placed.back().glyph], m.id);
    // The end of the last placed glyph; a trailing space without a glyph of its own adds nothing.
    advance = placed.back().x + (layer ? layer->width : 0) * s;
  }
  // At least half the cap height wide, so that an empty line still has a box: 35 for a cap height
  // of 700 at scale 0.1. The outline then widens it where glyphs overhang their advance or the
  // master's vertical limits.
  Rect box{0, m.descender * s, std::max(advance, m.cap_height * s / 2), m.ascender * s};
  if (auto outline = path_bounds(placed_glyphs_path(line, font, placed))) box = unite(box, *outline);
  return box;
}

Rect moved_extent(const Rect& r, const TextLine& line) {
  return {r.x_min + line.x, r.y_min + line.y, r.x_max + line.x, r.y_max + line.y};
}

}  // namespace

Rect text_line_bounds(const TextLine& line, const Font& font, const CodePointIndex* index) {
  return moved_extent(text_line_extent(line, font, index), line);
}

TextExtentCache::TextExtentCache() = default;
TextExtentCache::~TextExtentCache() = default;
TextExtentCache::TextExtentCache(const TextExtentCache&) = default;
TextExtentCache& TextExtentCache::operator=(const TextExtentCache&) = default;

// Entries hold for one font object at one generation, so the caller must pass a new generation
// after any change to the font. All three stores go together because each is derived from the
// font.
void TextExtentCache::follow(const Font& font, std::uint64_t generation) {
  if (font_ == &font && generation_ == generation) return;
  font_ = &font;
  generation_ = generation;
  index_.reset();
  extents_.clear();
  copies_.clear();
}

Rect TextExtentCache::copy_bounds(const GlyphCopy& copy, const Font& font, std::uint64_t generation) {
  follow(font, generation);
  // A drag gives every frame another place: the places of a few hundred frames are kept.
  if (copies_.size() > 256) copies_.clear();
  // The stored box is absolute, so the position belongs to the key, unlike in bounds().
  auto key = std::make_tuple(copy.glyph, copy.master, copy.x, copy.y, copy.scale);
  auto it = copies_.find(key);
  if (it == copies_.end()) {
    it = copies_.emplace(std::move(key), glyph_copy_bounds(copy, font)).first;
    // Counts boxes actually computed, not answers served from the map.
    builds_ += 1;
  }
  return it->second;
}

Rect TextExtentCache::bounds(const TextLine& line, const Font& font, std::uint64_t generation) {
  follow(font, generation);
  // The size counts through its scale, always finite, so that NaN keys nothing.
  auto key = std::make_tuple(line.text, text_scale(line, font), line.master);
  auto it = extents_.find(key);
  if (it == extents_.end()) {
    // Built on the first miss and shared by later ones until follow() drops it.
    if (!index_) index_ = std::make_shared<const CodePointIndex>(font);
    it = extents_.emplace(std::move(key), text_line_extent(line, font, index_.get())).first;
    builds_ += 1;
  }
  // The position is added after the lookup, so dragging a line finds the same entry at every step.
  return moved_extent(it->second, line);
}

std::optional<Rect> DrawingExtentCache::bounds(std::size_t index, const Drawing& drawing,
                                               std::optional<BoardStamp> stamp) {
  auto it = kept_.find(index);
  // The cheap path: an equal stamp is trusted without looking at the layer, so a caller must never
  // reuse a stamp for a drawing that has changed. Without a stamp the layers are compared.
  if (it != kept_.end() && stamp && it->second.stamp == stamp) return it->second.box;
  if (it != kept_.end() && layer_unchanged(it->second.layer, drawing.layer)) {
    // Same layer under another stamp: recording the new one lets the next call take the cheap
    // path.
    it->second.stamp = stamp;
    return it->second.box;
  }
  // A full copy of the layer is kept, because it is what later calls compare against.
  Kept k{drawing.layer, path_bounds(layer_outline_path(drawing.layer)), stamp};
  // When the drawn outline has no box, the contours themselves are measured, as board_item_bounds
  // does.
  if (!k.box) k.box = path_bounds(contours_path(drawing.layer));
  builds_ += 1;
  return (kept_[index] = std::move(k)).box;
}

void DrawingExtentCache::keep_below(std::size_t count) {
  // Keys are item indices, so this drops entries for items past the new end of the list.
  kept_.erase(kept_.lower_bound(count), kept_.end());
}

Layer glyph_copy_outline(const GlyphCopy& copy, const Font& font) {
  const std::string& master_id = board_item_master(font, copy.master).id;
  const Layer* source = named_glyph_layer(font, copy.glyph, master_id);
  // A glyph or layer that cannot be found gives an empty outline rather than an error.
  Layer layer = source ? *source : Layer{};
  // Components that cannot be decomposed are dropped, so the result never holds unresolved
  // references.
  if (!decompose_layer_components(font, layer, master_id)) layer.components.clear();
  // Only what belongs to the outline is kept. The brush and the width stay: drawing_outline_path
  // still needs the brush to ink open strokes.
  layer.anchors.clear();
  layer.guides.clear();
  layer.notes.clear();
  layer.image.reset();
  layer.background.clear();
  const double s = copy_scale(copy);
  transform_layer_outline(layer, Affine{s, 0, 0, s, copy.x, copy.y});
  return layer;
}

Rect glyph_copy_bounds(const GlyphCopy& copy, const Font& font) {
  const Master& m = board_item_master(font, copy.master);
  const Layer* layer = named_glyph_layer(font, copy.glyph, m.id);
  double w = layer ? layer->width : 50;
  // The minimum applies before scaling: a missing glyph at x = 100 and scale 2 spans 100 to 200.
  if (!(w >= 50)) w = 50;  // a NaN width counts as missing
  const double s = copy_scale(copy);
  Rect box{copy.x, copy.y + m.descender * s, copy.x + w * s, copy.y + m.ascender * s};
  if (auto outline = path_bounds(layer_outline_path(glyph_copy_outline(copy, font)))) box = unite(box, *outline);
  return box;
}

// Compares contour counts and node counts before the nodes themselves, so most edits that add or
// remove points are found early. A NaN compared as a floating-point number is unequal even to
// itself, which leads to a rebuild and not to a stale box.
bool layer_unchanged(const Layer& kept, const Layer& now) {
  if (kept.contours.size() != now.contours.size()) return false;
  for (std::size_t c = 0; c < kept.contours.size(); ++c) {
    const Contour& a = kept.contours[c];
    const Contour& b = now.contours[c];
    if (a.closed != b.closed || a.nodes.size() != b.nodes.size() || !(a.ink == b.ink)) return false;
    if (!(a.nodes == b.nodes)) return false;
  }
  // Every member but the contours. A member added to Layer stops this binding
  // from compiling, until the comparison below names it too.
  [[maybe_unused]] const auto& [width, contours, components, anchors, guides, ink, background, lsb_key, rsb_key,
                                width_key, notes, image, scan_xform, seams, kept_values] = now;
  // The member `kept` is bound above as kept_values because the parameter already has its name.
  return kept.width == now.width && kept.components == now.components && kept.anchors == now.anchors &&
         kept.guides == now.guides && kept.ink == now.ink && kept.background == now.background &&
         kept.lsb_key == now.lsb_key && kept.rsb_key == now.rsb_key && kept.width_key == now.width_key &&
         kept.notes == now.notes && kept.image == now.image && kept.scan_xform == now.scan_xform &&
         kept.seams == now.seams && kept.kept == now.kept;
}

// The first path holds closed contours, for filling, and the second open ones, for stroking. With
// a brush, the inked layer is split instead of the original. Only contours are read, so components
// must be decomposed beforehand to appear.
std::pair<Path, Path> drawing_outline_path(const Layer& layer) {
  std::optional<Layer> inked;
  if (layer.ink) {
    inked = ink_layer_exact(layer);
    if (!inked) inked = ink_layer(layer, false);
  }
  // Refers to the inked copy when there is one and otherwise to the caller's layer, which saves
  // copying it.
  const Layer& drawn = inked ? *inked : layer;
  std::pair<Path, Path> paths;
  for (const Contour& contour : drawn.contours)
    append_contour_path(contour, contour.closed ? paths.first : paths.second);
  return paths;
}

std::optional<Layer> board_item_outline(const BoardItem& item, const Font& font) {
  // The whole layer is returned, brush included, so that the sender can decide whether to keep the
  // brush or ink it.
  if (const auto* drawing = std::get_if<Drawing>(&item)) return drawing->layer;
  if (const auto* text = std::get_if<TextLine>(&item)) {
    const Path path = text_line_path(*text, font);
    // Blank text has no outline to send, which differs from a drawing whose layer happens to be
    // empty.
    if (path.empty()) return std::nullopt;
    Layer layer;
    layer.contours = contours_from_path(path);
    return layer;
  }
  if (const auto* copy = std::get_if<GlyphCopy>(&item)) return glyph_copy_outline(*copy, font);
  return std::nullopt;
}

Path board_item_path(const BoardItem& item, const Font& font) {
  if (const auto* drawing = std::get_if<Drawing>(&item)) return layer_outline_path(drawing->layer);
  if (const auto* text = std::get_if<TextLine>(&item)) return text_line_path(*text, font);
  if (const auto* copy = std::get_if<GlyphCopy>(&item)) return layer_outline_path(glyph_copy_outline(*copy, font));
  return {};
}

std::optional<Rect> board_item_bounds(const BoardItem& item, const Font& font, const CodePointIndex* index) {
  if (const auto* drawing = std::get_if<Drawing>(&item)) {
    if (auto box = path_bounds(layer_outline_path(drawing->layer))) return box;
    return path_bounds(contours_path(drawing->layer));
  }
  if (const auto* text = std::get_if<TextLine>(&item)) return text_line_bounds(*text, font, index);
  if (const auto* picture = std::get_if<Picture>(&item)) {
    const ScanImage& im = picture->image;
    // A picture's (x, y) is its top left corner and y points up, so the box extends downwards:
    // height 200 at scale 0.5 and y = 300 spans 200 to 300.
    return Rect{im.x, im.y - im.h * im.scale, im.x + im.w * im.scale, im.y};
  }
  if (const auto* staff = std::get_if<Staff>(&item)) {
    // Taking the descender with 0 keeps the baseline inside the box, and the minimum of 1 each way
    // keeps an all-zero staff from having an empty one. A descender of -200 and an ascender of 800
    // give y - 200 to y + 800.
    return Rect{staff->x, staff->y + std::min(staff->descender, 0.0), staff->x + std::max(staff->width, 1.0),
                staff->y + std::max({staff->ascender, staff->cap_height, 1.0})};
  }
  if (const auto* copy = std::get_if<GlyphCopy>(&item)) return glyph_copy_bounds(*copy, font);
  // A guide is an infinite line, so it has no box and does not stretch the board.
  return std::nullopt;
}

std::optional<Rect> board_bounds(const Board& board, const Font& font) {
  std::optional<Rect> box;
  if (!board.canvas.contours.empty()) box = path_bounds(contours_path(board.canvas));
  // One index serves all text lines of the board.
  const CodePointIndex index(font);
  for (const BoardItem& item : board.items) {
    if (auto b = board_item_bounds(item, font, &index)) box = box ? unite(*box, *b) : *b;
  }
  // Empty when nothing on the board has a box; board_to_poster then substitutes its default
  // extent.
  return box;
}

std::string board_item_label(const BoardItem& item, const Font& font, Lang lang) {
  if (const auto* drawing = std::get_if<Drawing>(&item)) {
    if (!drawing->name.empty()) return drawing->name;
    const std::size_t n = drawing->layer.contours.size();
    return fmt::format("{} · {} {}", kDrawingWord.in(lang), n,
                       (count_is_singular(n, lang) ? kContourWord : kContoursWord).in(lang));
  }
  if (const auto* text = std::get_if<TextLine>(&item)) {
    std::string label = trimmed_first_chars(text->text, 24);
    return label.empty() ? std::string(kTextWord.in(lang)) : label;
  }
  if (std::holds_alternative<Picture>(item)) return std::string(kImageWord.in(lang));
  if (const auto* staff = std::get_if<Staff>(&item)) {
    // The id stands in when the master is gone or has no name.
    std::string name = staff->master;
    for (const Master& m : font.masters)
      if (m.id == staff->master) {
        if (!m.name.empty()) name = m.name;
        break;
      }
    std::string label = fmt::format("{} {}", kStaffWord.in(lang), name);
    // An empty id would otherwise leave the label ending in a space.
    trim_end(label);
    return label;
  }
  if (const auto* guide = std::get_if<Guide>(&item)) {
    // A level guide is identified by its y and an upright one, at 90 or -90 degrees, by its x;
    // another angle is shown itself. A guide at -90 with x = 120.4 reads "x 120".
    if (std::abs(guide->angle) <= 1e-6) return fmt::format("{} y {}", kGuideWord.in(lang), whole_number(guide->y));
    if (std::abs(std::abs(guide->angle) - 90) <= 1e-6)
      return fmt::format("{} x {}", kGuideWord.in(lang), whole_number(guide->x));
    return fmt::format("{} {}°", kGuideWord.in(lang), whole_number(guide->angle));
  }
  // The other types have returned by now. A new item type without a branch above would make
  // std::get throw here.
  return fmt::format("{} {}", kGlyphWord.in(lang), std::get<GlyphCopy>(item).glyph);
}

void move_board_item(BoardItem& item, double dx, double dy) {
  std::visit(
      [&](auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, Drawing>) {
          // A drawing has no position of its own, so its outline points are shifted.
          transform_layer_outline(it.layer, translation(dx, dy));
        } else if constexpr (std::is_same_v<T, Picture>) {
          it.image.x += dx;
          it.image.y += dy;
        } else {
          // Covers the types that hold x and y directly; a new type without them fails to compile
          // here.
          it.x += dx;
          it.y += dy;
        }
      },
      item);
}

}  // namespace quillora
