#pragma once
// Small steps every canvas edit goes through: the layer being edited (read, or
// cloned for writing), the undo hooks, `touch`, and the status texts several edits share.
#include <cstddef>
#include <string>
#include <vector>

#include "app/edit/canvas_frame.h"
#include "app/shell/lang_text.h"

namespace quillora::canvas_ops {

// The layer the canvas edits: under the edited layer key, else the current master.
std::string layer_key_for(const CanvasContext& c, std::size_t glyph);
const Layer* layer_of(const CanvasContext& c, std::size_t glyph);
// The layer for writing (the glyph cloned first when shared); null without one.
Layer* edit_layer(CanvasContext& c, std::size_t glyph);
void record_glyph(CanvasContext& c, std::size_t glyph, TextPair label);
void record_font(CanvasContext& c, const std::string& label);
void touch(CanvasContext& c);
// The compiled preview font the hooks give, none without one.
const LoadedFont* preview_font_of(const CanvasContext& c);
// `touch` for a later frame of a drag that edits one glyph's layer.
void touch_glyph(CanvasContext& c, std::size_t glyph);
Master* current_master_of(CanvasContext& c);
// The guide a reference names (a guide of the edited layer or of the current
// master), for reading or for writing; null when it no longer exists.
const Guide* guide_of(CanvasContext& c, std::size_t glyph, GuideRef ref);
Guide* guide_for_writing(CanvasContext& c, std::size_t glyph, GuideRef ref);
bool any_selection(const EditorState& e);
// ":" in English, a no-break space and ":" in French.
std::string colon(const CanvasContext& c);
std::string unaligned_message(const CanvasContext& c, const std::vector<std::string>& names);

}  // namespace quillora::canvas_ops
