#include "core/cardreader/ink_evidence.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "core/scan/mask_topology.h"

namespace quillora {

namespace {

// The ink of one named sign: its topology, pieces of a few pixels apart.
struct NamedInk {
  const SignName* name = nullptr;
  MaskTopology topology;
  std::size_t pieces() const { return topology.pieces - topology.specks; }
};

// The contours of each traced glyph, by name.
std::map<std::string, std::size_t> traced_contours(const VectorisedCard& card) {
  std::map<std::string, std::size_t> out;
  for (const auto& g : card.glyphs) out.emplace(g.first.name, g.first.layer.contours.size());
  return out;
}

// Whether the ff ligatures are pieced as one f added to ff: ffi and ffl have
// as many pieces more than fi and fl as ff has more than f. Nothing is said
// where one of them is missing.
std::vector<std::string> ff_ligatures_pieced_apart(const std::map<std::string, const NamedInk*>& by_text) {
  auto pieces = [&](const char* text) -> std::optional<std::size_t> {
    const auto it = by_text.find(text);
    if (it == by_text.end()) return std::nullopt;
    return it->second->pieces();
  };
  const auto f = pieces("f"), ff = pieces("ff");
  if (!f || !ff) return {};
  std::vector<std::string> out;
  for (const auto& [with_f, with_ff] : {std::pair{"fi", "ffi"}, std::pair{"fl", "ffl"}}) {
    const auto one = pieces(with_f), two = pieces(with_ff);
    if (one && two && long(*two) - long(*one) != long(*ff) - long(*f)) {
      out.push_back(by_text.at("ff")->name->glyph);
      out.push_back(by_text.at(with_ff)->name->glyph);
    }
  }
  return out;
}

}  // namespace

NamedTopologies named_topologies(const SpecimenReading& reading) {
  NamedTopologies out;
  out.reserve(reading.lines.size());
  for (const SpecimenLine& line : reading.lines) {
    auto& of_line = out.emplace_back();
    of_line.reserve(line.named.size());
    for (const SignName& n : line.named)
      of_line.push_back(n.sign < line.signs.size() ? std::optional(sign_topology(reading.marks, line.signs[n.sign]))
                                                   : std::nullopt);
  }
  return out;
}

std::vector<std::string> glyphs_against_their_ink(const SpecimenReading& reading, const VectorisedCard* card) {
  return glyphs_against_their_ink(reading, card, named_topologies(reading));
}

std::vector<std::string> glyphs_against_their_ink(const SpecimenReading& reading, const VectorisedCard* card,
                                                  const NamedTopologies& topologies) {
  std::vector<NamedInk> inks;
  for (std::size_t l = 0; l < reading.lines.size(); ++l)
    for (std::size_t k = 0; k < reading.lines[l].named.size(); ++k)
      if (const auto& topology = topologies[l][k]) inks.push_back({&reading.lines[l].named[k], *topology});
  const std::map<std::string, std::size_t> contours = card ? traced_contours(*card) : std::map<std::string, std::size_t>{};
  std::vector<std::string> out;
  std::set<std::string> seen;
  auto add = [&](const std::string& glyph) {
    if (seen.insert(glyph).second) out.push_back(glyph);
  };
  std::map<std::string, const NamedInk*> by_text;  // the first sign with ink of each name
  for (const NamedInk& ink : inks) {
    const SignName& n = *ink.name;
    const std::size_t pieces = ink.pieces();
    if (pieces == 0) continue;
    by_text.emplace(n.text, &ink);
    if (n.single && n.ch == U'%' && pieces == 1) add(n.glyph);
    const auto traced = contours.find(n.glyph);
    if (traced == contours.end() || traced->second == 0) continue;
    if (traced->second < pieces) add(n.glyph);
    const std::size_t wide_holes = ink.topology.holes - ink.topology.tiny_holes;
    if (n.single && n.ch == U'*' && ink.topology.tiny_holes > 0 && traced->second > pieces + wide_holes) add(n.glyph);
  }
  for (const std::string& glyph : ff_ligatures_pieced_apart(by_text)) add(glyph);
  return out;
}

}  // namespace quillora
