// `--cross`: two fonts crossed into a third.
#include "app/headless/headless.h"
#include "common/text.h"
#include "formats/load_font_file.h"

namespace quillora {

Status run_cross_command(const std::filesystem::path& a, const std::filesystem::path& b,
                         [[maybe_unused]] const std::filesystem::path& output,
                         [[maybe_unused]] const std::optional<std::filesystem::path>& ttf,
                         [[maybe_unused]] bool auto_swap, [[maybe_unused]] std::ostream& out) {
  MessageLanguageScope french(false);
  auto font_a = load_font_file(a);
  if (!font_a) return fail(font_a.error());
  auto font_b = load_font_file(b);
  if (!font_b) return fail(font_b.error());
  // The crossing itself belongs to the interpolation tools.
  return fail(step_not_available("croisement des fontes"));
}

}  // namespace quillora
