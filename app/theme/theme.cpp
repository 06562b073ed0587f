#include "app/theme/theme.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <imgui.h>
#include <spdlog/spdlog.h>

#include "app/resources/embedded.h"

namespace quillora::ui {
namespace {

// The scripts the interface texts and glyph names can hold: Latin with its
// extensions, Greek, Cyrillic, Hebrew, Arabic and the punctuation, arrows,
// shapes and marks that the panels use (▲ ▼ ✓ … ‰ →).
const ImWchar kGlyphRanges[] = {
    0x0020, 0x024F, 0x0250, 0x02FF, 0x0300, 0x036F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x0590, 0x05FF,
    0x0600, 0x06FF, 0x1E00, 0x1EFF, 0x2000, 0x206F, 0x2070, 0x209F, 0x20A0, 0x20CF, 0x2100, 0x214F,
    0x2150, 0x218F, 0x2190, 0x21FF, 0x2200, 0x22FF, 0x2300, 0x23FF, 0x2500, 0x257F, 0x25A0, 0x25FF,
    0x2600, 0x26FF, 0x2700, 0x27BF, 0xFB00, 0xFB06, 0xFFFD, 0xFFFD, 0,
};

// The scripts the embedded faces lack or cover only in part, taken from the
// system's faces where they are installed: Arabic with its supplements and
// presentation forms, and the common Chinese and Japanese characters (kana,
// CJK punctuation, the frequent ideographs). Without them such characters
// show the replacement mark.
const ImWchar kArabicRanges[] = {0x0600, 0x06FF, 0x0750, 0x077F, 0x08A0, 0x08FF, 0xFB50, 0xFDFF, 0xFE70, 0xFEFF, 0};
constexpr const char* kArabicFacePath = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
constexpr const char* kCjkFacePath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

const ImWchar* cjk_ranges() {
  static const ImVector<ImWchar> ranges = [] {
    ImFontGlyphRangesBuilder builder;
    ImFontAtlas scratch;
    builder.AddRanges(scratch.GetGlyphRangesChineseSimplifiedCommon());
    builder.AddRanges(scratch.GetGlyphRangesJapanese());
    ImVector<ImWchar> out;
    builder.BuildRanges(&out);
    return out;
  }();
  return ranges.Data;
}

// A system face's bytes, read once for the process (empty when the file is
// missing or unreadable); the atlas borrows them.
const std::vector<unsigned char>& system_face(const char* path) {
  static std::vector<std::pair<const char*, std::vector<unsigned char>>> read;
  for (const auto& [p, bytes] : read)
    if (p == path) return bytes;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
  read.emplace_back(path, std::move(bytes));
  return read.back().second;
}

struct SystemFallback {
  const char* path;
  const char* name;
  const ImWchar* (*ranges)();
};

const ImWchar* arabic_ranges() { return kArabicRanges; }

struct FaceFile {
  const resources::EmbeddedFile* file;
  const char* name;
};

// Each family is an ordered fallback list: a glyph comes from the first face
// that has it (ImGui's merge mode keeps glyphs already present).
struct FamilyFaces {
  FontFamily family;
  std::vector<FaceFile> faces;
  std::vector<float> sizes;
  std::vector<SystemFallback> system = {};  // merged after the faces, where installed
};

const std::vector<FamilyFaces>& family_table() {
  static const std::vector<FamilyFaces> table = {
      // The body style comes first: the atlas's first font is ImGui's default.
      {FontFamily::Proportional,
       {{&resources::font_sans, "sans"}, {&resources::font_sans_fallback, "sans-repli"}},
       {kBodyTextSize, kSmallTextSize},
       {{kArabicFacePath, "arabe", arabic_ranges}, {kCjkFacePath, "cjc", cjk_ranges}}},
      {FontFamily::Semibold,
       {{&resources::font_sans_semibold, "sans-semibold"}, {&resources::font_sans, "sans"}},
       {kBodyTextSize, kHeadingTextSize},
       {{kArabicFacePath, "arabe", arabic_ranges}}},
      {FontFamily::Monospace, {{&resources::font_mono, "mono"}}, {kMonospaceTextSize, 10.0f}},
      {FontFamily::MonoMedium,
       {{&resources::font_mono_bold, "mono-medium"}, {&resources::font_mono, "mono"}},
       {kMonospaceTextSize}},
      {FontFamily::MonoBold,
       {{&resources::font_mono_bold, "mono-bold"}, {&resources::font_mono, "mono"}},
       {kMonospaceTextSize, kBodyTextSize}},
  };
  return table;
}

struct RegisteredFont {
  FontFamily family;
  float size;
  ImFont* font;
};

// The fonts registered for one atlas; looked up by the atlas so that a fresh
// context (each test has its own) never sees another context's fonts.
struct FontRegistry {
  ImFontAtlas* atlas = nullptr;
  std::vector<RegisteredFont> fonts;
  uint64_t generation = 0;  // counts the rebuilds of the fonts, for the lookups remembered
  std::optional<DotSprite> dot;
};

// The last lookups of interface_font: every widget asks for its font several
// times a frame, and the registry's search goes through every size.
struct FontLookup {
  const ImFontAtlas* atlas = nullptr;
  uint64_t generation = 0;
  FontFamily family = FontFamily::Proportional;
  float size = -1;
  ImFont* font = nullptr;
};
thread_local std::array<FontLookup, 16> font_lookups;

FontRegistry& registry() {
  static FontRegistry r;
  return r;
}

Theme g_look = Theme::Dark;

ImVec4 colour(uint32_t rgb, float alpha = 1.0f) {
  return ImVec4(((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha);
}

// The widget colours of one theme, by role.
struct Look {
  uint32_t text, window_fill, window_outline, sunken, faint, accent;
  uint32_t idle_fill, idle_button, idle_outline;
  uint32_t hover_fill, hover_button, hover_outline, strong;
};

constexpr Look kLightLook{0x303030, 0xececec, 0xc8c8c8, 0xffffff, 0xe0e0e0, 0x027632,
                          0xffffff, 0xe0e0e0, 0x888888, 0xffffff, 0xd4d4d4, 0x636363, 0x111111};
constexpr Look kDarkLook{0xd6d6d6, 0x262626, 0x3c3c3c, 0x1a1a1a, 0x2d2d2d, 0x4ade80,
                         0x1a1a1a, 0x2d2d2d, 0x747474, 0x1a1a1a, 0x3a3a3a, 0x949494, 0xe8e8e8};

}  // namespace

void setup_theme_and_fonts(ImGuiContext* context) {
  ImGui::SetCurrentContext(context);
  const auto started = std::chrono::steady_clock::now();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  FontRegistry& reg = registry();
  // An atlas these fonts were built into already (contexts that share one)
  // keeps them: the build rasterises thousands of glyphs.
  if (reg.atlas == atlas && !reg.fonts.empty() && atlas->IsBuilt()) return;
  atlas->Clear();
  reg.atlas = atlas;
  reg.fonts.clear();
  reg.generation += 1;
  for (const auto& fam : family_table()) {
    for (float size : fam.sizes) {
      ImFont* font = nullptr;
      bool first = true;
      for (const auto& face : fam.faces) {
        ImFontConfig cfg;
        cfg.FontDataOwnedByAtlas = false;  // the bytes are the program's own
        cfg.MergeMode = !first;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        cfg.GlyphRanges = kGlyphRanges;
        snprintf(cfg.Name, sizeof cfg.Name, "%s %.1f", face.name, size);
        ImFont* f = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(face.file->data),
                                                int(face.file->size), size, &cfg);
        if (first) font = f;
        first = false;
      }
      for (const SystemFallback& fallback : fam.system) {
        const std::vector<unsigned char>& bytes = system_face(fallback.path);
        if (!font || bytes.empty()) continue;
        ImFontConfig cfg;
        cfg.FontDataOwnedByAtlas = false;
        cfg.MergeMode = true;
        cfg.OversampleH = 1;  // thousands of ideographs: the atlas stays small
        cfg.OversampleV = 1;
        cfg.GlyphRanges = fallback.ranges();
        snprintf(cfg.Name, sizeof cfg.Name, "%s %.1f", fallback.name, size);
        atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()), int(bytes.size()), size, &cfg);
      }
      if (font) reg.fonts.push_back({fam.family, size, font});
    }
  }
  // The small disc of the node markers, beside the glyphs: a square of
  // kDotSpriteSize texels with the disc's coverage (its rim smoothed over one
  // texel, as the toolkit smooths a filled shape) at its centre, in a frame of
  // one empty texel so that the sprite drawn between pixels samples no glyph.
  const int dot_rect = atlas->AddCustomRectRegular(kDotSpriteSize + 2, kDotSpriteSize + 2);
  reg.dot.reset();
  atlas->Build();
  if (const ImFontAtlasCustomRect* r = dot_rect >= 0 ? atlas->GetCustomRectByIndex(dot_rect) : nullptr;
      r && r->IsPacked() && atlas->TexPixelsAlpha8) {
    unsigned char* rgba = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsRGBA32(&rgba, &w, &h);
    const float c = float(kDotSpriteSize + 2) / 2;
    for (int y = 0; y < kDotSpriteSize + 2; ++y)
      for (int x = 0; x < kDotSpriteSize + 2; ++x) {
        const float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c);
        const float cover = std::clamp(kDotSpriteRadius + 0.5f - d, 0.0f, 1.0f);
        const auto a = static_cast<unsigned char>(std::lround(cover * 255));
        const int at = (r->Y + y) * atlas->TexWidth + r->X + x;
        atlas->TexPixelsAlpha8[at] = a;
        if (rgba) {
          unsigned char* px = rgba + std::size_t(at) * 4;
          px[0] = px[1] = px[2] = 255;
          px[3] = a;
        }
      }
    const float su = 1.0f / float(atlas->TexWidth), sv = 1.0f / float(atlas->TexHeight);
    reg.dot = DotSprite{float(r->X + 1) * su, float(r->Y + 1) * sv, float(r->X + 1 + kDotSpriteSize) * su,
                        float(r->Y + 1 + kDotSpriteSize) * sv};
  }
  spdlog::debug("polices de l'interface : {} tailles, atlas {} × {}, {} ms", reg.fonts.size(), atlas->TexWidth,
                atlas->TexHeight,
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
}

