// Reading-and-mapping and mapping-and-writing of a synthetic font-like text
// (glyphs with three master layers of contours, anchors and a kerning table),
// in MB/s, from 1 MB to 50 MB of text. The Versus benchmarks time Python's
// json.loads and json.dumps on the same text in the same run, in a child
// process, and report the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/json/mapping.h"
#include "python_json_timing.h"

namespace quillora::bench_json {

using bench_support::best_rate;
using bench_support::python_json_rates;

enum class Kind { Move, Line, Curve, Off };
// Names stand in enumerator order. An entry holds no value, so its position is the only link to a
// Kind, and the two lists must change together.
constexpr JsonVariant kKinds[] = {{"Move"}, {"Line"}, {"Curve"}, {"Off"}};
bool read_json(JsonReader& r, Kind& v) { return read_json_enum(r, kKinds, v); }
void write_json(JsonWriter& w, Kind v) { write_json_enum(w, kKinds, v); }

struct Node {
  double x = 0, y = 0;
  Kind kind = Kind::Line;
  bool smooth = false;
};
// Entries pair by position with the arguments read_json passes below, so a new field goes into the
// same place in both. smooth is not Required because write_json leaves it out when false.
constexpr JsonField kNodeFields[] = {{"x", JsonNeed::Required}, {"y", JsonNeed::Required},
                                     {"kind", JsonNeed::Required}, {"smooth"}};
constexpr JsonRecordSpec kNodeSpec{"struct Node", kNodeFields};
bool read_json(JsonReader& r, Node& n) {
  return read_json_fields(r, kNodeSpec, nan_on_null(n.x), nan_on_null(n.y), n.kind, n.smooth);
}
void write_json(JsonWriter& w, const Node& n) {
  w.begin_object();
  w.field("x", n.x);
  w.field("y", n.y);
  w.field("kind", n.kind);
  // Leaving out false agrees with the member's default, so a node without the key is not smooth.
  if (n.smooth) w.field("smooth", true);
  w.end_object();
}

struct Contour {
  std::vector<Node> nodes;
  bool closed = true;
};
constexpr JsonField kContourFields[] = {{"nodes", JsonNeed::Required}, {"closed"}};
constexpr JsonRecordSpec kContourSpec{"struct Contour", kContourFields};
bool read_json(JsonReader& r, Contour& c) { return read_json_fields(r, kContourSpec, c.nodes, c.closed); }
void write_json(JsonWriter& w, const Contour& c) {
  w.begin_object();
  w.field("nodes", c.nodes);
  w.field("closed", c.closed);
  w.end_object();
}

struct Anchor {
  std::string name;
  double x = 0, y = 0;
};
constexpr JsonField kAnchorFields[] = {{"name", JsonNeed::Required}, {"x", JsonNeed::Required},
                                       {"y", JsonNeed::Required}};
constexpr JsonRecordSpec kAnchorSpec{"struct Anchor", kAnchorFields};
bool read_json(JsonReader& r, Anchor& a) {
  return read_json_fields(r, kAnchorSpec, a.name, nan_on_null(a.x), nan_on_null(a.y));
}
void write_json(JsonWriter& w, const Anchor& a) {
  w.begin_object();
  w.field("name", a.name);
  w.field("x", a.x);
  w.field("y", a.y);
  w.end_object();
}

struct Layer {
  double width = 0;
  std::vector<Contour> contours;
  std::vector<Anchor> anchors;
};
constexpr JsonField kLayerFields[] = {{"width"}, {"contours"}, {"anchors"}};
constexpr JsonRecordSpec kLayerSpec{"struct Layer", kLayerFields};
bool read_json(JsonReader& r, Layer& l) {
  return read_json_fields(r, kLayerSpec, nan_on_null(l.width), l.contours, l.anchors);
}
void write_json(JsonWriter& w, const Layer& l) {
  w.begin_object();
  w.field("width", l.width);
  // Empty lists are left out, and kLayerFields requires neither, so a bare layer has width as its
  // only key.
  if (!l.contours.empty()) w.field("contours", l.contours);
  if (!l.anchors.empty()) w.field("anchors", l.anchors);
  w.end_object();
}

struct Glyph {
  std::string name;
  std::vector<uint32_t> unicodes;
  std::map<std::string, Layer> layers;
  bool exported = true;
  std::optional<uint8_t> mark;
};
// The fourth key, "export", fills the member exported, since export is a C++ keyword; the link is
// again the position in read_json's argument list.
constexpr JsonField kGlyphFields[] = {{"name", JsonNeed::Required}, {"unicodes"}, {"layers"}, {"export"}, {"mark"}};
constexpr JsonRecordSpec kGlyphSpec{"struct Glyph", kGlyphFields};
bool read_json(JsonReader& r, Glyph& g) {
  return read_json_fields(r, kGlyphSpec, g.name, g.unicodes, g.layers, g.exported, g.mark);
}
void write_json(JsonWriter& w, const Glyph& g) {
  w.begin_object();
  w.field("name", g.name);
  if (!g.unicodes.empty()) w.field("unicodes", g.unicodes);
  w.field("layers", g.layers);
  if (g.exported) w.field("export", true);
  // Tests whether a mark is present, not its value: a mark of 0, which the first synthetic glyph
  // has, is still written.
  if (g.mark) w.field("mark", *g.mark);
  w.end_object();
}

struct Font {
  std::string format = "quillora-1";
  std::vector<Glyph> glyphs;
  // The outer key is the first side of a pair, the inner key the second, and the number their
  // kerning.
  std::map<std::string, std::map<std::string, double>> kerning;
};
constexpr JsonField kFontFields[] = {{"format"}, {"glyphs"}, {"kerning"}};
constexpr JsonRecordSpec kFontSpec{"struct Font", kFontFields};
bool read_json(JsonReader& r, Font& f) { return read_json_fields(r, kFontSpec, f.format, f.glyphs, f.kerning); }
void write_json(JsonWriter& w, const Font& f) {
  w.begin_object();
  w.field("format", f.format);
  w.field("glyphs", f.glyphs);
  w.field("kerning", f.kerning);
  w.end_object();
}

// About 2.4 kB of text per glyph: 20 000 glyphs give some 50 MB.
Font synthetic_font(size_t glyph_count) {
  // With a fixed seed, a given glyph count gives the same font on each call. All draws share one
  // sequence, so an extra draw shifts the values after it and changes the text being measured.
  std::mt19937_64 rng(2026);
  // The remainder becomes signed before 300 is taken off, or small draws would wrap: 100 gives
  // -200. Whole parts run from -300 to 1299, and about one value in four gets an extra 0.5.
  auto coord = [&] { return double(int64_t(rng() % 1600) - 300) + (rng() % 4 == 0 ? 0.5 : 0.0); };
  Font font;
  font.glyphs.reserve(glyph_count);
  for (size_t g = 0; g < glyph_count; ++g) {
    Glyph glyph;
    // to_string writes decimal, so glyph 0 is "uni1048576". Starting that high keeps the names at
    // seven digits, so the text per glyph hardly depends on the count.
    glyph.name = "uni" + std::to_string(0x100000 + g);
    glyph.unicodes.push_back(uint32_t(0x20 + g));
    if (g % 7 == 0) glyph.mark = uint8_t(g % 12);
    for (const char* master : {"m01", "m02", "m03"}) {
      Layer layer;
      layer.width = double(400 + rng() % 400);
      for (int c = 0; c < 2; ++c) {
        Contour contour;
        // A braced list is evaluated left to right, which fixes the order of these draws. The
        // modulus 4 must match the number of Kind enumerators. Three layers of two contours make
        // 48 nodes per glyph.
        for (int n = 0; n < 8; ++n) contour.nodes.push_back({coord(), coord(), Kind(rng() % 4), rng() % 3 == 0});
        layer.contours.push_back(std::move(contour));
      }
      layer.anchors.push_back({"top", coord(), 700});
      glyph.layers.emplace(master, std::move(layer));
    }
    font.glyphs.push_back(std::move(glyph));
  }
  // One pair per twenty glyphs, none below twenty. The first name contains k, so each inner map
  // gets exactly one entry, with a value from -100 to 99.
  for (size_t k = 0; k < glyph_count / 20; ++k)
    font.kerning["public.kern1.g" + std::to_string(k)]["public.kern2.h" + std::to_string(rng() % 500)] =
        double(int64_t(rng() % 200) - 100);
  return font;
}

// The texts live as long as the process, so repeated calls while the library settles its iteration
// count, and later benchmarks of the same size, reuse them. Returned references stay valid as
// sizes are added, because std::map does not move its elements.
const std::string& font_text(size_t megabytes) {
  static std::map<size_t, std::string> texts;
  auto it = texts.find(megabytes);
  if (it != texts.end()) return it->second;
  // A sample of 100 glyphs gives the bytes per glyph, rounded down. At 2400 bytes, 1 MB asks for
  // 1000000 / 2400 = 416 glyphs. The size is approximate, so the rates use the text's real length.
  size_t per_glyph = write_json_text(synthetic_font(100)).size() / 100;
  return texts[megabytes] = write_json_text(synthetic_font(megabytes * 1000000 / per_glyph));
}

void ReadAndMap(benchmark::State& state) {
  const std::string& text = font_text(size_t(state.range(0)));
  for (auto _ : state) {
    // font is destroyed at the end of each pass, so freeing the mapped data is part of the time.
    auto font = read_json_text<Font>(text);
    if (!font) state.SkipWithError(font.error().c_str());
    benchmark::DoNotOptimize(font);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void MapAndWrite(benchmark::State& state) {
  const std::string& text = font_text(size_t(state.range(0)));
  Font font = *read_json_text<Font>(text);
  JsonWriter w;
  write_json(w, font);  // the buffer reaches its size once
  for (auto _ : state) {
    w.clear();
    write_json(w, font);
    benchmark::DoNotOptimize(w.text().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The same with a new text buffer for every write: its first use of fresh
// memory is part of the time.
void MapAndWriteFreshBuffer(benchmark::State& state) {
  const std::string& text = font_text(size_t(state.range(0)));
  Font font = *read_json_text<Font>(text);
  for (auto _ : state) {
    std::string out = write_json_text(font);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void VersusPython(benchmark::State& state) {
  const std::string& text = font_text(size_t(state.range(0)));
  // The library's own time here covers reading, writing and the child process together; the
  // counters carry the result.
  for (auto _ : state) {
    double read_rate = best_rate(text.size(), [&] { benchmark::DoNotOptimize(read_json_text<Font>(text)); });
    Font font = *read_json_text<Font>(text);
    JsonWriter w;
    double write_rate = best_rate(text.size(), [&] {
      w.clear();
      write_json(w, font);
      benchmark::DoNotOptimize(w.text().data());
    });
    // The counters are set only after this check, so a run without Python reports the error and no
    // partial figures.
    auto python = python_json_rates(text);
    if (!python) {
      state.SkipWithError("python3 is missing or failed");
      return;
    }
    auto [loads_rate, dumps_rate] = *python;
    state.counters["read_MBps"] = read_rate;
    state.counters["py_loads_MBps"] = loads_rate;
    // Above 1 means faster than Python: 300 MB/s against 100 gives 3.
    state.counters["read_x"] = read_rate / loads_rate;
    state.counters["write_MBps"] = write_rate;
    state.counters["py_dumps_MBps"] = dumps_rate;
    state.counters["write_x"] = write_rate / dumps_rate;
    state.counters["text_MB"] = double(text.size()) / 1e6;
  }
}

BENCHMARK(ReadAndMap)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(MapAndWrite)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(MapAndWriteFreshBuffer)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(VersusPython)->Arg(1)->Arg(10)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace quillora::bench_json
