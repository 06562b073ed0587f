/*
 * Lays out and paints the preview's text, waterfall and specimen sheet from the compiled font, and
 * reports in words what they laid out. Each painter builds a key from its inputs, redoes the
 * layout only when that key changes, opens a scroll area of the resulting size, and draws the
 * visible glyphs from a shared cache of filled shapes. Layouts and shapes live in the application
 * state between frames. The painters dereference the preview font without a test, so one must be
 * loaded before they are called.
 */
#include "app/ui/preview/preview_painters.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/ui/canvas/canvas_painter.h"
#include "app/ui/menu_bodies.h"
#include "app/ui/preview/preview_options.h"
#include "app/ui/widgets.h"
#include "core/binary/colr_paint.h"
#include "core/model/glyph_set.h"
#include "core/preview/waterfall.h"

namespace quillora {

std::vector<FeatureSetting> preview_feature_settings(const AppState& s) {
  std::vector<FeatureSetting> out;
  for (const auto& f : doc(s).preview.features) out.push_back({f.first, f.second});
  return out;
}

std::vector<AxisSetting> preview_axis_settings(const AppState& s) {
  std::vector<AxisSetting> out;
  for (const auto& a : doc(s).preview.axis_values) out.push_back({a.first, a.second});
  return out;
}

// An override that is set wins even when its text is empty. The reference points into the state
// and holds only until that text is changed.
const std::string& preview_text(const AppState& s) {
  return s.preview_text_override ? *s.preview_text_override : s.settings.sample;
}

// The scales here divide the size by the units per em, so zero, negative, infinite and NaN values
// have to be refused.
bool usable_units_per_em(double upm) { return std::isfinite(upm) && upm > 0; }

// Gives one piece per colour layer, or a single piece without a colour for a plain outline.
// Without `jobs` the fills are made at once; with it a piece may come back with a null fill while
// a thread works on it, and the caller has to ask again with the same key.
ColourFill preview_glyph_shapes(const LoadedFont& font, uint32_t glyph, const std::vector<AxisSetting>& location,
                                double tolerance, OutlineFillJobs* jobs, std::string_view key) {
  // Numbers the outlines in the order they are filled, so the layers of one glyph have separate
  // job keys, ending in 0, 1 and so on. A repeated call has to visit them in the same order to
  // find its results.
  std::size_t piece = 0;
  auto fill = [&](const Path& outline) -> SharedTessellation {
    if (!jobs) return std::make_shared<const Tessellation>(tessellate_outline(outline, tolerance));
    return outline_fill_off_thread(*jobs, fmt::format("{} {}", key, piece++), outline, tolerance);
  };
  // The colour lookup takes a 16-bit id; without the bound, glyph 65537 would be cut to 1 and
  // drawn with another glyph's layers. A glyph without colour layers goes on to its plain outline.
  if (font.has_color && glyph <= 0xFFFF)
    if (auto layers = color_glyph_outlines(font.data(), uint16_t(glyph), location)) {
      ColourFill out;
      for (const ColorOutline& layer : *layers) {
        // Left empty for a layer that names no colour; painting then uses the text's ink.
        std::optional<Rgba> colour;
        if (layer.color) colour = Rgba{layer.color->red, layer.color->green, layer.color->blue, layer.color->alpha};
        out.push_back({fill(layer.outline), colour});
      }
      return out;
    }
  return {{fill(compiled_glyph_path(font, glyph, location)), std::nullopt}};
}

namespace {

int direction_code(TextDirection d) { return d == TextDirection::Ltr ? 1 : d == TextDirection::Rtl ? 2 : 0; }

// Advances of 500 and 600 with a tracking of 20 at a scale of 0.02 give 10.4 + 12.4 = 22.8. The
// tracking follows the last glyph as well, as it does when the line is drawn.
float shaped_width(const std::vector<ShapedGlyph>& glyphs, float tracking, float scale) {
  float w = 0;
  for (const ShapedGlyph& g : glyphs) w += (float(g.x_advance) + tracking) * scale;
  return w;
}

}  // namespace

// Works in two passes: words are measured to find the line breaks, then each finished line is
// shaped as a whole, because shaping can depend on neighbouring words. The memo's entries are
// keyed by text alone, so a caller passing one must replace it whenever the font, features,
// location, tracking or direction changes. Without a memo, a local one serves this call only.
TextModeLayout layout_text_mode(const LoadedFont& font, std::string_view text, float W, float size, float t,
                                const std::vector<FeatureSetting>& features, const std::vector<AxisSetting>& location,
                                TextDirection setting, LongWords long_words, TextShapingMemo* memo) {
  const float k = float(size / font.units_per_em);
  TextShapingMemo own;
  TextShapingMemo& m = memo ? *memo : own;
  // Past this many entries (a long session of edits of the preview text) the
  // memo starts afresh rather than grow.
  constexpr size_t kMemoEntries = 1 << 16;
  // The limits are 65,536 words and 4,096 lines. Clearing happens before any iterator into the
  // maps is taken.
  if (m.widths.size() > kMemoEntries) m.widths.clear();
  if (m.lines.size() > kMemoEntries / 16) m.lines.clear();
  // Stores unscaled advances and applies the size while summing, so a stored word serves every
  // size.
  const MeasureWord measure = [&](std::string_view word) {
    auto it = m.widths.find(word);
    if (it == m.widths.end()) {
      std::vector<float> advances;
      for (const ShapedGlyph& g :
           shape_paragraph(font, word, features, location, std::nullopt, direction_code(setting)).glyphs)
        advances.push_back(float(g.x_advance) + t);
      it = m.widths.emplace(std::string(word), std::move(advances)).first;
    }
    float w = 0;
    for (const float a : it->second) w += a * k;
    return w;
  };
  TextModeLayout out;
  out.lines = layout_text_lines(text, W, measure(" "), setting, measure, long_words);
  for (const PreviewLine& line : out.lines) {
    std::string line_key = line.text;
    // The final character keeps the left-to-right and right-to-left shapings of the same text
    // apart.
    line_key += line.rtl() ? '\2' : '\1';
    auto it = m.lines.find(line_key);
    if (it == m.lines.end())
      it = m.lines
               .emplace(std::move(line_key),
                        shape_paragraph(font, line.text, features, location, std::nullopt, line.rtl() ? 2 : 1))
               .first;
    // A copy, so the layout stays valid when the memo is cleared or replaced.
    out.shaped.push_back(it->second);
    out.widest = std::max(out.widest, shaped_width(out.shaped.back().glyphs, t, k));
  }
  return out;
}

namespace ui {
namespace {

// The shapes belong to one font and one location: a change of either starts afresh.
PreviewShapeCache& current_shapes(AppState& s, const std::vector<AxisSetting>& location) {
  PreviewShapeCache& c = s.preview_paint.shapes;
  refresh_shape_cache(c, doc(s).preview.cache_epoch, printed_location(location));
  return c;
}

// The glyph's shapes, made once per glyph (and step or size) for the font and
// location the cache belongs to.
// A shape too large or crossing itself too often is filled on a thread: the
// glyph's shapes are then kept only once every one has come, those still
// made meanwhile drawn as nothing (and the cache's `pending` raised).
template <class Key>
SharedColourFill cached_shapes(std::map<Key, SharedColourFill>& cache, const Key& key, PreviewShapeCache& counts,
                               const LoadedFont& font, uint32_t glyph, const std::vector<AxisSetting>& location,
                               float scale, std::string_view place) {
  // Creates an empty slot for a new key. It stays empty until all the pieces are ready, which is
  // what makes the next frame try again.
  auto& slot = cache[key];
  if (!slot) {
    // Within about a third of a pixel, however small the size: the fills are
    // drawn without smoothing, and every thin triangle costs the software
    // renderer each pixel block it crosses.
    const double tolerance = std::clamp(0.35 / double(scale), 0.01, 64.0);
    // The job key carries the place, glyph and tolerance, so a fill made for one mode or precision
    // is not taken for another.
    auto made = std::make_shared<const ColourFill>(preview_glyph_shapes(
        font, glyph, location, tolerance, &counts.jobs, fmt::format("{} {} {}", place, glyph, tolerance)));
    if (std::any_of(made->begin(), made->end(), [](const ColourPiece& piece) { return !piece.fill; })) {
      counts.pending = true;
      return made;
    }
    slot = std::move(made);
    counts.tessellated += 1;
  }
  return slot;
}

// Every non-empty shape in its own colour, or in `ink` when it has none.
void paint_shapes(CanvasPainter& painter, const ColourFill& shapes, float x, float y, float scale, Rgba ink) {
  // Skips both fills still being made, which are null, and outlines with nothing to fill, such as
  // a space.
  for (const ColourPiece& piece : shapes)
    if (piece.fill && !piece.fill->indices.empty())
      painter.mesh(*piece.fill, x, y, scale,
                   piece.colour ? Rgba{piece.colour->r, piece.colour->g, piece.colour->b, piece.colour->a} : ink);
}

// The scroll area's visible rectangle and the top-left of its content.
struct ScrollRegion {
  Rect visible;
  Point2 origin;
  float available_width = 0;
};

// Leaves the child window open: the caller draws into it and must call EndChild. Draw lists and
// clip rectangles have to be fetched after this call to be those of the child.
ScrollRegion begin_scroll_area(const char* id, Rect area, float content_width, float content_height, bool horizontal) {
  ImGui::SetCursorScreenPos(ImVec2(area.min.x, area.min.y));
  // ImGui reads a size of zero or less as relative to the remaining room, so an empty area is
  // given 1 px.
  ImGui::BeginChild(id, ImVec2(std::max(area.width(), 1.0f), std::max(area.height(), 1.0f)), false,
                    (horizontal ? ImGuiWindowFlags_HorizontalScrollbar : 0) | ImGuiWindowFlags_NoBackground);
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // Moves with the scroll position, so positions computed from it need no further scroll offset.
  // It is read before the dummy item, which moves the cursor.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The dummy item gives the child its content size, from which ImGui derives the scroll range;
  // drawing through the draw list would not.
  ImGui::Dummy(ImVec2(std::max(avail.x, content_width), std::max(avail.y, content_height)));
  const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
  return {{{wp.x, wp.y}, {wp.x + ws.x, wp.y + ws.y}}, {at.x, at.y}, avail.x};
}

// Counts 1.2 sizes above the baseline and one below it: at size 100, a baseline at 850 still shows
// in an area starting at 900, since 950 lies below that edge.
bool line_visible(const Rect& visible, float baseline, float size) {
  return baseline + size > visible.min.y && baseline - 1.2f * size < visible.max.y;
}

}  // namespace

void paint_text_mode(AppState& s, Rect area) {
  const LoadedFont& font = *doc(s).preview.preview_font;
  PreviewPaintState& ps = s.preview_paint;
  const auto features = preview_feature_settings(s);
  const auto location = preview_axis_settings(s);
  // Clamped again here because a stored setting need not have come through the slider.
  const float size = std::clamp(s.settings.preview_size, 8.0f, 400.0f);
  const float k = float(size / font.units_per_em), h = 1.3f * size;
  const float t = s.preview_options.tracking;
  const TextDirection setting = s.preview_options.direction;
  const std::string& text = preview_text(s);
  // The scroll bar's width is taken off whether or not it shows, so its appearance does not change
  // the line breaks.
  const float W = text_mode_wrap_width(area.width() - ImGui::GetStyle().ScrollbarSize);
  const std::string key = preview_layout_key(doc(s).preview.preview_generation, W, size, t, features, location, setting, text);
  if (key != ps.layout_key) {
    // Lines are shaped once per layout: the key holds every input of the shaping.
    // A word wider than the lines is cut so that the whole text shows at
    // its size, which is what the view is read for.
    const std::string shaping_key =
        preview_layout_key(doc(s).preview.preview_generation, 0, 0, t, features, location, setting, {});
    if (ps.shaping.key != shaping_key) ps.shaping = TextShapingMemo{shaping_key, {}, {}};
    TextModeLayout layout =
        layout_text_mode(font, text, W, size, t, features, location, setting, LongWords::Cut, &ps.shaping);
    ps.layout_lines = std::move(layout.lines);
    ps.shaped_lines = std::move(layout.shaped);
    ps.content_width = layout.widest;
    // Stored together with the lines, so that later frames with equal inputs skip the block.
    ps.layout_key = key;
  }
  const auto [content_w, content_h] = text_mode_content_size(ps.content_width, ps.layout_lines.size(), size);
  const ScrollRegion r = begin_scroll_area("preview-text", area, content_w, content_h, true);
  PreviewShapeCache& shapes = current_shapes(s, location);
  CanvasPainter painter(ImGui::GetWindowDrawList(), r.visible);
  for (size_t i = 0; i < ps.shaped_lines.size(); ++i) {
    // The first baseline lies 40 px plus 0.85 of the size below the top and each further one 1.3
    // sizes lower: 125 and 255 px at size 100.
    const float baseline = r.origin.y + 40 + 0.85f * size + float(i) * h;
    if (!line_visible(r.visible, baseline, size)) continue;
    const ShapedParagraph& line = ps.shaped_lines[i];
    const float width = shaped_width(line.glyphs, t, k);
    // Depends on the direction the layout found for this line, so lines of both directions can
    // stand in one text.
    float x = preview_line_start(r.origin.x, r.available_width, 40, 40, width, ps.layout_lines[i].rtl());
    for (const ShapedGlyph& g : line.glyphs) {
      const float gx = x + float(g.x_offset) * k;
      // The margins of one size on the right and two on the left keep glyphs whose ink reaches
      // away from their origin. Glyphs outside are skipped before their shapes are made.
      if (gx < r.visible.max.x + size && gx > r.visible.min.x - 2 * size) {
        const SharedColourFill fill = cached_shapes(shapes.text, g.glyph_id, shapes, font, g.glyph_id, location, k, "texte");
        // The offset is subtracted because font coordinates rise upwards and screen coordinates
        // downwards.
        paint_shapes(painter, *fill, gx, baseline - float(g.y_offset) * k, k, s.palette.text_strong);
      }
      // Runs for skipped glyphs too; otherwise those after them would shift.
      x += (float(g.x_advance) + t) * k;
    }
  }
  ImGui::EndChild();
}

float text_mode_least_width(AppState& s) {
  const LoadedFont& font = *doc(s).preview.preview_font;
  PreviewPaintState& ps = s.preview_paint;
  const auto features = preview_feature_settings(s);
  const auto location = preview_axis_settings(s);
  const float size = std::clamp(s.settings.preview_size, 8.0f, 400.0f);
  const float t = s.preview_options.tracking;
  const TextDirection setting = s.preview_options.direction;
  const std::string& text = preview_text(s);
  // Zero takes the place of the wrap width, so a change of the view's width does not cause a new
  // measurement.
  const std::string key = preview_layout_key(doc(s).preview.preview_generation, 0, size, t, features, location, setting, text);
  if (key != ps.widest_word_key) {
    // Wrapped at no width, every word stands on its own line.
    ps.widest_word = layout_text_mode(font, text, 0, size, t, features, location, setting).widest;
    ps.widest_word_key = key;
  }
  // Only the width of the pair is used, so a line count of 0 does no harm. The scroll bar is added
  // because the text mode takes it off before wrapping.
  return text_mode_content_size(ps.widest_word, 0, size).first + ImGui::GetStyle().ScrollbarSize;
}

void paint_waterfall(AppState& s, Rect area) {
  const LoadedFont& font = *doc(s).preview.preview_font;
  PreviewPaintState& ps = s.preview_paint;
  // Needs a font with at least one axis: the first range is taken without a test.
  const AxisRange& axis = font.axis_ranges.front();
  const auto features = preview_feature_settings(s);
  const auto location = preview_axis_settings(s);
  const float size = std::clamp(s.settings.preview_size, 8.0f, 400.0f);
  const float k = float(size / font.units_per_em), h = 1.3f * size;
  const float t = s.preview_options.tracking;
  const TextDirection setting = s.preview_options.direction;
  const std::string first(first_text_line(preview_text(s)));
  const float W = waterfall_wrap_width(area.width() - ImGui::GetStyle().ScrollbarSize);
  const std::string key = preview_layout_key(doc(s).preview.preview_generation, W, size, t, features, location, setting, first);
  // Computed on every frame, as the painting below needs each step's location even when the shaped
  // lines are reused.
  const auto steps = waterfall_locations(location, axis.tag, axis.minimum, axis.maximum);
  if (key != ps.waterfall_key) {
    const TextDirection direction = text_direction(first, setting);
    // A word is as wide as its widest step, so that every step breaks alike.
    const MeasureWord measure = [&](std::string_view word) {
      float widest = 0;
      for (const auto& at : steps)
        widest = std::max(widest,
                          shaped_width(shape_paragraph(font, word, features, at, std::nullopt, direction_code(direction)).glyphs, t, k));
      return widest;
    };
    // Keeps what fits on one row and drops the rest of the line. Breaking at the widest measure
    // lets the same words stand at every step.
    ps.waterfall_line = {wrap_line(first, W, measure(" "), measure).front(), direction};
    ps.waterfall_shaped.clear();
    // One shaped line per step, in step order; the painting loop uses the same number for both
    // lists.
    for (const auto& at : steps)
      ps.waterfall_shaped.push_back(
          shape_paragraph(font, ps.waterfall_line.text, features, at, std::nullopt, direction_code(direction)));
    ps.waterfall_key = key;
  }
  const ScrollRegion r = begin_scroll_area("preview-waterfall", area, 400, 7 * h + 80, true);
  // The cache is tied to the preview's own location although the shapes are made at the steps.
  // That is enough, because the steps are derived from that location and the step number is part
  // of each glyph's key.
  PreviewShapeCache& shapes = current_shapes(s, location);
  CanvasPainter painter(ImGui::GetWindowDrawList(), r.visible);
  for (int n = 0; n < kWaterfallSteps; ++n) {
    const float baseline = r.origin.y + 40 + 0.85f * size + float(n) * h;
    if (!line_visible(r.visible, baseline, size)) continue;
    const std::string label = waterfall_label(waterfall_value(n, axis.minimum, axis.maximum));
    const Point2 label_size = text_size(monospace(10), label);
    paint_text(ImGui::GetWindowDrawList(), monospace(10), {r.origin.x + 16, baseline - label_size.y}, s.palette.text_muted,
               label, label_size);
    const ShapedParagraph& line = ps.waterfall_shaped[size_t(n)];
    const float width = shaped_width(line.glyphs, t, k);
    // The left margin is 70 px instead of the text mode's 40, leaving room for the axis value
    // drawn at 16.
    float x = preview_line_start(r.origin.x, r.available_width, 70, 40, width, line.rtl);
    for (const ShapedGlyph& g : line.glyphs) {
      const float gx = x + float(g.x_offset) * k;
      if (gx < r.visible.max.x + size && gx > r.visible.min.x - 2 * size) {
        const SharedColourFill fill = cached_shapes(shapes.waterfall, std::pair(g.glyph_id, n), shapes, font,
                                                    g.glyph_id, steps[size_t(n)], k, fmt::format("cascade {}", n));
        paint_shapes(painter, *fill, gx, baseline - float(g.y_offset) * k, k, s.palette.text_strong);
      }
      x += (float(g.x_advance) + t) * k;
    }
  }
  ImGui::EndChild();
}

namespace {

struct SheetColours {
  Rgba page, ink, muted, rule;
};

// With paper off the sheet follows the interface palette; otherwise its colours are fixed and stay
// the same in every theme.
SheetColours sheet_colours(const AppState& s) {
  if (s.preview_options.paper_off)
    return {s.palette.paper, s.palette.text_strong, s.palette.text_muted, s.palette.border};
  return {{245, 242, 235, 255}, {22, 22, 22, 255}, {124, 120, 112, 255}, {217, 212, 201, 255}};
}

// A family that is neither of the two fixed-width ones falls back to the proportional font.
FontId sheet_font(const SheetText& t) {
  if (t.family == "mono-bold") return mono_bold(t.size);
  if (t.family == "monospace") return monospace(t.size);
  return proportional(t.size);
}

}  // namespace

// The reference points into the state and is overwritten by the next rebuild, so it should not be
// kept across frames.
const SpecimenSheet& current_specimen_sheet(AppState& s, float available) {
  PreviewPaintState& ps = s.preview_paint;
  const LoadedFont& font = *doc(s).preview.preview_font;
  const auto features = preview_feature_settings(s);
  const auto location = preview_axis_settings(s);
  const bool en = s.lang == Lang::En;
  const float width = sheet_page_width(available);
  // The edit generation is part of the key because the sheet reads the document's font besides the
  // compiled one, and the language because it selects the test sentences. The palette is absent:
  // colours are chosen while painting, so a change of theme needs no new layout.
  const std::string key = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", doc(s).preview.cache_epoch, s.edit_generation, width,
                                      s.preview_options.tracking, printed_features(features),
                                      printed_location(location), en, doc(s).current_master, doc(s).font.get() != nullptr);
  if (key == ps.sheet_key) return ps.sheet;
  SheetInputs in;
  in.font = doc(s).font.get();
  // The caption names the style the sheet is set in: the named instance at the
  // preview's location, else the current master.
  if (doc(s).font) {
    // The first matching instance wins over the master. If neither is found the style name keeps
    // its default.
    const auto& instances = doc(s).font->instances;
    const auto named = std::find_if(instances.begin(), instances.end(), [&](const Instance& i) {
      return instance_matches(i.location, doc(s).preview.axis_values);
    });
    if (named != instances.end()) in.style_name = named->name;
    else if (const Master* m = master_by_id(*doc(s).font, doc(s).current_master)) in.style_name = m->name;
  }
  // Features and location are copied into the callable but the font is only referenced, so it must
  // not be called after that font is replaced.
  in.shape = [&font, features, location](std::string_view text) { return shape_run(font, text, features, location); };
  in.tracking = s.preview_options.tracking;
  in.units_per_em = float(font.units_per_em);
  in.available_width = available;
  in.lang = s.lang;
  for (const TestSentence& row : kTestSentences)
    in.sentences.push_back({std::string(row.label.in(s.lang)), std::string(row.sentence.in(s.lang))});
  ps.sheet = build_specimen_sheet(in);
  ps.sheet_key = key;
  return ps.sheet;
}

std::optional<Rect> paint_specimen_sheet(AppState& s, Rect area) {
  const LoadedFont& font = *doc(s).preview.preview_font;
  const float available = std::max(area.width() - ImGui::GetStyle().ScrollbarSize, 1.0f);
  // Laid out before the scroll area is opened, which needs the sheet's height.
  const SpecimenSheet& sheet = current_specimen_sheet(s, available);
  const auto location = preview_axis_settings(s);
  const SheetColours colours = sheet_colours(s);
  const ScrollRegion r = begin_scroll_area("preview-sheet", area, sheet.width, sheet.height, false);
  PreviewShapeCache& shapes = current_shapes(s, location);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  CanvasPainter painter(dl, r.visible);
  const float left = r.origin.x + sheet_page_left(r.available_width, sheet.width);
  const float top = r.origin.y;
  painter.filled_rect({{left, top}, {left + sheet.width, top + sheet.height}}, colours.page);
  // Read while the child is open, so the returned rectangle covers only the part of the page that
  // really shows.
  const ImVec2 clip_min = dl->GetClipRectMin(), clip_max = dl->GetClipRectMax();
  Rect shown{{std::max(left, clip_min.x), std::max(top, clip_min.y)},
             {std::min(left + sheet.width, clip_max.x), std::min(top + sheet.height, clip_max.y)}};
  const float upm = float(font.units_per_em);
  for (const SheetItem& item : sheet.items) {
    if (const auto* g = std::get_if<SheetGlyph>(&item)) {
      const float y = top + g->y;
      // Skips a glyph whose box, from 1.2 sizes above the baseline to 0.6 below it, lies outside
      // the visible area.
      if (y - 1.2f * g->size > r.visible.max.y || y + 0.6f * g->size < r.visible.min.y) continue;
      const float scale = g->size / upm;
      // The fraction is dropped, so sizes 24.2 and 24.7 share one shape, each drawn at its own
      // scale. The clamp comes first because converting a negative or too large float to an
      // unsigned integer is undefined.
      const uint32_t whole = uint32_t(std::clamp(g->size, 0.0f, 65535.0f));
      const SharedColourFill fill = cached_shapes(shapes.sheet, std::pair(g->glyph_id, whole), shapes, font,
                                                  g->glyph_id, location, scale, "planche");
      paint_shapes(painter, *fill, left + g->x, y, scale, colours.ink);
    } else if (const auto* t = std::get_if<SheetText>(&item)) {
      const float y = top + t->y;
      if (y > r.visible.max.y || y + 2 * t->size < r.visible.min.y) continue;
      paint_text(dl, sheet_font(*t), {left + t->x, y}, t->muted ? colours.muted : colours.ink, t->text);
    } else if (const auto* rule = std::get_if<SheetRule>(&item)) {
      const float y = top + rule->y;
      if (y < r.visible.min.y || y > r.visible.max.y) continue;
      painter.line({left + kSheetMargin, y}, {left + sheet.width - kSheetMargin, y}, {1, colours.rule});
    }
  }
  ImGui::EndChild();
  // A page scrolled or clipped out of sight gives no rectangle instead of an inverted one.
  if (shown.empty()) return std::nullopt;
  return shown;
}

}  // namespace ui

