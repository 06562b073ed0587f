#pragma once
// A grey picture written as a JPEG file by libjpeg, as a camera or a scanner
// saving JPEG would give it: grey, or the grey repeated in three channels.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "core/scan/scan_image.h"

namespace quillora::testing_pages {

inline std::vector<std::uint8_t> jpeg_of(const GreyImage& g, bool rgb, int quality = 100) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = g.width;
  cinfo.image_height = g.height;
  cinfo.input_components = rgb ? 3 : 1;
  cinfo.in_color_space = rgb ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row;
  while (cinfo.next_scanline < g.height) {
    row.clear();
    for (std::uint32_t x = 0; x < g.width; ++x)
      for (int c = 0; c < (rgb ? 3 : 1); ++c) row.push_back(g.pixels[std::size_t(cinfo.next_scanline) * g.width + x]);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<std::uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return bytes;
}

}  // namespace quillora::testing_pages
