/*
 * Converts between captured RGBA images and PNG bytes in memory through libpng's simplified
 * interface, refusing to decode files that are not stored as 8-bit RGBA.
 */
#include "app/shell/png_image.h"

#include <cstring>

#include <png.h>

namespace quillora {

Result<std::string> encode_png_rgba(const CapturedImage& image, Lang lang) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
    return fail(tr(lang, "image vide ou de taille incohérente", "empty image or inconsistent size"));
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGBA;
  // One pass into a buffer of the largest size the image can take (asking
  // the size first would compress the image twice).
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr))
    return fail(tr(lang, "encodage PNG : ", "PNG encoding: ") + std::string(png.message));
  // size went in as the buffer's capacity and came back as the number of bytes written.
  out.resize(size);
  return out;
}

std::optional<CapturedImage> decode_png_rgba8(std::string_view bytes) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  const bool rgba8 = png.format == PNG_FORMAT_RGBA && !(png.format & PNG_FORMAT_FLAG_LINEAR);
  // Tested before the pixel buffer is allocated: 8192 by 8192 at four bytes a pixel is already 256
  // MiB.
  const bool sane = png.width > 0 && png.height > 0 && png.width <= 8192 && png.height <= 8192;
  // The simplified reader reports converted formats; only true 8-bit RGBA files qualify.
  png_byte colour_type = 0, depth = 0;
  // The 8-byte signature, the 8-byte chunk header and 8 bytes of width and height come first,
  // hence 24 and 25. An RGB file with a tRNS chunk is also reported as RGBA; its colour type tells
  // it apart. Shorter input leaves both at 0 and is refused.
  if (bytes.size() >= 26) {
    depth = png_byte(bytes[24]);
    colour_type = png_byte(bytes[25]);
  }
  if (!rgba8 || !sane || depth != 8 || colour_type != PNG_COLOR_TYPE_RGBA) {
    // Stopping before the read is finished leaves libpng's reading state allocated, so it is
    // released here.
    png_image_free(&png);
    return std::nullopt;
  }
  CapturedImage out;
  out.width = int(png.width);
  out.height = int(png.height);
  out.rgba.resize(size_t(png.width) * png.height * 4);
  if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return out;
}

}  // namespace quillora
