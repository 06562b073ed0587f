/*
 * Reads glyph files of format 1 or 2 into a Glif record, writes the record as format 2, and turns
 * contours into drawing paths. Reader walks the parsed XML tree and stops at the first error,
 * which it reports against the offending node. Writer appends text to one buffer and remembers the
 * identifiers used so far, so one instance must serve exactly one glyph. Contour order rules are
 * checked when writing and when building a path, not when reading. For an all-cubic outline, the
 * result of contour_to_path is passed on to cubic_path.
 */
#include "ufo/glif.h"

#include <cstdio>
#include <set>

#include "ufo/names.h"
#include "ufo/xml_detail.h"
#include "ufo/wording.h"

namespace quillora::ufo {
namespace {

using detail::append_escaped;
using detail::format_number;

// --- reading ---

struct Reader {
  // A view of the text the tree was parsed from, handed on for error reports; the text must
  // outlive the Reader.
  std::string_view source;
  Lang lang;

  Failure<std::string> fault(const pugi::xml_node& node, std::string what) const {
    return detail::node_fault(node, source, std::move(what), lang);
  }

  // An optional number attribute (`value` null when absent); a present
  // attribute that is not a number is an error.
  Result<std::optional<double>> number_value(const pugi::xml_node& node, const char* value, const char* attr) const {
    // Absence is a success with an empty optional, so callers can tell it from a malformed number,
    // which is a failure.
    if (!value) return std::optional<double>();
    auto v = detail::parse_double(value);
    if (!v) return fault(node, said(lang, {"l’attribut {1} de <{0}> n’est pas un nombre", "<{0}> attribute {1} is not a number"}, node.name(), attr));
    return std::optional<double>(*v);
  }

  Result<std::optional<double>> number(const pugi::xml_node& node, const char* attr) const {
    auto a = node.attribute(attr);
    return number_value(node, a ? a.value() : nullptr, attr);
  }

  Status number_or(const pugi::xml_node& node, const char* attr, double& out) const {
    auto v = number(node, attr);
    if (!v) return fail(v.take_error());
    // An absent attribute leaves `out` as it was, so the caller's initial value acts as the
    // default.
    if (*v) out = **v;
    return {};
  }

  Result<double> required_value(const pugi::xml_node& node, const char* value, const char* attr) const {
    auto v = number_value(node, value, attr);
    if (!v) return fail(v.take_error());
    // By now the text is either absent or a valid number, so this message concerns absence alone.
    if (!*v) return fault(node, said(lang, {"<{}> n’a pas de {}", "<{}> has no {}"}, node.name(), attr));
    return **v;
  }

  Result<double> required(const pugi::xml_node& node, const char* attr) const {
    auto a = node.attribute(attr);
    return required_value(node, a ? a.value() : nullptr, attr);
  }

  static std::optional<std::string> text_attr(const pugi::xml_node& node, const char* attr) {
    auto a = node.attribute(attr);
    // Keeps an absent attribute apart from an empty one: the first gives nothing, the second an
    // empty string.
    if (!a) return std::nullopt;
    return std::string(a.value());
  }

  Status transform(const pugi::xml_node& node, double& xx, double& xy, double& yx, double& yy, double& dx,
                   double& dy) const {
    // Only the attributes present overwrite their slots, so a component with just xOffset="50"
    // keeps the other five values its record started with.
    for (auto [attr, slot] : {std::pair<const char*, double*>{"xScale", &xx}, {"xyScale", &xy}, {"yxScale", &yx},
                              {"yScale", &yy}, {"xOffset", &dx}, {"yOffset", &dy}})
      if (auto s = number_or(node, attr, *slot); !s) return s;
    return {};
  }

