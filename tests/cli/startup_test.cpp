// What a headless start maps: the program runs with a preloaded library that
// copies its /proc/self/maps at the end, and the libraries found there are
// counted and searched for the window's.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_quillora.h"
#include "test_support.h"

namespace quillora {
namespace {

// The shared libraries of a maps listing (file names), the preloaded one left out.
std::set<std::string> mapped_libraries(const std::string& maps) {
  std::set<std::string> names;
  std::istringstream lines(maps);
  std::string line;
  while (std::getline(lines, line)) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    const std::string name = path.substr(path.rfind('/') + 1);
    const auto so = name.find(".so");
    if (so == std::string::npos || (so + 3 != name.size() && name[so + 3] != '.')) continue;
    if (path == QUILLORA_MAPS_AT_EXIT) continue;
    names.insert(name);
  }
  return names;
}

#ifdef QUILLORA_PROGRAM_LINKED_LEAN
constexpr bool kLinkedLean = true;
#else
constexpr bool kLinkedLean = false;
#endif

// The libraries of the window layer and the display among `names`. Where the
// program links its libraries shared (the instrumented trees), the glyph
// tessellator GLU and the OpenGL dispatch it brings are mapped by every start
// and are not counted as the window's.
std::set<std::string> window_libraries(const std::set<std::string>& names) {
  static const char* const kWindowPrefixes[] = {"libSDL2", "libGL", "libOpenGL", "libEGL", "libGLU", "libX11",
                                                "libxcb", "libXext", "libwayland", "libdrm", "libgbm", "libvulkan",
                                                "libcairo", "quillora_window"};
  static const char* const kTessellator[] = {"libGLU", "libOpenGL", "libGLdispatch"};
  std::set<std::string> found;
  for (const std::string& name : names) {
    bool tessellator = false;
    for (const char* prefix : kTessellator) tessellator |= name.rfind(prefix, 0) == 0;
    if (tessellator && !kLinkedLean) continue;
    for (const char* prefix : kWindowPrefixes)
      if (name.rfind(prefix, 0) == 0) found.insert(name);
  }
  return found;
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

std::set<std::string> libraries_of_run(const std::vector<std::string>& args) {
  TempDir dir;
  const std::string listing = (dir.path() / "maps.txt").string();
  EnvVar preload("LD_PRELOAD", QUILLORA_MAPS_AT_EXIT);
  EnvVar target("QUILLORA_MAPS_OUT", listing.c_str());
  const ProcessOutcome run = run_quillora(args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::ifstream in(listing);
  std::stringstream maps;
  maps << in.rdbuf();
  EXPECT_FALSE(maps.str().empty()) << "no maps were copied";
  return mapped_libraries(maps.str());
}

bool maps_library(const std::set<std::string>& names, const std::string& prefix) {
  for (const std::string& name : names)
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(Startup, HeadlessStartsMapNoWindowLibraryAndVersionFewLibraries) {
  const std::string third_party = QUILLORA_THIRD_PARTY_DATA;
  const std::string ufo = third_party + "/mutatorsans/MutatorSansLightCondensed.ufo";
  struct Case {
    std::vector<std::string> args;
    size_t most;      // libraries at most, 0 for no bound
    bool shapes;      // reads a binary font, whose reading opens HarfBuzz
  };
  const Case cases[] = {{{"--version"}, 10, false},
                        {{"--help"}, 0, false},
                        {{"--inspect", ufo}, 0, false},
                        {{"--inspect", third_party + "/mutatorsans/MutatorSans-VF.ttf"}, 0, true}};
  for (const Case& c : cases) {
    const std::set<std::string> names = libraries_of_run(c.args);
    SCOPED_TRACE(c.args.back() + ": " + joined(names));
    EXPECT_EQ(joined(window_libraries(names)), "") << "window libraries mapped";
    // Clipper is opened by the first outline boolean, which none of these runs.
    EXPECT_FALSE(maps_library(names, "libpolyclipping"));
    // Where the program links its libraries from their archives, HarfBuzz is
    // opened by its first call only, and the count holds.
    if (kLinkedLean) {
      EXPECT_EQ(maps_library(names, "libharfbuzz"), c.shapes);
      if (c.most) {
        EXPECT_LE(names.size(), c.most);
      }
    }
  }
}

}  // namespace
}  // namespace quillora
