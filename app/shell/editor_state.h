#pragma once
// What the shell keeps of the Edit view and the Font view per document: the
// glyph editor's state (app/edit/editor_state.h) and the Font view's
// (app/fontview/view_state.h).
#include "app/edit/editor_state.h"
#include "app/fontview/view_state.h"
