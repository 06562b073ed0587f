// The variation model against fontTools' VariationModel: on every random
// layout the master order and supports are fontTools' and the interpolated
// values agree; and locations normalise the same way.
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "core/formats/ufo/ufo_sources.h"
#include "core/interpolation/variation_model.h"
#include "python_oracle.h"

namespace quillora {
namespace {

// Reads blocks made of a header "L n t", n master locations, one line of n values and t target
// locations; "-" stands for an empty location. For each block it prints the order, one support
// line per master in that order, and the values at the targets, or just "error" if fontTools
// refuses the layout. reverseMapping lists, for each place in the model, the index of the master
// as it was given, which is the meaning of VariationModel::order on our side.
constexpr const char* kModelScript = R"(import sys
from fontTools.varLib.models import VariationModel
def loc(s):
    s = s.strip()
    if s == '-':
        return {}
    return {k: float.fromhex(v) for k, v in (p.split(':') for p in s.split())}
lines = sys.stdin.read().split('\n')
i = 0
while i < len(lines):
    if not lines[i].startswith('L '):
        i += 1
        continue
    _, n, t = lines[i].split()
    n, t = int(n), int(t)
    i += 1
    locs = [loc(lines[i + k]) for k in range(n)]
    i += n
    vals = [float.fromhex(x) for x in lines[i].split()]
    i += 1
    targets = [loc(lines[i + k]) for k in range(t)]
    i += t
    try:
        m = VariationModel(locs)
    except Exception:
        print('error')
        continue
    print('order', *m.reverseMapping)
    for s in m.supports:
        print('support', *('%s:%s:%s:%s' % (k, float(a).hex(), float(b).hex(), float(c).hex()) for k, (a, b, c) in sorted(s.items())))
    print('values', *(float(m.interpolateFromMasters(tg, vals)).hex() for tg in targets))
)";

// Writes a double exactly, so both sides compute from identical bits. to_chars gives hexadecimal
// digits without a prefix, and the sign has to stand before it, so the absolute value is formatted
// and the sign added by hand: -0.5 becomes -0x1p-1.
std::string hex(double v) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::hex);
  return (std::signbit(v) ? "-0x" : "0x") + std::string(buffer, end);
}

