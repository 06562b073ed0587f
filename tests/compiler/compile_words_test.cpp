// The compiler's failures are worded in the language the build is asked in.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "base/lang_text.h"
#include "compiler/compiler.h"
#include "compiler/memory_input.h"
#include "ufo/ufo.h"

using namespace quillora;

namespace {

// The outline is one contour of four line points: the origin, (size, 0), (size, size) and (0,
// size). The advance stays 600 whatever the size, so passing 40000 puts the coordinates alone out
// of 16-bit range.
ufo::Glif square_glyph(const std::string& name, double size) {
  ufo::Glif g;
  g.name = name;
  g.width = 600;
  ufo::GlifContour c;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {size, 0.0}, {size, size}, {0.0, size}})
    c.points.push_back({x, y, ufo::PointType::Line});
  g.contours.push_back(c);
  return g;
}

// `shape` runs while the layer is still a local: the font it receives has its family name and
// units but an empty `layers`, so glyph changes must go through the second argument, features and
// kerning through the first. A square A of side 500 is already in the layer, ready to be replaced
// or kerned against.
ufo::UfoFont font_with(const std::function<void(ufo::UfoFont&, ufo::UfoLayer&)>& shape) {
  ufo::UfoFont font;
  font.info.familyName = "Essai";
  font.info.unitsPerEm = 1000;
  ufo::UfoLayer layer;
  layer.name = "public.default";
  layer.glyphs.emplace("A", square_glyph("A", 500));
  shape(font, layer);
  font.layers.push_back(std::move(layer));
  return font;
}

// The text of the failure that compiling `font` gives in the language.
std::string failure_text(const ufo::UfoFont& font, Lang lang) {
  // A temporary copy is handed over, which leaves the caller's const font as it was for the second
  // compile in the other language.
  auto input = compiler::open_compiler_input(ufo::UfoFont(font), {});
  if (!input) return input.error().display(lang);
  compiler::CompileOptions options;
  options.lang = lang;
  auto built = compiler::compile_font(*input, options);
  // A font that compiles after all yields a marker equal to none of the expected texts, so the
  // comparison fails and shows what happened.
  return built ? std::string("(built)") : built.error().display(lang);
}

using Masters = std::map<std::string, ufo::UfoFont>;

// A variable font of two masters on a weight axis, Light at the default.
ufo::Designspace light_and_bold() {
  ufo::Designspace d;
  d.format = "4.1";
  ufo::DsAxis axis;
  axis.name = "weight";
  axis.tag = "wght";
  axis.minimum = 100;
  axis.maximum = 900;
  axis.default_value = 100;
  d.axes.push_back(axis);
  // The file names double as the keys of `Masters`, so the two must be spelled alike. Weights 100
  // and 900 are the ends of the axis, and 100 is also its default.
  for (auto [file, weight] : {std::pair{"Light.ufo", 100.0f}, {"Bold.ufo", 900.0f}}) {
    ufo::DsSource s;
    s.filename = file;
    s.location = {ufo::DsDimension{"weight", weight, std::nullopt, std::nullopt}};
    d.sources.push_back(s);
  }
  return d;
}

// The text of the failure of the variable build of `masters` in the language.
std::string variable_failure_text(const Masters& masters, Lang lang) {
  // The language is given at opening as well as in the options, since a failure can come out of
  // either step.
  auto input = compiler::open_compiler_input(light_and_bold(), masters, {}, lang);
  if (!input) return input.error().display(lang);
  compiler::CompileOptions options;
  options.lang = lang;
  auto built = compiler::compile_font(*input, options);
  return built ? std::string("(built)") : built.error().display(lang);
}

}  // namespace

// The variable build words its failures in the language asked for, also those
// found on its helper threads (the glyphs compared across masters, their deltas).
TEST(CompileWords, VariableFailuresSpeakTheCallersLanguage) {
  struct Case {
    const char* what;
    std::function<void(Masters&)> change;
    std::string fr, en;
  };
  const Case cases[] = {
      {"a missing master", [](Masters& m) { m.erase("Bold.ufo"); }, "la source Bold.ufo manque",
       "source Bold.ufo is missing"},
      {"a glyph with another point count",
       [](Masters& m) {
         // The extra point goes into Bold alone: Light keeps four and Bold has five, the counts
         // quoted in the message.
         m.at("Bold.ufo").layers[0].glyphs.at("A").contours[0].points.push_back({250, 250, ufo::PointType::Line});
       },
       "le glyphe A n'est pas compatible entre les sources Light.ufo et Bold.ufo : contour 1 : 4 points contre 5",
       "glyph A is not compatible between sources Light.ufo and Bold.ufo: contour 1: 4 points against 5"},
      {"a point moving further than 16 bits",
       [](Masters& m) {
         // Each coordinate still fits 16 bits by itself: Bold's x values become 32000 and 32600,
         // Light's -32000 and -31500. It is the difference that does not: the first point moves
         // 32000 - (-32000) = 64000, the number in the message.
         for (auto& p : m.at("Bold.ufo").layers[0].glyphs.at("A").contours[0].points) p.x += 32000;
         for (auto& p : m.at("Light.ufo").layers[0].glyphs.at("A").contours[0].points) p.x -= 32000;
       },
       "glyphe A : variation x d'un point 64000 hors des limites du format (-32768 à 32767)",
       "glyph A: x variation of a point 64000 outside the format's range (-32768 to 32767)"},
  };
  for (const Case& c : cases) {
    // The masters are built anew for each case because `change` edits or erases them in place.
    // Before it runs, both hold a four-point square A, of sides 500 and 600, so the outlines match
    // in structure until the case breaks something.
    Masters masters;
    masters.emplace("Light.ufo", font_with([](ufo::UfoFont&, ufo::UfoLayer&) {}));
    masters.emplace("Bold.ufo", font_with([](ufo::UfoFont&, ufo::UfoLayer& l) { l.glyphs.at("A") = square_glyph("A", 600); }));
    c.change(masters);
    EXPECT_EQ(variable_failure_text(masters, Lang::Fr), c.fr) << c.what;
    EXPECT_EQ(variable_failure_text(masters, Lang::En), c.en) << c.what;
  }
}

