/*
 * Shows the sample text as rasters at several pixel sizes, unhinted and hinted, one font pixel to
 * one physical pixel. A call to the panel first advances the background hinting job, then brings
 * the layout up to date, then draws a row for each size and pass. All three steps share the state
 * in ScreenRenderingState: the job, the measured widths, the last layout and the raster cache. The
 * preview generation ties them together, so that a rebuilt font replaces what was made from the
 * previous one.
 */
#include "app/ui/preview/screen_rendering.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "app/shell/app_state.h"
#include "app/shell/lang_text.h"
#include "app/jobs/background_jobs.h"
#include "app/ui/widgets.h"
#include "core/binary/glyph_raster.h"
#include "core/preview/waterfall.h"

namespace quillora {

// Keeps at most the first 12 lines, with line feeds between them. A final line feed adds no empty
// line: "a\n" gives "a", because the loop ends once the text is used up.
std::string screen_text(std::string_view text) {
  std::string out;
  size_t lines = 0, i = 0;
  while (i < text.size() && lines < 12) {
    size_t end = text.find('\n', i);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(i, end - i);
    // A carriage return is dropped only where a line feed follows it; at the end of a last line
    // without one it stays.
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lines > 0) out += '\n';
    out += line;
    ++lines;
    i = last ? text.size() : end + 1;
  }
  return out;
}

// Reads the runs of digits as sizes and takes whatever else stands between them as a separator, up
// to 8 sizes from 4 to 96. "9, 11, 200, 11" gives 9 and 11: 200 is out of range and leaves
// `previous` at 11, so the second 11 counts as a repeat. "9 11 9" keeps all three, since only a
// repeat of the last accepted size is dropped.
std::vector<uint32_t> screen_sizes(std::string_view text) {
  std::vector<uint32_t> out;
  std::optional<uint32_t> previous;
  size_t i = 0;
  while (i < text.size() && out.size() < 8) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + j, v);
    // A number too large for 32 bits fails here through `ec`, and its whole run of digits is
    // skipped.
    if (ec == std::errc() && end == text.data() + j && v >= 4 && v <= 96) {
      if (previous != v) out.push_back(v);
      previous = v;
    }
    i = j;
  }
  // The result is never empty, which screen_layout_step relies on when it takes the first layout.
  if (out.empty()) out = {9, 11, 13, 16};
  return out;
}

// The 32 points are the side margins that screen_rendering_panel leaves around its child window.
// The floor of 60 keeps the column positive in a very narrow panel.
float screen_column_width(float available) { return std::max(available - 32 - 16, 60.0f); }

namespace {

constexpr double kCopyGap = 16;  // between the black and the grey copy

// The widest raster, in physical pixels, a pane that many points wide holds:
// with more than one pixel per point, the copy enlarged four times below it
// sets the bound.
double screen_raster_room(double pane, float ppp) { return ppp > 1 ? pane * ppp / 4 : pane * ppp; }

// The text width left in such a raster once its margins (a size each side)
// are off, less a little for the advances rounded by hinting.
double screen_text_room(double pane, float ppp, uint32_t size) { return (screen_raster_room(pane, ppp) - 2.0 * size - 2) * 0.96; }

}  // namespace

// The copies go side by side when half the column still holds eight sizes of text. With a column
// of 400 at one pixel per point, each pane is 192: size 16 leaves (192 - 34) * 0.96 = 151.68,
// above 128, and fits. At two pixels per point the enlarged copy cuts the raster to 96 pixels,
// leaving 59.52, and the copies are stacked.
bool screen_copies_side_by_side(float column, float ppp, uint32_t size) {
  return screen_text_room((double(column) - kCopyGap) / 2, ppp, size) >= 8.0 * size;
}

// The width is in physical pixels, not points. The floor of two sizes keeps it positive where the
// margins alone would use up the pane.
double screen_wrap_width(float column, float ppp, uint32_t size) {
  const double pane = screen_copies_side_by_side(column, ppp, size) ? (double(column) - kCopyGap) / 2 : column;
  return std::max(screen_text_room(pane, ppp, size), 2.0 * size);
}

// The text comes last, so bars inside it cannot shift the fields before it. The pixel size and the
// pass are not part of this key; raster_for puts them in front.
std::string screen_cache_key(uint64_t generation, std::string_view location, const std::vector<std::string>& features,
                             float tracking, TextDirection direction, float column, std::string_view text) {
  std::string tags;
  for (const std::string& f : features) tags += (tags.empty() ? "" : ",") + f;
  const char* dir = direction == TextDirection::Ltr ? "ltr" : direction == TextDirection::Rtl ? "rtl" : "auto";
  return fmt::format("{}|{}|{}|{}|{}|{}|{}", generation, location, tags, tracking, dir, column, text);
}

