// Fonts built from Glyphs sources, and from the UFO sources we write for them,
// against fontmake's builds of the same files: fvar axes, defaults and
// instances, STAT's axes and avar within 1/16384; HarfBuzz shaping (glyph ids, advances,
// offsets) of a table of texts at every master, every instance and half-way
// between masters; static instances point by point within one unit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "core/fontbuild/font_build.h"
#include "core/formats/glyphs/glyphs_to_ufo.h"
#include "core/formats/load_font_file.h"
#include "core/formats/ufo/ufo_sources.h"
#include "core/interpolation/instance_font.h"
#include "core/model/glyph_set.h"
#include "core/model/location.h"
#include "platform/process.h"
#include "formats/oracle_python.h"
#include "python_oracle.h"
#include "test_support.h"
#include "ufo/designspace.h"
#include "core/unicode/unicode.h"

namespace quillora {
namespace glyphs_build {
namespace {

namespace fs = std::filesystem;

// fvar axes and instances, STAT's axes, then avar, one line each; nothing
// for a static font.
constexpr const char* kVariationDump = R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
if 'fvar' in f:
    for a in f['fvar'].axes:
        print('axis', a.axisTag, a.minValue, a.defaultValue, a.maxValue)
    for i in f['fvar'].instances:
        print('instance', ' '.join('%s %r' % kv for kv in sorted(i.coordinates.items())))
if 'STAT' in f:
    print('stat axes', ' '.join(a.AxisTag for a in f['STAT'].table.DesignAxisRecord.Axis))
if 'avar' in f:
    for tag, seg in sorted(f['avar'].segments.items()):
        pairs = sorted(seg.items())
        if pairs and all(k == v for k, v in pairs): continue
        print('avar', tag, ' '.join('%r %r' % kv for kv in pairs))
)";

// Texts shaped at each location: accents stacked and below, Vietnamese,
// Polish ogonek, Catalan middle dot (shaped as Catalan), a ligature, figures
// and kerning pairs. Characters a family lacks shape as .notdef in both.
struct Text {
  const char* text;
  const char* language;  // empty: the default
};
const Text kTexts[] = {
    {"à á â à", ""},         {"ạ̀ ậ ọ́ ậ", ""}, {"ą ę Ą ą̀", ""}, {"L·L l·l", "ca"},
    {"fi fif", ""},                  {"0110. 01", ""},        {"AVAL LV VA", ""},
};

struct Family {
  std::string name;  // in test listings
  fs::path path;
};
void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

std::string param_name(std::string stem) {
  for (char& c : stem)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return stem;
}

std::vector<Family> families_in(const fs::path& folder, const std::string& prefix) {
  std::vector<Family> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const auto ext = e.path().extension();
    if (ext == ".glyphs" || ext == ".glyphspackage") out.push_back({prefix + param_name(e.path().stem().string()), e.path()});
  }
  std::sort(out.begin(), out.end(), [](const Family& a, const Family& b) { return a.name < b.name; });
  return out;
}

std::vector<Family> repository_families() {
  auto out = families_in(fs::path(QUILLORA_TEST_DATA) / "glyphs", "fixture_");
  auto third = families_in(fs::path(QUILLORA_THIRD_PARTY_DATA) / "glyphs", "third_party_");
  out.insert(out.end(), third.begin(), third.end());
  return out;
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}


std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Whether two dump lines hold the same words and numbers within 1/16384.
bool same_within(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string ta, tb;
  while (true) {
    const bool more_a = static_cast<bool>(ia >> ta), more_b = static_cast<bool>(ib >> tb);
    if (more_a != more_b) return false;
    if (!more_a) return true;
    if (ta == tb) continue;
    char *end_a = nullptr, *end_b = nullptr;
    const double va = std::strtod(ta.c_str(), &end_a), vb = std::strtod(tb.c_str(), &end_b);
    if (*end_a || *end_b || std::abs(va - vb) > 1.0 / 16384) return false;
  }
}

struct Tools {
  std::string python, fontmake, hb_shape;
};

std::optional<Tools> find_tools() {
  auto python = python_with("fontTools.ttLib");
  auto fontmake = find_program("fontmake");
  auto hb = find_program("hb-shape");
  if (!python || !fontmake || !hb) return std::nullopt;
  return Tools{*python, fontmake->string(), hb->string()};
}

// fontmake's build into `out_dir`: the variable font (or the master of a
// one-master family) and, with `instances`, the static instances. Its error
// text when it refuses the sources.
std::optional<std::string> run_fontmake(const Tools& tools, std::vector<std::string> source_args, bool variable,
                                        const fs::path& out, const fs::path& work) {
  std::vector<std::string> args = std::move(source_args);
  if (variable) args.insert(args.end(), {"-o", "variable", "--output-path", out.string()});
  else args.insert(args.end(), {"-o", "ttf", "--output-dir", out.string()});
  auto r = run_process({.program = tools.fontmake, .args = args, .time_limit = std::chrono::minutes(10), .working_dir = work});
  if (!r) return r.error().description;
  if (!r->succeeded()) return r->err.substr(r->err.size() > 2000 ? r->err.size() - 2000 : 0);
  return std::nullopt;
}

// The one font file of a folder fontmake filled with one master.
fs::path only_font(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".ttf") return e.path();
  return {};
}

