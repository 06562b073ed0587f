/*
 * Turns a frame's text into positioned glyphs and, in a second step, into one outline path. The
 * layout picks the face and axis location, derives scale, leading and tracking, then handles the
 * text paragraph by paragraph: shape, break into spans, align, place. A running baseline carries
 * the vertical position across paragraphs, and the first line that would pass the frame's bottom
 * ends the layout with the overflow flag set. Glyph ids mean something only for the face they were
 * shaped with, so the outline step needs that same face and location.
 */
#include "core/poster/text_frame_layout.h"

#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/poster/caption_faces.h"
#include "core/poster/poster_geometry.h"

namespace quillora {

namespace {

// A glyph breaks lines when it stands for an ASCII space of the paragraph.
bool is_space(const ShapedGlyph& g, std::string_view paragraph) {
  // The cluster serves as a byte index into the paragraph, so the glyphs must come from shaping
  // that same string. An index past the end counts as no space.
  return g.cluster < paragraph.size() && paragraph[g.cluster] == ' ';
}

// Glyph indices into one paragraph. `next` is `end` plus one when the break swallows a space, and
// equal to `end` when a word is split or the glyphs run out.
struct LineSpan {
  std::size_t begin = 0;
  std::size_t end = 0;   // one past the line's last glyph
  std::size_t next = 0;  // where the next line starts
};

// Greedy breaking from glyph a: a space that overflows ends the line before
// itself; another glyph that overflows goes back to the last space, or breaks
// the word when there is none. The first glyph always stays.
LineSpan break_line(const std::vector<ShapedGlyph>& glyphs, const std::vector<bool>& spaces, std::size_t a,
                    double tracking, double s, double limit) {
  double width = 0;
  std::optional<std::size_t> last_space;
  for (std::size_t k = a; k < glyphs.size(); ++k) {
    width += (glyphs[k].x_advance + tracking) * s;
    if (k == a) {
      // A space that opens the line is remembered, but the test against `a` below refuses to break
      // there, since that would give an empty line.
      if (spaces[k]) last_space = k;
      continue;
    }
    if (spaces[k]) {
      if (width > limit) return {a, k, k + 1};
      last_space = k;
    } else if (width > limit) {
      // With five glyphs "ab cd", each 10 wide, and a limit of 35, the width reaches 40 at c. The
      // last space is glyph 2, so the line is glyphs 0 to 1 and the next one starts at glyph 3.
      if (last_space && *last_space > a) return {a, *last_space, *last_space + 1};
      return {a, k, k};
    }
  }
  return {a, glyphs.size(), glyphs.size()};
}

}  // namespace

// Since shape_run returns no glyphs, layout_text_frame treats each paragraph as empty: it yields
// baselines and an overflow flag but nothing to draw.
ShapingFont glyphless_font() {
  ShapingFont font;
  font.units_per_em = [] { return 1000.0; };
  font.extents = [] { return std::pair<double, double>(800, -200); };
  font.shape_run = [](std::string_view, const std::vector<FeatureSetting>&, const std::vector<AxisSetting>&) {
    return std::vector<ShapedGlyph>{};
  };
  font.glyph_path = [](std::uint32_t, const std::vector<AxisSetting>&) { return Path{}; };
  font.supports_char = [](char32_t, const std::vector<AxisSetting>&) { return false; };
  return font;
}

// The result may refer to the `font` argument itself, so it must not outlive the caller's font.
const ShapingFont& text_frame_face(const TextFrame& frame, const ShapingFont& font) {
  if (frame.face == Face::Font) return font;
  const ShapingFont* caption = caption_face(frame.face == Face::Label ? CaptionStyle::Regular : CaptionStyle::Bold);
  return caption ? *caption : font;
}

std::vector<AxisSetting> text_frame_location(const TextFrame& frame) {
  std::vector<AxisSetting> location;
  if (frame.face != Face::Font) return location;
  for (const auto& [tag, value] : frame.vars) location.push_back({tag, value});
  return location;
}

TextLayout layout_text_frame(const TextFrame& frame, const Poster& poster, const ShapingFont& font) {
  const ShapingFont& face = text_frame_face(frame, font);
  const std::vector<AxisSetting> location = text_frame_location(frame);
  std::vector<FeatureSetting> features;
  // "-tag" turns off a feature the shaper applies by default.
  for (const std::string& tag : frame.features)
    features.push_back(tag.starts_with('-') ? FeatureSetting{tag.substr(1), false} : FeatureSetting{tag, true});

  const double units = face.units_per_em();
  // A unit count below 1, or NaN, becomes 1, which keeps the division for the scale away from
  // zero.
  const double upm = units >= 1 ? units : 1;
  const double s = frame.size * kMmPerPoint / upm;
  const auto [asc, desc] = face.extents();
  const bool grid_leading = !(frame.leading > 0) && poster.grid.baseline > 0;
  // The frame's own leading wins, then the grid step, then 1.25 times the size: a 12 pt frame with
  // neither gets 15 pt.
  const double leading_pt =
      frame.leading > 0 ? frame.leading : poster.grid.baseline > 0 ? poster.grid.baseline : 1.25 * frame.size;
  const double leading = leading_pt * kMmPerPoint;
  // Tracking is given in thousandths of an em and converted to font units, so it can be added to
  // an advance before scaling: 50 at 2000 units per em is 100 units.
  const double tracking = upm * frame.tracking / 1000;

  double baseline = frame.y + asc * s;
  // Only the first baseline is snapped. The later ones add the leading, which in this case is the
  // grid step itself. Without a grid line the ascender position stands.
  if (grid_leading)
    if (auto line = next_grid_baseline(poster, baseline - leading / 2)) baseline = *line;

  const double bottom = frame.y + frame.h;
  // The small allowance keeps rounding in the summed advances from breaking a line that exactly
  // fills the frame.
  const double limit = frame.w + 0.000001;
  TextLayout layout;
  const std::string_view text = frame.text;
  std::size_t start = 0;
  while (true) {
    const std::size_t feed = text.find('\n', start);
    const std::string_view paragraph = text.substr(start, feed == std::string_view::npos ? text.npos : feed - start);
    const std::vector<ShapedGlyph> glyphs = face.shape_run(paragraph, features, location);
    if (glyphs.empty()) {
      // `desc` is negative below the baseline, so subtracting it gives the lower edge of the line.
      // Lines already placed are kept on overflow.
      if (baseline - desc * s > bottom) {
        layout.overflow = true;
        return layout;
      }
      // An empty paragraph still takes one line of height and is recorded without glyphs.
      layout.lines.push_back({{}, baseline});
      baseline += leading;
    } else {
      std::vector<bool> spaces(glyphs.size());
      for (std::size_t i = 0; i < glyphs.size(); ++i) spaces[i] = is_space(glyphs[i], paragraph);
      for (std::size_t a = 0; a < glyphs.size();) {
        const LineSpan span = break_line(glyphs, spaces, a, tracking, s, limit);
        if (baseline - desc * s > bottom + 0.000001) {
          layout.overflow = true;
          return layout;
        }
        std::size_t kept_end = span.end;
        // One trailing space is dropped, so it neither shifts centred or right-aligned text nor
        // takes a share of the justification.
        if (kept_end > span.begin && spaces[kept_end - 1]) --kept_end;
        double natural = 0;
        std::size_t space_count = 0;
        for (std::size_t k = span.begin; k < kept_end; ++k) {
          natural += (glyphs[k].x_advance + tracking) * s;
          if (spaces[k]) ++space_count;
        }
        double pen = frame.x;
        double extra = 0;
        switch (frame.align) {
          case Align::Left: break;
          case Align::Center: pen += (frame.w - natural) * 0.5; break;
          case Align::Right: pen += frame.w - natural; break;
          case Align::Justify:
            // A line that runs to the paragraph's last glyph keeps its natural spacing. Otherwise
            // the slack is shared among the spaces: 100 wide, 88 natural and 4 spaces add 3 to
            // each.
            if (space_count > 0 && span.end != glyphs.size()) extra = (frame.w - natural) / double(space_count);
            break;
          case Align::JustifyAll:
            if (space_count > 0) extra = (frame.w - natural) / double(space_count);
            break;
        }
        LaidOutLine line{{}, baseline};
        line.glyphs.reserve(kept_end - span.begin);
        for (std::size_t k = span.begin; k < kept_end; ++k) {
          const ShapedGlyph& g = glyphs[k];
          line.glyphs.push_back({pen + g.x_offset * s, baseline - g.y_offset * s, s, g.glyph_id});
          pen += (g.x_advance + tracking) * s + (spaces[k] ? extra : 0);
        }
        layout.lines.push_back(std::move(line));
        baseline += leading;
        // break_line returns a `next` beyond `a`, even when a single glyph is wider than the
        // frame, so this loop ends.
        a = span.next;
      }
    }
    if (feed == std::string_view::npos) break;
    // After a final line feed, `start` equals the text length and one more empty paragraph is laid
    // out.
    start = feed + 1;
  }
  return layout;
}

Path text_layout_outline(const TextLayout& layout, const ShapingFont& font, const std::vector<AxisSetting>& location) {
  // A glyph's outline is fetched once however often the text uses it.
  std::unordered_map<std::uint32_t, Path> outlines;
  Path path;
  for (const LaidOutLine& line : layout.lines) {
    for (const PlacedGlyph& g : line.glyphs) {
      auto it = outlines.find(g.glyph);
      // The glyph id alone is enough as a key because font and location stay the same for the
      // whole call.
      if (it == outlines.end()) it = outlines.emplace(g.glyph, font.glyph_path(g.glyph, location)).first;
      // The negative vertical scale turns the font's upward y axis into the page's downward one.
      append_path(path, it->second, Affine{g.scale, 0, 0, -g.scale, g.x, g.y});
    }
  }
  return path;
}

}  // namespace quillora
