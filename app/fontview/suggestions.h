#pragma once
// The suggestion lines above the glyphs: accented letters to compose, marks
// to draw, alternates for doubled characters, the usual ligatures. The lists
// are computed once per edit generation and master, in the background.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/fontview/filters.h"
#include "core/model/font.h"
#include "base/lang_text.h"

namespace quillora {

struct SuggestionLists {
  std::vector<uint32_t> composable;
  std::vector<std::string> doubled;
  std::vector<std::string> ligatures;
  size_t waiting = 0;
  std::vector<std::string> marks_to_draw;
  bool drawn = false;
};

// The lists of one generation, master and document being computed on a
// thread of its own at lower priority (defined in suggestions.cpp).
struct SuggestionJob;

struct SuggestionCache {
  std::string master;
  uint64_t generation = 0;
  uint64_t document = 0;
  // The last lists computed, for the key above; they go on being shown while
  // the lists of a later generation of the same document and master are
  // computed, so that an edit does not make the lines blink.
  std::shared_ptr<const SuggestionLists> lists;
  // The copy of the font the lists were computed from: a later generation
  // whose glyph names, code points and drawn layers of the master are the
  // same keeps them without computing.
  std::shared_ptr<const Font> source;
  std::shared_ptr<SuggestionJob> job;                 // the computation for the current key
  std::vector<std::shared_ptr<SuggestionJob>> stale;  // cancelled ones, kept until they stop
};

SuggestionLists compute_suggestion_lists(const Font& font, std::string_view master);

// The lists a frame shows for the generation, master and document: the first
// call for a new key starts their computation in the background on a copy of
// the font, and until it answers gives the lists of an earlier generation of
// the same document and master, or none. `current` tells whether they are the
// key's own. A new generation of the same document and master whose glyphs
// have the names, code points and drawn master layers of the font the lists
// came from (only those are read) takes those lists at once.
struct ShownSuggestions {
  std::shared_ptr<const SuggestionLists> lists;
  bool current = false;
};
ShownSuggestions suggestion_lists_in_background(SuggestionCache& cache, const Font& font, std::string_view master,
                                                uint64_t generation, uint64_t document);
// Whether the cache holds the lists of that key (nothing left to compute).
// Raises the stop flag of the cache's computations (the document closes).
void cancel_suggestion_jobs(SuggestionCache& cache);

bool suggestion_lists_current(const SuggestionCache& cache, std::string_view master, uint64_t generation,
                              uint64_t document);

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
                                             Lang lang);

}  // namespace quillora