std::string variations(const Location& location) {
  std::string out;
  for (const auto& [tag, value] : location) out += fmt::format("{}{}={}", out.empty() ? "" : ",", tag, value);
  return out;
}

// Every master, every instance, and half-way between each two masters in
// master order, in user values with every axis named.
std::vector<Location> locations_of(const Font& font) {
  auto full = [&](const Location& l) {
    Location out;
    for (const Axis& a : font.axes) out[a.tag] = l.count(a.tag) ? l.at(a.tag) : a.default_;
    return out;
  };
  std::vector<Location> out;
  if (font.axes.empty()) return {Location{}};
  for (const Master& m : font.masters) out.push_back(full(m.location));
  for (const Instance& i : font.instances) out.push_back(full(i.location));
  for (std::size_t i = 0; i + 1 < font.masters.size(); ++i) {
    Location a = full(font.masters[i].location), b = full(font.masters[i + 1].location), mid;
    for (const auto& [tag, v] : a) mid[tag] = (v + b[tag]) / 2;
    out.push_back(mid);
  }
  return out;
}

std::string shape(const Tools& tools, const fs::path& font, const Location& at, const Text& text) {
  std::vector<std::string> args = {"--no-clusters", "--no-glyph-names"};
  if (!at.empty()) args.push_back("--variations=" + variations(at));
  if (*text.language) args.push_back(std::string("--language=") + text.language);
  args.push_back(font.string());
  args.push_back(text.text);
  auto r = run_process({.program = tools.hb_shape, .args = args, .time_limit = std::chrono::minutes(1)});
  return r && r->succeeded() ? r->out : "hb-shape failed";
}

// The text without the characters the family has no glyph for (each
// compiler draws its own .notdef); empty when nothing but blanks is left.
std::string shown_part(const Font& font, std::string_view text) {
  std::set<std::uint32_t> mapped;
  for (const GlyphHandle& g : font.glyphs)
    if (g->export_) mapped.insert(g->unicodes.begin(), g->unicodes.end());
  std::string out;
  bool visible = false;
  for (char32_t c : unicode::utf8_to_utf32(text))
    if (mapped.count(c)) {
      unicode::append_utf8(out, c);
      visible = visible || c != ' ';
    }
  return visible ? out : std::string();
}

// Compares two builds of one family; returns the number of differences.
std::size_t compare_builds(const Tools& tools, const Font& font, const fs::path& ours, const fs::path& theirs) {
  std::size_t differences = 0;
  auto dump = [&](const fs::path& f) {
    return lines_of(run_python(tools.python, kVariationDump, {f.string()}));
  };
  const auto a = dump(ours), b = dump(theirs);
  EXPECT_EQ(a.size(), b.size()) << "fvar/avar lines differ in number";
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (!same_within(a[i], b[i])) {
      ++differences;
      ADD_FAILURE() << "ours:     " << a[i] << "\nfontmake: " << b[i];
    }
  for (const Location& at : locations_of(font))
    for (const Text& text : kTexts) {
      const std::string shown = shown_part(font, text.text);
      if (shown.empty()) continue;
      const Text part{shown.c_str(), text.language};
      const std::string mine = shape(tools, ours, at, part), expected = shape(tools, theirs, at, part);
      if (mine == expected) continue;
      if (++differences <= 12) ADD_FAILURE() << variations(at) << " «" << shown << "»\nours:     " << mine << "fontmake: " << expected;
    }
  return differences;
}

