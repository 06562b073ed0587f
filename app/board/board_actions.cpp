/*
 * Changes the boards of the open font on behalf of the interface and of scripts. An edit made here
 * first checks that there is a board or font, does what can fail early, records the undo step,
 * then looks up the data to change and ends with `touch`. Where the core call can turn out to have
 * changed nothing, the step just recorded is taken off again. The small edits of one item share a
 * template that finds the item by index and kind. Selection, send window and messages live in the
 * document's board view state, which the functions update after the edit.
 */
#include "app/board/board_actions.h"

#include <cmath>
#include <span>
#include <system_error>
#include <utility>
#include <variant>

#include "app/board/board_hits.h"
#include "app/board/board_items.h"
#include "app/commands/commands.h"
#include "app/shell/app_state.h"
#include "app/shell/documents.h"
#include "app/shell/lang_text.h"
#include "app/shell/saving.h"
#include "core/board/glyph_send.h"
#include "core/board/item_geometry.h"
#include "core/formats/svg/svg_document.h"
#include "core/model/glyph_set.h"
#include "core/model/outline.h"
#include "platform/files.h"
#include "core/stroke/exact.h"
#include "core/stroke/ink_layer.h"

namespace quillora {
namespace {


// "Glyphe introuvable : name" / "Glyph not found: name".
std::string glyph_not_found_text(const AppState& s, std::string_view name) {
  return tr(s.lang, std::string("Glyphe introuvable\xC2\xA0: "), std::string("Glyph not found: ")) + std::string(name);
}

// The item at the index of the current board when it is of kind T.
template <class T>
T* board_item_as(AppState& s, std::size_t index) {
  // A missing board, an index past the end and an item of another kind all give null, so callers
  // need a single test.
  Board* b = current_board(s);
  if (!b || index >= b->items.size()) return nullptr;
  return std::get_if<T>(&b->items[index]);
}

// Records the step, applies the edit to the item when it has the kind, touches.
template <class T, class F>
void edit_board_item(AppState& s, TextPair label, std::size_t index, F&& change) {
  if (!current_board(std::as_const(s))) return;
  record_font_undo_bilingual(s, label);
  // The item is looked up after the step is recorded, so no pointer into the board is held across
  // that call.
  if (T* item = board_item_as<T>(s, index)) change(*item);
  touch(s);
}

// The NaN test is needed because std::max(NaN, floor) compares false and would return the NaN.
double at_least(double value, double floor) { return std::isnan(value) ? floor : std::max(value, floor); }

}  // namespace

bool board_place_glyph(AppState& s, std::string_view text, double x, double y) {
  if (!current_board(std::as_const(s))) return false;
  // The copy is made before the undo step is recorded, so an unknown glyph leaves a message and no
  // step.
  auto copy = glyph_copy_for_spec(*doc(s).font, text, doc(s).current_master, x, y);
  if (!copy) {
    doc(s).board.board_status = glyph_not_found_text(s, glyph_name_from_input(text).name);
    return false;
  }
  record_font_undo_bilingual(s, {"Poser un glyphe", "Place glyph"});
  Board& b = *current_board(s);
  b.items.push_back(std::move(*copy));
  touch(s);
  // A glyph at its own size may be taller than the view at its zoom (a
  // capital of a 2048-unit font): the view takes it in whole.
  doc(s).board.board_reveal = board_item_bounds(b.items.back(), *doc(s).font);
  doc(s).board.board_selection = {b.items.size() - 1};
  doc(s).board.board_node_selection.clear();
  return true;
}

bool board_place_picture(AppState& s, const std::filesystem::path& path, double x, double y) {
  if (!current_board(std::as_const(s))) return false;
  // A picture past the limit is refused before a byte of it is read.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // On error file_size returns the largest value of its type, so `ec` is tested first; otherwise a
  // missing file would be reported as too large. It gets the unreadable message below instead.
  if (!ec && size > kBoardPictureLimit) {
    doc(s).board.board_status = tr(s.lang, "Image trop grande (plus de 512\xC2\xA0Mio)", "Picture too large (over 512 MiB)");
    return false;
  }
  auto bytes = read_file(path);
  if (ec || !bytes) {
    doc(s).board.board_status = tr(s.lang, "Image illisible", "Unreadable image");
    return false;
  }
  const std::string& data = bytes.value();
  return board_place_picture_bytes(
      s, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()), x, y);
}

