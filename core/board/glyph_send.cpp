/*
 * Carries what is drawn on a board into glyphs and masters. Typed text is trimmed, read as a
 * character notation or a name, and looked up in the font. Board geometry goes through a
 * StaffScale, the same for guides and outlines, so both land in the same font units.
 * send_items_to_glyph ties these together: it merges the items, finds or creates the glyph, then
 * settles which brush the layer keeps, inking outlines whose brush cannot stay.
 */
#include "core/board/glyph_send.h"

#include <cmath>
#include <variant>

#include "core/board/item_geometry.h"
#include "core/glyphdata/glyph_names.h"
#include "core/model/brush.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "core/model/path.h"
#include "core/stroke/exact.h"
#include "core/stroke/ink_layer.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace {

bool is_input_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without white space (Unicode's) at either end.
std::string_view trim_glyph_input(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    // next_utf8_char moves `next` past the character; start follows only once that character
    // proves to be a space.
    if (!is_input_space(unicode::next_utf8_char(text, next))) break;
    start = next;
  }
  std::size_t end = text.size();
  // Walks back from the end over continuation bytes (10xxxxxx) to a lead byte, then decodes
  // forward. For "A" followed by C2 A0, back stops on C2, the pair decodes to U+00A0, probe equals
  // end, and end drops to 1. A character that does not finish exactly at end stops the trimming.
  while (end > start) {
    std::size_t back = end - 1;
    while (back > start && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
    std::size_t probe = back;
    if (!is_input_space(unicode::next_utf8_char(text, probe)) || probe != end) break;
    end = back;
  }
  return text.substr(start, end - start);
}

// Maps a board coordinate to s * (value - origin); the defaults are the identity, used when there
// is no staff.
struct StaffScale {
  double s = 1, x0 = 0, y0 = 0;
};

StaffScale send_staff_scale(const std::optional<Staff>& staff, const Master& master) {
  if (!staff) return {};
  StaffScale t;
  // A cap height close to zero on either side leaves the scale at 1 instead of dividing by it or
  // collapsing the outline. A master at 700 over a staff at 350 gives 2.
  if (std::abs(staff->cap_height) > 1e-9 && std::abs(master.cap_height) > 1e-9)
    t.s = master.cap_height / staff->cap_height;
  t.x0 = staff->x;
  t.y0 = staff->y;
  return t;
}

// Turns brush strokes into plain outlines, by the exact method when it gives a result and by
// ink_layer otherwise.
Layer inked_send_layer(const Layer& layer) {
  if (auto exact = ink_layer_exact(layer)) return std::move(*exact);
  return ink_layer(layer, false);
}

bool has_open_contour(const std::vector<Contour>& contours) {
  for (const auto& c : contours)
    if (!c.closed) return true;
  return false;
}

// Moves contours and components only. The brush, width, anchors and guides of `from` stay behind,
// so the caller must settle the brush first.
void append_sent_outline(Layer& target, Layer&& from) {
  for (auto& c : from.contours) target.contours.push_back(std::move(c));
  for (auto& c : from.components) target.components.push_back(std::move(c));
}

}  // namespace

std::optional<char32_t> parse_char_spec(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  const char32_t first = unicode::next_utf8_char(text, i);
  if (i == text.size()) {
    // U+FFFD counts only when spelled with its own three bytes, so a malformed byte that decodes
    // to it is not taken for a character.
    if (first == 0xFFFD && text != "\xEF\xBF\xBD") return std::nullopt;
    return first;
  }
  // Eight bytes leave at most six hexadecimal digits, so the value below cannot overflow 32 bits.
  if (text.size() < 4 || text.size() > 8 || (text[0] != 'U' && text[0] != 'u') || text[1] != '+')
    return std::nullopt;
  std::string_view rest = text.substr(2);
  if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : rest) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    // For "U+00E9" the value goes 0, 0, 14, then 14 * 16 + 9 = 233.
    value = value * 16 + std::uint32_t(d);
  }
  // Refuses surrogates and values above 0x10FFFF, which six digits can reach.
  if (!is_scalar_value(value)) return std::nullopt;
  return char32_t(value);
}