// Every glyph of an instance as the instance build interpolates it against
// fontmake's instance UFO: advance, contour points, component offsets and
// anchors within one unit, the same contours, components and anchors.
void compare_instance(const Font& mine, const Font& expected, const std::string& what) {
  std::size_t differences = 0;
  auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
  for (const GlyphHandle& g : expected.glyphs) {
    const Glyph* m = glyph_by_name(mine, g->name);
    if (!m) {
      ADD_FAILURE() << what << ": " << g->name << " missing";
      continue;
    }
    const Layer& x = m->layers.begin()->second;
    const Layer& y = g->layers.begin()->second;
    std::string where;
    // The advances as builds of the two compile them: fontmake's instance
    // UFOs keep the drawn width of a nonspacing mark beside its width 0.
    const double width = m->built_without_advance ? 0 : x.width;
    const double expected_width = g->built_without_advance ? 0 : y.width;
    if (!near(width, expected_width)) where = fmt::format("width {} against {}", width, expected_width);
    if (x.contours.size() != y.contours.size() || x.components.size() != y.components.size())
      where = fmt::format("{} contours, {} components against {}, {}", x.contours.size(), x.components.size(),
                          y.contours.size(), y.components.size());
    for (std::size_t c = 0; where.empty() && c < x.contours.size(); ++c) {
      const auto &p = x.contours[c].nodes, &q = y.contours[c].nodes;
      if (p.size() != q.size()) where = fmt::format("contour {}: {} nodes against {}", c, p.size(), q.size());
      for (std::size_t k = 0; where.empty() && k < p.size(); ++k)
        if (!near(p[k].x, q[k].x) || !near(p[k].y, q[k].y))
          where = fmt::format("contour {} node {}: {},{} against {},{}", c, k, p[k].x, p[k].y, q[k].x, q[k].y);
    }
    for (std::size_t c = 0; where.empty() && c < x.components.size(); ++c) {
      const Component &p = x.components[c], &q = y.components[c];
      if (p.base != q.base || !near(p.xform.dx, q.xform.dx) || !near(p.xform.dy, q.xform.dy))
        where = fmt::format("component {}: {} at {},{} against {} at {},{}", c, p.base, p.xform.dx, p.xform.dy, q.base,
                            q.xform.dx, q.xform.dy);
    }
    auto sorted = [](std::vector<Anchor> a) {
      std::sort(a.begin(), a.end(), [](const Anchor& l, const Anchor& r) { return l.name < r.name; });
      return a;
    };
    const auto xa = sorted(x.anchors), ya = sorted(y.anchors);
    if (where.empty() && xa.size() != ya.size()) where = fmt::format("{} anchors against {}", xa.size(), ya.size());
    for (std::size_t k = 0; where.empty() && k < xa.size(); ++k)
      if (xa[k].name != ya[k].name || !near(xa[k].x, ya[k].x) || !near(xa[k].y, ya[k].y))
        where = fmt::format("anchor {} at {},{} against {} at {},{}", xa[k].name, xa[k].x, xa[k].y, ya[k].name, ya[k].x,
                            ya[k].y);
    if (where.empty()) continue;
    if (++differences <= 10) ADD_FAILURE() << what << ": glyph " << g->name << ": " << where;
  }
  EXPECT_EQ(differences, 0u) << what;
}