bool board_place_picture_bytes(AppState& s, std::span<const std::uint8_t> bytes, double x, double y) {
  if (!current_board(std::as_const(s))) return false;
  auto decoded = import_picture(bytes, s.lang);
  if (!decoded) {
    doc(s).board.board_status = decoded.error();
    return false;
  }
  Picture picture;
  picture.image = std::move(decoded.value());
  // An image without rows counts as 1 high, which avoids a division by zero. For 500 rows the
  // scale is 2, and image.y becomes y + 500 * 2, that is 1000 above the given point, so that the
  // picture stands on it.
  const double h = picture.image.h == 0 ? 1.0 : double(picture.image.h);
  picture.image.scale = 1000 / h;
  picture.image.x = x;
  picture.image.y = y + h * picture.image.scale;
  picture.image.xform.reset();
  picture.opacity = 0.6;
  picture.locked = false;
  record_font_undo_labelled(s, "Image");
  Board& b = *current_board(s);
  // Items later in the list lie above earlier ones, so the front puts the picture underneath. This
  // shifts the index of every other item by one, hence the selection is replaced with item 0
  // instead of being kept.
  b.items.insert(b.items.begin(), std::move(picture));
  touch(s);
  doc(s).board.board_picture_cache.clear();
  doc(s).board.board_selection = {0};
  doc(s).board.board_node_selection.clear();
  return true;
}

// Leaves the selection as it is; a caller that wants the rectangle selected takes the last index,
// as the "rect" script command does.
void add_rectangle_drawing(AppState& s, TextPair label, Contour contour) {
  if (!current_board(std::as_const(s))) return;
  record_font_undo_bilingual(s, label);
  Drawing d;
  d.name = "Rectangle";
  d.layer.contours.push_back(std::move(contour));
  current_board(s)->items.push_back(std::move(d));
  touch(s);
}

void rename_drawing(AppState& s, TextPair label, std::size_t index, std::string name) {
  edit_board_item<Drawing>(s, label, index, [&](Drawing& d) { d.name = std::move(name); });
}

void edit_text_line(AppState& s, TextPair label, std::size_t index, std::string text,
                    std::string master, double size) {
  edit_board_item<TextLine>(s, label, index, [&](TextLine& t) {
    t.text = std::move(text);
    t.master = std::move(master);
    // A size under 1 or NaN is stored as 1.
    t.size = at_least(size, 1);
  });
}

void set_picture_opacity(AppState& s, TextPair label, std::size_t index, double opacity) {
  edit_board_item<Picture>(s, label, index, [&](Picture& p) { p.opacity = opacity; });
}

void set_picture_scale(AppState& s, TextPair label, std::size_t index, double scale) {
  // Zero, negative and NaN scales all become 0.001, so the picture cannot collapse to nothing or
  // be mirrored by its scale.
  edit_board_item<Picture>(s, label, index, [&](Picture& p) { p.image.scale = at_least(scale, 0.001); });
}

void set_glyph_copy_scale(AppState& s, TextPair label, std::size_t index, double scale) {
  edit_board_item<GlyphCopy>(s, label, index, [&](GlyphCopy& g) { g.scale = at_least(scale, 0.001); });
}

void bake_drawing_ink(AppState& s, TextPair label, std::size_t index) {
  edit_board_item<Drawing>(s, label, index, [&](Drawing& d) {
    // The exact result is preferred; when there is none, ink_layer supplies the replacement.
    // Either way the drawing's layer is overwritten, and the undo step is the way back.
    if (auto exact = ink_layer_exact(d.layer)) d.layer = std::move(*exact);
    else d.layer = ink_layer(d.layer, true);
  });
}

