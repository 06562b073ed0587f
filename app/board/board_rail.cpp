#include "app/board/board_rail.h"

namespace quillora {

const BoardRailRow kBoardRailRows[6] = {
    {"V V", "Objets (V deux fois depuis un outil de tracé)", "Objects (V twice from a drawing tool)",
     BoardTool::Objects},
    {"T", "Texte", "Text", BoardTool::Text},
    {"M", "Portée", "Staff", BoardTool::Staff},
    {"G", "Repère (Alt\xC2\xA0: vertical)", "Guide (Alt: vertical)", BoardTool::Guide},
    {"H", "Main", "Hand", BoardTool::Hand},
    {"Z", "Zoom (Alt\xC2\xA0: réduire)", "Zoom (Alt: out)", BoardTool::Zoom},
};

}  // namespace quillora
