#pragma once
// The textures the canvases keep of their pictures, under a key with the
// version of the bytes they were made from; the application state holds them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace quillora::ui {

using TextureHandle = uint64_t;

struct CachedTexture {
  uint64_t hash = 0;
  std::size_t length = 0;
  std::optional<TextureHandle> handle;  // the last texture that loaded under the key
};

// Kept for the whole run; entries are never removed.
struct TextureCache {
  std::unordered_map<std::string, CachedTexture> entries;
};

}  // namespace quillora::ui
