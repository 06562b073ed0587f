/*
 * Hashes the PNG bytes on each call and compares hash and length with the entry under the key, so
 * an unchanged picture costs one pass over its bytes and no decoding.
 */
#include "app/ui/canvas/canvas_textures.h"

namespace quillora::ui {

uint64_t png_hash(std::span<const uint8_t> bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

std::optional<TextureHandle> cached_texture(TextureCache& cache, TextureUploader* uploader, const std::string& key,
                                            const std::string& name, std::span<const uint8_t> png,
                                            const std::function<std::optional<GreyImage>()>& decode) {
  const uint64_t hash = png_hash(png);
  auto it = cache.entries.find(key);
  // The handle may be empty: bytes that failed once match here and are not decoded again.
  if (it != cache.entries.end() && it->second.hash == hash && it->second.length == png.size()) return it->second.handle;
  // Leaves the entry as it was, so new bytes are still tried once there is an uploader.
  if (!uploader) return it == cache.entries.end() ? std::nullopt : it->second.handle;
  CachedTexture& entry = cache.entries[key];
  // These bytes are tried once: the entry takes their version either way.
  entry.hash = hash;
  entry.length = png.size();
  if (const auto image = decode())
    if (const auto handle = uploader->upload(name, *image)) {
      // Released only after the new upload has succeeded.
      if (entry.handle) uploader->release(*entry.handle);
      entry.handle = handle;
    }
  return entry.handle;
}

}  // namespace quillora::ui