// Python writes hexadecimal floats with a 0x prefix, which strtod reads.
double unhex(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// Writes the format that loc() in the script parses, tag:value pairs separated by spaces. The
// trailing space is harmless there because the script splits on whitespace.
std::string location_line(const NormalizedLocation& l) {
  if (l.empty()) return "-";
  std::string out;
  for (const auto& [tag, v] : l) out += tag + ":" + hex(v) + " ";
  return out;
}

// masters and values run in parallel: values[i] belongs to masters[i]. Each entry is a vector of
// length one because interpolate_values works on a list of numbers per master.
struct Layout {
  std::vector<NormalizedLocation> masters;
  std::vector<std::vector<double>> values;  // one number per master
  std::vector<NormalizedLocation> targets;
};

// Builds one to three axes and aims for two to nine distinct masters, with the default among them.
// The count may end up lower if the attempts run out, so callers must go by masters.size().
Layout random_layout(std::mt19937_64& random) {
  const std::vector<std::string> all_tags = {"wght", "wdth", "slnt"};
  std::uniform_int_distribution<int> axis_count(1, 3), master_count(2, 9), pick(0, 5);
  std::uniform_real_distribution<double> unit(-1, 1), value(-500, 500);
  const int axes = axis_count(random);
  const int n = master_count(random);
  Layout layout;
  layout.masters.push_back({});  // fontTools needs a master at the default
  // Four of the six equally likely picks give ±1 or ±0.5, so that masters often share coordinates
  // and their supports cut one another; the other two give a value in hundredths.
  auto coordinate = [&]() {
    // Extremes, half-way points and anything between, on both sides of the default.
    switch (pick(random)) {
      case 0: return 1.0;
      case 1: return -1.0;
      case 2: return 0.5;
      case 3: return -0.5;
      default: return std::round(unit(random) * 100) / 100;
    }
  };
  // The guard bounds the loop at 200 attempts, because rejected candidates do not add a master.
  for (int guard = 0; int(layout.masters.size()) < n && guard < 200; ++guard) {
    NormalizedLocation l;
    for (int a = 0; a < axes; ++a)
      if (std::uniform_int_distribution<int>(0, 2)(random) > 0) {
        const double v = coordinate();
        // A zero coordinate is left out, as in normalised locations generally. Stored explicitly,
        // it would make {wght: 0} look different from the default {} and slip through the
        // duplicate test below.
        if (v != 0) l[all_tags[a]] = v;
      }
    // fontTools raises an error for repeated locations, and an empty one would repeat the default
    // master.
    if (l.empty() || std::find(layout.masters.begin(), layout.masters.end(), l) != layout.masters.end()) continue;
    layout.masters.push_back(l);
  }
  // The default master anywhere in the list, not always first.
  std::shuffle(layout.masters.begin(), layout.masters.end(), random);
  for (std::size_t i = 0; i < layout.masters.size(); ++i) layout.values.push_back({value(random)});
  // Targets may fall on the default itself; they are then empty and travel as "-".
  for (int t = 0; t < 100; ++t) {
    NormalizedLocation l;
    for (int a = 0; a < axes; ++a)
      if (const double v = std::round(unit(random) * 1000) / 1000; v != 0) l[all_tags[a]] = v;
    layout.targets.push_back(l);
  }
  return layout;
}

// Sends all 1000 layouts to a single Python process and then reads its answers back in the same
// order. The fixed seed makes a failing layout come up again on the next run with the same
// standard library.
TEST(VariationModelOracle, AgreesWithFontTools) {
  auto python = python_with("fontTools.varLib.models");
  if (!python) GTEST_SKIP() << "no Python interpreter with fontTools";
  std::mt19937_64 random(18102);
  std::vector<Layout> layouts;
  std::string input;
  for (int i = 0; i < 1000; ++i) {
    layouts.push_back(random_layout(random));
    const Layout& l = layouts.back();
    input += "L " + std::to_string(l.masters.size()) + " " + std::to_string(l.targets.size()) + "\n";
    for (const auto& m : l.masters) input += location_line(m) + "\n";
    for (const auto& v : l.values) input += hex(v[0]) + " ";
    input += "\n";
    for (const auto& t : l.targets) input += location_line(t) + "\n";
  }
  auto r = run_process({.program = *python, .args = {"-c", kModelScript}, .stdin_data = input,
                        .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : r.error().description);

  std::istringstream lines(r->out);
  int same_model = 0, compared = 0;
  for (const Layout& layout : layouts) {
    const VariationModel ours = build_variation_model(layout.masters);
    std::string line, word;
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_NE(line, "error");
    std::istringstream order_words(line);
    order_words >> word;
    std::vector<std::size_t> order;
    for (std::size_t i; order_words >> i;) order.push_back(i);
    std::vector<Support> supports;
    // One line is expected per master, including the default, whose support is empty and leaves
    // just the leading word on its line.
    for (std::size_t p = 0; p < layout.masters.size(); ++p) {
      ASSERT_TRUE(std::getline(lines, line));
      std::istringstream support_words(line);
      support_words >> word;
      Support s;
      while (support_words >> word) {
        std::vector<std::string> parts;
        std::istringstream pieces(word);
        for (std::string piece; std::getline(pieces, piece, ':');) parts.push_back(piece);
        // A support entry is tag:lower:peak:upper; hexadecimal floats contain no colon, so a sound
        // entry splits into exactly four parts.
        ASSERT_EQ(parts.size(), 4u) << word;
        s[parts[0]] = {unhex(parts[1]), unhex(parts[2]), unhex(parts[3])};
      }
      supports.push_back(s);
    }
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream value_words(line);
    value_words >> word;
    std::vector<double> theirs;
    while (value_words >> word) theirs.push_back(unhex(word));
    ASSERT_EQ(theirs.size(), layout.targets.size());

    // A differing order ends the comparison at once, as supports are compared place by place and
    // would belong to different masters.
    bool same = order == ours.order;
    for (std::size_t p = 0; same && p < supports.size(); ++p) {
      // Equal sizes plus finding each of their tags in ours means that both supports cover the
      // same axes; without the size check an extra axis on our side would go unnoticed.
      same = supports[p].size() == ours.supports[p].size();
      for (const auto& [tag, range] : supports[p]) {
        const auto it = ours.supports[p].find(tag);
        same = same && it != ours.supports[p].end() && std::fabs(it->second.lower - range.lower) < 1e-12 &&
               std::fabs(it->second.peak - range.peak) < 1e-12 && std::fabs(it->second.upper - range.upper) < 1e-12;
      }
    }
    if (!same) {
      std::string masters;
      for (const auto& m : layout.masters) masters += "(" + location_line(m) + ") ";
      ADD_FAILURE() << "order or supports differ from fontTools' for " << masters;
      // All lines of this layout have been read by now, so the next round starts at its own order
      // line. Values are not compared once the models differ.
      continue;
    }
    ++same_model;
    for (std::size_t t = 0; t < layout.targets.size(); ++t) {
      // The tolerance is absolute, for master values between -500 and 500; it leaves room for
      // rounding when the two sides add their terms differently.
      EXPECT_NEAR(interpolate_values(ours, layout.values, layout.targets[t])[0], theirs[t], 1e-6);
      ++compared;
    }
  }
  std::cout << same_model << " of " << layouts.size() << " layouts with fontTools' order and supports, " << compared
            << " values compared\n";
  EXPECT_EQ(same_model, int(layouts.size()));
}

// Compares instance by instance: the script prints one line per instance in document order, and
// the loop over font->instances reads one line each, so both lists must run in the same order.
TEST(VariationModelOracle, MutatorSansInstancesNormaliseAsInFontTools) {
  auto python = python_with("fontTools.designspaceLib");
  if (!python) GTEST_SKIP() << "no Python interpreter with fontTools";
  const auto path = std::filesystem::path(QUILLORA_THIRD_PARTY_DATA) / "mutatorsans" / "MutatorSans.designspace";
  auto font = read_ufo_or_designspace(path, Lang::Fr);
  ASSERT_TRUE(font) << font.error();
  // Locations in a designspace document are keyed by axis name, so the script looks up the tag of
  // each axis before printing. With -c, the first argument after the script is sys.argv[1], the
  // path.
  const std::string script = R"(import sys
from fontTools.designspaceLib import DesignSpaceDocument
doc = DesignSpaceDocument.fromfile(sys.argv[1])
for inst in doc.instances:
    loc = doc.normalizeLocation(inst.getFullDesignLocation(doc))
    print(' '.join('%s:%s' % (next(a.tag for a in doc.axes if a.name == k), float(v).hex()) for k, v in sorted(loc.items())))
)";
  auto r = run_process({.program = *python, .args = {"-c", script, path.string()}, .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(r && r->succeeded()) << (r ? r->err : r.error().description);
  std::istringstream lines(r->out);
  std::string line;
  std::size_t count = 0;
  for (const Instance& inst : font->instances) {
    ASSERT_TRUE(std::getline(lines, line));
    const NormalizedLocation ours = normalize_location(font->axes, inst.location);
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      const std::string tag = word.substr(0, word.find(':'));
      const double theirs = unhex(word.substr(word.find(':') + 1));
      const auto it = ours.find(tag);
      // A tag absent on our side counts as 0, because normalize_location leaves out axes at their
      // default.
      EXPECT_NEAR(it == ours.end() ? 0.0 : it->second, theirs, 1e-6) << inst.name << " " << tag;
    }
    ++count;
  }
  // Guards against passing without having compared anything, should the file yield no instances.
  EXPECT_GT(count, 5u);
}

}  // namespace
}  // namespace quillora
