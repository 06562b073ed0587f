#pragma once
// The melted outline of a glyph in the shown master, cached per glyph under
// a hash of everything it is made from, so that a frame that changes nothing
// costs a hash and a lookup.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/liquid/liquid_view_state.h"
#include "core/model/layer.h"
#include "core/model/records.h"

namespace quillora {

struct AppState;
struct Font;
struct Glyph;

// SipHash-1-3 (keys zero) of the base contours, the strokes, the six
// tracing values of the matter, the advance width and `mirror`. The radius,
// pressure and spacing values only shape strokes being drawn: not hashed.
uint64_t liquid_preview_hash(const std::vector<Contour>& base, const std::vector<LiquidStroke>& strokes,
                             const LiquidStyle& matter, double width);

// The preview of the glyph shown while it is edited: the cached one while its
// inputs are unchanged; inputs that changed are built on a worker thread, the
// cached preview (the last one built, exact for the inputs it was made from)
// given until the worker's result for the inputs shown now arrives; built
// here when nothing is cached or no worker starts. None (and no entry) for a
// glyph without strokes, none (the cache untouched) when the builder gives
// nothing.
std::optional<LiquidPreview> liquid_preview_latest(AppState& state, std::size_t glyph);
// The same without storing: the cached preview when current, else built now.
std::optional<LiquidPreview> liquid_preview_peek(const AppState& state, std::size_t glyph);
// Whether the cache holds a current preview of the glyph (nothing is built).
bool liquid_preview_current(const AppState& state, std::size_t glyph);

// For views that draw many glyphs: the current preview; else, for a glyph
// with a cached one, that stale preview while worker threads build the
// current one (stored on a later call once they have it); else one rebuilt
// while `deadline` has not passed, else none.
// With the frame's number, a preview a budget already rebuilt in that frame
// is not rebuilt again in it (two views drawn either side of a matter change
// would each rebuild it): the one made stays drawn until the next frame.
// A preview left stale asks the window for another frame; inputs the builder
// gave nothing for are not tried again by a budget until they change.
std::optional<LiquidPreview> liquid_preview_budgeted(AppState& state, std::size_t glyph,
                                                     std::chrono::steady_clock::time_point deadline,
                                                     std::optional<int> frame = std::nullopt);

// The hash of the cached preview of the glyph (0 without one): what the
// previews the functions above give were made from, for keeping their
// drawing.
uint64_t liquid_preview_key(const AppState& state, std::size_t glyph);

// How many previews have been built since the start (benchmarks and tests).
std::size_t liquid_previews_built();

}  // namespace quillora
