/*
 * Turns path data text into a Path in one pass from left to right. A round of the loop takes one
 * command, written or implied, reads its numbers at a shared position and appends a segment, with
 * arcs split into cubics by append_arc. The pen position, subpath start, last command and last
 * control point carry over between rounds. A stray character or a raised cancel flag ends the
 * reading with the path so far, while a missing number returns a message and drops the segments
 * already read.
 */
#include <cmath>
#include <numbers>

#include "core/formats/svg/svg_document.h"

namespace quillora {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool starts_number(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// The elliptical arc from p0 to p1, in cubic pieces of at most a quarter turn
// (each within 3e-4 of the radius), the last ending exactly at p1. False when
// no arc can be formed from the parameters.
bool append_arc(Path& path, Point p0, double rx, double ry, double rotation_deg, bool large, bool sweep, Point p1) {
  rx = std::abs(rx);
  ry = std::abs(ry);
  const double phi = rotation_deg * std::numbers::pi / 180;
  const double c = std::cos(phi), s = std::sin(phi);
  const double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
  const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
  double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  // Radii too small to span the two points are scaled up evenly until they just reach. From (0,0)
  // to (10,0) with radii of 2, x1 is -5, lambda 6.25 and k 2.5, so both become 5.
  if (lambda > 1) {
    const double k = std::sqrt(lambda);
    rx *= k;
    ry *= k;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // The negated test fails NaN as well. Both false returns come before the path is touched, so the
  // caller can still draw a line instead.
  if (!(den > 0)) return false;
  double coef = std::sqrt(std::max(0.0, num / den));
  if (large == sweep) coef = -coef;
  const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
  const double cx = c * cx1 - s * cy1 + (p0.x + p1.x) / 2, cy = s * cx1 + c * cy1 + (p0.y + p1.y) / 2;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // atan2 gives at most half a turn either way, so a full turn is added or taken off to follow
  // sweep: -90 degrees with sweep set becomes 270, drawn in three pieces.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) return false;
  // The 1e-9 keeps a half turn that rounds to just over 2 at two pieces. The finiteness test has
  // to come first, since converting NaN to int is undefined.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / pieces;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto point = [&](double t) {
    return Point{cx + rx * std::cos(t) * c - ry * std::sin(t) * s, cy + rx * std::cos(t) * s + ry * std::sin(t) * c};
  };
  auto derivative = [&](double t) {
    return Point{-rx * std::sin(t) * c - ry * std::cos(t) * s, -rx * std::sin(t) * s + ry * std::cos(t) * c};
  };
  double t = theta1;
  for (int i = 0; i < pieces; ++i) {
    const double t2 = t + step;
    Point a = point(t), b = point(t2), da = derivative(t), db = derivative(t2);
    Point end = i == pieces - 1 ? p1 : b;
    path.cubic_to({a.x + k * da.x, a.y + k * da.y}, {b.x - k * db.x, b.y - k * db.y}, end);
    t = t2;
  }
  return true;
}

}  // namespace

std::variant<Path, std::string> parse_path_data(std::string_view d, const std::atomic<bool>* cancel) {
  Path path;
  size_t pos = 0;
  size_t commands = 0;
  Point current, start;
  char last = 0;
  std::optional<Point> last_cubic, last_quad;
  while (true) {
    while (pos < d.size() && (is_svg_space(d[pos]) || d[pos] == ',')) ++pos;
    if (pos >= d.size()) return path;
    if (cancel && ++commands % 4096 == 0 && cancel->load(std::memory_order_relaxed)) return path;
    char cmd;
    if (is_letter(d[pos])) {
      cmd = d[pos++];
    } else if (starts_number(d[pos]) && last != 0 && last != 'Z' && last != 'z') {
      // Numbers without a letter repeat the last command, but after a move they mean lines: "M0 0
      // 10 0" is a move and a line. Nothing repeats after Z, so a number there ends the path.
      cmd = last == 'M' ? 'L' : last == 'm' ? 'l' : last;
    } else if (last == 0 && starts_number(d[pos])) {
      return std::string("le chemin ne commence pas par une commande");
    } else {
      return path;
    }
    if (last == 0 && cmd != 'M' && cmd != 'm') return std::string("le chemin ne commence pas par M");
    const bool rel = cmd >= 'a' && cmd <= 'z';
    const char up = rel ? static_cast<char>(cmd - 'a' + 'A') : cmd;
    auto number = [&](double& out) {
      auto v = scan_svg_number(d, pos);
      if (!v) return false;
      out = *v;
      return true;
    };
    // current changes only once the points of a command are read, so all points of a relative
    // curve count from its start: at (10,10), "c1 0 2 0 3 0" gives x 11, 12 and 13.
    auto pt = [&](Point& out) {
      if (!number(out.x) || !number(out.y)) return false;
      if (rel) out = {out.x + current.x, out.y + current.y};
      return true;
    };
    const std::string missing = "nombre attendu";
    // Empty in each round unless a curve fills them, so an S or T after another kind of command
    // finds no point to mirror and uses current.
    std::optional<Point> next_cubic, next_quad;
    switch (up) {
      case 'M': {
        Point p;
        if (!pt(p)) return missing;
        path.move_to(p);
        current = start = p;
        break;
      }
      case 'L': {
        Point p;
        if (!pt(p)) return missing;
        path.line_to(p);
        current = p;
        break;
      }
      case 'H': {
        double x;
        if (!number(x)) return missing;
        current = {rel ? current.x + x : x, current.y};
        path.line_to(current);
        break;
      }
      case 'V': {
        double y;
        if (!number(y)) return missing;
        current = {current.x, rel ? current.y + y : y};
        path.line_to(current);
        break;
      }
      case 'C': {
        Point c1, c2, p;
        if (!pt(c1) || !pt(c2) || !pt(p)) return missing;
        path.cubic_to(c1, c2, p);
        next_cubic = c2;
        current = p;
        break;
      }
      case 'S': {
        Point c2, p;
        if (!pt(c2) || !pt(p)) return missing;
        // With current at (10,0) and the last control point at (8,3), the mirrored one is (12,-3).
        Point c1 = last_cubic ? Point{2 * current.x - last_cubic->x, 2 * current.y - last_cubic->y} : current;
        path.cubic_to(c1, c2, p);
        next_cubic = c2;
        current = p;
        break;
      }
      case 'Q': {
        Point c, p;
        if (!pt(c) || !pt(p)) return missing;
        path.quad_to(c, p);
        next_quad = c;
        current = p;
        break;
      }
      case 'T': {
        Point p;
        if (!pt(p)) return missing;
        Point c = last_quad ? Point{2 * current.x - last_quad->x, 2 * current.y - last_quad->y} : current;
        path.quad_to(c, p);
        // The mirrored point is stored, so a run of T commands keeps mirroring from one to the
        // next.
        next_quad = c;
        current = p;
        break;
      }
      case 'A': {
        double rx, ry, rot;
        if (!number(rx) || !number(ry) || !number(rot)) return missing;
        bool flags[2];
        // A flag is a single character and needs no separator after it: in "0110 10" the flags are
        // 0 and 1 and the point is (10,10).
        for (bool& f : flags) {
          while (pos < d.size() && (is_svg_space(d[pos]) || d[pos] == ',')) ++pos;
          if (pos >= d.size() || (d[pos] != '0' && d[pos] != '1')) return std::string("drapeau attendu");
          f = d[pos++] == '1';
        }
        Point p;
        if (!pt(p)) return missing;
        if (std::abs(rx) < 1e-12 || std::abs(ry) < 1e-12 || (p.x == current.x && p.y == current.y) ||
            !append_arc(path, current, rx, ry, rot, flags[0], flags[1], p))
          path.line_to(p);
        current = p;
        break;
      }
      case 'Z':
        path.close();
        current = start;
        break;
      default:
        return std::string("commande inconnue ") + cmd;
    }
    last_cubic = next_cubic;
    last_quad = next_quad;
    last = cmd;
  }
}

}  // namespace quillora