AutohinterLookup::AutohinterLookup(std::function<std::optional<std::filesystem::path>()> find)
    : find_(find ? std::move(find) : [] { return find_ttfautohint(); }) {}

// `found_` holds the outcome of the search, itself optional, so a search that found nothing is
// remembered too and is not repeated.
const std::optional<std::filesystem::path>& AutohinterLookup::program() {
  if (!found_) found_ = find_();
  return *found_;
}

// Meant to be called again and again: it collects a finished result, then starts a worker if the
// font of this generation has none. One job runs at a time, so a font rebuilt meanwhile waits for
// the running job to end. Without a font a result is still collected, but nothing is started.
void hint_job_step(HintJob& job, AutohinterLookup& lookup, std::optional<ByteView> font, uint64_t generation,
                   Lang lang, std::chrono::milliseconds limit) {
  if (job.running) {
    auto got = job.running->try_receive();
    if (got.value) {
      job.result_ready = true;
      // The result belongs to the generation the worker was started for, which may be older than
      // the one passed in. If so, the test below finds it outdated and starts a new job.
      job.result_generation = job.running_generation;
      if (*got.value) {
        job.hinted = std::move(**got.value);
        job.error.reset();
      } else {
        // A failure also counts as a ready result, so the same font is not hinted again on the
        // next call.
        job.hinted.reset();
        job.error = got.value->error();
      }
    }
    // Any status but Empty ends the job, with or without a value, which frees the slot for the
    // next one.
    if (got.status != ReceiveStatus::Empty) {
      job.running.reset();
      job.worker.reset();
    }
  }
  if (!font || job.running || (job.result_ready && job.result_generation == generation)) return;
  const auto& program = lookup.program();
  if (!program) return;
  // The worker runs exactly the program found, so what the panel was told
  // about the autohinter is what runs.
  AutohintRun run{.search = AutohinterSearch{.program_folder = std::nullopt, .path_env = "", .fixed = {*program}},
                  .time_limit = limit, .lang = lang};
  auto [sender, receiver] = make_channel<Result<Bytes>>();
  // The worker gets its own copy of the bytes, because the view points into a font that a rebuild
  // can replace while the worker runs.
  job.worker = HintWorker::start(Bytes(font->begin(), font->end()), std::move(sender), std::move(run));
  // With no worker started, `running` stays empty and the next call tries again.
  if (!job.worker) return;
  job.running = std::move(receiver);
  job.running_generation = generation;
}

namespace {

std::vector<std::string> enabled_tags(const std::vector<FeatureSetting>& features) {
  std::vector<std::string> tags;
  for (const FeatureSetting& f : features)
    if (f.enabled) tags.push_back(f.tag);
  return tags;
}

int shaping_direction(TextDirection d) { return d == TextDirection::Ltr ? 1 : d == TextDirection::Rtl ? 2 : 0; }

// Glyph 0, which stands for a missing character, does not count: a text made only of such glyphs
// is reported as having nothing to draw. The search stops at the first outline found.
bool has_outline(const LoadedFont& font, const std::vector<ShapedParagraph>& shaped,
                 const std::vector<AxisSetting>& location) {
  for (const ShapedParagraph& p : shaped)
    for (const ShapedGlyph& g : p.glyphs)
      if (g.glyph_id != 0 && !compiled_glyph_path(font, g.glyph_id, location).empty()) return true;
  return false;
}

}  // namespace

// Gives the width in font units: the advances of the shaped glyphs, with the tracking added after
// each glyph, the last included. The text is shaped as a whole, so kerning and ligatures within it
// count.
double measure_text_width(ScreenRenderingState& st, const ScreenInputs& in, std::string_view text) {
  if (!in.font) return 0;
  const std::string key = fmt::format("{}|{}|{}|{}|{}", in.generation, printed_location(in.location),
                                      printed_features(in.features), in.tracking, int(in.direction));
  // The stored widths hold for one font, location, feature set, tracking and direction; a change
  // to one of them empties the table.
  if (key != st.widths_key) {
    st.widths.clear();
    st.widths_key = key;
  }
  if (const auto it = st.widths.find(text); it != st.widths.end()) return it->second;
  ++st.measured;
  double width = 0;
  const ShapedParagraph p =
      shape_paragraph(*in.font, text, in.features, in.location, std::nullopt, shaping_direction(in.direction));
  for (const ShapedGlyph& g : p.glyphs) width += g.x_advance + in.tracking;
  st.widths.emplace(std::string(text), width);
  return width;
}