std::optional<DotSprite> dot_sprite() {
  const FontRegistry& reg = registry();
  if (!ImGui::GetCurrentContext() || reg.atlas != ImGui::GetIO().Fonts) return std::nullopt;
  return reg.dot;
}

ImFont* interface_font(FontId id) {
  const FontRegistry& reg = registry();
  ImFont* best = nullptr;
  if (ImGui::GetCurrentContext() && reg.atlas == ImGui::GetIO().Fonts) {
    uint32_t size_bits;
    std::memcpy(&size_bits, &id.size, sizeof size_bits);
    FontLookup& seen = font_lookups[(uint32_t(id.family) * 7 + ((size_bits * 2654435761u) >> 28)) % font_lookups.size()];
    if (seen.atlas == reg.atlas && seen.generation == reg.generation && seen.family == id.family && seen.size == id.size)
      return seen.font;
    float best_gap = 0;
    for (const auto& f : reg.fonts) {
      if (f.family != id.family) continue;
      float gap = std::fabs(f.size - id.size);
      if (!best || gap < best_gap) best = f.font, best_gap = gap;
    }
    if (best) seen = {reg.atlas, reg.generation, id.family, id.size, best};
  }
  if (!best && ImGui::GetCurrentContext()) best = ImGui::GetFont();
  return best;
}

