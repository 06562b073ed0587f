#pragma once
// The suggestion lines above the glyphs: accented letters to compose, marks
// to draw, alternates for doubled characters, the usual ligatures. The lists
// are computed once per edit generation and master.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/fontview/filters.h"
#include "model/font.h"

namespace quillora {

struct SuggestionLists {
  std::vector<uint32_t> composable;
  std::vector<std::string> doubled;
  std::vector<std::string> ligatures;
  size_t waiting = 0;
  std::vector<std::string> marks_to_draw;
  bool drawn = false;
};

struct SuggestionCache {
  std::string master;
  uint64_t generation = 0;
  uint64_t document = 0;
  std::shared_ptr<const SuggestionLists> lists;
};

SuggestionLists compute_suggestion_lists(const Font& font, std::string_view master);

// The lists for the generation and master, computed again only when they changed.
const SuggestionLists& cached_suggestion_lists(SuggestionCache& cache, const Font& font, std::string_view master,
                                               uint64_t generation, uint64_t document);

enum class SuggestionCommand { ComposeAccents, AddMarks, CreateAlternates, CreateLigatures };

struct SuggestionLine {
  SuggestionCommand command;
  std::string title;
  std::string intro;
  std::string items;   // the first 24 joined with spaces
  size_t overflow = 0; // how many were left out
  std::string button;
  std::string tooltip;
};

// The lines shown for the filter, in order (none when hidden).
std::vector<SuggestionLine> suggestion_lines(const SuggestionLists& lists, GlyphFilter filter, bool hidden,
                                             bool english);

}  // namespace quillora
