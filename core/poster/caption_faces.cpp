/*
 * Parses both embedded fonts into one static pair behind a once flag, then answers each request
 * with a pointer into that pair.
 */
#include "core/poster/caption_faces.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

namespace quillora {

namespace embedded {
// JetBrains Mono Regular and SemiBold (fonts-jetbrains-mono), embedded at build time.
extern const unsigned char caption_regular_ttf[];
extern const std::size_t caption_regular_ttf_size;
extern const unsigned char caption_semibold_ttf[];
extern const std::size_t caption_semibold_ttf_size;
}  // namespace embedded

namespace {

struct CaptionFaces {
  std::optional<TextLayoutOps> regular;
  std::optional<TextLayoutOps> bold;
};

std::optional<TextLayoutOps> load_face(const unsigned char* data, std::size_t size) {
  auto font = load_binary_font(Bytes(data, data + size), Lang::Fr);  // embedded, always readable
  if (!font) return std::nullopt;
  return text_layout_ops(std::make_shared<const LoadedFont>(std::move(font).value()));
}

const CaptionFaces& faces() {
  static std::once_flag once;
  static CaptionFaces loaded;
  // Concurrent first callers wait here until both faces are set, so later reads need no lock. A
  // face that fails to load returns nullopt rather than throwing, so the flag is still set and no
  // retry follows.
  std::call_once(once, [] {
    loaded.regular = load_face(embedded::caption_regular_ttf, embedded::caption_regular_ttf_size);
    loaded.bold = load_face(embedded::caption_semibold_ttf, embedded::caption_semibold_ttf_size);
  });
  return loaded;
}

}  // namespace

const TextLayoutOps* caption_face(CaptionStyle style) {
  const CaptionFaces& f = faces();
  const auto& face = style == CaptionStyle::Regular ? f.regular : f.bold;
  // Points at the value inside the static optional, so nothing is copied.
  return face ? &*face : nullptr;
}

}  // namespace quillora