// Returns the stored layout unless something it was made from has changed. The reference points
// into `st`, so the next call that rebuilds the layout changes what it shows.
const ScreenLayout& screen_layout_step(ScreenRenderingState& st, const ScreenInputs& in,
                                       const std::function<void(uint64_t)>& release) {
  // The cache is emptied as a whole, and here rather than in raster_for: the panel has not yet put
  // rasters in the draw list, so no texture is released after being queued for drawing in the same
  // pass.
  if (st.rasters.size() > kRasterCacheBound) {
    for (const auto& entry : st.rasters)
      if (entry.second.texture && release) release(*entry.second.texture);
    st.rasters.clear();
  }
  const std::string text = screen_text(in.text);
  const std::vector<uint32_t> sizes = screen_sizes(in.sizes_text);
  const float column = screen_column_width(in.available);
  const std::string key = screen_cache_key(in.generation, printed_location(in.location), enabled_tags(in.features),
                                           in.tracking, in.direction, column, text);
  // The disabled features shape too, so they take part in what the layout is made from.
  std::string inputs = fmt::format("{}|{}|{}|{}", key, printed_features(in.features), in.pixels_per_point, in.font != nullptr);
  // The sizes decide the layouts, so a change of sizes must rebuild them even though the raster
  // key stays the same.
  for (uint32_t size : sizes) inputs += fmt::format("|{}", size);
  if (inputs == st.layout_inputs) return st.layout;
  ScreenLayout out;
  out.key = key;
  out.column_width = column;
  if (in.font) {
    auto measure = [&st, &in](std::string_view t) { return float(measure_text_width(st, in, t)); };
    const float space = measure(" ");
    const double upm = in.font->units_per_em;
    for (uint32_t size : sizes) {
      // The lines are measured in font units, so the wrap width is converted from pixels: 151.68
      // pixels at size 16 with 1000 units per em is 9480 units.
      const double wrap = screen_wrap_width(column, in.pixels_per_point, size) * upm / size;
      out.layouts.push_back({size, layout_text_lines(text, float(wrap), space, in.direction, measure),
                             screen_copies_side_by_side(column, in.pixels_per_point, size)});
    }
    // The first size's lines are enough here: the shaped text only tells whether there is an
    // outline to draw and which message to show if not. raster_for shapes the lines again for each
    // size it renders.
    for (const PreviewLine& line : out.layouts.front().lines)
      out.shaped.push_back(shape_paragraph(*in.font, line.text, in.features, in.location, std::nullopt,
                                           line.rtl() ? 2 : shaping_direction(in.direction)));
    out.drawable = has_outline(*in.font, out.shaped, in.location);
  }
  st.layout = std::move(out);
  st.layout_inputs = std::move(inputs);
  return st.layout;
}

std::string raster_caption(uint32_t size, bool hinted, Lang lang) {
  const char* pass = hinted ? tr(lang, "avec hinting", "hinted") : tr(lang, "sans hinting", "unhinted");
  return fmt::format("{}\xC2\xA0px \xC2\xB7 {}", size, pass);
}

// A missing program takes precedence over an error; with the program found and no error, the text
// says that hinting is under way.
std::string hinted_status_text(bool found, const std::optional<std::string>& error, Lang lang) {
  if (!found) return tr(lang, "ttfautohint introuvable", "ttfautohint not found");
  return error ? *error : "hinting\xE2\x80\xA6";
}

// Tells apart the two reasons for an empty panel: glyphs that have no outline, and a text that
// shapes to no glyphs at all.
std::string raster_empty_text(const std::vector<ShapedParagraph>& shaped, Lang lang) {
  const bool glyphs = std::any_of(shaped.begin(), shaped.end(), [](const ShapedParagraph& p) { return !p.glyphs.empty(); });
  if (glyphs)
    return tr(lang,
              "Rien à rastériser\xC2\xA0: les glyphes du texte d\xE2\x80\x99"
              "aperçu n\xE2\x80\x99ont pas encore "
              "de contour. Dessinez-les (vue Édition) ou changez le texte.",
              "Nothing to rasterise: the glyphs of the preview text have no outline yet. Draw them (Edit view) or "
              "change the text.");
  return tr(lang,
            "Rien à rastériser\xC2\xA0: le texte d\xE2\x80\x99"
            "aperçu est vide.",
            "Nothing to rasterise: the preview text is empty.");
}

