// Figure styles from the suffixes osf, tf and tosf, fractions from numr and
// dnom, and ordinals. Figures are known by their names alone.
#include <algorithm>

#include "core/features/generator.h"

namespace quillora::features {
namespace {

constexpr std::string_view kFigureNames[] = {"zero", "one", "two",   "three", "four",
                                              "five", "six", "seven", "eight", "nine"};

// Keeps the order of the figures but leaves out those without the form, so a short result tells
// fractions that the set is incomplete.
std::vector<std::string_view> figure_forms(const Generation& g, const std::vector<std::string_view>& figures,
                                           std::string_view suffix) {
  std::vector<std::string_view> out;
  for (std::string_view f : figures)
    if (auto v = g.variant_name(f, suffix)) out.push_back(*v);
  return out;
}

// Collects two pairs of inverse features: onum undoes lnum, and tnum undoes pnum. With one,
// one.osf, one.tf and one.tosf exported, onum turns one into one.osf and one.tf into one.tosf.
void figure_styles(Generation& g, const std::vector<std::string_view>& figures) {
  NamePairs onum, lnum, tnum, pnum;
  for (std::string_view f : figures) {
    const auto osf = g.variant_name(f, "osf");
    const auto tf = g.variant_name(f, "tf");
    const auto tosf = g.variant_name(f, "tosf");
    if (osf) {
      onum.emplace_back(f, *osf);
      lnum.emplace_back(*osf, f);
    }
    // tosf is linked to both tf and osf, so old-style and tabular figures asked for together end
    // on the same glyph whichever feature applies first.
    if (tf && tosf) {
      onum.emplace_back(*tf, *tosf);
      lnum.emplace_back(*tosf, *tf);
    }
    if (tf) {
      tnum.emplace_back(f, *tf);
      pnum.emplace_back(*tf, f);
    }
    if (osf && tosf) {
      tnum.emplace_back(*osf, *tosf);
      pnum.emplace_back(*tosf, *osf);
    }
  }
  g.add_feature("lnum", pair_lines(lnum));
  g.add_feature("onum", pair_lines(onum));
  g.add_feature("pnum", pair_lines(pnum));
  g.add_feature("tnum", pair_lines(tnum));
}

void fractions(Generation& g, const std::vector<std::string_view>& figures) {
  const auto numerators = figure_forms(g, figures, "numr");
  const auto denominators = figure_forms(g, figures, "dnom");
  // Glyph classes are substituted position by position, so the three lists must line up. If only
  // nine.numr is missing, ten figures face nine numerators and no fraction code is written at all.
  if (figures.empty() || numerators.size() != figures.size() || denominators.size() != figures.size()) return;
  // Pushed before the bar is looked for: a font with neither fraction nor slash still gets these
  // classes.
  g.class_lines.push_back("@FIG = [" + joined_names(figures) + "];");
  g.class_lines.push_back("@FIG_NUMR = [" + joined_names(numerators) + "];");
  g.class_lines.push_back("@FIG_DNOM = [" + joined_names(denominators) + "];");
  std::string_view bar;
  if (g.exported("fraction")) bar = "fraction";
  else if (g.exported("slash")) bar = "slash";
  else return;
  std::vector<std::string> lines;
  // Goes first, so that a slash has already become the fraction glyph that the rules below look
  // for.
  if (bar == "fraction" && g.exported("slash")) lines.push_back("    sub slash by fraction;");
  const std::string b(bar);
  lines.push_back("    sub @FIG' " + b + " by @FIG_NUMR;");
  lines.push_back("    sub @FIG' @FIG_NUMR by @FIG_NUMR;");
  // Denominators spread rightwards: in 1/23 the 2 changes because it follows the bar, then the 3
  // because it follows a denominator.
  lines.push_back("    sub " + b + " @FIG' by @FIG_DNOM;");
  lines.push_back("    sub @FIG_DNOM @FIG' by @FIG_DNOM;");
  g.add_feature("frac", std::move(lines));
}

void ordinals(Generation& g, const std::vector<std::string_view>& figures) {
  const bool feminine = g.exported("ordfeminine");
  const bool masculine = g.exported("ordmasculine");
  if (figures.empty() || (!feminine && !masculine)) return;
  // fractions may have defined @FIG already, and a class name must not be defined twice.
  const bool has_fig = std::any_of(g.class_lines.begin(), g.class_lines.end(),
                                   [](const std::string& line) { return line.starts_with("@FIG ="); });
  if (!has_fig) g.class_lines.push_back("@FIG = [" + joined_names(figures) + "];");
  std::vector<std::string> lines;
  if (feminine && g.exported("a")) lines.push_back("    sub @FIG a' by ordfeminine;");
  if (masculine && g.exported("o")) lines.push_back("    sub @FIG o' by ordmasculine;");
  g.add_feature("ordn", std::move(lines));
}

}  // namespace

void figure_features(Generation& g) {
  std::vector<std::string_view> figures;
  for (std::string_view f : kFigureNames)
    if (g.exported(f)) figures.push_back(f);
  // Has to run before ordinals, which searches the class lines for the @FIG pushed here.
  fractions(g, figures);
  figure_styles(g, figures);
  ordinals(g, figures);
}

}  // namespace quillora::features
