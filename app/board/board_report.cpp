#include "app/board/board_report.h"

#include <cmath>

#include <fmt/format.h>

#include "app/board/board_items.h"
#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "core/board/item_geometry.h"
#include "core/common/text.h"

namespace quillora {
namespace {

const char* board_tool_word(BoardTool tool, Lang l) {
  switch (tool) {
    case BoardTool::Objects: break;
    case BoardTool::Text: return tr(l, "texte", "text");
    case BoardTool::Staff: return tr(l, "portée", "staff");
    case BoardTool::Guide: return tr(l, "repère", "guide");
    case BoardTool::Hand: return tr(l, "main", "hand");
    case BoardTool::Zoom: return "zoom";
  }
  return tr(l, "objets", "objects");
}

std::string item_report(const BoardItem& item, const Font& font, Lang l) {
  const auto n = [](double v) { return board_number(v); };
  if (std::holds_alternative<Drawing>(item)) {
    const char* word = tr(l, "dessin", "drawing");
    const auto b = board_item_bounds(item, font);
    if (!b) return word;
    return fmt::format("{} {} {} {} {}", word, n(b->x_min), n(b->y_min), n(b->x_max), n(b->y_max));
  }
  if (const auto* t = std::get_if<TextLine>(&item))
    return fmt::format("{} {} {} {}", tr(l, "texte", "text"), n(t->x), n(t->y), n(t->size));
  if (const auto* p = std::get_if<Picture>(&item))
    return fmt::format("{} {} {} {}", tr(l, "image", "picture"), n(p->image.x), n(p->image.y), n(p->image.scale));
  if (const auto* st = std::get_if<Staff>(&item))
    return fmt::format("{} {} {} {}", tr(l, "portée", "staff"), n(st->x), n(st->y), n(st->width));
  if (const auto* g = std::get_if<Guide>(&item))
    return fmt::format("{} {} {} {}", tr(l, "repère", "guide"), n(g->x), n(g->y), n(g->angle));
  const auto& c = std::get<GlyphCopy>(item);
  return fmt::format("{} {} {} {} {}", tr(l, "glyphe", "glyph"), c.glyph, n(c.x), n(c.y), n(c.scale));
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

std::string board_item_line(std::size_t index, const std::string& what, bool locked, Lang lang) {
  return fmt::format("{} {} {}{}", tr(lang, "objet", "item"), index, what, locked ? tr(lang, " verrouillé", " locked") : "");
}

std::vector<std::string> board_report_lines(const AppState& s) {
  std::vector<std::string> out;
  const Lang l = s.lang;
  const BoardViewState& v = doc(s).board;
  if (v.board_canvas_rect) {
    const Rect& r = *v.board_canvas_rect;
    out.push_back(fmt::format(fmt::runtime(tr(l, "planche vue {} {} {} {} zoom {} origine {} {}",
                                              "board view {} {} {} {} zoom {} origin {} {}")),
                              board_number(r.x_min), board_number(r.y_min), board_number(r.x_max), board_number(r.y_max),
                              board_number(v.board_zoom), board_number(r.x_min + v.board_pan_x),
                              board_number(r.y_min + v.board_pan_y)));
  }
  if (v.board_draw_tool)
    out.push_back(fmt::format("{} {}", tr(l, "planche outil tracé", "board tool drawing"), tool_report_name(*v.board_draw_tool, l)));
  else out.push_back(fmt::format("{} {}", tr(l, "planche outil", "board tool"), board_tool_word(v.board_tool, l)));
  out.push_back(counted_format_plain(tr(l, "planche sélection {} {objet|objets} \xC2\xB7 {} {tracé|tracés} \xC2\xB7 {} {nœud|nœuds}",
                                        "board selection {} {item|items} \xC2\xB7 {} {path|paths} \xC2\xB7 {} {node|nodes}"),
                                     l,
                            v.board_selection.size(), v.board_canvas_selection.size(), v.board_node_selection.size()));
  const Board* b = current_board(s);
  if (!b) return out;
  for (std::size_t i = 0; i < b->items.size(); ++i) {
    const bool locked = std::visit([](const auto& it) { return it.locked; }, b->items[i]);
    out.push_back(board_item_line(i, item_report(b->items[i], *doc(s).font, l), locked, l));
  }
  return out;
}

}  // namespace quillora
