#pragma once
// The preview text's field wraps its lines at its width. The toolkit's
// multi-line field breaks lines at line feeds only, so the field is given the
// text with each space where a line wraps shown as a line feed (a soft
// break): the shown text has the text's length, and the soft breaks are
// turned back into spaces to give the text again.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// The byte offsets, ascending, of the spaces at which the text wraps to
// `width`: greedy, each line of the text broken at the space before the first
// word that would overflow a line that already has a word; a word wider than
// the width is not split. Widths add up word by word (`measure` gives the
// width of a piece of text without a line feed).
std::vector<std::size_t> sample_editor_layouter(std::string_view text, float width,
                                                const std::function<float(std::string_view)>& measure);

// The text with the spaces at `soft` as line feeds, and back.
std::string with_soft_breaks(std::string text, const std::vector<std::size_t>& soft);
std::string without_soft_breaks(std::string shown, const std::vector<std::size_t>& soft);

// A piece of the shown text starting at byte `from`, as the text has it: its
// soft breaks spaces again (what a copy from the field gives).
std::string shown_piece_as_text(std::string piece, std::size_t from, const std::vector<std::size_t>& soft);

// The soft breaks of `before` that survive its edit into `after`: those
// before the edited span where they were, those after it shifted by the
// change of length; a soft break inside the span was edited away (a line feed
// typed there is the user's own).
std::vector<std::size_t> soft_breaks_after_edit(std::string_view before, std::string_view after,
                                                const std::vector<std::size_t>& soft);

}  // namespace quillora
