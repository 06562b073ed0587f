#pragma once
// The look the application imposes on ImGui: interface fonts by family and size,
// the dark and light widget colours, spacing and corner radii.
#include <cstdint>
#include <optional>

#include "app/theme/palette.h"

struct ImGuiContext;
struct ImFont;

namespace quillora::ui {

enum class FontFamily : uint8_t { Proportional, Monospace, Semibold, MonoMedium, MonoBold };

struct FontId {
  FontFamily family = FontFamily::Proportional;
  float size = 12.5f;
};

// Text styles, in points.
inline constexpr float kSmallTextSize = 11.5f;
inline constexpr float kBodyTextSize = 12.5f;
inline constexpr float kButtonTextSize = 12.5f;
inline constexpr float kHeadingTextSize = 15.0f;
inline constexpr float kMonospaceTextSize = 11.0f;

// Spacing shared by both themes that ImGui keeps no style field for.
inline constexpr float kMinInteractHeight = 22.0f;
inline constexpr float kSliderWidth = 120.0f;
inline constexpr float kComboWidth = 90.0f;

constexpr FontId proportional(float size) { return {FontFamily::Proportional, size}; }
constexpr FontId monospace(float size) { return {FontFamily::Monospace, size}; }
constexpr FontId semibold(float size) { return {FontFamily::Semibold, size}; }
constexpr FontId mono_bold(float size) { return {FontFamily::MonoBold, size}; }

// Registers the embedded interface fonts with the context's font atlas: every
// family at the sizes the interface uses, each backed by its fallback list.
// Run once, before the first frame.
void setup_theme_and_fonts(ImGuiContext* context);

// Imposes the dark or light look, the spacing and the text styles.
void build_theme_visuals(ImGuiContext* context, Theme theme);

// The node markers' small disc in the font atlas: kDotSpriteSize texels
// square, a disc of kDotSpriteRadius at the centre, white with its coverage
// as alpha (uv0 the top-left corner, uv1 the bottom-right one).
inline constexpr int kDotSpriteSize = 10;
inline constexpr float kDotSpriteRadius = 2.8f;
struct DotSprite {
  float u0, v0, u1, v1;
};
// The sprite of the context's atlas; none while no interface font is registered.
std::optional<DotSprite> dot_sprite();

// The look last installed by build_theme_visuals (Dark before any).
Theme current_look();

// The registered font of the family whose size is nearest; the context's
// default font while no interface font is registered (a bare test context).
// Text drawn at `id.size` with it scales the nearest size.
ImFont* interface_font(FontId id);

}  // namespace quillora::ui
