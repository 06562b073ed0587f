#include "grid/read_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/outline.h"
#include "outline/overlap.h"
#include "scan/ink_segment.h"
#include "scan/vectorise.h"
#include "stroke/fit_stroke.h"
#include "stroke/skeleton_graph.h"
#include "stroke/skeletonize.h"
#include "unicode/unicode.h"

namespace quillora {
namespace {

// One written cell between the two passes.
struct WrittenCell {
  ReadCell cell;
  InkMark ink;  // the union of the kept marks
  double baseline = 0;
  std::vector<PixelLine> strokes;
};

std::string one_decimal(double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

// The stroke width of the marks in pixels: twice their area over their
// outline (the ink pixels with a blank side), as a stroke of width w and
// length L has area wL and about 2L outline pixels.
double marks_stroke_width(const std::vector<InkMark>& marks) {
  std::uint64_t area = 0, outline = 0;
  for (const InkMark& m : marks) {
    const std::uint32_t w = m.width(), h = m.height();
    auto ink = [&](std::int64_t x, std::int64_t y) {
      return x >= 0 && y >= 0 && x < std::int64_t(w) && y < std::int64_t(h) && m.mask[size_t(y) * w + size_t(x)] != 0;
    };
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        if (!ink(x, y)) continue;
        ++area;
        outline += !ink(x - 1, y) || !ink(x + 1, y) || !ink(x, y - 1) || !ink(x, y + 1);
      }
  }
  return outline ? 2.0 * double(area) / double(outline) : 0.0;
}

// The least ink (pixels) of a written cell: the set least, or less for a
// sheet whose pen is thin: a period, a quote or a hyphen holds little ink, so
// a cell counts as written from the square of the median stroke width of the
// cells that hold the set least (three at least), never under a speck's size.
double least_written_ink(const std::vector<std::vector<InkMark>>& cell_marks, const std::vector<std::uint64_t>& totals,
                         double min_cell, double min_mark) {
  std::vector<double> widths;
  for (size_t i = 0; i < cell_marks.size(); ++i)
    if (!cell_marks[i].empty() && double(totals[i]) >= min_cell) widths.push_back(marks_stroke_width(cell_marks[i]));
  if (widths.size() < 3) return min_cell;
  std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2), widths.end());
  const double w = widths[widths.size() / 2];
  return std::min(min_cell, std::max(min_mark, w * w));
}

}  // namespace

double grid_read_resolution(const GridMarkers& markers) {
  const double r = markers.px_per_mm;
  return std::isfinite(r) ? std::clamp(r, 4.0, 12.0) : 4.0;
}