GlyphNameInput glyph_name_from_input(std::string_view text) {
  const std::string_view trimmed = trim_glyph_input(text);
  if (const auto c = parse_char_spec(trimmed)) return {glyph_name_for_char(std::uint32_t(*c)), std::uint32_t(*c)};
  GlyphNameInput out{std::string(trimmed), std::nullopt};
  if (trimmed.find('.') == std::string_view::npos) out.code_point = char_of_glyph_name(trimmed);
  return out;
}

std::optional<std::size_t> find_glyph_from_input(const Font& font, std::string_view text) {
  const std::string_view trimmed = trim_glyph_input(text);
  // The name goes first; the lookup by character then catches a glyph that carries the character
  // under another name.
  if (auto index = glyph_index(font, glyph_name_from_input(trimmed).name)) return index;
  if (const auto c = parse_char_spec(trimmed)) return glyph_index_by_unicode(font, std::uint32_t(*c));
  return std::nullopt;
}

bool is_valid_glyph_name(std::string_view name) {
  // Tested first, because the leading dot would fail the rule for first characters.
  if (name == ".notdef") return true;
  if (name.empty() || name.size() > 63) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(name[0]) && name[0] != '_') return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '_') return false;
  return true;
}

std::optional<GlyphCopy> glyph_copy_for_spec(const Font& font, std::string_view text, const std::string& master,
                                             double x, double y) {
  const auto index = find_glyph_from_input(font, text);
  if (!index) return std::nullopt;
  GlyphCopy copy;
  // The copy refers to the glyph by name, not index, and is resolved again whenever it is measured
  // or drawn. The master id is stored unchecked.
  copy.glyph = font.glyphs[*index]->name;
  copy.master = master;
  copy.x = x;
  copy.y = y;
  return copy;
}

std::vector<Guide> staff_guides_to_font_units(const Staff& staff, const std::vector<Guide>& guides,
                                              const Master& master) {
  const StaffScale t = send_staff_scale(staff, master);
  std::vector<Guide> out;
  out.reserve(guides.size());
  for (Guide g : guides) {
    // With the staff at (100, 200) and scale 2, a guide at (150, 550) goes to (100, 700). The
    // angle stays, since the scale is the same on both axes.
    g.x = t.s * (g.x - t.x0);
    g.y = t.s * (g.y - t.y0);
    out.push_back(g);
  }
  return out;
}

std::size_t add_board_guides(Font& font, const Staff& staff, const std::vector<Guide>& guides,
                             std::string_view master_id, const std::optional<std::string>& glyph) {
  const Master* master = master_by_id(font, master_id);
  if (!master) return 0;
  const std::vector<Guide> converted = staff_guides_to_font_units(staff, guides, *master);
  std::vector<Guide>* target = nullptr;
  if (glyph) {
    const auto index = glyph_index(font, *glyph);
    if (!index) return 0;
    // Reached only once master and glyph are known to exist, so a failed call creates no layer.
    target = &font.glyphs[*index].edit().layers[std::string(master_id)].guides;
  } else {
    for (auto& m : font.masters)
      if (m.id == master_id) target = &m.guides;
  }
  std::size_t added = 0;
  for (const Guide& g : converted) {
    bool present = false;
    // The target is searched with the guides appended so far, so near duplicates within the
    // incoming list are dropped too.
    for (const Guide& t : *target)
      if (std::abs(t.x - g.x) < 0.5 && std::abs(t.y - g.y) < 0.5 && std::abs(t.angle - g.angle) < 0.5) present = true;
    if (present) continue;
    target->push_back(g);
    ++added;
  }
  return added;
}