std::string raster_note_text(float ppp, Lang lang) {
  if (ppp > 1)
    return tr(lang,
              "1 pixel de la fonte = 1 pixel physique de l\xE2\x80\x99\xC3\xA9"
              "cran ; dessous, la même trame "
              "\xC3\x97"
              "4.",
              "1 font pixel = 1 physical screen pixel; below, the same raster \xC3\x97"
              "4.");
  return tr(lang,
            "1 pixel de la fonte = 1 pixel de l\xE2\x80\x99\xC3\xA9"
            "cran.",
            "1 font pixel = 1 screen pixel.");
}

std::vector<uint8_t> coverage_pixels(const std::vector<float>& coverage) {
  std::vector<uint8_t> out(coverage.size());
  for (size_t i = 0; i < coverage.size(); ++i) {
    // A value that is not finite becomes 0 before rounding, since clamp lets NaN through and
    // lround has no defined result for it. Otherwise 0.5 gives 127.5, rounded to 128.
    const float c = std::isfinite(coverage[i]) ? std::clamp(coverage[i], 0.0f, 1.0f) : 0.0f;
    out[i] = uint8_t(std::clamp(std::lround(c * 255), 0L, 255L));
  }
  return out;
}

namespace ui {
namespace {

constexpr Rgba kCaptionGrey{96, 96, 96, 255};
constexpr Rgba kStatusGrey{144, 144, 144, 255};
constexpr Rgba kSecondInk{128, 128, 128, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
// The rasters are black and grey ink: they are shown on a light paper, the
// specimen sheet's, in either theme.
constexpr Rgba kPaper{245, 242, 235, 255};

// The caption of a pass, on its own line above the rasters.
void caption_line(std::string_view caption) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  paint_text(ImGui::GetWindowDrawList(), proportional(10), {at.x, at.y + 1}, kCaptionGrey, caption);
  // Text painted on the draw list does not move the cursor, so this takes up the caption's height.
  ImGui::Dummy(ImVec2(1, 14));
}

// The texture so that each of its pixels covers k × k physical pixels, its
// corner on the physical pixel grid.
void pixel_exact_image(uint64_t texture, uint32_t w, uint32_t h, int k, float ppp, Rgba tint) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // One physical pixel more than the image is reserved each way, because rounding the corner below
  // can move it by up to half a pixel.
  ImGui::Dummy(ImVec2((1 + float(k) * w) / ppp, (1 + float(k) * h) / ppp));
  // At two pixels per point, x = 10.3 is physical 20.6, rounded to 21, so the image starts at
  // 10.5. Off the grid, its pixels would be blended with their neighbours on screen.
  const ImVec2 corner(std::round(at.x * ppp) / ppp, std::round(at.y * ppp) / ppp);
  ImGui::GetWindowDrawList()->AddImage(ImTextureID(uintptr_t(texture)), corner,
                                       ImVec2(corner.x + float(k) * w / ppp, corner.y + float(k) * h / ppp),
                                       ImVec2(0, 0), ImVec2(1, 1), packed(tint));
}

// The raster of one pass, rendered and uploaded on a miss.
const RasterEntry& raster_for(AppState& s, const ScreenLayout& layout, const SizeLayout& size, ByteView bytes,
                              bool hinted, const std::vector<AxisSetting>& location,
                              const std::vector<FeatureSetting>& features) {
  ScreenRenderingState& st = s.screen_rendering;
  // The font bytes are not in the key. This holds because raster_rows passes only bytes of the
  // current generation, and the layout key carries that generation.
  const std::string key = fmt::format("{}|{}|{}", size.size, hinted, layout.key);
  if (const auto it = st.rasters.find(key); it != st.rasters.end()) return it->second;
  RasterEntry entry;
  std::vector<std::vector<ShapedGlyph>> lines;
  std::vector<bool> right;
  // `right` runs parallel to `lines`, one flag a line, and must keep the same order and length.
  for (const PreviewLine& line : size.lines) {
    lines.push_back(shape_paragraph(*doc(s).preview.preview_font, line.text, features, location, std::nullopt,
                                    line.rtl() ? 2 : shaping_direction(s.preview_options.direction))
                        .glyphs);
    right.push_back(line.rtl());
  }
  auto raster = render_glyph_raster(bytes, lines, right, float(size.size), location, s.preview_options.tracking, hinted, s.lang);
  if (!raster) {
    // The entry is stored below even after a failure, without a texture. The message is thus set
    // once and the rendering is not tried again while the entry stays cached.
    s.status_text = raster.error();
  } else {
    entry.width = uint32_t(raster->width);
    entry.height = uint32_t(raster->height);
    const std::vector<uint8_t> pixels = coverage_pixels(raster->coverage);
    if (s.gui) entry.texture = s.gui->upload_coverage_texture("raster-" + key, entry.width, entry.height, pixels.data());
  }
  return st.rasters.emplace(key, entry).first->second;
}

void raster_rows(AppState& s, const ScreenLayout& layout, const std::vector<AxisSetting>& location,
                 const std::vector<FeatureSetting>& features, float ppp) {
  ScreenRenderingState& st = s.screen_rendering;
  const HintJob& job = st.job;
  const bool found = st.lookup.program().has_value();
  // The 16 points across are the gap that kCopyGap takes off when the panes are measured; if the
  // two differ, copies judged to fit side by side no longer match the space they take.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(16, 4));
  for (const SizeLayout& size : layout.layouts) {
    for (const bool hinted : {false, true}) {
      const std::string caption = raster_caption(size.size, hinted, s.lang);
      std::optional<ByteView> bytes;
      if (!hinted) bytes = doc(s).preview.preview_font->data();
      else if (job.result_ready && job.result_generation == doc(s).preview.preview_generation && job.hinted)
        bytes = ByteView(*job.hinted);
      caption_line(caption);
      // Only the hinted pass can lack bytes; its caption stays, with the state of the job in place
      // of the raster.
      if (!bytes) {
        coloured_label(proportional(10), kStatusGrey, hinted_status_text(found, job.error, s.lang));
        ImGui::Dummy(ImVec2(0, 2));
        continue;
      }
      const RasterEntry& r = raster_for(s, layout, size, *bytes, hinted, location, features);
      if (r.texture) {
        // The black and the grey copy side by side when both fit the pane,
        // else one above the other; the enlarged copies the same way below.
        for (const int k : {1, 4}) {
          if (k == 4 && ppp <= 1) break;
          // One texture serves both copies, as the tint alone gives the ink.
          pixel_exact_image(*r.texture, r.width, r.height, k, ppp, kBlack);
          if (size.side_by_side) ImGui::SameLine();
          pixel_exact_image(*r.texture, r.width, r.height, k, ppp, kSecondInk);
        }
      }
      ImGui::Dummy(ImVec2(0, 2));
    }
  }
  ImGui::PopStyleVar();
  coloured_label(proportional(10), kStatusGrey, raster_note_text(ppp, s.lang));
}

}  // namespace

