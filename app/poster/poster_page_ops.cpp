/*
 * Applies edits to the current poster and to the font's list of posters. Edits inside a poster are
 * passed as a function to change_current_poster, which supplies the undo step and the touch;
 * numeric sizes and margins given by the caller are clamped first or on assignment. Duplicating or
 * deleting a whole poster changes the list itself, so those functions call record_font_undo before
 * the change and touch after it. Selection and the fitted flag belong to the view state, not to
 * the poster, and are updated separately.
 */
#include "app/poster/poster_page_ops.h"

#include <algorithm>

#include "app/poster/poster_ops.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/poster/poster_geometry.h"

namespace quillora {
namespace {

// The index and the item's kind are checked inside the change: an index past the end, or an item
// that is not a TextFrame, leaves the items as they were.
template <class F>
void change_frame_at(AppState& s, std::size_t index, F&& change) {
  change_current_poster(s, [&](Poster& p) {
    if (index < p.items.size())
      if (auto* f = std::get_if<TextFrame>(&p.items[index])) change(*f);
  });
}

}  // namespace

void set_frame_size(AppState& s, std::size_t index, double points) {
  change_frame_at(s, index, [&](TextFrame& f) { f.size = std::clamp(points, kFrameSizeMin, kFrameSizeMax); });
}

void set_frame_leading(AppState& s, std::size_t index, double points) {
  change_frame_at(s, index, [&](TextFrame& f) { f.leading = std::clamp(points, 0.0, kLeadingMax); });
}

void set_frame_tracking(AppState& s, std::size_t index, double per_mille) {
  change_frame_at(s, index, [&](TextFrame& f) { f.tracking = std::clamp(per_mille, kTrackingMin, kTrackingMax); });
}

void set_frame_text(AppState& s, std::size_t index, const std::string& text) {
  change_frame_at(s, index, [&](TextFrame& f) { f.text = text; });
}

// The width is clamped and stored even when stroke is empty.
void set_shape_stroke(AppState& s, std::size_t index, std::optional<Rgb> stroke, double width) {
  change_current_poster(s, [&](Poster& p) {
    if (index >= p.items.size()) return;
    if (auto* shape = std::get_if<ShapeItem>(&p.items[index])) {
      shape->stroke = stroke;
      shape->stroke_width = std::clamp(width, kStrokeMin, kStrokeMax);
    }
  });
}

void set_poster_item_rect(AppState& s, std::size_t index, double x, double y, double w, double h) {
  // Clamping the sides before adding them to x and y keeps the first corner fixed; a negative
  // width becomes kItemSideMin.
  w = std::clamp(w, kItemSideMin, kItemSideMax);
  h = std::clamp(h, kItemSideMin, kItemSideMax);
  change_current_poster(s, [&](Poster& p) {
    if (index < p.items.size()) set_item_rect(p.items[index], Point{x, y}, Point{x + w, y + h});
  });
}

void duplicate_poster_item(AppState& s, std::size_t index) {
  const Poster* poster = current_poster(s);
  if (!poster || index >= poster->items.size()) return;
  PosterItem copy = poster->items[index];
  const Rect r = poster_item_rect(copy);
  // Both corners move by 5, so the size is kept: x from 10 to 60 becomes 15 to 65.
  set_item_rect(copy, Point{r.x_min + 5, r.y_min + 5}, Point{r.x_max + 5, r.y_max + 5});
  std::size_t placed = 0;
  change_current_poster(s, [&](Poster& p) {
    p.items.push_back(copy);
    placed = p.items.size() - 1;
  });
  doc(s).poster.selection = placed;
}

void set_poster_name(AppState& s, const std::string& name) {
  change_current_poster(s, [&](Poster& p) { p.name = name; });
}

void set_poster_page_size(AppState& s, double width, double height) {
  change_current_poster(s, [&](Poster& p) {
    p.width = std::clamp(width, kPageSideMin, kPageSideMax);
    p.height = std::clamp(height, kPageSideMin, kPageSideMax);
  });
  doc(s).poster.fitted = false;
}

void set_poster_margins(AppState& s, std::array<double, 4> margins) {
  for (double& m : margins) m = std::clamp(m, 0.0, kMarginMax);
  change_current_poster(s, [&](Poster& p) { p.margins = margins; });
}

// The first and third values together take a third of the height, the other two a third of the
// width: 210 by 297 gives 33, 46.67, 66 and 23.33.
std::array<double, 4> margin_canon(double width, double height) {
  return {height / 9, 2 * width / 9, 2 * height / 9, width / 9};
}

void apply_margin_canon(AppState& s) {
  change_current_poster(s, [&](Poster& p) { p.margins = margin_canon(p.width, p.height); });
}

void set_poster_background(AppState& s, Rgb colour) {
  change_current_poster(s, [&](Poster& p) { p.background = colour; });
}

void duplicate_current_poster(AppState& s) {
  const Poster* poster = current_poster(s);
  if (!poster) return;
  // Copied by value first, as push_back may reallocate the list and leave the poster pointer
  // dangling.
  Poster copy = *poster;
  copy.name += tr(s.lang, " (copie)", " (copy)");
  record_font_undo(s);
  doc(s).font->posters.push_back(std::move(copy));
  touch(s);
  doc(s).poster.current_poster = doc(s).font->posters.size() - 1;
  doc(s).poster.selection.reset();
}

void delete_current_poster(AppState& s) {
  // The last remaining poster is kept, and the range check keeps the erase iterator valid.
  if (!doc(s).font || doc(s).font->posters.size() < 2 || doc(s).poster.current_poster >= doc(s).font->posters.size()) return;
  record_font_undo(s);
  doc(s).font->posters.erase(doc(s).font->posters.begin() + std::ptrdiff_t(doc(s).poster.current_poster));
  touch(s);
  // Deleting poster 2 selects 1; deleting 0 stays at 0, now the poster that followed.
  if (doc(s).poster.current_poster > 0) --doc(s).poster.current_poster;
  doc(s).poster.selection.reset();
  doc(s).poster.fitted = false;
}

void choose_poster(AppState& s, std::size_t index) {
  doc(s).poster.current_poster = index;
  // The selection is an item index within the former poster, so it cannot carry over.
  doc(s).poster.selection.reset();
  doc(s).poster.fitted = false;
}

}  // namespace quillora