Layer board_items_to_layer(const Font& font, const Board& board, const std::vector<std::size_t>& items,
                           const std::optional<Staff>& staff, const Master& master) {
  const StaffScale t = send_staff_scale(staff, master);
  // The same mapping as for guides, multiplied out: s * x - s * x0.
  const Affine xform{t.s, 0, 0, t.s, -t.s * t.x0, -t.s * t.y0};
  Layer merged;
  for (std::size_t index : items) {
    if (index >= board.items.size()) continue;
    // Pictures, staffs, guides and text that draws nothing have no outline and are passed over, as
    // are indices out of range.
    auto outline = board_item_outline(board.items[index], font);
    if (!outline) continue;
    Layer layer = std::move(*outline);
    // A layer holds one brush, so the first one met is adopted and a later layer of another brush
    // shape becomes plain outline. This happens before the transform, while the layer is still in
    // board units.
    if (!merged.ink && layer.ink) {
      merged.ink = layer.ink;
    } else if (merged.ink && layer.ink && !same_brush_shape(*merged.ink, *layer.ink)) {
      layer = inked_send_layer(layer);
    }
    transform_layer_outline(layer, xform);
    append_sent_outline(merged, std::move(layer));
  }
  // With closed contours only, the brush is dropped; kept, it could force a needless choice
  // against the target's brush later.
  if (merged.ink && !has_open_contour(merged.contours)) merged.ink.reset();
  return merged;
}

SendResult send_items_to_glyph(Font& font, std::size_t board_index, const std::vector<std::size_t>& items,
                               std::string_view glyph_text, std::string_view master_id,
                               const std::optional<Staff>& staff, bool replace) {
  const Master* master = master_by_id(font, master_id);
  if (!master || board_index >= font.boards.size()) return {};
  Layer merged = board_items_to_layer(font, font.boards[board_index], items, staff, *master);
  // An empty merge would erase the target in replace mode and add nothing
  // otherwise: there is nothing to send.
  if (merged.contours.empty() && merged.components.empty()) return {};

  auto target_index = find_glyph_from_input(font, glyph_text);
  bool created = false;
  if (!target_index) {
    GlyphNameInput input = glyph_name_from_input(glyph_text);
    if (!is_valid_glyph_name(input.name)) return {};
    std::optional<std::uint32_t> code = input.code_point;
    // Another glyph already has this character, so the new one is created without it rather than
    // claiming it twice.
    if (code && glyph_index_by_unicode(font, *code)) code.reset();
    target_index = insert_glyph(font, new_glyph(input.name, code));
    reindex_glyphs(font);
    created = true;
  }
  // Measured before merged is moved into the target below.
  const std::optional<Rect> box = path_bounds(layer_outline_path(merged));
  Layer& target = font.glyphs[*target_index].edit().layers[std::string(master_id)];
  // The width a new glyph was given is no width the user chose.
  if (created) target.width = 0;
  if (replace) {
    target.contours = std::move(merged.contours);
    target.components = std::move(merged.components);
    // The brush is replaced along with the outline, even by none; the target's anchors and guides
    // stay.
    target.ink = std::move(merged.ink);
  } else if (!merged.ink) {
    append_sent_outline(target, std::move(merged));
  } else if (!target.ink) {
    if (!has_open_contour(target.contours)) {
      // The target has no open contour, so it can take the incoming brush. It is copied here
      // because append_sent_outline does not carry it.
      target.ink = merged.ink;
      append_sent_outline(target, std::move(merged));
    } else {
      // The target has open contours and no brush. Adopting one would apply it to them as well, so
      // the incoming strokes are inked instead.
      append_sent_outline(target, inked_send_layer(merged));
    }
  } else if (same_brush_shape(*target.ink, *merged.ink)) {
    append_sent_outline(target, std::move(merged));
  } else {
    // Two different brushes: the target keeps its own and the incoming strokes become outlines.
    append_sent_outline(target, inked_send_layer(merged));
  }
  // A width above zero is left alone. A right edge at 512.4 gives 562, and one at -80 gives 0
  // rather than a negative width. A box that is not finite or has no area, such as a lone vertical
  // line, sets nothing.
  if (target.width <= 0 && box && std::isfinite(box->x_min) && std::isfinite(box->x_max) &&
      std::isfinite(box->y_min) && std::isfinite(box->y_max) && box->x_max > box->x_min && box->y_max > box->y_min)
    target.width = std::max(std::round(box->x_max + 50), 0.0);
  return {true, *target_index};
}

}  // namespace quillora
