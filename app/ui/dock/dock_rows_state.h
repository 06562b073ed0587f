#pragma once
// What the dock's Categories and Masters tabs keep from one frame to the
// next: their rows with the texts measured, made again only when what they
// show changes (the counts' pass, the current filter, the font's edit
// generation, the language or the interface fonts).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dock/filter_rows.h"
#include "app/dock/master_rows.h"
#include "app/ui/widgets.h"
#include "base/lang_text.h"

struct ImFont;

namespace quillora::ui {

struct FilterRowsMemo {
  bool valid = false;
  uint64_t passes = 0;  // the count pass the rows were made from
  GlyphFilter filter{};
  Lang lang = Lang::Fr;
  const ImFont* fonts[2] = {};
  std::vector<FilterRow> rows, scripts;
  std::vector<ListRowTexts> row_texts, script_texts;
};

struct MasterRowTexts {
  std::string description;  // "Regular · Ctrl+2"
  Point2 location_size;
  FittedLabel name;  // the name as last cut to the row's width
  // The row's item identity in the scope it was last drawn in (0 before).
  uint32_t item_seed = 0, item_id = 0;
  PaintCapture painted;  // the row as last painted without being an item
};

struct MasterRowsMemo {
  bool valid = false;
  const Font* font = nullptr;
  uint64_t document = 0, generation = 0;
  std::size_t masters = 0;
  const ImFont* fonts[2] = {};
  std::vector<MasterRow> rows;
  std::vector<MasterRowTexts> texts;
  // The footer's texts, for a language and a count of problems.
  bool footer_valid = false;
  Lang lang = Lang::Fr;
  std::size_t problems = 0;
  std::string note, compatibility;
};

struct DockRowsMemo {
  FilterRowsMemo filters;
  MasterRowsMemo masters;
};

}  // namespace quillora::ui