// Does not use edit_board_item because the old item may be of any kind: the assignment changes the
// kind too. The index stays the same, and with it the place in the stacking order. An index past
// the end changes no item, but the step is still recorded.
void replace_with_drawing(AppState& s, TextPair label, std::size_t index, Layer layer,
                          std::string name) {
  if (!current_board(std::as_const(s))) return;
  record_font_undo_bilingual(s, label);
  Board& b = *current_board(s);
  if (index < b.items.size()) b.items[index] = Drawing{std::move(name), std::move(layer), false};
  touch(s);
}

std::size_t apply_board_guides(AppState& s, const Staff& staff, const std::vector<Guide>& guides,
                               const std::optional<std::string>& glyph_text) {
  if (!doc(s).font) return 0;
  std::optional<std::string> glyph;
  if (glyph_text) {
    // Resolved before anything is recorded, so an unknown name leaves no step. From here on the
    // glyph's stored name is used, not the typed text, for the edit and for the message.
    const auto index = find_glyph_from_input(*doc(s).font, *glyph_text);
    if (!index) {
      doc(s).board.board_status = glyph_not_found_text(s, glyph_name_from_input(*glyph_text).name);
      return 0;
    }
    glyph = doc(s).font->glyphs[*index]->name;
  }
  record_font_undo_bilingual(s, {"Appliquer les repères", "Apply guides"});
  const std::size_t n = add_board_guides(*doc(s).font, staff, guides, doc(s).current_master, glyph);
  // The step had to be recorded before the count was known. Nothing may be recorded between the
  // two, since pop_back removes whichever step is last.
  if (n == 0) {
    doc(s).undo.pop_back();
    doc(s).board.board_status = tr(s.lang, "Aucun repère posé : ils y sont déjà, ou aucun repère n'est sélectionné.",
                              "No guide placed: they are already there, or no guide is selected.");
    return 0;
  }
  touch(s);
  // The wording follows the count and the target: 1 without a glyph gives "1 global guide placed",
  // 3 with a glyph gives "3 guides placed", an arrow and its name.
  const bool one = n == 1;
  std::string m = std::to_string(n) + "\xC2\xA0";
  if (!glyph)
    m += tr(s.lang, one ? "repère global posé" : "repères globaux posés",
            one ? "global guide placed" : "global guides placed");
  else
    m += std::string(tr(s.lang, one ? "repère posé" : "repères posés", one ? "guide placed" : "guides placed")) +
         " \xE2\x86\x92 " + *glyph;
  doc(s).board.board_status = std::move(m);
  return n;
}

bool import_svg_file_to_board(AppState& s, const std::filesystem::path& path) {
  const std::string sep = name_separator(s.lang) + " ";
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // When the size cannot be read this test is passed over, and read_svg_text reports the problem.
  if (!ec && size > kBoardSvgLimit) {
    show_error(s, path.string() + sep +
                      tr(s.lang, "fichier trop grand (plus de 64\xC2\xA0Mio)", "file too large (over 64 MiB)"));
    return false;
  }
  auto text = read_svg_text(path, s.lang);
  if (const auto* error = std::get_if<SvgError>(&text)) {
    show_error(s, svg_error_text(*error, s.lang));
    return false;
  }
  const std::u8string file = path.filename().u8string();
  // The UTF-8 name is copied byte by byte, since a u8string does not convert to std::string by
  // itself.
  std::string source(file.begin(), file.end());
  return import_svg_to_board(s, std::get<std::string>(text), source);
}

void add_board(AppState& s) {
  if (!doc(s).font) return;
  Board board;
  // The number is the count of boards plus one: with two boards present the new one is number 3.
  board.name = std::string(tr(s.lang, "Planche", "Board")) + " " + std::to_string(doc(s).font->boards.size() + 1);
  record_font_undo_bilingual(s, {"Nouvelle planche", "New board"});
  doc(s).font->boards.edit().push_back(std::move(board));
  touch(s);
  const std::size_t index = doc(s).font->boards.size() - 1;
  // The view state is reset when the index really changes. If the view already stood at this
  // index, as it can at 0 for a font's first board, selections and zoom are left alone.
  if (doc(s).board.board_index != index) {
    doc(s).board.board_index = index;
    clear_board_selections(s);
    doc(s).board.board_fit_request = true;
    doc(s).board.board_picture_cache.clear();
  }
}

