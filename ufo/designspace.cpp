/*
 * Reads a designspace XML document into a Designspace value and writes one back as XML text.
 * Reading passes the size-limited file through the XML tree to Parser, which walks axes, rules,
 * sources, instances and the document lib in that order and stops at the first fault. Writing goes
 * the other way through Emitter, which appends to one string that goes to disk only once it is
 * complete. Messages come in the language the caller passes down, and the two file-level functions
 * add a kind that tells I/O trouble from bad content.
 */
#include "ufo/designspace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/files.h"
#include "ufo/xml_detail.h"
#include "ufo/wording.h"

namespace quillora::ufo {
namespace {

// The cap given to read_limited, 64 × 2^20 = 67,108,864 bytes.
constexpr size_t kMaxDesignspaceBytes = size_t{64} << 20;

// Keeps a view of the XML text, not a copy, because a fault is reported from the node and the text
// together; the text and the tree must both outlive the parser.
struct Parser {
  std::string_view source;
  Lang lang;

  Failure<std::string> fault(const pugi::xml_node& node, std::string what) const {
    return detail::node_fault(node, source, std::move(what), lang);
  }

  // An absent attribute gives nullopt and an empty one gives "", so that Emitter::opt can leave
  // the first out and write the second back.
  static std::optional<std::string> text(const pugi::xml_node& node, const char* attr) {
    auto a = node.attribute(attr);
    if (!a) return std::nullopt;
    return std::string(a.value());
  }

  // Has three outcomes: an absent attribute is a success holding an empty optional, a usable
  // number is a success holding it, and anything else is a fault. Callers must test the Result
  // first and then the optional.
  Result<std::optional<float>> number(const pugi::xml_node& node, const char* attr) const {
    auto a = node.attribute(attr);
    if (!a) return std::optional<float>();
    auto v = detail::parse_float(a.value());
    if (!v) return fault(node, said(lang, {"l’attribut {1} de <{0}> n’est pas un nombre", "<{0}> attribute {1} is not a number"}, node.name(), attr));
    // "nan" and "inf" read as numbers, which no location, bound or map can use.
    if (!std::isfinite(*v))
      return fault(node, said(lang, {"l’attribut {1} de <{0}> vaut {2}, qui n’est pas un nombre fini",
                               "<{0}> attribute {1} is {2}, not a finite number"},
                              node.name(), attr, a.value()));
    // The reading saturates past the single-precision range: the value as
    // written is refused rather than held as another number.
    if (std::fabs(*v) == std::numeric_limits<float>::max()) {
      // The float alone cannot tell a value that rounds to the largest one from a value far past
      // it, so the text is read again in double precision. 3.4028235e38 lies below the halfway
      // point, about 3.40282357e38, and is kept; 1e39 saturates to the same float but is refused.
      // The halfway point itself is refused too, since a tie rounds up to 2^128.
      auto written = detail::parse_double(a.value());
      // Halfway between the largest single-precision number and 2^128: what
      // lies below still rounds to the largest.
      if (written && std::fabs(*written) >= 0x1.ffffffp127)
        return fault(node, said(lang, {"l’attribut {1} de <{0}> vaut {2}, au-delà de ±3.4e38 que tient un nombre de designspace",
                                 "<{0}> attribute {1} is {2}, beyond the ±3.4e38 a designspace number holds"},
                                node.name(), attr, a.value()));
    }
    return std::optional<float>(*v);
  }

  // A missing <location> gives an empty location, because a null pugixml node simply has no
  // children. Dimensions keep their document order and repeated names are not merged.
  Result<DsLocation> location(const pugi::xml_node& parent) const {
    DsLocation loc;
    for (auto dim : parent.child("location").children("dimension")) {
      DsDimension d;
      d.name = dim.attribute("name").value();
      // The slots point into the local `d`, so all three must be filled before `d` is moved into
      // the list.
      for (auto [attr, slot] : {std::pair<const char*, std::optional<float>*>{"xvalue", &d.xvalue},
                                {"yvalue", &d.yvalue}, {"uservalue", &d.uservalue}}) {
        auto v = number(dim, attr);
        if (!v) return fail(v.take_error());
        *slot = *v;
      }
      loc.push_back(std::move(d));
    }
    return loc;
  }

