// SVG import over the system's icons: every file reads without a crash, and
// for icons drawn with plain fills our contours cover the same pixels as
// rsvg-convert's rendering.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

#include "core/formats/svg/svg_document.h"
#include "core/model/outline.h"
#include "core/outline/path.h"
#include "platform/files.h"
#include "platform/process.h"
#include "test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> system_svgs() {
  std::vector<fs::path> out;
  for (const char* root : {"/usr/share/icons", "/usr/share/pixmaps"}) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".svg") out.push_back(it->path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(SvgSystemIcons, EveryFileImportsWithoutACrash) {
  const auto files = system_svgs();
  if (files.empty()) GTEST_SKIP() << "no SVG files under /usr/share/icons or /usr/share/pixmaps";
  std::size_t read = 0;
  for (const fs::path& f : files) {
    auto doc = parse_svg_file(f, Lang::Fr);
    if (std::holds_alternative<SvgDocument>(doc)) ++read;
  }
  // Nearly all of them are well-formed drawings.
  EXPECT_GT(read, files.size() * 9 / 10) << read << " of " << files.size();
}

// Coverage of a w × h grid by the contours under the non-zero rule, four by
// four samples a pixel; the contours are in the frame's user units (y up),
// mapped to pixels by the scale k with y flipped.
std::vector<float> rasterize_nonzero(const std::vector<Contour>& contours, double k, int w, int h) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  Path path;
  for (const Contour& c : contours) {
    Contour closed = c;
    closed.closed = true;  // fills close open subpaths
    append_contour_path(closed, path);
  }
  for (const geom::Polyline& line : geom::flatten_path(path, 0.02 / k)) {
    const auto& pts = line.points;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Point a = pts[i], b = pts[(i + 1) % pts.size()];
      const double ay = -a.y * k, by = -b.y * k;
      if (ay == by) continue;
      edges.push_back({a.x * k, ay, b.x * k, by, ay < by ? 1 : -1});
    }
  }
  constexpr int kSub = 4;
  std::vector<float> cover(std::size_t(w) * h, 0);
  std::vector<std::pair<double, int>> xs;
  for (int sy = 0; sy < h * kSub; ++sy) {
    const double y = (sy + 0.5) / kSub;
    xs.clear();
    for (const Edge& e : edges) {
      const double lo = std::min(e.y0, e.y1), hi = std::max(e.y0, e.y1);
      if (y < lo || y >= hi) continue;
      xs.push_back({e.x0 + (y - e.y0) / (e.y1 - e.y0) * (e.x1 - e.x0), e.dir});
    }
    std::sort(xs.begin(), xs.end());
    int winding = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += xs[i].second;
      if (winding == 0) continue;
      for (int sx = 0; sx < w * kSub; ++sx) {
        const double x = (sx + 0.5) / kSub;
        if (x >= xs[i].first && x < xs[i + 1].first)
          cover[std::size_t(sy / kSub) * w + sx / kSub] += 1.0f / (kSub * kSub);
      }
    }
  }
  return cover;
}

// The alpha channel of a PNG file, or empty when it cannot be read.
std::vector<float> png_alpha(const fs::path& file, int w, int h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (int(image.width) != w || int(image.height) != h ||
      !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  std::vector<float> alpha(std::size_t(w) * h);
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = pixels[i * 4 + 3] / 255.0f;
  return alpha;
}

// Drawn with plain fills only: nothing that paints beyond or differently from
// the filled shapes (strokes, gradients, opacity, clipping, text, pictures,
// style sheets, the even-odd rule).
bool plain_fills(const std::string& text) {
  for (const char* word : {"stroke", "Gradient", "opacity", "clip", "mask", "filter", "pattern",
                           "<text", "<image", "<style", "style=", "evenodd", "display",
                           "visibility", "<use", "<symbol", "<switch", "<foreignObject"})
    if (text.find(word) != std::string::npos) return false;
  return true;
}

TEST(SvgSystemIcons, PlainFillsCoverWhatRsvgPaints) {
  const auto rsvg = find_program("rsvg-convert");
  if (!rsvg) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  const auto files = system_svgs();
  if (files.empty()) GTEST_SKIP() << "no SVG files under /usr/share/icons or /usr/share/pixmaps";
  TempDir dir;
  constexpr int kPixels = 96;
  std::size_t compared = 0;
  double worst = 1;
  for (const fs::path& f : files) {
    if (compared >= 80) break;
    auto bytes = read_file(f);
    if (!bytes) continue;
    const std::string& text = *bytes;
    if (!plain_fills(text)) continue;
    auto parsed = parse_svg(text);
    if (!std::holds_alternative<SvgDocument>(parsed)) continue;
    const SvgDocument& doc = std::get<SvgDocument>(parsed);
    // A degenerate subpath (Adwaita icons end their path data with "m 0 0")
    // paints nothing; any other issue means something was left undrawn.
    const bool all_drawn = std::all_of(doc.issues.begin(), doc.issues.end(), [](const SvgIssue& i) {
      return std::holds_alternative<SvgIssueDegenerateContour>(i);
    });
    if (!doc.size || doc.contours.empty() || !all_drawn) continue;
    const auto [width, height] = *doc.size;
    if (!(width > 0) || std::fabs(width - height) > 1e-9) continue;  // square icons only
    const double k = kPixels / width;
    const fs::path png = dir.path() / "out.png";
    auto run = run_process({rsvg->string(),
                            {"-w", std::to_string(kPixels), "-h", std::to_string(kPixels), "-o",
                             png.string(), f.string()},
                            "",
                            std::chrono::milliseconds(20000),
                            std::nullopt});
    if (!run || !run->succeeded()) continue;
    const auto theirs = png_alpha(png, kPixels, kPixels);
    if (theirs.empty()) continue;
    const auto ours = rasterize_nonzero(doc.contours, k, kPixels, kPixels);
    double both = 0, either = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      both += std::min(ours[i], theirs[i]);
      either += std::max(ours[i], theirs[i]);
    }
    if (either < 1) continue;  // an empty drawing says nothing
    ++compared;
    EXPECT_GE(both / either, 0.97) << f;
    worst = std::min(worst, both / either);
  }
  if (compared == 0) GTEST_SKIP() << "no icon with plain fills to compare";
  RecordProperty("icons_compared", int(compared));
  RecordProperty("worst_iou", std::to_string(worst));
}

}  // namespace
}  // namespace quillora
