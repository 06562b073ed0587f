/*
 * Turns text into positioned glyphs with HarfBuzz. Each shaping call ends in shape_into, which
 * fills a per-thread buffer, shapes it and copies the glyphs out; shape_paragraph calls it once
 * for each bidirectional run, the others once for the whole text. A variable font location needs
 * its own HarfBuzz font, made by shaper_at. The operations from text_layout_ops share a
 * LocatedShaper that keeps the last one made, while shape_run and shape_paragraph make a new one
 * on every call with a non-empty location.
 */
#include "core/binary/shaping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/bidi/bidi.h"
#include "core/binary/harfbuzz_shaper.h"
#include "core/unicode/unicode.h"

namespace quillora {

namespace {

// Features the engine switches on by itself where the script needs them:
// asking for them again would apply them outside their positions.
constexpr std::array<const char*, 23> kScriptFeatures = {
    "init", "medi", "fina", "isol", "med2", "fin2", "fin3", "ltra", "ltrm", "rtla", "rtlm", "rphf",
    "pref", "blwf", "abvf", "half", "pstf", "cfar", "vatu", "cjct", "ljmo", "vjmo", "tjmo"};

bool is_script_feature(const std::array<uint8_t, 4>& tag) {
  // Tags are four bytes with no terminator, so exactly four are compared.
  return std::any_of(kScriptFeatures.begin(), kScriptFeatures.end(),
                     [&](const char* f) { return std::memcmp(f, tag.data(), 4) == 0; });
}

hb_tag_t hb_tag_of(const std::array<uint8_t, 4>& t) { return HB_TAG(t[0], t[1], t[2], t[3]); }

std::vector<hb_feature_t> engine_features(const std::vector<FeatureSetting>& settings) {
  std::vector<hb_feature_t> out;
  for (const FeatureSetting& s : settings) {
    const auto tag = axis_setting_tag(s.tag);
    // Only enabling is filtered: "init" switched on is dropped, but "init" switched off goes
    // through with value 0, which lets a caller suppress what the engine would apply.
    if (!tag || (s.enabled && is_script_feature(*tag))) continue;
    out.push_back({hb_tag_of(*tag), s.enabled ? 1u : 0u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
  }
  return out;
}

// One buffer per thread, emptied before each use: making a buffer per run
// costs as much as shaping a short run.
struct ThreadBuffer {
  // The buffer belongs to this object and is destroyed with its thread. Copying is deleted because
  // two owners would destroy the same buffer twice.
  hb_buffer_t* b = hb_buffer_create();
  ~ThreadBuffer() { hb_buffer_destroy(b); }
  ThreadBuffer(const ThreadBuffer&) = delete;
  ThreadBuffer& operator=(const ThreadBuffer&) = delete;
  ThreadBuffer() = default;
};

}  // namespace

std::shared_ptr<const Shaper> shaper_at(const LoadedFont& font, const std::vector<AxisSetting>& location) {
  // A font without a shaper gives null here, so callers must test the result before using it.
  if (location.empty() || !font.shaper) return font.shaper;
  std::vector<hb_variation_t> variations;
  for (const AxisSetting& s : location) {
    const auto tag = axis_setting_tag(s.tag);
    // Settings with an unusable tag or a value that is infinite or not a number are skipped, which
    // leaves those axes at their defaults.
    if (tag && std::isfinite(s.value)) variations.push_back({hb_tag_of(*tag), s.value});
  }
  // A new HarfBuzz font is scaled to the face's units per em, and no other scale is set here; that
  // is why positions come out in font units.
  hb_font_t* instance = hb_font_create(font.shaper->face());
  // Variations must be set before the font is made immutable, since HarfBuzz ignores changes after
  // that. Once immutable, the font can be shared between threads.
  hb_font_set_variations(instance, variations.data(), static_cast<unsigned>(variations.size()));
  hb_font_make_immutable(instance);
  return std::make_shared<const Shaper>(instance);
}

namespace {

// shape_with_script appending to `out`; nothing is appended when shaping fails.
void shape_into(const Shaper& shaper, std::string_view text, size_t start, size_t end,
                const std::vector<FeatureSetting>& features, std::optional<std::string_view> language, int direction,
                int script_hint, std::vector<ShapedGlyph>& out) {
  end = std::min(end, text.size());
  // HarfBuzz takes lengths as int, so longer text is refused before the casts below. The clamp
  // above lets an end past the text mean the end of the text.
  if (start > end || text.size() > static_cast<size_t>(INT32_MAX)) return;
  thread_local ThreadBuffer buffer;
  hb_buffer_t* b = buffer.b;
  // Reset also clears direction, script and language, so nothing set for the previous run on this
  // thread carries over.
  hb_buffer_reset(b);
  // The whole text is given with only start to end marked for shaping. The bytes around it serve
  // as context, so an Arabic letter at the edge of a run can still take its joining form.
  hb_buffer_add_utf8(b, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(start),
                     static_cast<int>(end - start));
  // Any other direction, such as 2, sets neither direction nor script and ignores the hint.
  if (direction == 0 || direction == 1) {
    hb_buffer_set_direction(b, direction == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (script_hint == 0) hb_buffer_set_script(b, HB_SCRIPT_ARABIC);
    if (script_hint == 1) hb_buffer_set_script(b, HB_SCRIPT_HEBREW);
  }
  if (language) {
    hb_buffer_set_language(b, hb_language_from_string(language->data(), static_cast<int>(language->size())));
  }
  // Fills in only what is still unset, so it has to follow the explicit settings. Without a
  // language, HarfBuzz takes the process's default one.
  hb_buffer_guess_segment_properties(b);
  const std::vector<hb_feature_t> hb_features = engine_features(features);
  hb_shape(shaper.font(), b, hb_features.data(), static_cast<unsigned>(hb_features.size()));
  if (!hb_buffer_allocation_successful(b)) return;
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(b, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &count);
  out.reserve(out.size() + count);
  // Clusters already count bytes from the start of the whole text given to the buffer.
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, the codepoint field holds a glyph ID, not a character. The values are copied
    // because both arrays belong to the buffer, which the next run on this thread overwrites.
    out.push_back({info[i].codepoint, info[i].cluster, static_cast<double>(pos[i].x_advance),
                   static_cast<double>(pos[i].x_offset), static_cast<double>(pos[i].y_offset)});
  }
}

}  // namespace

std::vector<ShapedGlyph> shape_with_script(const Shaper& shaper, std::string_view text, size_t start,
                                           size_t end, const std::vector<FeatureSetting>& features,
                                           std::optional<std::string_view> language, int direction,
                                           int script_hint) {
  std::vector<ShapedGlyph> out;
  shape_into(shaper, text, start, end, features, language, direction, script_hint, out);
  return out;
}

ShapedParagraph shape_paragraph(const LoadedFont& font, std::string_view text,
                                const std::vector<FeatureSetting>& features,
                                const std::vector<AxisSetting>& location,
                                std::optional<std::string_view> language, int direction) {
  // The numbering differs from that of shape_with_script: 1 is left to right here but right to
  // left there.
  const TextDirection dir = direction == 1 ? TextDirection::Ltr : direction == 2 ? TextDirection::Rtl : TextDirection::Auto;
  const BidiLine line = bidi_runs(text, dir);
  ShapedParagraph out;
  // Set before the shaper is tested, so the base direction is reported even when no glyphs can be
  // made.
  out.rtl = line.rtl;
  const auto shaper = shaper_at(font, location);
  if (!shaper) return out;
  for (const BidiRun& run : line.runs) {
    const int hint = run.script == RunScript::Arabic ? 0 : run.script == RunScript::Hebrew ? 1 : 2;
    // Odd embedding levels run right to left: level 1 passes 1, level 2 passes 0. HarfBuzz returns
    // a right-to-left run already in visual order, so appending the runs one after another needs
    // no reversal.
    shape_into(*shaper, text, run.start, run.end, features, language, run.level % 2 ? 1 : 0, hint, out.glyphs);
  }
  return out;
}

std::vector<ShapedGlyph> shape_run(const LoadedFont& font, std::string_view text,
                                   const std::vector<FeatureSetting>& features,
                                   const std::vector<AxisSetting>& location,
                                   std::optional<std::string_view> language) {
  const auto shaper = shaper_at(font, location);
  if (!shaper) return {};
  return shape_with_script(*shaper, text, 0, text.size(), features, language, 2, 2);
}

namespace {

// The shaper of the location asked for last, kept between calls: making one
// costs as much as shaping a few words, and a card or poster asks for one
// location thousands of times.
class LocatedShaper {
 public:
  explicit LocatedShaper(std::shared_ptr<const LoadedFont> font) : font_(std::move(font)) {}
  LocatedShaper(const LocatedShaper&) = delete;
  LocatedShaper& operator=(const LocatedShaper&) = delete;

  const LoadedFont& font() const { return *font_; }

  std::shared_ptr<const Shaper> at(const std::vector<AxisSetting>& location) {
    // The default location needs no kept shaper, so it neither takes the lock nor displaces the
    // one kept.
    if (location.empty()) return font_->shaper;
    // The lock covers both the comparison and the making, so threads asking for the same new
    // location make it once. Shaping itself happens after the lock is released.
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!kept_ || location != location_) {
      kept_ = shaper_at(*font_, location);
      location_ = location;
    }
    // Returned as a shared pointer so that a caller still shaping keeps its shaper alive when
    // another thread replaces the kept one.
    return kept_;
  }

 private:
  std::shared_ptr<const LoadedFont> font_;
  std::mutex mutex_;
  std::vector<AxisSetting> location_;
  std::shared_ptr<const Shaper> kept_;
};

// Whether compiled_glyph_path gives the glyph an outline, mostly without
// drawing it: a glyph the engine gives a non-empty box has one; for an empty
// box (a blank glyph, or one the engine cannot measure) the outline itself is
// drawn and looked at.
bool located_glyph_has_outline(LocatedShaper& located, uint32_t id, const std::vector<AxisSetting>& location) {
  if (const auto shaper = located.at(location)) {
    hb_glyph_extents_t box{};
    // HarfBuzz boxes have y upwards and normally a negative height, so the test is for non-zero
    // rather than positive.
    if (hb_font_get_glyph_extents(shaper->font(), id, &box) && (box.width != 0 || box.height != 0)) return true;
  }
  return !compiled_glyph_path(located.font(), id, location).empty();
}

}  // namespace

TextLayoutOps text_layout_ops(std::shared_ptr<const LoadedFont> font) {
  // The operations hold shared pointers to the font and to this one LocatedShaper. Copies of them
  // use the same cache and keep the font alive.
  const auto located = std::make_shared<LocatedShaper>(font);
  TextLayoutOps ops;
  ops.units_per_em = [font] { return font->units_per_em; };
  ops.extents = [font] { return loaded_font_extents(*font); };
  ops.shape_run = [located](std::string_view text, const std::vector<FeatureSetting>& features,
                            const std::vector<AxisSetting>& location) {
    const auto shaper = located->at(location);
    if (!shaper) return std::vector<ShapedGlyph>{};
    return shape_with_script(*shaper, text, 0, text.size(), features, std::nullopt, 2, 2);
  };
  ops.glyph_path = [font](uint32_t id, const std::vector<AxisSetting>& location) {
    return compiled_glyph_path(*font, id, location);
  };
  ops.supports_char = [located](char32_t c, const std::vector<AxisSetting>& location) {
    std::string text;
    unicode::append_utf8(text, c);
    const auto shaper = located->at(location);
    if (!shaper) return false;
    const std::vector<ShapedGlyph> glyphs = shape_with_script(*shaper, text, 0, text.size(), {}, std::nullopt, 2, 2);
    // Glyph 0 is .notdef. One of them among the glyphs is enough to count the character as
    // missing.
    if (glyphs.empty() ||
        std::any_of(glyphs.begin(), glyphs.end(), [](const ShapedGlyph& g) { return g.glyph_id == 0; }))
      return false;
    // White space is accepted before the outline test, which a blank glyph would fail.
    if (unicode::is_white_space(c)) return true;
    return std::any_of(glyphs.begin(), glyphs.end(),
                       [&](const ShapedGlyph& g) { return located_glyph_has_outline(*located, g.glyph_id, location); });
  };
  return ops;
}

}  // namespace quillora