  // No <lib>, or a <lib> without a <dict>, reads as an empty dictionary rather than a fault. Only
  // direct children of `parent` are looked at, so the root's lib and those of the instances stay
  // apart.
  Result<PlistDict> lib(const pugi::xml_node& parent) const {
    auto dict = parent.child("lib").child("dict");
    if (!dict) return PlistDict();
    auto v = detail::plist_from_element(dict, source, lang, 1);
    if (!v) return fail(v.take_error());
    return std::move(*v->dict());
  }

  // A bound that is not given stays unset, and the writer leaves it out again.
  Result<DsCondition> condition(const pugi::xml_node& node) const {
    DsCondition c;
    c.name = node.attribute("name").value();
    auto lo = number(node, "minimum");
    if (!lo) return fail(lo.take_error());
    auto hi = number(node, "maximum");
    if (!hi) return fail(hi.take_error());
    c.minimum = *lo;
    c.maximum = *hi;
    return c;
  }

  // Each section is looked up by name, so their order in the document does not matter and a
  // missing one just gives an empty list. The first fault drops everything read so far. An empty
  // tree has a root with an empty name, which the first test refuses.
  Result<Designspace> document(const pugi::xml_node& root) const {
    if (std::string_view(root.name()) != "designspace")
      return fault(root, said(lang, {"l’élément racine est <{}> et non <designspace>", "the root element is <{}>, not <designspace>"}, root.name()));
    Designspace doc;
    doc.format = root.attribute("format").value();
    for (auto node : root.child("axes").children("axis")) {
      DsAxis a;
      a.name = node.attribute("name").value();
      a.tag = node.attribute("tag").value();
      auto lo = number(node, "minimum");
      if (!lo) return fail(lo.take_error());
      auto hi = number(node, "maximum");
      if (!hi) return fail(hi.take_error());
      auto def = number(node, "default");
      if (!def) return fail(def.take_error());
      a.minimum = *lo;
      a.maximum = *hi;
      // Falls back from the default to the minimum and then to 0: a minimum of 400 alone gives
      // 400. The fallback is checked like a written default, so an axis with only a maximum of -10
      // is refused, its default being 0.
      a.default_value = def->value_or(a.minimum.value_or(0));
      // An axis whose bounds are the wrong way round, or whose default lies
      // outside them, has no range a font can vary over.
      if (a.minimum && a.maximum && *a.minimum > *a.maximum)
        return fault(node, said(lang, {"l’axe « {} » a un minimum ({}) plus grand que son maximum ({})",
                                 "the axis \"{}\" has a minimum ({}) greater than its maximum ({})"},
                                a.name, *a.minimum, *a.maximum));
      // Each bound is tested only when present, and a default equal to a bound passes: with 100 to
      // 900, 900 is accepted and 950 refused. In the message a missing bound is shown as the
      // default itself.
      if ((a.minimum && a.default_value < *a.minimum) || (a.maximum && a.default_value > *a.maximum))
        return fault(node, said(lang, {"le défaut ({}) de l’axe « {} » est hors de ses bornes ({} à {})",
                                 "the default ({}) of the axis \"{}\" lies outside its bounds ({} to {})"},
                                a.default_value, a.name, a.minimum.value_or(a.default_value),
                                a.maximum.value_or(a.default_value)));
      std::string_view hidden = node.attribute("hidden").value();
      a.hidden = hidden == "1" || hidden == "true";
      for (auto label : node.children("labelname"))
        a.label_names.emplace_back(label.attribute("xml:lang").value(), label.text().get());
      for (auto m : node.children("map")) {
        auto in = number(m, "input");
        if (!in) return fail(in.take_error());
        auto out = number(m, "output");
        if (!out) return fail(out.take_error());
        // Tests whether the optionals hold a value, not whether the numbers are zero, so input="0"
        // is accepted.
        if (!*in || !*out) return fault(m, said(lang, {"<map> demande input et output", "<map> needs input and output"}));
        a.map.push_back({**in, **out});
      }
      // Cuts the list at spaces. In "0 1  2" the double space yields an empty piece, which is
      // skipped, leaving 0, 1 and 2.
      if (auto values = node.attribute("values")) {
        std::string_view list = values.value();
        while (!list.empty()) {
          size_t end = list.find(' ');
          std::string_view piece = list.substr(0, end);
          if (!piece.empty()) {
            auto v = detail::parse_float(piece);
            if (!v || !std::isfinite(*v)) return fault(node, said(lang, {"les valeurs de <axis> ne sont pas des nombres", "<axis> values are not numbers"}));
            a.values.push_back(*v);
          }
          // The last piece has no space after it. Without this exit, npos + 1 would wrap to 0,
          // nothing would be removed and the loop would never end.
          if (end == std::string_view::npos) break;
          list.remove_prefix(end + 1);
        }
      }
      doc.axes.push_back(std::move(a));
    }
    auto rules = root.child("rules");
    doc.rules_processing = text(rules, "processing");
    for (auto node : rules.children("rule")) {
      DsRule r;
      r.name = text(node, "name");
      // Older documents put the conditions of the one set straight into the rule.
      DsConditionSet direct;
      // Walks all children in one pass, sorting them by tag; other tags are passed over, and sets
      // and substitutions each keep their own order.
      for (auto child : node.children()) {
        std::string_view tag = child.name();
        if (tag == "conditionset") {
          DsConditionSet set;
          for (auto c : child.children("condition")) {
            auto cond = condition(c);
            if (!cond) return fail(cond.take_error());
            set.conditions.push_back(std::move(cond).value());
          }
          r.conditionsets.push_back(std::move(set));
        } else if (tag == "condition") {
          auto cond = condition(child);
          if (!cond) return fail(cond.take_error());
          direct.conditions.push_back(std::move(cond).value());
        } else if (tag == "sub") {
          r.subs.push_back({child.attribute("name").value(), child.attribute("with").value()});
        }
      }
      // Loose conditions form one set wherever they stand in the rule, and it goes first:
      // condition A, a conditionset with B, then condition C give {A, C} and {B}. With no loose
      // conditions nothing is added, or the rule would gain an empty set.
      if (!direct.conditions.empty()) r.conditionsets.insert(r.conditionsets.begin(), std::move(direct));
      doc.rules.push_back(std::move(r));
    }
    for (auto node : root.child("sources").children("source")) {
      DsSource s;
      // A missing filename reads as "", whereas the attributes read through text() stay
      // distinguishable from empty ones.
      s.filename = node.attribute("filename").value();
      s.name = text(node, "name");
      s.familyname = text(node, "familyname");
      s.stylename = text(node, "stylename");
      s.layer = text(node, "layer");
      // False when the element or its `copy` attribute is missing, as pugixml then returns an
      // empty string.
      auto copied = [&](const char* part) {
        std::string_view v = node.child(part).attribute("copy").value();
        return v == "1" || v == "true";
      };
      s.copy_lib = copied("lib");
      s.copy_groups = copied("groups");
      s.copy_features = copied("features");
      s.copy_info = copied("info");
      auto loc = location(node);
      if (!loc) return fail(loc.take_error());
      s.location = std::move(loc).value();
      doc.sources.push_back(std::move(s));
    }
    for (auto node : root.child("instances").children("instance")) {
      DsInstance i;
      i.name = text(node, "name");
      i.familyname = text(node, "familyname");
      i.stylename = text(node, "stylename");
      i.filename = text(node, "filename");
      i.postscriptfontname = text(node, "postscriptfontname");
      i.stylemapfamilyname = text(node, "stylemapfamilyname");
      i.stylemapstylename = text(node, "stylemapstylename");
      auto loc = location(node);
      if (!loc) return fail(loc.take_error());
      i.location = std::move(loc).value();
      auto l = lib(node);
      if (!l) return fail(l.take_error());
      i.lib = std::move(l).value();
      doc.instances.push_back(std::move(i));
    }
    auto l = lib(root);
    if (!l) return fail(l.take_error());
    doc.lib = std::move(l).value();
    return doc;
  }
};

// Collects the output in `out`. A method that fails may already have appended part of an element,
// so after a failure the string must be dropped, not continued.
struct Emitter {
  Lang lang;
  std::string out;