void check_family(const fs::path& path) {
  auto tools = find_tools();
  if (!tools) GTEST_SKIP() << "fontmake, hb-shape or fontTools is not installed";
  auto font = load_font_file(path, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  const bool variable = font->masters.size() > 1 && !font->axes.empty();
  TempDir dir;

  // The Glyphs file itself.
  const fs::path theirs_dir = dir.path() / "fontmake";
  const fs::path theirs_target = variable ? dir.path() / "fontmake.ttf" : theirs_dir;
  if (auto refused = run_fontmake(*tools, {"-g", path.string()}, variable, theirs_target, dir.path()))
    GTEST_SKIP() << "fontmake does not build " << path.filename() << ":\n" << *refused;
  const fs::path theirs = variable ? theirs_target : only_font(theirs_dir);
  ASSERT_FALSE(theirs.empty());
  auto built = compile_ttf(*font);
  ASSERT_TRUE(built) << built.error().message;
  const fs::path ours = dir.path() / "ours.ttf";
  write_bytes(ours, built->bytes);
  EXPECT_EQ(compare_builds(*tools, *font, ours, theirs), 0u) << "from the Glyphs file";

  // Static instances, against the instance UFOs fontmake makes.
  if (variable && !font->instances.empty()) {
    auto r = run_process({.program = tools->fontmake,
                          .args = {"-g", path.string(), "-i", "-o", "ufo", "--output-dir", (dir.path() / "i").string()},
                          .time_limit = std::chrono::minutes(10),
                          .working_dir = dir.path()});
    ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : "");
    // fontmake's designspace names each instance UFO with its design location.
    fs::path designspace;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir.path() / "master_ufo", ec))
      if (e.path().extension() == ".designspace") designspace = e.path();
    auto doc = ufo::read_designspace(designspace, Lang::Fr);
    ASSERT_TRUE(doc) << designspace;
    auto at = [&](const ufo::DsInstance& i, const Instance& mine) {
      for (const Axis& axis : font->axes) {
        auto dim = std::find_if(i.location.begin(), i.location.end(),
                                [&](const ufo::DsDimension& d) { return d.name == axis.name; });
        const double user = mine.location.count(axis.tag) ? mine.location.at(axis.tag) : axis.default_;
        if (dim == i.location.end() || !dim->xvalue || std::abs(*dim->xvalue - axis_user_to_design(axis, user)) > 0.01)
          return false;
      }
      return true;
    };
    std::size_t compared = 0;
    for (const Instance& instance : font->instances) {
      auto theirs_instance = std::find_if(doc->instances.begin(), doc->instances.end(),
                                          [&](const ufo::DsInstance& i) { return i.filename && at(i, instance); });
      ASSERT_NE(theirs_instance, doc->instances.end()) << instance.name << ": no instance of fontmake there";
      auto expected = read_single_ufo(designspace.parent_path() / *theirs_instance->filename, Lang::Fr);
      ASSERT_TRUE(expected) << expected.error();
      // As the instance build reads the font: its bracket layers made glyphs and rules.
      const std::optional<Font> bracketed = font_with_bracket_alternates(*font);
      auto mine = interpolate_font_at(bracketed ? *bracketed : *font, instance.location, instance.name, Lang::Fr);
      ASSERT_TRUE(mine) << mine.error();
      compare_instance(*mine, *expected, instance.name);
      ++compared;
    }
    std::cout << compared << " instances compared\n";
  }

  // The UFO sources we write for it, with their designspace, built both ways.
  auto written = write_ufo_sources(*font, dir.path() / "ufo");
  ASSERT_TRUE(written) << written.error();
  auto from_ufo = load_font_file(*written, Lang::Fr);
  ASSERT_TRUE(from_ufo) << from_ufo.error();
  const fs::path ufo_theirs_target = variable ? dir.path() / "fontmake-ufo.ttf" : dir.path() / "fontmake-ufo";
  const std::string kind = variable ? "-m" : "-u";
  if (auto refused = run_fontmake(*tools, {kind, written->string()}, variable, ufo_theirs_target, dir.path()))
    FAIL() << "fontmake does not build our UFO sources:\n" << *refused;
  const fs::path ufo_theirs = variable ? ufo_theirs_target : only_font(ufo_theirs_target);
  auto ufo_built = compile_ttf(*from_ufo);
  ASSERT_TRUE(ufo_built) << ufo_built.error().message;
  const fs::path ufo_ours = dir.path() / "ours-ufo.ttf";
  write_bytes(ufo_ours, ufo_built->bytes);
  EXPECT_EQ(compare_builds(*tools, *from_ufo, ufo_ours, ufo_theirs), 0u) << "from the UFO sources";
}

class GlyphsFontmakeOracle : public ::testing::TestWithParam<Family> {};

TEST_P(GlyphsFontmakeOracle, BuildsAsFontmakeDoes) { check_family(GetParam().path); }

INSTANTIATE_TEST_SUITE_P(Sources, GlyphsFontmakeOracle, ::testing::ValuesIn(repository_families()),
                         [](const auto& info) { return info.param.name; });

// Every family of the folder QUILLORA_GLYPHS_CORPUS names, when it is set.
TEST(GlyphsFontmakeCorpus, EveryCorpusFamilyBuildsAsFontmakeDoes) {
  const char* corpus = std::getenv("QUILLORA_GLYPHS_CORPUS");
  if (!corpus || !*corpus) GTEST_SKIP() << "QUILLORA_GLYPHS_CORPUS is not set";
  for (const Family& f : families_in(corpus, "")) {
    SCOPED_TRACE(f.path.string());
    check_family(f.path);
  }
}

}  // namespace
}  // namespace glyphs_build
}  // namespace quillora
