#pragma once
// Evidence a reading holds against single names, beyond the pieces and holes
// nearly every font prints a character in: the ink of one sign set against
// its own outline, against the shape its character keeps in every font, or
// against the ink of the signs that must be drawn alike.
#include <optional>
#include <string>
#include <vector>

#include "core/cardreader/reading.h"
#include "core/cardreader/vectorise_lines.h"
#include "core/scan/mask_topology.h"

namespace quillora {

// The glyph names, in line order and each once, of the signs whose own ink
// speaks against them:
// - a per cent sign in one piece: its slash has run into both rings (a blur,
//   a low resolution), so the rings' counters and the slash are no longer
//   told apart;
// - an asterisk whose outline holds a counter where its ink closes only a
//   pocket of a pixel or two between its arms: a crossing the paper did not
//   clear, not a hole of the drawing;
// - a glyph traced to fewer contours than its ink has pieces: a dot or a
//   stroke too small for the tracing is missing from the outline (a thin
//   face's fi without its dot);
// - the ligatures that begin with ff (ff, ffi, ffl) when their f's are not
//   joined as the ff's are: ffi and ffl must have the pieces of fi and fl
//   plus those the second f adds to ff, else a speck has bridged or a gap
//   has cut the f's of one of them.
// Without the vectorised card the outlines are not compared.
std::vector<std::string> glyphs_against_their_ink(const SpecimenReading& reading, const VectorisedCard* card);

// The topology of each named sign's ink, by line and by the line's names
// (nothing where a name has no sign), counted once for every check of the
// judgement that reads it.
using NamedTopologies = std::vector<std::vector<std::optional<MaskTopology>>>;
NamedTopologies named_topologies(const SpecimenReading& reading);
std::vector<std::string> glyphs_against_their_ink(const SpecimenReading& reading, const VectorisedCard* card,
                                                  const NamedTopologies& topologies);

}  // namespace quillora
