#pragma once
// The JSON form of what is read from paper: the picture kept behind a glyph or
// placed on a board (ScanImage), a sign waiting to be adopted (ScanGlyph), and
// the two fixed records of a specimen card's reading report, which are written
// only, as objects of a generic document.
#include <cstdint>
#include <string>
#include <vector>

#include "core/json/mapping.h"
#include "core/json/value.h"
#include "core/model/records.h"

namespace quillora {

bool read_json(JsonReader& r, ScanImage& v);
void write_json(JsonWriter& w, const ScanImage& v);
// The image is always written, null when the sign keeps none.
bool read_json(JsonReader& r, ScanGlyph& v);
void write_json(JsonWriter& w, const ScanGlyph& v);

// A card line matched with a line of the transcription.
struct ReportLineMatch {
  std::uint64_t text_line = 0;
  std::string text;
  double cost = 0;
  std::vector<std::string> missing;
  std::uint64_t unnamed = 0;
  bool flagged = false;
  bool operator==(const ReportLineMatch&) const = default;
};

// A card line on which no transcription line was placed: its sign counts and box in pixels.
struct ReportLineBox {
  std::uint64_t signs = 0;
  std::uint64_t tall = 0;
  std::uint64_t x0 = 0;
  std::uint64_t y0 = 0;
  std::uint64_t x1 = 0;
  std::uint64_t y1 = 0;
  bool operator==(const ReportLineBox&) const = default;
};

JsonValue report_json_value(const ReportLineMatch& match);
JsonValue report_json_value(const ReportLineBox& box);

}  // namespace quillora