void screen_rendering_panel(AppState& s, Rect area) {
  ScreenRenderingState& st = s.screen_rendering;
  const PreviewState& p = doc(s).preview;
  std::optional<ByteView> bytes;
  if (p.preview_font) bytes = p.preview_font->data();
  // This comes before the return below, so that a job still running is collected even while there
  // is no preview font.
  hint_job_step(st.job, st.lookup, bytes, p.preview_generation, s.lang);
  if (!p.preview_font) return;
  ScreenInputs in;
  in.font = &*p.preview_font;
  in.generation = p.preview_generation;
  in.text = s.preview_text_override ? *s.preview_text_override : s.settings.sample;
  in.sizes_text = s.preview_options.raster_sizes;
  in.available = area.width();
  // Later code divides by this scale, so a scale that is not positive is replaced by 1.
  in.pixels_per_point = ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1;
  for (const auto& f : p.features) in.features.push_back({f.first, f.second});
  for (const auto& a : p.axis_values) in.location.push_back({a.first, a.second});
  in.tracking = s.preview_options.tracking;
  in.direction = s.preview_options.direction;
  GuiContext* gui = s.gui;
  const ScreenLayout& layout = screen_layout_step(st, in, [gui](uint64_t t) {
    if (gui) gui->release_texture(t);
  });
  // The paper starts one point in, leaving visible the border line that screen_rendering_side
  // draws along the left edge.
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(area.min.x + 1, area.min.y), ImVec2(area.max.x, area.max.y),
                                            packed(kPaper));
  ImGui::SetCursorScreenPos(ImVec2(area.min.x + 16, area.min.y + 12));
  // ImGui reads a child size of zero or less as relative to the space left, so both sides are kept
  // at 1 or more.
  ImGui::BeginChild("screen-rendering", ImVec2(std::max(area.width() - 32, 1.0f), std::max(area.height() - 24, 1.0f)),
                    false, ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
  if (layout.drawable) raster_rows(s, layout, in.location, in.features, in.pixels_per_point);
  else coloured_label(proportional(10), kCaptionGrey, raster_empty_text(layout.shaped, s.lang));
  ImGui::EndChild();
}

}  // namespace ui
}  // namespace quillora