  // Points are most of a glyph file: their attributes are gathered in one pass
  // (the first of a repeated name counts, as a lookup by name would find it).
  Result<GlifPoint> point(const pugi::xml_node& node) const {
    // A null pointer means the attribute was not seen. The pointers refer to text owned by the XML
    // document, so names and identifiers are copied into the point below.
    const char *x_text = nullptr, *y_text = nullptr, *type_text = nullptr, *smooth_text = nullptr;
    const char *name_text = nullptr, *id_text = nullptr;
    for (auto a = node.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view key = a.name();
      const char** slot = key == "x"            ? &x_text
                          : key == "y"          ? &y_text
                          : key == "type"       ? &type_text
                          : key == "smooth"     ? &smooth_text
                          : key == "name"       ? &name_text
                          : key == "identifier" ? &id_text
                                                : nullptr;
      // Unknown attributes have no slot and are ignored; a slot already filled is kept.
      if (slot && !*slot) *slot = a.value();
    }
    GlifPoint p;
    auto x = required_value(node, x_text, "x");
    if (!x) return fail(x.take_error());
    auto y = required_value(node, y_text, "y");
    if (!y) return fail(y.take_error());
    p.x = *x;
    p.y = *y;
    const std::string_view type = type_text ? type_text : "";
    // A missing type, an empty one and "offcurve" all mean an off-curve point. The writer uses the
    // first form.
    if (type.empty() || type == "offcurve") p.type = PointType::OffCurve;
    else if (type == "move") p.type = PointType::Move;
    else if (type == "line") p.type = PointType::Line;
    else if (type == "curve") p.type = PointType::Curve;
    else if (type == "qcurve") p.type = PointType::QCurve;
    else return fault(node, said(lang, {"type de point inconnu « {} »", "unknown point type \"{}\""}, type));
    // Only the exact text "yes" makes a point smooth; other values count as not smooth rather than
    // as errors.
    p.smooth = smooth_text && std::string_view(smooth_text) == "yes";
    if (name_text) p.name = std::string(name_text);
    if (id_text) p.identifier = std::string(id_text);
    return p;
  }

  Status outline(const pugi::xml_node& node, Glif& g, int format) const {
    for (auto child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      std::string_view name = child.name();
      if (name == "component") {
        GlifComponent c;
        c.base = child.attribute("base").value();
        if (auto s = transform(child, c.xScale, c.xyScale, c.yxScale, c.yScale, c.xOffset, c.yOffset); !s) return s;
        c.identifier = text_attr(child, "identifier");
        g.components.push_back(std::move(c));
      } else if (name == "contour") {
        GlifContour c;
        c.identifier = text_attr(child, "identifier");
        // Counting first costs a second walk over the siblings but lets the vector allocate once.
        size_t count = 0;
        for (auto pt = child.child("point"); pt; pt = pt.next_sibling("point")) ++count;
        c.points.reserve(count);
        for (auto pt : child.children("point")) {
          auto p = point(pt);
          if (!p) return fail(p.take_error());
          c.points.push_back(std::move(p).value());
        }
        // Format 1 keeps anchors as contours of one named move point.
        if (format == 1 && c.points.size() == 1 && c.points[0].type == PointType::Move && c.points[0].name) {
          // Such an anchor has no colour or identifier, and an identifier on its contour is not
          // carried over. As writing is always in format 2, it comes out as an <anchor> element.
          g.anchors.push_back({c.points[0].name, c.points[0].x, c.points[0].y, std::nullopt, std::nullopt});
          // Skips the push below, so the point is not also kept as a contour.
          continue;
        }
        g.contours.push_back(std::move(c));
      }
    }
    return {};
  }