std::vector<ReadCell> read_grid_cells(const Font& font, std::string_view master_id, const GreyScan& image,
                                      const GridMarkers& markers, const WritingGridSheet& sheet,
                                      const GridReadSettings& settings) {
  if (sheet.cells.empty()) return {};
  const double r = grid_read_resolution(markers);
  const GridCell& first = sheet.cells[0];
  const double u = (sheet.ascender - sheet.descender) / (first.bottom - first.top) / r;
  const double sb = std::round(0.06 * sheet.upm);
  const std::uint8_t t = settings.manual_threshold ? settings.threshold : markers.threshold;
  const double min_mark = (0.3 * r) * (0.3 * r);
  const double min_cell = settings.min_ink * r * r;
  const char* ascii_chars = std::getenv("SKEL_ASCII");
  const bool trace = std::getenv("SKEL_TRACE") != nullptr;
  // The sheet already carries the master's metrics; the identifier only names the layer's master.
  static_cast<void>(master_id);

  // Every cell's writing box resampled and cut into marks, specks dropped.
  std::vector<GreyScan> boxes(sheet.cells.size());
  std::vector<std::vector<InkMark>> cell_marks(sheet.cells.size());
  std::vector<std::uint64_t> totals(sheet.cells.size(), 0);
  for (size_t index = 0; index < sheet.cells.size(); ++index) {
    const GridCell& c = sheet.cells[index];
    const auto bw = std::uint32_t(std::max(1.0, std::round((c.ix1 - c.ix0) * r)));
    const auto bh = std::uint32_t(std::max(1.0, std::round((c.iy1 - c.iy0) * r)));
    GreyScan& box = boxes[index];
    box.width = bw;
    box.height = bh;
    box.pixels.resize(size_t(bw) * bh);
    for (std::uint32_t i = 0; i < bh; ++i)
      for (std::uint32_t j = 0; j < bw; ++j) {
        const auto p = map_sheet_point(markers.h, c.ix0 + (j + 0.5) / r, c.iy0 + (i + 0.5) / r);
        box.pixels[size_t(i) * bw + j] = std::uint8_t(std::clamp(std::round(sample_grey(image, p[0], p[1])), 0.0, 255.0));
      }
    cell_marks[index] = segment_marks(box, t);
    std::erase_if(cell_marks[index], [&](const InkMark& m) { return double(m.area) < min_mark; });
    for (const InkMark& m : cell_marks[index]) totals[index] += m.area;
  }
  const double least_ink = least_written_ink(cell_marks, totals, min_cell, min_mark);

  std::vector<WrittenCell> written;
  for (size_t index = 0; index < sheet.cells.size(); ++index) {
    const GridCell& c = sheet.cells[index];
    const std::uint32_t bw = boxes[index].width, bh = boxes[index].height;
    const std::vector<InkMark>& marks = cell_marks[index];
    const std::uint64_t total = totals[index];
    if (marks.empty() || double(total) < least_ink) continue;

    WrittenCell w;
    InkMark& ink = w.ink;
    ink.x0 = ink.y0 = UINT32_MAX;
    for (const InkMark& m : marks) {
      ink.x0 = std::min(ink.x0, m.x0);
      ink.y0 = std::min(ink.y0, m.y0);
      ink.x1 = std::max(ink.x1, m.x1);
      ink.y1 = std::max(ink.y1, m.y1);
    }
    ink.mask.assign(size_t(ink.width()) * ink.height(), 0);
    for (const InkMark& m : marks)
      for (std::uint32_t y = 0; y < m.height(); ++y)
        for (std::uint32_t x = 0; x < m.width(); ++x)
          if (m.mask[size_t(y) * m.width() + x])
            ink.mask[size_t(y + m.y0 - ink.y0) * ink.width() + (x + m.x0 - ink.x0)] = 1;
    ink.area = std::uint32_t(total);
    w.cell.index = index;
    w.cell.ch = c.ch;
    w.cell.ink = double(total) / (double(bw) * bh);
    w.cell.name = grid_cell_glyph_name(font, c.ch);
    w.baseline = (c.base - c.iy0) * r;

    // The picture of the cell, cropped around its ink.
    const std::uint32_t margin = std::max<std::uint32_t>(3, ink.height() / 6);
    const std::uint32_t cx0 = ink.x0 > margin ? ink.x0 - margin : 0, cy0 = ink.y0 > margin ? ink.y0 - margin : 0;
    const std::uint32_t cx1 = std::min(bw, ink.x1 + margin), cy1 = std::min(bh, ink.y1 + margin);
    GreyImage crop;
    crop.width = cx1 - cx0;
    crop.height = cy1 - cy0;
    for (std::uint32_t y = cy0; y < cy1; ++y)
      crop.pixels.insert(crop.pixels.end(), boxes[index].pixels.begin() + std::ptrdiff_t(size_t(y) * bw + cx0),
                         boxes[index].pixels.begin() + std::ptrdiff_t(size_t(y) * bw + cx1));
    if (auto png = encode_grey_png(crop)) {
      ScanImage picture;
      picture.w = crop.width;
      picture.h = crop.height;
      picture.png = std::move(*png);
      picture.scale = u;
      picture.x = sb - double(ink.x0 - cx0) * u;
      picture.y = (w.baseline - double(cy0)) * u;
      w.cell.image = std::move(picture);
    }
    w.cell.layer.width = std::round(double(ink.width()) * u + 2 * sb);

    MaskWindow window;
    window.bytes = ink.mask;
    window.x1 = ink.width();
    window.y1 = ink.height();
    if (settings.skeletons) w.strokes = trace_skeleton(window, settings.skel);
    if (ascii_chars && settings.skeletons) {
      std::string ch;
      unicode::append_utf8(ch, c.ch);
      if (std::string_view(ascii_chars).find(ch) != std::string_view::npos)
        std::fprintf(stderr, "%s\n", skeleton_ascii(window, settings.skel).c_str());
    }
    if (trace) {
      std::string ch, strokes;
      unicode::append_utf8(ch, c.ch);
      for (const PixelLine& line : w.strokes) {
        if (!strokes.empty()) strokes += " ; ";
        strokes += std::to_string(line.points.size()) + " pts r " + one_decimal(mean_of(line.radii));
      }
      std::fprintf(stderr, "case %zu %s : %zu tache(s), boîte %u×%u px, %zu trait(s) : %s\n", index, ch.c_str(),
                   marks.size(), ink.width(), ink.height(), w.strokes.size(), strokes.c_str());
    }
    written.push_back(std::move(w));
  }

  // The sheet brush spans the widths measured over every written cell.
  Brush brush;
  brush.name = "Scan";
  brush.nib = Nib::Round;
  brush.gamma = 1;
  brush.taper = brush.angle = brush.edge = brush.smoothing = brush.melt = 0;
  brush.soft_pressure = false;
  brush.min = 1;
  brush.max = 2;
  if (settings.skeletons) {
    std::vector<double> widths;
    for (const WrittenCell& w : written)
      for (const PixelLine& line : w.strokes)
        for (double radius : line.radii) widths.push_back(2 * radius * u);
    std::sort(widths.begin(), widths.end());
    if (!widths.empty()) {
      auto at = [&](double q) { return widths[size_t(std::round(q * double(widths.size() - 1)))]; };
      brush.min = std::round(std::max(at(0.01), 1.0));
      brush.max = std::round(std::max(at(0.995), at(0.01) + 2));
    }
  }
  const double range = brush.max - brush.min;
  const double a = std::clamp(settings.skel.carried_b * brush.min, 1.0, 8.0);

  std::vector<ReadCell> out;
  out.reserve(written.size());
  for (WrittenCell& w : written) {
    Layer& layer = w.cell.layer;
    const double ink_top = w.ink.y0, baseline = w.baseline;
    auto place = [&](double qx, double qy) { return Point{sb + qx * u, (baseline - (ink_top + qy)) * u}; };
    if (settings.skeletons) {
      for (const PixelLine& line : w.strokes) {
        if (line.points.empty()) continue;
        std::vector<StrokeSample> samples;
        std::vector<Point> points;
        std::vector<double> widths;
        for (size_t k = 0; k < line.points.size(); ++k) {
          const Point p = place(line.points[k].x, line.points[k].y);
          const double width = 2 * (k < line.radii.size() ? line.radii[k] : 0.5) * u;
          StrokeSample s;
          s.x = p.x;
          s.y = p.y;
          s.pressure = range < 1e-9 ? 1 : std::clamp((width - brush.min) / range, 0.0, 1.0);
          samples.push_back(s);
          points.push_back(p);
          widths.push_back(width);
        }
        std::optional<Contour> fitted = fit_silhouette(brush, samples, 2 * a, a);
        if (fitted && !fitted->nodes.empty()) {
          if (line.closed) {
            for (auto n = fitted->nodes.rbegin(); n != fitted->nodes.rend(); ++n)
              if (n->kind != NodeKind::Off) {
                n->x = fitted->nodes.front().x;
                n->y = fitted->nodes.front().y;
                break;
              }
          }
          refine_stroke_widths(*fitted, points, widths, brush, std::max(settings.skel.width_tolerance * range, 1.0),
                               settings.skel.max_inserted_nodes);
          layer.contours.push_back(std::move(*fitted));
        } else {
          Contour straight;
          Node start, end;
          start.kind = NodeKind::Move;
          start.x = samples.front().x;
          start.y = samples.front().y;
          start.set_w(samples.front().pressure);
          end.kind = NodeKind::Line;
          end.x = std::max(samples.front().x + 1, samples.back().x);
          end.y = samples.back().y;
          end.set_w(samples.back().pressure);
          straight.nodes = {start, end};
          layer.contours.push_back(std::move(straight));
        }
      }
      if (!layer.contours.empty()) layer.ink = brush;
    } else {
      const MarkPlacement placement = [&](Point q) { return place(q.x, q.y); };
      layer.contours = vectorise_marks(w.ink, settings.vec, placement, u);
      correct_contour_direction(layer);
    }
    round_layer_coordinates(layer);
    out.push_back(std::move(w.cell));
  }
  return out;
}

}  // namespace quillora
