/*
 * Compares the colour tables of the two themes with literal values, then checks how a theme
 * reaches ImGui. The palette test works on plain values, while the ThemeLook tests use the
 * fixture's context_. There build_theme_visuals applies a theme and the result is read back from
 * the live ImGui style. The last test looks fonts up by family and size and checks their baked
 * size and glyphs.
 */
#include <cstring>

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/theme/palette.h"
#include "app/theme/theme.h"
#include "imgui_fixture.h"

using namespace quillora;
using namespace quillora::ui;

TEST(Palette, ColoursOfBothThemesAsListed) {
  struct Row { const char* field; uint32_t light, dark; };
  // Order matters here: row n is compared with palette_colour(..., n), and the field name only
  // labels a failure. A row too few would still compile, leaving a null name and zero colours at
  // the end.
  const Row rows[kPaletteSize] = {
      {"background", 0xe4e4e4, 0x1f1f1f}, {"panel", 0xf4f4f4, 0x2b2b2b},       {"panel_alt", 0xececec, 0x262626},
      {"raised", 0xe0e0e0, 0x2d2d2d},     {"selected", 0xd3ecdb, 0x2f3d33},    {"paper", 0xffffff, 0x1a1a1a},
      {"hairline", 0xdcdcdc, 0x333333},   {"border", 0xc8c8c8, 0x3c3c3c},      {"metric_line", 0xb8b8b8, 0x4a4a4a},
      {"dim_line", 0x888888, 0x747474},   {"text_strong", 0x111111, 0xe8e8e8}, {"text", 0x303030, 0xd6d6d6},
      {"text_muted", 0x636363, 0x949494}, {"text_faint", 0xa4a4a4, 0x6a6a6a},  {"accent", 0x027632, 0x4ade80},
      {"accent_soft", 0x027632, 0x4ade80}, {"on_accent", 0xffffff, 0x0b120d},  {"hover", 0xdcdcdc, 0x3a3a3a},
      {"success", 0x06763b, 0x5db075},    {"error", 0xc12a2e, 0xf06b6b},       {"warning", 0x8b5c04, 0xe0a33a},
  };
  const ui::Palette light = palette_for_theme(Theme::Light), dark = palette_for_theme(Theme::Dark);
  for (int n = 0; n < kPaletteSize; ++n) {
    // Row 15 is accent_soft, which has the same hex value as accent and differs only in its alpha:
    // 40 in light, 44 in dark.
    const uint8_t light_alpha = n == 15 ? 40 : 255, dark_alpha = n == 15 ? 44 : 255;
    EXPECT_EQ(palette_colour(light, n), rgb_hex(rows[n].light, light_alpha)) << n << " " << rows[n].field;
    EXPECT_EQ(palette_colour(dark, n), rgb_hex(rows[n].dark, dark_alpha)) << n << " " << rows[n].field;
  }
  // Ties the indices to named members at both ends of the table, 20 and 0.
  EXPECT_EQ(dark.warning, palette_colour(dark, 20));
  EXPECT_EQ(light.background, palette_colour(light, 0));
}

using ThemeLook = ImGuiTest;

TEST_F(ThemeLook, LookFollowsThePaletteAndSwitchesBackExactly) {
  auto as_rgba = [](const ImVec4& v) {
    // ImGui keeps channels as floats from 0 to 1. The cast truncates, so 0.5 is added first:
    // 31/255 comes back as 31 even if the product lands just under it.
    return ui::Rgba{uint8_t(v.x * 255 + 0.5f), uint8_t(v.y * 255 + 0.5f), uint8_t(v.z * 255 + 0.5f), uint8_t(v.w * 255 + 0.5f)};
  };
  for (Theme t : {Theme::Dark, Theme::Light}) {
    build_theme_visuals(context_, t);
    const ui::Palette p = palette_for_theme(t);
    const ImGuiStyle& s = ImGui::GetStyle();
    EXPECT_EQ(as_rgba(s.Colors[ImGuiCol_WindowBg]), p.panel_alt);
    EXPECT_EQ(as_rgba(s.Colors[ImGuiCol_Text]), p.text);
    EXPECT_EQ(as_rgba(s.Colors[ImGuiCol_Border]), p.border);
    EXPECT_EQ(as_rgba(s.Colors[ImGuiCol_FrameBg]), p.paper);
    EXPECT_EQ(as_rgba(s.Colors[ImGuiCol_Header]), p.accent);
    EXPECT_EQ(s.FrameRounding, 3.0f);
    EXPECT_EQ(s.ItemSpacing.x, 6.0f);
    EXPECT_EQ(s.ItemSpacing.y, 4.0f);
    EXPECT_EQ(s.FramePadding.x, 8.0f);
    EXPECT_EQ(s.ScrollbarSize, 10.0f);
    EXPECT_EQ(current_look(), t);
  }
  build_theme_visuals(context_, Theme::Dark);
  // This has to be a copy. GetStyle returns a reference to the live style, so a reference kept
  // here would be compared with itself after the two switches.
  const ImGuiStyle first = ImGui::GetStyle();
  build_theme_visuals(context_, Theme::Light);
  build_theme_visuals(context_, Theme::Dark);
  const ImGuiStyle& again = ImGui::GetStyle();
  // Compares the bits, so even a tiny drift in a colour after Dark, Light, Dark fails.
  EXPECT_EQ(std::memcmp(first.Colors, again.Colors, sizeof first.Colors), 0);
  EXPECT_EQ(first.FramePadding.y, again.FramePadding.y);
  EXPECT_EQ(first.WindowRounding, again.WindowRounding);
  EXPECT_EQ(first.ScrollbarSize, again.ScrollbarSize);
}

TEST_F(ThemeLook, FamiliesAtTheirTextSizesWithFallbacks) {
  struct Case { FontId id; float baked; };
  const Case cases[] = {
      {proportional(kBodyTextSize), 12.5f}, {proportional(kSmallTextSize), 11.5f}, {semibold(kHeadingTextSize), 15},
      {semibold(12.5f), 12.5f},             {monospace(11), 11},                  {monospace(10), 10},
      {mono_bold(11), 11},                  {{FontFamily::MonoMedium, 11}, 11},   {semibold(14.6f), 15},
  };
  // FindGlyphNoFallback gives null for a missing character, where FindGlyph would return the
  // fallback glyph and hide the gap.
  for (const auto& c : cases) {
    ImFont* f = interface_font(c.id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FontSize, c.baked) << int(c.id.family) << " " << c.id.size;
    // Interface marks that ImGui's own font lacks: é ▲ ▼ ✓ … ‰ →
    for (ImWchar ch : {0x00E9, 0x25B2, 0x25BC, 0x2713, 0x2026, 0x2030, 0x2192})
      EXPECT_NE(f->FindGlyphNoFallback(ch), nullptr) << std::hex << ch << " in " << f->GetDebugName();
  }
  // ImGui draws with the atlas's first font when no default is set, so the body font must come
  // first.
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], interface_font(proportional(kBodyTextSize)));
  EXPECT_NE(interface_font(monospace(11)), interface_font(proportional(11)));
}
