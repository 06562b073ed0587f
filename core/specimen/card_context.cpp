#include "core/specimen/card_context.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/poster/caption_faces.h"
#include "core/poster/text_frame_layout.h"
#include "core/unicode/unicode.h"

namespace quillora {

Poster card_template_page() {
  Poster page;
  page.name = "Affiche";
  page.width = 210;
  page.height = 297;
  page.margins = {15, 15, 15, 15};
  page.grid = PageGrid{6, 5, 0, 5, 0, true};
  page.background = {255, 255, 255};
  return page;
}

std::vector<AxisSetting> axis_settings(const std::vector<FrameVar>& location) {
  std::vector<AxisSetting> out;
  out.reserve(location.size());
  for (const auto& [tag, value] : location) out.push_back({tag, value});
  return out;
}

CardContext new_card_font(const LayoutFont& font, const std::vector<FrameVar>& location) {
  CardContext context;
  context.location = axis_settings(location);
  context.font = &font;
  context.page = card_template_page();
  return context;
}

bool font_supports_char(const LayoutFont& font, char32_t c, const std::vector<AxisSetting>& location) {
  std::string text;
  unicode::append_utf8(text, c);
  const std::vector<ShapedGlyph> glyphs = font.shape_run(text, {}, location);
  if (glyphs.empty()) return false;
  for (const ShapedGlyph& g : glyphs)
    if (g.glyph_id == 0) return false;
  if (unicode::is_white_space(c)) return true;
  for (const ShapedGlyph& g : glyphs)
    if (!font.glyph_path(g.glyph_id, location).empty()) return true;
  return false;
}

namespace {

constexpr char32_t kSupportTableEnd = 0x2200;

}  // namespace

bool card_supports(const CardContext& context, char32_t c) {
  signed char* known = nullptr;
  if (c < kSupportTableEnd) {
    if (context.support_table.empty()) context.support_table.assign(kSupportTableEnd, 0);
    known = &context.support_table[c];
    if (*known != 0) return *known == 2;
  } else if (const auto hit = context.support_cache.find(c); hit != context.support_cache.end()) {
    return hit->second;
  }
  const LayoutFont& font = *context.font;
  const bool answer = font.supports_char ? font.supports_char(c, context.location)
                                         : font_supports_char(font, c, context.location);
  if (known)
    *known = answer ? 2 : 1;
  else
    context.support_cache.emplace(c, answer);
  return answer;
}

bool card_supports_all(const CardContext& context, std::string_view text) {
  for (std::size_t i = 0; i < text.size();)
    if (!card_supports(context, unicode::next_utf8_char(text, i))) return false;
  return true;
}

std::string supported_text(const CardContext& context, std::string_view text) {
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = unicode::next_utf8_char(text, i);
    if (!card_supports(context, c)) continue;
    if (unicode::is_white_space(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    unicode::append_utf8(out, c);
  }
  return out;
}

namespace {

char32_t accent_base(char32_t c) {
  static constexpr std::pair<std::u32string_view, char32_t> kBases[] = {
      {U"ÀÁÂÃÄÅ", U'A'}, {U"Ç", U'C'}, {U"ÈÉÊË", U'E'}, {U"ÌÍÎÏ", U'I'},
      {U"Ñ", U'N'},      {U"ÒÓÔÕÖ", U'O'}, {U"ÙÚÛÜ", U'U'}, {U"Ý", U'Y'}};
  for (const auto& [accented, base] : kBases)
    if (accented.find(c) != std::u32string_view::npos) return base;
  return 0;
}

}  // namespace

std::optional<std::string> fallback_text(const CardContext& context, std::string_view text) {
  std::string out;
  const std::string upper = unicode::to_upper_text(text);
  for (std::size_t i = 0; i < upper.size();) {
    const char32_t c = unicode::next_utf8_char(upper, i);
    if (card_supports(context, c)) {
      unicode::append_utf8(out, c);
      continue;
    }
    const char32_t base = c < 0x80 ? 0 : accent_base(c);
    if (base == 0 || !card_supports(context, base)) return std::nullopt;
    unicode::append_utf8(out, base);
  }
  return out;
}

std::string format_measure(const CardContext& context, double value) {
  if (!std::isfinite(value)) value = 0;
  const double r = std::round(value);
  std::string text;
  if (std::fabs(value - r) < 0.05) {
    text = fmt::format("{}", static_cast<long long>(r));
  } else {
    text = fmt::format("{:.1f}", value);
    if (text == "-0.0") text = "0";
  }
  if (!context.facts.english) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

const LayoutFont& card_face_font(const LayoutFont& font, Face face) {
  if (face == Face::Font) return font;
  const LayoutFont* caption = caption_face(face == Face::LabelBold ? CaptionStyle::Bold : CaptionStyle::Regular);
  return caption ? *caption : font;
}

namespace {

double units_per_em_of(const LayoutFont& font) {
  const double upm = font.units_per_em();
  return std::isfinite(upm) ? std::max(upm, 1.0) : 1.0;
}

double effective_size(Face face, double size) { return face == Face::Font ? size : size * kCaptionScale; }

}  // namespace

double text_advance_units(const CardContext& context, Face face, std::string_view text) {
  if (text.empty()) return 0;
  auto& cache = context.advance_cache[static_cast<int>(face) % 3];
  if (const auto hit = cache.find(text); hit != cache.end()) return hit->second;
  const LayoutFont& font = card_face_font(*context.font, face);
  const std::vector<AxisSetting> none;
  double sum = 0;
  const std::vector<FeatureSetting> plain;
  for (const ShapedGlyph& g : font.shape_run(text, face == Face::Font ? context.font_features : plain,
                                             face == Face::Font ? context.location : none))
    sum += g.x_advance;
  cache.emplace(std::string(text), sum);
  return sum;
}

double advance_width_mm(const CardContext& context, Face face, double units, double size) {
  const LayoutFont& font = card_face_font(*context.font, face);
  return finite_or(effective_size(face, size) * units * kPointMm / units_per_em_of(font), 0);
}

double text_width_mm(const CardContext& context, Face face, std::string_view text, double size) {
  if (text.empty()) return 0;
  return advance_width_mm(context, face, text_advance_units(context, face, text), size);
}

std::pair<double, double> face_extents_mm(const LayoutFont& font, Face face, double size) {
  const LayoutFont& used = card_face_font(font, face);
  const double k = effective_size(face, size) * kPointMm / units_per_em_of(used);
  const auto [ascender, descender] = used.extents();
  return {finite_or(ascender * k, 0), finite_or(-descender * k, 0)};
}

TextFrame card_text_frame(const CardContext& context, Face face, double x, double baseline, double width,
                          std::size_t lines, double size, double leading, std::string text, Align align) {
  const auto [ascent, descent] = face_extents_mm(*context.font, face, size);
  const double size_used = effective_size(face, size);
  const double leading_used = leading > 0 ? leading : 1.25 * size_used;
  TextFrame frame;
  frame.x = x;
  frame.y = baseline - ascent;
  frame.w = std::max(width, 0.0);
  frame.h = std::max(ascent + descent + double(lines > 1 ? lines - 1 : 0) * leading_used * kPointMm + 0.05, 0.05);
  frame.text = std::move(text);
  frame.master = context.facts.master_id;
  frame.vars = context.facts.location;
  frame.size = size_used;
  frame.leading = leading_used;
  frame.tracking = 0;
  frame.align = align;
  frame.color = {0x11, 0x11, 0x11};
  frame.face = face;
  if (face == Face::Font) frame.features = frame_feature_strings(context.font_features);
  return frame;
}

std::vector<std::string> frame_feature_strings(const std::vector<FeatureSetting>& features) {
  std::vector<std::string> out;
  for (const FeatureSetting& f : features) out.push_back(f.enabled ? f.tag : "-" + f.tag);
  return out;
}

const std::vector<FeatureSetting>& own_form_features() {
  static const std::vector<FeatureSetting> off{{"calt", false}, {"clig", false}};
  return off;
}

CardContext card_front_context(const CardContext& context) {
  CardContext front = context;
  front.font_features = own_form_features();
  // Widths measured with the font's default features do not hold here.
  front.advance_cache[static_cast<int>(Face::Font) % 3].clear();
  front.last_counted = {};
  return front;
}

std::size_t count_lines(const CardContext& context, Face face, std::string_view text, double width, double size) {
  CardShapedText& last = context.last_counted;
  if (last.face != face || last.text != text) {
    last.face = face;
    last.text = std::string(text);
    last.paragraphs.clear();
  }
  // The face's font, its paragraphs shaped once for the text: the frame is
  // laid out as a `Font` frame in it, which for a caption face (whose frames
  // carry no location) sets the same lines.
  LayoutFont font = card_face_font(*context.font, face);
  const auto shape = font.shape_run;
  font.shape_run = [&last, shape](std::string_view paragraph, const std::vector<FeatureSetting>& features,
                                  const std::vector<AxisSetting>& location) {
    for (const auto& [known, glyphs] : last.paragraphs)
      if (known == paragraph) return glyphs;
    last.paragraphs.emplace_back(std::string(paragraph), shape(paragraph, features, location));
    return last.paragraphs.back().second;
  };
  TextFrame frame;
  frame.x = 0;
  frame.y = 0;
  frame.w = width;
  frame.h = 1'000'000;
  frame.text = std::string(text);
  if (face == Face::Font) frame.vars = context.facts.location, frame.features = frame_feature_strings(context.font_features);
  frame.size = effective_size(face, size);
  frame.leading = 1.2 * frame.size;
  frame.align = Align::Left;
  frame.color = {0x11, 0x11, 0x11};
  frame.face = Face::Font;
  return layout_text_frame(frame, context.page, font).lines.size();
}

TextFrame card_name_footer(const CardContext& context, double right) {
  const CardFacts& facts = context.facts;
  const double s = context.scale;
  std::string text = facts.vendor_id.empty() ? facts.version : facts.vendor_id + " " + facts.version;
  return card_text_frame(context, Face::LabelBold, right - 50 * s, 141.5 * s, 50 * s, 1, 9 * s, 0, std::move(text),
                         Align::Right);
}

BoundedWrap wrap_widths_upto(const std::function<std::optional<double>(std::size_t)>& word_width, double space,
                             double width, std::size_t max_lines) {
  BoundedWrap out;
  std::size_t start = 0;
  std::size_t j = 0;
  double current = 0;
  for (std::optional<double> w = word_width(0); w; w = word_width(++j)) {
    if (j == start) {
      current += *w;
    } else if (current + space + *w > width + 1e-6) {
      out.lines.push_back({start, j, current});
      if (out.lines.size() >= max_lines) {
        out.more = true;
        return out;
      }
      start = j;
      current = *w;
    } else {
      current += space + *w;
    }
  }
  if (start < j) out.lines.push_back({start, j, current});
  return out;
}

ShapeItem card_shape(ShapeKind kind, double x, double y, double w, double h, double stroke_width) {
  ShapeItem shape;
  shape.kind = kind;
  shape.x = x;
  shape.y = y;
  shape.w = w;
  shape.h = h;
  shape.fill = std::nullopt;
  shape.stroke = Rgb{0x11, 0x11, 0x11};
  shape.stroke_width = stroke_width;
  return shape;
}

CardTypeSizes card_type_sizes(bool large) {
  if (large) return {{{8, 6}, {9, 5}, {10, 4}, {12, 4}, {14, 4}}, {16, 20, 24, 30, 36, 48, 64}};
  return {{{6, 6}, {8, 5}, {9, 4}, {10, 4}, {12, 4}}, {14, 16, 20, 24, 28, 36, 48}};
}

Poster card_page(const CardContext& context, std::string_view side) {
  const double s = context.scale;
  Poster page;
  page.name = context.facts.family + " " + context.facts.style + " — " + std::string(side);
  page.width = s > 1 ? 297 : 210;
  page.height = s > 1 ? 210 : 148;
  page.margins = {10 * s, 10 * s, 10 * s, 10 * s};
  page.grid = PageGrid{12, 4 * s, 0, 4 * s, 0, true};
  page.background = {255, 255, 255};
  return page;
}

std::vector<std::string> split_white_space(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (unicode::is_white_space(unicode::next_utf8_char(text, i))) {
      if (!current.empty()) words.push_back(std::move(current));
      current.clear();
    } else {
      current.append(text.substr(at, i - at));
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

std::string trim_white_space(std::string_view text) {
  const std::u32string wide = unicode::utf8_to_utf32(text);
  std::size_t begin = 0, end = wide.size();
  while (begin < end && unicode::is_white_space(wide[begin])) ++begin;
  while (end > begin && unicode::is_white_space(wide[end - 1])) --end;
  return unicode::utf32_to_utf8(std::u32string_view(wide).substr(begin, end - begin));
}

std::string without_spaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

std::string join_non_empty(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

double finite_or(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace quillora
