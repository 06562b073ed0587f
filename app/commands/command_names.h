#pragma once
// The names of the commands that more than one place offers. A menu entry, a
// panel's button and the command console that run the same work show these
// names, and the history step each takes is named alike.
#include <string_view>
#include <vector>
#include <string>

#include "base/lang_text.h"
#include "core/stroke/skeletonize.h"

namespace quillora::command_names {

// Path
inline constexpr TextPair kCorrectDirection{"Corriger le sens des contours", "Correct contour direction"};
inline constexpr TextPair kRemoveOverlap{"Fusionner les chevauchements", "Remove overlap"};
inline constexpr TextPair kAddExtremes{"Ajouter les extrêmes", "Add extremes"};
inline constexpr TextPair kSmoothNodes{"Lisser les nœuds", "Smooth nodes"};
inline constexpr TextPair kTidyUp{"Mettre au net", "Tidy up paths"};
inline constexpr TextPair kAlignToZones{"Aligner sur les zones d’alignement", "Align to the alignment zones"};
// Path › Curvature
inline constexpr TextPair kHarmonize{"Harmoniser", "Harmonize"};
inline constexpr TextPair kBalanceHandles{"Équilibrer les poignées (Tunni)", "Balance handles (Tunni)"};
inline constexpr TextPair kCurveToLine{"Courbe vers droite sans à-coup", "Curve to line without a kink"};
// Glyph
inline constexpr TextPair kUpdateMetrics{"Mettre à jour les métriques (clés)", "Update metrics (keys)"};
inline constexpr TextPair kComponentsAligned{"Composants alignés", "Aligned components"};
inline constexpr TextPair kComponentsUnaligned{"Composants désalignés", "Unaligned components"};
inline constexpr TextPair kRealignComponents{"Replacer les composants", "Reposition components"};
// Automations
inline constexpr TextPair kWeightAxisFromBrush{"Axe de graisse depuis le pinceau", "Weight axis from the brush"};
inline constexpr TextPair kPlaceConnectionAnchors{"Poser les ancres de liaison (entry, exit)",
                                                  "Place connection anchors (entry, exit)"};
inline constexpr TextPair kRecomputeConnectionAnchors{"Recalculer les ancres de liaison d’après le dessin",
                                                      "Recompute connection anchors from the drawing"};
inline constexpr TextPair kRemoveConnectionAnchors{"Retirer les ancres de liaison (lettres détachées)",
                                                   "Remove connection anchors (unjoined letters)"};
inline constexpr TextPair kInitialFinalForms{"Créer les formes initiales et finales", "Create initial and final forms"};
// Font info › Kerning and Features
inline constexpr TextPair kCleanUpKerning{"Nettoyer le crénage", "Clean up kerning"};
inline constexpr TextPair kKerningGroups{"Groupes de crénage", "Kerning groups"};
inline constexpr TextPair kKerningCompression{"Compression du crénage", "Kerning compression"};
inline constexpr TextPair kSpaceClasses{"Espacer par classes d’approches", "Space by side-bearing classes"};
inline constexpr TextPair kUnifyStems{"Unifier les fûts", "Unify stems"};
inline constexpr TextPair kFeaturesFromNames{"Générer les features d'après les noms des glyphes",
                                             "Generate features from glyph names"};

// The entries of Path › Skeletonise the drawing, one a preset.
TextPair skeleton_entry(SkeletonPreset preset);

}  // namespace quillora::command_names