void build_theme_visuals(ImGuiContext* context, Theme theme) {
  ImGui::SetCurrentContext(context);
  ImGuiStyle style;
  if (theme == Theme::Light) ImGui::StyleColorsLight(&style);
  else ImGui::StyleColorsDark(&style);
  const Look& k = theme == Theme::Light ? kLightLook : kDarkLook;
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = colour(k.text);
  c[ImGuiCol_TextDisabled] = colour(k.idle_outline);
  c[ImGuiCol_WindowBg] = c[ImGuiCol_ChildBg] = c[ImGuiCol_PopupBg] = colour(k.window_fill);
  c[ImGuiCol_MenuBarBg] = c[ImGuiCol_TitleBg] = c[ImGuiCol_TitleBgActive] = c[ImGuiCol_TitleBgCollapsed] =
      colour(k.window_fill);
  c[ImGuiCol_Border] = colour(k.window_outline);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  // Small controls (check boxes, radio buttons, slider rails, text fields).
  c[ImGuiCol_FrameBg] = colour(k.idle_fill);
  c[ImGuiCol_FrameBgHovered] = c[ImGuiCol_FrameBgActive] = colour(k.hover_fill);
  c[ImGuiCol_CheckMark] = colour(k.strong);
  c[ImGuiCol_SliderGrab] = colour(k.accent);
  c[ImGuiCol_SliderGrabActive] = colour(k.accent);
  // Buttons and other framed clickable items.
  c[ImGuiCol_Button] = colour(k.idle_button);
  c[ImGuiCol_ButtonHovered] = c[ImGuiCol_ButtonActive] = colour(k.hover_button);
  // Selected items take the accent; hovered and pressed ones the hover fill.
  c[ImGuiCol_Header] = colour(k.accent);
  c[ImGuiCol_HeaderHovered] = c[ImGuiCol_HeaderActive] = colour(k.hover_button);
  c[ImGuiCol_Separator] = c[ImGuiCol_SeparatorHovered] = colour(k.window_outline);
  c[ImGuiCol_SeparatorActive] = colour(k.accent);
  c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ResizeGripHovered] = colour(k.hover_outline);
  c[ImGuiCol_ResizeGripActive] = colour(k.accent);
  c[ImGuiCol_Tab] = colour(k.idle_button);
  c[ImGuiCol_TabHovered] = colour(k.hover_button);
  c[ImGuiCol_TabActive] = colour(k.faint);
  c[ImGuiCol_TabUnfocused] = colour(k.idle_button);
  c[ImGuiCol_TabUnfocusedActive] = colour(k.faint);
  // Thin floating scroll bars in the ordinary widget colours.
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = colour(k.idle_outline);
  c[ImGuiCol_ScrollbarGrabHovered] = colour(k.hover_outline, 0.6f);
  c[ImGuiCol_ScrollbarGrabActive] = colour(k.hover_outline, 0.6f);
  c[ImGuiCol_TableRowBgAlt] = colour(k.faint);
  c[ImGuiCol_TextSelectedBg] = colour(k.accent, 0.35f);
  c[ImGuiCol_NavHighlight] = colour(k.accent);
  c[ImGuiCol_DragDropTarget] = colour(k.accent);
  c[ImGuiCol_PlotHistogram] = colour(k.accent);

  style.WindowRounding = style.ChildRounding = style.PopupRounding = style.FrameRounding = 3.0f;
  style.GrabRounding = style.TabRounding = style.ScrollbarRounding = 3.0f;
  style.WindowBorderSize = style.PopupBorderSize = 1.0f;
  style.FrameBorderSize = 0.0f;
  style.ItemSpacing = ImVec2(6, 4);
  // Buttons have an inner margin of 8 × 3; ImGui frames have no minimum
  // height, so the vertical margin grows until body text gives 22 points.
  style.FramePadding = ImVec2(8, std::fmax(3.0f, (kMinInteractHeight - kBodyTextSize) / 2));
  style.ScrollbarSize = 10.0f;
  style.GrabMinSize = 12.0f;
  ImGui::GetStyle() = style;
  g_look = theme;
}

Theme current_look() { return g_look; }

}  // namespace quillora::ui