  void pad(int level) { out.append(static_cast<size_t>(level) * 2, ' '); }
  // Escapes the value as attribute text (the `true` argument; element text passes false). A
  // failure is prefixed with the attribute's name to show where the bad text stands.
  Status attr(const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    if (auto s = detail::append_escaped(out, value, true, lang); !s) return fail(said(lang, {"{} : {}", "{}: {}"}, name, s.error()));
    out += '"';
    return {};
  }
  Status opt(const char* name, const std::optional<std::string>& v) { return v ? attr(name, *v) : Status(); }
  // A formatted number needs no escaping, so this cannot fail and returns no Status.
  void num(const char* name, float v) {
    out += ' ';
    out += name;
    out += "=\"";
    out += detail::format_float(v);
    out += '"';
  }
  void opt_num(const char* name, const std::optional<float>& v) {
    if (v) num(name, *v);
  }
  // `level` is the depth of the <location> tag itself; dimensions go one deeper.
  Status location(const DsLocation& loc, int level) {
    pad(level);
    // A dimension with no value says nothing, so a location of only such
    // dimensions is written as an empty one.
    const bool says_nothing = std::none_of(loc.begin(), loc.end(), [](const DsDimension& d) { return d.xvalue || d.uservalue; });
    // Also true for an empty list, so a source or instance without dimensions still gets
    // <location/>.
    if (says_nothing) {
      out += "<location/>\n";
      return {};
    }
    out += "<location>\n";
    for (const auto& d : loc) {
      // A dimension must give its value in one space only; one with no value says nothing.
      if (d.xvalue && d.uservalue) return fail(said(lang, {"la dimension {} a à la fois une valeur de dessin et une valeur utilisateur", "the dimension {} has both a design and a user value"}, d.name));
      if (!d.xvalue && !d.uservalue) continue;
      pad(level + 1);
      out += "<dimension";
      if (auto s = attr("name", d.name); !s) return s;
      opt_num("xvalue", d.xvalue);
      opt_num("yvalue", d.yvalue);
      opt_num("uservalue", d.uservalue);
      out += "/>\n";
    }
    pad(level);
    out += "</location>\n";
    return {};
  }
  // An empty dictionary writes nothing, which Parser::lib reads back as the same empty dictionary.
  Status lib(const PlistDict& lib, int level) {
    if (lib.empty()) return {};
    pad(level);
    out += "<lib>\n";
    if (auto s = detail::append_plist_value(out, PlistValue(lib), "  ", level + 1, lang); !s) return s;
    pad(level);
    out += "</lib>\n";
    return {};
  }
};

// Wraps the emitter calls that return a Status; pad, num and opt_num return nothing and are called
// bare.
#define TRY QUILLORA_UFO_TRY

}  // namespace

// The XML tree lives only for this call, so the returned Designspace must not hold pointers or
// views into it.
Result<Designspace> parse_designspace(std::string_view xml, Lang lang) {
  pugi::xml_document doc;
  if (auto s = detail::parse_xml(doc, xml, lang); !s) return fail(s.error());
  return Parser{xml, lang}.document(doc.document_element());
}

// Whatever read_limited refuses is reported as Io; text that was read but is not a usable
// designspace is Parse.
Result<Designspace, DesignspaceError> read_designspace(const std::filesystem::path& path, Lang lang) {
  auto text = detail::read_limited(path, kMaxDesignspaceBytes, lang);
  if (!text) return fail_with(DesignspaceError{DesignspaceError::Kind::Io, text.error()});
  auto doc = parse_designspace(*text, lang);
  if (!doc) return fail_with(DesignspaceError{DesignspaceError::Kind::Parse, doc.error()});
  return std::move(doc).value();
}

// Sections with nothing in them are left out entirely. The format attribute is always 4.1,
// whatever doc.format holds.
Result<std::string> designspace_to_xml(const Designspace& doc, Lang lang) {
  Emitter e{lang};
  e.out = "<?xml version='1.0' encoding='UTF-8'?>\n<designspace format=\"4.1\">\n";
  if (!doc.axes.empty()) {
    e.out += "  <axes>\n";
    for (const auto& a : doc.axes) {
      e.pad(2);
      e.out += "<axis";
      TRY(e.attr("tag", a.tag));
      TRY(e.attr("name", a.name));
      // An unset bound is written as the default, so an axis with a default of 400 and no bounds
      // comes out as 400 to 400.
      e.num("minimum", a.minimum.value_or(a.default_value));
      e.num("maximum", a.maximum.value_or(a.default_value));
      e.num("default", a.default_value);
      if (a.hidden) e.out += " hidden=\"1\"";
      // With no children the tag closes itself, and `continue` must then skip the closing </axis>
      // below.
      if (a.map.empty() && a.label_names.empty()) {
        e.out += "/>\n";
        continue;
      }
      e.out += ">\n";
      for (const auto& [language, label] : a.label_names) {
        e.pad(3);
        e.out += "<labelname";
        TRY(e.attr("xml:lang", language));
        e.out += ">";
        if (auto s = detail::append_escaped(e.out, label, false, lang); !s) return fail(s.error());
        e.out += "</labelname>\n";
      }
      for (const auto& m : a.map) {
        e.pad(3);
        e.out += "<map";
        e.num("input", m.input);
        e.num("output", m.output);
        e.out += "/>\n";
      }
      e.pad(2);
      e.out += "</axis>\n";
    }
    e.out += "  </axes>\n";
  }
  if (!doc.rules.empty()) {
    e.out += "  <rules";
    TRY(e.opt("processing", doc.rules_processing));
    e.out += ">\n";
    for (const auto& r : doc.rules) {
      e.pad(2);
      e.out += "<rule";
      TRY(e.opt("name", r.name));
      e.out += ">\n";
      // Conditions that were read straight from a rule are an ordinary set by now, so they come
      // out inside a <conditionset>.
      for (const auto& set : r.conditionsets) {
        e.pad(3);
        e.out += "<conditionset>\n";
        for (const auto& c : set.conditions) {
          e.pad(4);
          e.out += "<condition";
          TRY(e.attr("name", c.name));
          e.opt_num("minimum", c.minimum);
          e.opt_num("maximum", c.maximum);
          e.out += "/>\n";
        }
        e.pad(3);
        e.out += "</conditionset>\n";
      }
      for (const auto& s : r.subs) {
        e.pad(3);
        e.out += "<sub";
        TRY(e.attr("name", s.name));
        TRY(e.attr("with", s.with));
        e.out += "/>\n";
      }
      e.pad(2);
      e.out += "</rule>\n";
    }
    e.out += "  </rules>\n";
  }
  if (!doc.sources.empty()) {
    e.out += "  <sources>\n";
    for (const auto& s : doc.sources) {
      e.pad(2);
      e.out += "<source";
      TRY(e.attr("filename", s.filename));
      TRY(e.opt("name", s.name));
      TRY(e.opt("familyname", s.familyname));
      TRY(e.opt("stylename", s.stylename));
      TRY(e.opt("layer", s.layer));
      e.out += ">\n";
      // Only the flags that are on are written, since the reader takes a missing element as off.
      const std::pair<const char*, bool> copied[] = {
          {"lib", s.copy_lib}, {"groups", s.copy_groups}, {"features", s.copy_features}, {"info", s.copy_info}};
      for (const auto& [part, on] : copied)
        if (on) {
          e.pad(3);
          e.out += "<";
          e.out += part;
          e.out += " copy=\"1\"/>\n";
        }
      TRY(e.location(s.location, 3));
      e.pad(2);
      e.out += "</source>\n";
    }
    e.out += "  </sources>\n";
  }
  if (!doc.instances.empty()) {
    e.out += "  <instances>\n";
    for (const auto& i : doc.instances) {
      e.pad(2);
      e.out += "<instance";
      TRY(e.opt("name", i.name));
      TRY(e.opt("familyname", i.familyname));
      TRY(e.opt("stylename", i.stylename));
      TRY(e.opt("filename", i.filename));
      TRY(e.opt("postscriptfontname", i.postscriptfontname));
      TRY(e.opt("stylemapfamilyname", i.stylemapfamilyname));
      TRY(e.opt("stylemapstylename", i.stylemapstylename));
      e.out += ">\n";
      TRY(e.location(i.location, 3));
      TRY(e.lib(i.lib, 3));
      e.pad(2);
      e.out += "</instance>\n";
    }
    e.out += "  </instances>\n";
  }
  TRY(e.lib(doc.lib, 1));
  e.out += "</designspace>\n";
  // `e.out` is a member, not a local variable, so without std::move the whole text would be
  // copied.
  return std::move(e.out);
}

// The whole text is built before the file is touched, so a document that cannot be serialized
// leaves an existing file as it was.
Result<void, DesignspaceError> write_designspace(const std::filesystem::path& path, const Designspace& doc, Lang lang) {
  auto xml = designspace_to_xml(doc, lang);
  if (!xml) return fail_with(DesignspaceError{DesignspaceError::Kind::Serialize, xml.error()});
  auto w = write_file_safely(path, *xml);
  if (!w) return fail_with(DesignspaceError{DesignspaceError::Kind::Io, io_error_text(w.error(), lang)});
  return {};
}

}  // namespace quillora::ufo