namespace {

// Glyphs are joined by spaces; an id beyond the name table, or one with an empty name, is written
// like "gid12".
std::string glyph_names_of(const LoadedFont& font, const ShapedParagraph& line) {
  std::string out;
  for (const ShapedGlyph& g : line.glyphs) {
    if (!out.empty()) out += ' ';
    out += g.glyph_id < font.glyph_names.size() && !font.glyph_names[g.glyph_id].empty()
               ? font.glyph_names[g.glyph_id]
               : fmt::format("gid{}", g.glyph_id);
  }
  return out;
}

}  // namespace

// Reads the layouts the painters left in the state and makes none itself, so its lines describe
// the last painted frame. It is empty outside the preview or without a font.
std::vector<std::string> preview_report_lines(const AppState& s) {
  std::vector<std::string> out;
  if (doc(s).view != View::Preview || !doc(s).preview.preview_font) return out;
  const LoadedFont& font = *doc(s).preview.preview_font;
  const PreviewOptions& o = s.preview_options;
  const PreviewPaintState& ps = s.preview_paint;
  // The option can stay on when the font has no axis; the text mode is then what gets reported.
  // The specimen sheet takes precedence over both.
  const bool waterfall = o.waterfall && !font.axis_ranges.empty();
  const Lang l = s.lang;
  const char* mode = o.specimen_sheet ? tr(l, "spécimen", "specimen") : waterfall ? tr(l, "cascade", "waterfall") : tr(l, "texte", "text");
  out.push_back(fmt::format(fmt::runtime(tr(l, "aperçu mode {} corps {} interlettrage {} direction {}",
                                            "preview mode {} size {} tracking {} direction {}")),
                            mode, std::clamp(s.settings.preview_size, 8.0f, 400.0f), o.tracking, direction_name(o.direction)));
  out.push_back(fmt::format("{} {}", tr(l, "aperçu position", "preview location"), printed_location(preview_axis_settings(s))));
  if (o.specimen_sheet) {
    if (ps.sheet.sample) out.push_back(fmt::format("{} {}", tr(l, "aperçu échantillon", "preview sample"), ps.sheet.sample->name(l)));
    out.push_back(fmt::format(fmt::runtime(tr(l, "aperçu spécimen page {} éléments {}", "preview specimen page {} items {}")),
                              ps.sheet.width, ps.sheet.items.size()));
  } else if (waterfall) {
    const AxisRange& axis = font.axis_ranges.front();
    std::string labels;
    for (int n = 0; n < kWaterfallSteps; ++n) labels += " " + waterfall_label(waterfall_value(n, axis.minimum, axis.maximum));
    out.push_back(fmt::format("{} {}{}", tr(l, "aperçu cascade", "preview waterfall"), axis.tag, labels));
    // The line as the preview's own position sets it.
    auto at = std::find_if(doc(s).preview.axis_values.begin(), doc(s).preview.axis_values.end(),
                           [&](const auto& e) { return e.first == axis.tag; });
    // Finds the step closest to the current axis value. The comparison is strict, so between steps
    // at 400 and 500 a value of 450 keeps the earlier one. Without an entry for the axis the first
    // step is used.
    size_t step = 0;
    if (at != doc(s).preview.axis_values.end())
      for (int n = 0; n < kWaterfallSteps; ++n)
        if (std::abs(waterfall_value(n, axis.minimum, axis.maximum) - at->second) <
            std::abs(waterfall_value(int(step), axis.minimum, axis.maximum) - at->second))
          step = size_t(n);
    // Before the waterfall has been painted there are no shaped lines, and this one is left out.
    if (step < ps.waterfall_shaped.size())
      out.push_back(fmt::format(fmt::runtime(tr(l, "aperçu ligne {} : {}", "preview line {}: {}")), 1,
                                glyph_names_of(font, ps.waterfall_shaped[step])));
  } else {
    for (size_t i = 0; i < ps.shaped_lines.size(); ++i)
      out.push_back(fmt::format(fmt::runtime(tr(l, "aperçu ligne {} : {}", "preview line {}: {}")), i + 1,
                                glyph_names_of(font, ps.shaped_lines[i])));
  }
  return out;
}

}  // namespace quillora
