#pragma once
// The specimen card and page made from the application: the facts of the
// current master, the compiled preview font, the pages appended to the
// font's posters in one undo step, and optionally written as PDF files.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillora {

struct AppState;

enum class SpecimenKind { CardA5, CardA4, Page };

// "a5", "a4" or "page".
std::optional<SpecimenKind> specimen_kind_from_word(const std::string& word);

// Waits (at most `limit`) for the preview build of the current edit
// generation, builds the card (two pages) or the page, appends them to the
// font's posters as one undo step and writes recto.pdf and verso.pdf (or
// page.pdf) into `folder` when one is given, with the card's front text as
// transcription.txt beside them. One line per page on standard
// error; false, with "fiche : la fonte ne compile pas", when no compiled
// font of the current generation comes in time.
bool make_specimen(AppState& state, SpecimenKind kind, const std::optional<std::string>& folder,
                   std::chrono::milliseconds limit = std::chrono::seconds(60));

// The scenario word: card a5|a4|page [FOLDER].
void card_command(AppState& state, const std::vector<std::string>& words);

}  // namespace quillora