  Result<Glif> glyph(const pugi::xml_node& root) const {
    if (std::string_view(root.name()) != "glyph")
      return fault(root, said(lang, {"l’élément racine est <{}> et non <glyph>", "the root element is <{}>, not <glyph>"}, root.name()));
    Glif g;
    g.name = root.attribute("name").value();
    std::string_view fmt = root.attribute("format").value();
    // Only the exact texts "1" and "2" are accepted; a missing attribute reads as empty and fails
    // like any other value.
    int format = fmt == "1" ? 1 : fmt == "2" ? 2 : 0;
    if (format == 0) return fault(root, said(lang, {"format de glyphe non pris en charge « {} »", "unsupported glyph format \"{}\""}, fmt));
    // For these five elements the first occurrence counts and repeats are ignored, while unicode,
    // guideline and anchor elements add up in document order. Unknown elements are passed over, as
    // are image, guideline and anchor elements in format 1.
    bool seen_advance = false, seen_outline = false, seen_lib = false, seen_note = false, seen_image = false;
    for (auto child : root.children()) {
      if (child.type() != pugi::node_element) continue;
      std::string_view name = child.name();
      if (name == "advance" && !seen_advance) {
        seen_advance = true;
        if (auto s = number_or(child, "width", g.width); !s) return fail(s.error());
        if (auto s = number_or(child, "height", g.height); !s) return fail(s.error());
      } else if (name == "unicode") {
        std::string_view hex = child.attribute("hex").value();
        uint32_t v = 0;
        // Eight hexadecimal digits are the most a uint32_t holds. Longer text may wrap `v` in the
        // loop, which is harmless because `ok` is already false and the value is never stored.
        bool ok = !hex.empty() && hex.size() <= 8;
        for (char c : hex) {
          int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
          if (d < 0) ok = false;
          v = v * 16 + static_cast<uint32_t>(d < 0 ? 0 : d);
        }
        if (!ok) return fault(child, said(lang, {"<unicode> hex « {} » n’est pas un nombre hexadécimal", "<unicode> hex \"{}\" is not a hexadecimal number"}, hex));
        g.unicodes.push_back(v);
      } else if (name == "note" && !seen_note) {
        seen_note = true;
        g.note = detail::element_text(child);
      } else if (name == "image" && !seen_image && format == 2) {
        seen_image = true;
        GlifImage im;
        im.fileName = child.attribute("fileName").value();
        if (auto s = transform(child, im.xScale, im.xyScale, im.yxScale, im.yScale, im.xOffset, im.yOffset); !s)
          return fail(s.error());
        im.color = text_attr(child, "color");
        g.image = std::move(im);
      } else if (name == "guideline" && format == 2) {
        GlifGuideline gl;
        // Any mix of x, y and angle is accepted on reading; whether they form a usable guideline
        // is tested in write_glif.
        for (auto [attr, slot] : {std::pair<const char*, std::optional<double>*>{"x", &gl.x}, {"y", &gl.y}, {"angle", &gl.angle}}) {
          auto v = number(child, attr);
          if (!v) return fail(v.take_error());
          *slot = *v;
        }
        gl.name = text_attr(child, "name");
        gl.color = text_attr(child, "color");
        gl.identifier = text_attr(child, "identifier");
        g.guidelines.push_back(std::move(gl));
      } else if (name == "anchor" && format == 2) {
        GlifAnchor a;
        auto x = required(child, "x");
        if (!x) return fail(x.take_error());
        auto y = required(child, "y");
        if (!y) return fail(y.take_error());
        a.x = *x;
        a.y = *y;
        a.name = text_attr(child, "name");
        a.color = text_attr(child, "color");
        a.identifier = text_attr(child, "identifier");
        g.anchors.push_back(std::move(a));
      } else if (name == "outline" && !seen_outline) {
        seen_outline = true;
        if (auto s = outline(child, g, format); !s) return fail(s.error());
      } else if (name == "lib" && !seen_lib) {
        seen_lib = true;
        // Finds the first child that is an element, stepping over white space and comments.
        pugi::xml_node dict;
        for (auto c : child.children())
          if (c.type() == pugi::node_element) {
            dict = c;
            break;
          }
        // A <lib> without any element counts as an empty one, and a later <lib> is still ignored.
        if (!dict) continue;
        if (std::string_view(dict.name()) != "dict") return fault(dict, said(lang, {"<lib> ne contient pas de <dict>", "<lib> holds no <dict>"}));
        auto v = detail::plist_from_element(dict, source, lang, 1);
        if (!v) return fail(v.take_error());
        // The element was checked to be a <dict>, which is why the dictionary is taken from the
        // value without a further test.
        g.lib = std::move(*v->dict());
      }
    }
    return g;
  }
};

// --- writing ---

struct Writer {
  Lang lang;
  std::string out;
  // Shared by guidelines, anchors, contours, points and components, since an identifier must be
  // unique within the whole glyph.
  std::set<std::string> identifiers;

