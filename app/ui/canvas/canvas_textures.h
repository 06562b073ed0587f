#pragma once
// Pictures shown on the canvas as textures of the window's graphics: the
// background image and scan piece of a glyph, the pictures of a board. Each
// is decoded and uploaded once and kept from frame to frame under a key; it
// is made again only when the PNG bytes under that key change.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "app/ui/canvas/canvas_texture_state.h"
#include "core/scan/scan_image.h"

namespace quillora::ui {

// What the window serves (OpenGL there, a fake in tests).
class TextureUploader {
 public:
  virtual ~TextureUploader() = default;
  virtual std::optional<TextureHandle> upload(const std::string& name, const GreyImage& image) = 0;
  virtual void release(TextureHandle handle) = 0;
};

// A 64-bit hash of the bytes (FNV-1a), the version of a cached picture.
uint64_t png_hash(std::span<const uint8_t> bytes);

// The texture under `key` for these PNG bytes. Bytes other than the entry's
// (by content, not length) are decoded with `decode` and uploaded as `name`,
// the texture they replace being released; a picture that does not decode or
// upload keeps the earlier texture shown, and is tried again only once its
// bytes change. Without an uploader nothing is decoded.
std::optional<TextureHandle> cached_texture(TextureCache& cache, TextureUploader* uploader, const std::string& key,
                                            const std::string& name, std::span<const uint8_t> png,
                                            const std::function<std::optional<GreyImage>()>& decode);

}  // namespace quillora::ui
