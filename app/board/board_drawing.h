#pragma once
// Drawing mode of the Board view: for one frame at a time the current board's
// free drawing becomes a hidden glyph that the glyph editor edits with its
// own editor state, folded back into the board after the frame.

namespace quillora {

struct AppState;

// Before the frame body: with the Board view shown and a drawing tool chosen,
// opens the free drawing in the editor, the drawing's editor state swapped in.
// True when it did.
bool open_board_drawing(AppState& state);
// After the frame body: folds the drawing back, swaps the editor state out and
// lets the board's drawing tool follow the editor's (its Text tool becomes the
// board's own).
void close_board_drawing(AppState& state);

}  // namespace quillora
