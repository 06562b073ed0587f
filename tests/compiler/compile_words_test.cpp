// The compiler's failures are worded in the caller's message language: French
// by default, English under an English MessageLanguageScope.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/message_language.h"
#include "compiler/compiler.h"
#include "compiler/memory_input.h"
#include "ufo/ufo.h"

using namespace quillora;

namespace {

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

// The text of the failure that compiling `font` gives under the language.
std::string failure_text(const ufo::UfoFont& font, bool english) {
  MessageLanguageScope language(lang_of(english));
  auto input = compiler::open_compiler_input(ufo::UfoFont(font), {});
  if (!input) return input.error().display();
  auto built = compiler::compile_font(*input, {});
  return built ? std::string("(built)") : built.error().display();
}

}  // namespace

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
       "FEA: Glyphe ou classe de glyphes attendu après « by », trouvé « ; » (octet 24)",
       "FEA: Expected a glyph or glyph class after \"by\", got \";\" (byte 24)"},
      {"an included file that is not there",
       [](ufo::UfoFont& f, ufo::UfoLayer&) { f.features = "include(absent.fea);\n"; },
       "FEA: Impossible d'inclure « absent.fea » : les sources ne sont dans aucun dossier d'où inclure (octet 8)",
       "FEA: Cannot include \"absent.fea\": the sources lie in no folder to include from (byte 8)"},
      {"a kerning value beyond 16 bits",
       [](ufo::UfoFont& f, ufo::UfoLayer&) { f.kerning["A"]["A"] = -40000; },
       "crénage A A -40000 hors des limites du format (-32768 à 32767)",
       "kerning A A -40000 outside the format's range (-32768 to 32767)"},
      {"components that use each other",
       [](ufo::UfoFont&, ufo::UfoLayer& l) {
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
         for (int i = 0; i < 65535; ++i) {
           ufo::Glif g;
           g.name = "g" + std::to_string(i);
           l.glyphs.emplace(g.name, g);
         }
       },
       "trop de glyphes : 65 535 au plus", "too many glyphs: 65,535 at most"},
  };
  for (const Case& c : cases) {
    const ufo::UfoFont font = font_with(c.shape);
    const std::string fr = failure_text(font, false), en = failure_text(font, true);
    EXPECT_EQ(fr, c.fr) << c.what;
    EXPECT_EQ(en, c.en) << c.what;
  }
}