std::vector<std::size_t> board_selected_items(const AppState& s) {
  // The selection is an ordered set, so the copy comes out ascending and without duplicates.
  return {doc(s).board.board_selection.begin(), doc(s).board.board_selection.end()};
}

std::vector<Guide> selected_guides(const AppState& s) {
  std::vector<Guide> out;
  const Board* b = current_board(s);
  if (!b) return out;
  // Indices past the end and items of other kinds are passed over, so a mixed selection gives just
  // its guides.
  for (std::size_t i : doc(s).board.board_selection)
    if (i < b->items.size())
      if (const auto* g = std::get_if<Guide>(&b->items[i])) out.push_back(*g);
  return out;
}

// Returns a copy, so the staff stays usable while the caller edits the board.
std::optional<Staff> first_selected_staff(const AppState& s) {
  const Board* b = current_board(s);
  if (!b) return std::nullopt;
  for (std::size_t i : doc(s).board.board_selection)
    if (i < b->items.size())
      if (const auto* staff = std::get_if<Staff>(&b->items[i])) return *staff;
  return std::nullopt;
}

void open_send_to_glyph_window(AppState& s) {
  BoardViewState& v = doc(s).board;
  v.board_send_open = true;
  v.board_send_on_staff = staff_under_selection(s).has_value();
  const Board* b = current_board(std::as_const(s));
  // A name already typed is kept. Otherwise just the lowest selected index is looked at: if that
  // item is neither a glyph copy nor a drawing named like an existing glyph, the name stays empty.
  if (!v.board_send_name.empty() || !b || v.board_selection.empty()) return;
  const std::size_t first = *v.board_selection.begin();
  if (first >= b->items.size()) return;
  if (const auto* copy = std::get_if<GlyphCopy>(&b->items[first])) {
    v.board_send_name = copy->glyph;
  } else if (const auto* d = std::get_if<Drawing>(&b->items[first])) {
    if (glyph_index(*doc(s).font, d->name)) v.board_send_name = d->name;
  }
}

std::string invalid_glyph_name_text(Lang lang) {
  return tr(lang,
            "Nom de glyphe invalide : une lettre ASCII ou _ en tête, puis lettres, chiffres, point, tiret, "
            "soulignement.",
            "Invalid glyph name: an ASCII letter or _ first, then letters, digits, period, hyphen, underscore.");
}

void send_board_selection_to_glyph(AppState& s, const std::vector<std::size_t>& items,
                                   const std::optional<Staff>& staff) {
  if (!doc(s).font) return;
  BoardViewState& v = doc(s).board;
  // The caller's staff counts only while the window's staff choice is on; otherwise the items are
  // sent without one.
  const std::optional<Staff> used = v.board_send_on_staff ? staff : std::nullopt;
  // An existing glyph is accepted first, whatever its name looks like; the naming rule is applied
  // to names that would create a new glyph.
  if (!find_glyph_from_input(*doc(s).font, v.board_send_name) &&
      !is_valid_glyph_name(glyph_name_from_input(v.board_send_name).name)) {
    v.board_status = invalid_glyph_name_text(s.lang);
    return;
  }
  record_font_undo_bilingual(s, {"Envoyer vers le glyphe", "Send to glyph"});
  const SendResult r =
      send_items_to_glyph(*doc(s).font, v.board_index, items, v.board_send_name, doc(s).current_master, used, v.board_send_replace);
  // Nothing was sent, so the step recorded above is removed and the window stays open for another
  // try.
  if (!r.ok) {
    doc(s).undo.pop_back();
    v.board_status = tr(s.lang, "Rien à envoyer", "Nothing to send");
    return;
  }
  touch(s);
  v.board_status = (tr(s.lang, "Envoyé \xE2\x86\x92 ", "Sent \xE2\x86\x92 ")) + doc(s).font->glyphs[r.glyph]->name;
  v.board_send_open = false;
}

}  // namespace quillora