  Status attr(const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    // A failure can leave half an attribute in `out`; write_glif then returns the error and the
    // buffer is discarded with the Writer.
    if (auto s = append_escaped(out, value, true, lang); !s) return fail(said(lang, {"{} : {}", "{}: {}"}, name, s.error()));
    out += '"';
    return {};
  }
  void num(const char* name, double v) {
    out += ' ';
    out += name;
    out += "=\"";
    append_number_text(out, v);
    out += '"';
  }
  // Leaves out an attribute equal to its default. `skip` must be the value a reader assumes when
  // the attribute is absent, or the glyph would change on the way through a file.
  void num_unless(const char* name, double v, double skip) {
    if (v != skip) num(name, v);
  }
  Status opt(const char* name, const std::optional<std::string>& v) {
    return v ? attr(name, *v) : Status();
  }
  Status color(const std::optional<std::string>& v) {
    if (v && !is_valid_ufo_color(*v)) return fail(said(lang, {"la couleur « {} » n’est pas r,g,b,a de 0 à 1", "the colour \"{}\" is not r,g,b,a from 0 to 1"}, *v));
    return opt("color", v);
  }
  Status identifier(const std::optional<std::string>& id) {
    if (!id) return {};
    if (id->empty() || id->size() > 100) return fail(said(lang, {"l’identifiant « {} » n’a pas de 1 à 100 caractères", "the identifier \"{}\" is not 1 to 100 characters long"}, *id));
    // Bytes of a multi-byte character fail on either kind of platform: as a signed char they are
    // negative, below 0x20, and as an unsigned one they exceed 0x7E.
    for (char c : *id)
      if (c < 0x20 || c > 0x7E) return fail(said(lang, {"l’identifiant « {} » contient un caractère hors de l’ASCII imprimable", "the identifier \"{}\" holds a character outside printable ASCII"}, *id));
    // The insertion both tests and records, so this must run once per identifier written.
    if (!identifiers.insert(*id).second) return fail(said(lang, {"l’identifiant « {} » sert deux fois", "the identifier \"{}\" is used twice"}, *id));
    return attr("identifier", *id);
  }
  void transform(double xx, double xy, double yx, double yy, double dx, double dy) {
    num_unless("xScale", xx, 1);
    num_unless("xyScale", xy, 0);
    num_unless("yxScale", yx, 0);
    num_unless("yScale", yy, 1);
    num_unless("xOffset", dx, 0);
    num_unless("yOffset", dy, 0);
  }
};

#define TRY QUILLORA_UFO_TRY

const char* type_name(PointType t) {
  switch (t) {
    case PointType::Move: return "move";
    case PointType::Line: return "line";
    case PointType::Curve: return "curve";
    case PointType::QCurve: return "qcurve";
    // Off-curve points have no type attribute, so the null result tells write_glif to leave it
    // out, and `smooth` with it.
    case PointType::OffCurve: break;
  }
  return nullptr;
}

// The point sequences a validating reader accepts: a move only first, no
// off-curve points before a line, at most two before a curve (counting, in a
// closed contour, those that wrap around from the end).
Status check_point_structure(const GlifContour& c, Lang lang) {
  // The contour must not be empty, as pts.front() is read below; write_glif skips empty contours
  // before calling.
  const auto& pts = c.points;
  for (size_t i = 1; i < pts.size(); ++i)
    if (pts[i].type == PointType::Move) return fail(said(lang, {"un point move se trouve après le début d’un contour", "a move point stands after the start of a contour"}));
  // Starts with the run of off-curve points at the end of a closed contour, because they lead into
  // its first on-curve point. For off, curve, off the count is 1 here and 2 at the curve, which is
  // allowed.
  size_t offs = 0;
  if (pts.front().type != PointType::Move)
    for (size_t i = pts.size(); i-- > 0 && pts[i].type == PointType::OffCurve;) ++offs;
  if (offs == pts.size()) return {};  // a quadratic loop of off-curve points only
  for (const auto& p : pts) {
    if (p.type == PointType::OffCurve) {
      ++offs;
      continue;
    }
    // A qcurve may follow any number of off-curve points, so it has no test here. Each on-curve
    // point then starts a new count.
    if (offs && p.type == PointType::Line) return fail(said(lang, {"un point line suit des points hors courbe", "a line point follows off-curve points"}));
    if (offs > 2 && p.type == PointType::Curve) return fail(said(lang, {"un point curve suit plus de deux points hors courbe", "a curve point follows more than two off-curve points"}));
    offs = 0;
  }
  return {};
}

}  // namespace

Result<Glif> read_glif(std::string_view xml, Lang lang) {
  pugi::xml_document doc;
  if (auto s = detail::parse_xml(doc, xml, lang); !s) return fail(s.error());
  // The Glif holds its own data, so the XML document can be destroyed on return.
  return Reader{xml, lang}.glyph(doc.document_element());
}

// Elements go out in a fixed order, whatever order they were read in. Any failure ends the
// function with the error alone, so a caller never receives partial XML.
Result<std::string> write_glif(const Glif& g, Lang lang) {
  Writer w{lang};
  w.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph";
  TRY(w.attr("name", g.name));
  w.out += " format=\"2\">\n";
  // When just one of the two is zero, that attribute alone is left out; when both are, there is no
  // <advance> element.
  if (g.width != 0 || g.height != 0) {
    w.out += "\t<advance";
    w.num_unless("width", g.width, 0);
    w.num_unless("height", g.height, 0);
    w.out += "/>\n";
  }
  for (uint32_t u : g.unicodes) {
    char hex[16];
    // Pads to at least four digits: 65 becomes 0041, and 0x1F600 stays 1F600. Eight digits are the
    // most a uint32_t needs, so the buffer is large enough.
    std::snprintf(hex, sizeof hex, "%04X", u);
    w.out += "\t<unicode hex=\"";
    w.out += hex;
    w.out += "\"/>\n";
  }
  if (g.note) {
    w.out += "\t<note>";
    TRY(append_escaped(w.out, *g.note, false, lang));
    w.out += "</note>\n";
  }
  if (g.image) {
    w.out += "\t<image";
    TRY(w.attr("fileName", g.image->fileName));
    const auto& im = *g.image;
    w.transform(im.xScale, im.xyScale, im.yxScale, im.yScale, im.xOffset, im.yOffset);
    if (im.fileName.empty()) return fail(said(lang, {"l’image n’a pas de nom de fichier", "the image has no file name"}));
    TRY(w.color(im.color));
    w.out += "/>\n";
  }
  for (const auto& gl : g.guidelines) {
    const bool angled = gl.x && gl.y && gl.angle;
    const bool axis = !gl.angle && (gl.x.has_value() != gl.y.has_value());
    if (!angled && !axis) return fail(said(lang, {"un repère demande x, y et angle, ou seulement x, ou seulement y", "a guideline needs x, y and angle, or only x, or only y"}));
    w.out += "\t<guideline";
    if (gl.x) w.num("x", *gl.x);
    if (gl.y) w.num("y", *gl.y);
    if (gl.angle) w.num("angle", *gl.angle);
    TRY(w.opt("name", gl.name));
    TRY(w.color(gl.color));
    TRY(w.identifier(gl.identifier));
    w.out += "/>\n";
  }
  for (const auto& a : g.anchors) {
    w.out += "\t<anchor";
    w.num("x", a.x);
    w.num("y", a.y);
    TRY(w.opt("name", a.name));
    TRY(w.color(a.color));
    TRY(w.identifier(a.identifier));
    w.out += "/>\n";
  }
  // Contours without points are not written, so they must not cause an <outline> on their own;
  // components can.
  bool any_contour = false;
  for (const auto& c : g.contours) any_contour |= !c.points.empty();
  if (any_contour || !g.components.empty()) {
    w.out += "\t<outline>\n";
    for (const auto& c : g.contours) {
      if (c.points.empty()) continue;
      TRY(check_point_structure(c, lang));
      w.out += "\t\t<contour";
      TRY(w.identifier(c.identifier));
      w.out += ">\n";
      for (const auto& p : c.points) {
        w.out += "\t\t\t<point";
        w.num("x", p.x);
        w.num("y", p.y);
        if (const char* t = type_name(p.type)) {
          w.out += " type=\"";
          w.out += t;
          w.out += '"';
          if (p.smooth) w.out += " smooth=\"yes\"";
        }
        TRY(w.opt("name", p.name));
        TRY(w.identifier(p.identifier));
        w.out += "/>\n";
      }
      w.out += "\t\t</contour>\n";
    }
    for (const auto& c : g.components) {
      w.out += "\t\t<component";
      TRY(w.attr("base", c.base));
      w.transform(c.xScale, c.xyScale, c.yxScale, c.yScale, c.xOffset, c.yOffset);
      TRY(w.identifier(c.identifier));
      w.out += "/>\n";
    }
    w.out += "\t</outline>\n";
  }
  // The mark colour is an ordinary lib entry with a fixed form: when present it must be a string
  // and pass the same colour test as guidelines and anchors.
  if (const auto* mark = g.lib.find("public.markColor"); mark && (!mark->string() || !is_valid_ufo_color(*mark->string())))
    return fail(said(lang, {"public.markColor n’est pas r,g,b,a de 0 à 1", "public.markColor is not r,g,b,a from 0 to 1"}));
  if (!g.lib.empty()) {
    w.out += "\t<lib>\n";
    TRY(detail::append_plist_value(w.out, PlistValue(g.lib), "\t", 2, lang));
    w.out += "\t</lib>\n";
  }
  w.out += "</glyph>\n";
  // `out` is a member and not a local variable, so without std::move the text would be copied into
  // the result.
  return std::move(w.out);
}

Result<std::vector<PathElement>> contour_to_path(const GlifContour& contour, Lang lang) {
  const auto& pts = contour.points;
  std::vector<PathElement> path;
  if (pts.empty()) return path;
  auto at = [](const GlifPoint& p) { return PathPoint{p.x, p.y}; };
  auto mid = [](PathPoint a, PathPoint b) { return PathPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  const size_t n = pts.size();
  // Only a move at the very first position makes a contour open; all others are closed and wrap
  // around.
  const bool open = pts[0].type == PointType::Move;

  // A closed contour may begin with off-curve points, so drawing starts at the first on-curve
  // point and the leading ones are reached at the end of the loop.
  size_t first_on = n;
  for (size_t i = 0; i < n; ++i)
    if (pts[i].type != PointType::OffCurve) {
      first_on = i;
      break;
    }
  if (first_on == n) {
    // Only off-curve points: a quadratic loop through their midpoints.
    PathPoint start = mid(at(pts[n - 1]), at(pts[0]));
    path.push_back({PathVerb::Move, {start}});
    // Each point is the control point of one curve ending halfway to the next. For (0,0), (10,0),
    // (10,10), (0,10) the path starts at (0,5), passes (5,0), (10,5) and (5,10), and ends at (0,5)
    // again.
    for (size_t i = 0; i < n; ++i)
      path.push_back({PathVerb::Quad, {at(pts[i]), mid(at(pts[i]), at(pts[(i + 1) % n]))}});
    path.push_back({PathVerb::Close, {}});
    return path;
  }

  const PathPoint start = at(pts[first_on]);
  path.push_back({PathVerb::Move, {start}});
  std::vector<PathPoint> offs;
  // A closed contour takes one more step, back to its starting point, so the last segment gets the
  // start's type and any off-curve points before it.
  const size_t steps = open ? n - 1 : n;
  for (size_t k = 1; k <= steps; ++k) {
    const GlifPoint& p = pts[(first_on + k) % n];
    const PathPoint to = at(p);
    switch (p.type) {
      case PointType::OffCurve:
        offs.push_back(to);
        // Continues the outer loop so that the clear() after the switch is skipped and the control
        // points gather until the next on-curve point.
        continue;
      case PointType::Move:
        return fail(said(lang, {"un point move se trouve après le début d’un contour", "a move point stands after the start of a contour"}));
      case PointType::Line:
        if (!offs.empty()) return fail(said(lang, {"un point line suit des points hors courbe", "a line point follows off-curve points"}));
        path.push_back({PathVerb::Line, {to}});
        break;
      case PointType::Curve:
        if (offs.size() > 2) return fail(said(lang, {"un point curve suit plus de deux points hors courbe", "a curve point follows more than two off-curve points"}));
        // The number of control points decides the segment: none gives a line, one a quadratic
        // curve, two a cubic.
        if (offs.empty()) path.push_back({PathVerb::Line, {to}});
        else if (offs.size() == 1) path.push_back({PathVerb::Quad, {offs[0], to}});
        else path.push_back({PathVerb::Cubic, {offs[0], offs[1], to}});
        break;
      case PointType::QCurve:
        if (offs.empty()) {
          path.push_back({PathVerb::Line, {to}});
        } else {
          // Between neighbouring control points an on-curve point is implied at their midpoint.
          // With controls (2,4) and (6,4) and end point (8,0), the first curve ends at (4,4) and
          // the second at (8,0).
          for (size_t j = 0; j + 1 < offs.size(); ++j) path.push_back({PathVerb::Quad, {offs[j], mid(offs[j], offs[j + 1])}});
          path.push_back({PathVerb::Quad, {offs.back(), to}});
        }
        break;
    }
    offs.clear();
  }
  // Off-curve points after the last point of an open contour belong to no
  // segment; files in the wild have them, and they are passed over.
  if (!open) {
    // Close already draws the straight line back to the start, so an explicit one is removed: a
    // square of four line points gives Move, three Lines and Close. The comparison is exact, which
    // works because both ends come from the same point.
    if (path.size() > 1 && path.back().verb == PathVerb::Line && path.back().pts[0].x == start.x &&
        path.back().pts[0].y == start.y)
      path.pop_back();
    path.push_back({PathVerb::Close, {}});
  }
  return path;
}

// Takes the path by value and rewrites it in place, so the caller's copy is unchanged unless it
// was moved in. The number and order of elements stay the same.
std::vector<PathElement> cubic_path(std::vector<PathElement> path) {
  // A quadratic element does not store where it begins, so the pen position is tracked through
  // every verb.
  PathPoint current{}, start{};
  for (auto& e : path) {
    switch (e.verb) {
      case PathVerb::Move:
        current = start = e.pts[0];
        break;
      case PathVerb::Line:
        current = e.pts[0];
        break;
      case PathVerb::Quad: {
        const PathPoint c = e.pts[0], to = e.pts[1];
        e.verb = PathVerb::Cubic;
        // Raises the degree without changing the shape: each cubic control point lies two thirds
        // of the way from an end point to the quadratic control point. From (0,0) with control
        // (3,3) to (6,0), they are (2,2) and (4,2).
        e.pts = {PathPoint{current.x + 2.0 / 3.0 * (c.x - current.x), current.y + 2.0 / 3.0 * (c.y - current.y)},
                 PathPoint{to.x + 2.0 / 3.0 * (c.x - to.x), to.y + 2.0 / 3.0 * (c.y - to.y)}, to};
        current = to;
        break;
      }
      case PathVerb::Cubic:
        current = e.pts[2];
        break;
      case PathVerb::Close:
        // After a Close the pen is back at the start of the subpath, which matters if a curve
        // follows without a new Move.
        current = start;
        break;
    }
  }
  return path;
}

}  // namespace quillora::ufo
