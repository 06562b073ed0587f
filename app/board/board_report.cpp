#include "app/board/board_report.h"

#include <cmath>

#include <fmt/format.h>

#include "app/board/board_items.h"
#include "app/shell/app_state.h"
#include "core/board/item_geometry.h"

namespace quillora {
namespace {

const char* board_tool_word(BoardTool tool) {
  switch (tool) {
    case BoardTool::Objects: return "objets";
    case BoardTool::Text: return "texte";
    case BoardTool::Staff: return "portée";
    case BoardTool::Guide: return "repère";
    case BoardTool::Hand: return "main";
    case BoardTool::Zoom: return "zoom";
  }
  return "objets";
}

std::string item_report(const BoardItem& item, const Font& font) {
  const auto n = [](double v) { return board_number(v); };
  if (std::holds_alternative<Drawing>(item)) {
    const auto b = board_item_bounds(item, font);
    if (!b) return "dessin";
    return fmt::format("dessin {} {} {} {}", n(b->x_min), n(b->y_min), n(b->x_max), n(b->y_max));
  }
  if (const auto* t = std::get_if<TextLine>(&item)) return fmt::format("texte {} {} {}", n(t->x), n(t->y), n(t->size));
  if (const auto* p = std::get_if<Picture>(&item))
    return fmt::format("image {} {} {}", n(p->image.x), n(p->image.y), n(p->image.scale));
  if (const auto* st = std::get_if<Staff>(&item))
    return fmt::format("portée {} {} {}", n(st->x), n(st->y), n(st->width));
  if (const auto* g = std::get_if<Guide>(&item)) return fmt::format("repère {} {} {}", n(g->x), n(g->y), n(g->angle));
  const auto& c = std::get<GlyphCopy>(item);
  return fmt::format("glyphe {} {} {} {}", c.glyph, n(c.x), n(c.y), n(c.scale));
}

}  // namespace

std::string board_number(double value) {
  double r = std::round(value * 100) / 100;
  if (r == 0 || !std::isfinite(r)) r = 0;
  std::string t = fmt::format("{:.2f}", r);
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

std::vector<std::string> board_report_lines(const AppState& s) {
  std::vector<std::string> out;
  const BoardViewState& v = doc(s).board;
  if (v.board_canvas_rect) {
    const Rect& r = *v.board_canvas_rect;
    out.push_back(fmt::format("planche vue {} {} {} {} zoom {} origine {} {}", board_number(r.x_min),
                              board_number(r.y_min), board_number(r.x_max), board_number(r.y_max),
                              board_number(v.board_zoom), board_number(r.x_min + v.board_pan_x),
                              board_number(r.y_min + v.board_pan_y)));
  }
  if (v.board_draw_tool) out.push_back(fmt::format("planche outil tracé {}", tool_name(*v.board_draw_tool)));
  else out.push_back(fmt::format("planche outil {}", board_tool_word(v.board_tool)));
  out.push_back(fmt::format("planche sélection {} objets \xC2\xB7 {} tracés \xC2\xB7 {} nœuds", v.board_selection.size(),
                            v.board_canvas_selection.size(), v.board_node_selection.size()));
  const Board* b = current_board(s);
  if (!b) return out;
  for (std::size_t i = 0; i < b->items.size(); ++i) {
    const bool locked = std::visit([](const auto& it) { return it.locked; }, b->items[i]);
    out.push_back(fmt::format("objet {} {}{}", i, item_report(b->items[i], *doc(s).font), locked ? " verrouillé" : ""));
  }
  return out;
}

}  // namespace quillora