TEST(CompileWords, FailuresSpeakTheCallersLanguage) {
  struct Case {
    const char* what;
    std::function<void(ufo::UfoFont&, ufo::UfoLayer&)> shape;
    std::string fr, en;
  };
  const Case cases[] = {
      {"a coordinate beyond 16 bits",
       [](ufo::UfoFont&, ufo::UfoLayer& l) { l.glyphs.emplace("B", square_glyph("B", 40000)); },
       "glyphe B : coordonnée x 40000 hors des limites du format (-32768 à 32767)",
       "glyph B: x coordinate 40000 outside the format's range (-32768 to 32767)"},
      {"feature code that does not parse",
       [](ufo::UfoFont& f, ufo::UfoLayer&) { f.features = "feature liga { sub A by ; } liga;\n"; },
       "code de features, ligne 1 : Glyphe ou classe de glyphes attendu après « by », trouvé « ; » — "
       "« feature liga { sub A by ; } liga; »",
       "feature code, line 1: Expected a glyph or glyph class after \"by\", got \";\" — "
       "“feature liga { sub A by ; } liga;”"},
      // Found once the code is read, against the glyph set: located the same way.
      {"feature code naming a glyph the font lacks",
       [](ufo::UfoFont& f, ufo::UfoLayer&) { f.features = "# one\r\n  feature liga { sub A by Z; } liga;  \r\n"; },
       "code de features, ligne 2 : Le glyphe « Z » n’est pas dans le jeu de glyphes — "
       "« feature liga { sub A by Z; } liga; »",
       "feature code, line 2: Glyph \"Z\" is not in the glyph set — “feature liga { sub A by Z; } liga;”"},
      {"an included file that is not there",
       [](ufo::UfoFont& f, ufo::UfoLayer&) { f.features = "include(absent.fea);\n"; },
       "code de features, ligne 1 : Impossible d'inclure « absent.fea » : les sources ne sont dans aucun dossier "
       "d'où inclure — « include(absent.fea); »",
       "feature code, line 1: Cannot include \"absent.fea\": the sources lie in no folder to include from — "
       "“include(absent.fea);”"},
      {"a kerning value beyond 16 bits",
       [](ufo::UfoFont& f, ufo::UfoLayer&) { f.kerning["A"]["A"] = -40000; },
       "crénage A A -40000 hors des limites du format (-32768 à 32767)",
       "kerning A A -40000 outside the format's range (-32768 to 32767)"},
      {"components that use each other",
       [](ufo::UfoFont&, ufo::UfoLayer& l) {
         // B is built from C and C from B, so following components from either would not end. The
         // expected message names B.
         for (auto [name, base] : {std::pair{"B", "C"}, {"C", "B"}}) {
           ufo::Glif g;
           g.name = name;
           g.components.push_back({base});
           l.glyphs.emplace(name, g);
         }
       },
       "cycle de composants par le glyphe B", "component cycle through glyph B"},
      {"more glyphs than a font holds",
       [](ufo::UfoFont&, ufo::UfoLayer& l) {
         // The loop adds g0 to g65534, which is 65535 glyphs; with the A that `font_with` put
         // there the layer holds 65536, one above the limit in the message.
         for (int i = 0; i < 65535; ++i) {
           ufo::Glif g;
           g.name = "g" + std::to_string(i);
           l.glyphs.emplace(g.name, g);
         }
       },
       "trop de glyphes : 65 535 au plus", "too many glyphs: 65,535 at most"},
  };
  for (const Case& c : cases) {
    // Both texts come from the same font, so a difference between them can come from the language
    // alone.
    const ufo::UfoFont font = font_with(c.shape);
    const std::string fr = failure_text(font, Lang::Fr), en = failure_text(font, Lang::En);
    EXPECT_EQ(fr, c.fr) << c.what;
    EXPECT_EQ(en, c.en) << c.what;
  }
}
