#include "app/shell/window_layer.h"

#include <cmath>

#include "app/shell/png_image.h"
#include "app/resources/embedded.h"

namespace quillora {

WindowOptions window_options(const Settings& settings, bool scripted) {
  WindowOptions o;
  if (std::isfinite(settings.window_w) && std::isfinite(settings.window_h)) {
    o.inner_w = settings.window_w;
    o.inner_h = settings.window_h;
  }
  // An icon that does not decode as 8-bit RGBA is left out without a word.
  o.icon = decode_png_rgba8(resources::window_icon_png.bytes());
  o.scripted = scripted;
  o.lang = settings.lang;
  return o;
}

std::string display_failure_message(Lang lang) {
  return tr(lang, "Impossible d\u2019initialiser l\u2019affichage (ce programme a besoin d\u2019OpenGL 3.3 par SDL2).",
            "Could not initialise the display (this program needs OpenGL 3.3 through SDL2).");
}

}  // namespace quillora
