// The background outline and the background image of the edited layers.
#include <algorithm>
#include <cmath>

#include "app/shell/app_state.h"
#include "app/commands/commands.h"
#include "app/commands/frame.h"
#include "app/filters/filters_dialog.h"
#include "app/shell/lang_text.h"
#include "app/shell/saving.h"
#include "app/shell/touch.h"
#include "app/shell/undo.h"
#include "core/model/glyph_set.h"
#include "core/scan/realign.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "core/scan/scan_image.h"

namespace quillora {
namespace {

constexpr TextPair kChanged{"arrière-plan modifié", "background changed"};
constexpr TextPair kChangedMany{"arrière-plans modifiés", "backgrounds changed"};
constexpr TextPair kNothingToRealign{"Aucun fond à recaler (image ou morceau de spécimen)",
                                     "No background to realign (image or specimen piece)"};
constexpr TextPair kAlreadyInPlace{"Fonds déjà bien posés\u00a0: rien n’a changé",
                                   "Backgrounds already in place: nothing changed"};
constexpr TextPair kOpenGlyph{"Ouvrez un glyphe dans la vue Édition.", "Open a glyph in the Edit view."};
constexpr TextPair kBackgroundPlaced{"Image placée\u00a0: réglez-la dans le panneau latéral, puis Glyphe › Image de fond › "
                           "Vectoriser.",
                           "Image placed: adjust it in the side panel, then Glyph › Background image › Trace."};
constexpr TextPair kTooSmall{"Image trop petite pour servir de fond (au moins 4\u00a0pixels de côté).",
                             "Picture too small to serve as a background (at least 4 pixels a side)."};
// Longer pictures are reduced to this many pixels on their longest side before they are stored;
// shorter ones keep their size.
constexpr uint32_t kLongestSide = 2400;
constexpr uint32_t kShortestSide = 4;

// The values used when the current master is not found in the font.
struct Metrics {
  double cap = 700, ascender = 800, descender = -200;
};

// Dereferences the font without a test, so a caller must have one loaded.
Metrics current_metrics(const AppState& s) {
  Metrics m;
  if (const Master* master = master_by_id(*doc(s).font, doc(s).current_master))
    m = {master->cap_height, master->ascender, master->descender};
  return m;
}

// Box-filtered reduction of a grey picture by a whole factor or less.
GreyImage reduced(const GreyImage& in, uint32_t w, uint32_t h) {
  GreyImage out;
  out.width = w, out.height = h;
  out.pixels.resize(std::size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // Each target pixel averages a box of source pixels. Reducing 5 columns to 2 takes columns 0
      // to 1, then 2 to 4, so none is skipped or counted twice. The products are made in 64 bits
      // so they cannot overflow, and the max keeps a box at least one pixel wide.
      const uint32_t x0 = uint32_t(uint64_t(x) * in.width / w), x1 = std::max(x0 + 1, uint32_t(uint64_t(x + 1) * in.width / w));
      const uint32_t y0 = uint32_t(uint64_t(y) * in.height / h), y1 = std::max(y0 + 1, uint32_t(uint64_t(y + 1) * in.height / h));
      uint64_t sum = 0;
      for (uint32_t yy = y0; yy < y1; ++yy)
        for (uint32_t xx = x0; xx < x1; ++xx) sum += in.pixels[std::size_t(yy) * in.width + xx];
      out.pixels[std::size_t(y) * w + x] = uint8_t(sum / (uint64_t(x1 - x0) * (y1 - y0)));
    }
  return out;
}

}  // namespace

// Mode 0 copies the outline into the background, mode 1 exchanges the two, and any other value
// empties the background.
void set_backgrounds(AppState& s, uint8_t mode) {
  const FrameResult r = apply_to_target_layers(s, LayerScope::Edited, false, [&](Layer& layer, const NodeSelection&) {
    if (mode == 0) layer.background = layer.contours;
    else if (mode == 1) std::swap(layer.contours, layer.background);
    else layer.background.clear();
    return uint64_t(0);
  });
  set_status(s, counted(r.targets, kChanged, kChangedMany, s.lang));
}

// Mode 0 removes the image, mode 1 fits it between the baseline and the cap height, and mode 2
// between the descender and the ascender. Any other value only undoes the transforms, leaving
// scale and position alone.
void fit_background_image(AppState& s, uint8_t mode) {
  const Metrics m = current_metrics(s);
  apply_to_target_layers(s, LayerScope::Edited, false, [&](Layer& layer, const NodeSelection&) {
    if (mode == 0) {
      layer.image.reset();
    } else if (mode == 1 || mode == 2) {
      if (!layer.image) return uint64_t(0);
      ScanImage& im = *layer.image;
      // The extra transform is dropped because it would otherwise still apply on top of the new
      // fit.
      im.xform.reset();
      const double top = mode == 1 ? m.cap : m.ascender, bottom = mode == 1 ? 0 : m.descender;
      // For a cap height of 700 and an image of 1000 by 1400 pixels, the scale is 0.5 and y is
      // 700. In a layer 600 wide the image takes 500 units, so x is 50. A height of zero divides
      // by 1 instead.
      im.scale = (top - bottom) / (im.h == 0 ? 1.0 : double(im.h));
      im.y = top;
      im.x = std::round((layer.width - im.w * im.scale) / 2);
    } else {
      if (layer.image) layer.image->xform.reset();
      // Only a layer that already has a scan transform gets a fresh one; its presence is what
      // realign_backgrounds tests, so none is created here.
      if (layer.scan_xform) layer.scan_xform = Affine{};
    }
    return uint64_t(0);
  });
}

void realign_backgrounds(AppState& s) {
  if (target_glyphs(s).empty()) return set_status(s, std::string(kNothingToRealign.in(s.lang)));
  std::size_t processed = 0, realigned = 0;
  double before = 0, after = 0;
  const Font& font = *doc(s).font;
  // The specimen piece of each target the frame will visit (those with the edited layer), in order.
  const std::string key = edited_layer_key(s);
  // The callback below receives a layer but not its glyph, so the pieces are matched to it by
  // position. This loop must therefore skip the same targets as apply_to_target_layers. The
  // pointers refer to the font's own scans, which must not be added or removed meanwhile.
  std::vector<const ScanImage*> pieces;
  for (std::size_t t : target_glyphs(s)) {
    if (!font.glyphs[t]->layers.count(key)) continue;
    const ScanImage* piece = nullptr;
    // There is no break, so when several scans with an image bear the glyph's name, the last one
    // is used.
    for (const ScanGlyph& g : font.scans)
      if (g.name == font.glyphs[t]->name && g.image) piece = &*g.image;
    // A null is pushed when no piece was found, which keeps the later entries in step with their
    // layers.
    pieces.push_back(piece);
  }
  std::size_t at = 0;
  apply_to_target_layers(s, LayerScope::Edited, false, [&](Layer& layer, const NodeSelection&) {
    const ScanImage* piece = at < pieces.size() ? pieces[at] : nullptr;
    // Advanced before any return, or a skipped layer would shift the pieces of all those after it.
    ++at;
    // A layer counts when it has its own image, or when a specimen piece exists and the layer has
    // a transform placing it.
    if (!layer.image && !(piece && layer.scan_xform)) return uint64_t(0);
    ++processed;
    // An empty result leaves the layer counted as processed but not as realigned, which is how the
    // final message can read 3/5.
    if (auto c = realign_layer_background(layer, piece)) {
      ++realigned;
      before += c->before, after += c->after;
    }
    return uint64_t(0);
  });
  if (processed == 0) return set_status(s, std::string(kNothingToRealign.in(s.lang)));
  if (realigned == 0) return set_status(s, std::string(kAlreadyInPlace.in(s.lang)));
  // The sums are averaged over the realigned layers only: 1.5 over 2 layers shows 75 %. The return
  // above rules out a division by zero.
  auto pct = [&](double v) { return std::to_string(std::lround(v / double(realigned) * 100)) + "\u00a0%"; };
  set_status(s, std::string(tr(s.lang, "Fonds recalés\u00a0: ", "Backgrounds realigned: ")) +
                    std::to_string(realigned) + "/" + std::to_string(processed) + " · " +
                    (tr(s.lang, "recouvrement moyen ", "average overlap ")) + pct(before) + " → " + pct(after));
}

// Turns any picture decode_image accepts into a grey PNG of limited size. The result has scale 1
// and no placement yet, so the caller must position it.
Result<ScanImage> import_picture(std::span<const uint8_t> bytes, Lang lang) {
  auto decoded = decode_image(bytes, lang);
  if (!decoded) return fail(decoded.error());
  GreyImage grey = std::move(*decoded);
  if (grey.width < kShortestSide || grey.height < kShortestSide) return fail(std::string(kTooSmall.in(lang)));
  const uint32_t longest = std::max(grey.width, grey.height);
  if (longest > kLongestSide) {
    // A picture of 4800 by 1200 gets a factor of 0.5 and becomes 2400 by 600. A very flat one,
    // 20000 by 4, would round to a height of 0, which the max raises to 1.
    const double f = double(kLongestSide) / longest;
    grey = reduced(grey, std::max(1u, uint32_t(std::lround(grey.width * f))),
                   std::max(1u, uint32_t(std::lround(grey.height * f))));
  }
  auto png = encode_grey_png(grey);
  if (!png) return fail(png.error());
  ScanImage im;
  // These are the sizes after reduction, matching the stored PNG, and the later fits divide by
  // them.
  im.w = grey.width, im.h = grey.height;
  im.png = std::move(*png);
  im.scale = 1;
  return im;
}

void place_image_bytes(AppState& s, std::span<const uint8_t> bytes) {
  const auto g = active_glyph(s);
  if (!g) return set_status(s, std::string(kOpenGlyph.in(s.lang)));
  // Decoded before the edit begins, so an unreadable picture shows its error and leaves the glyph
  // untouched.
  auto picture = import_picture(bytes, s.lang);
  if (!picture) return show_error(s, picture.error());
  // One step: the new image and its first fit between descender and ascender,
  // on the layer that received it.
  const Metrics m = current_metrics(s);
  const auto r = edit_active_layer(s, [&](Layer& layer, const NodeSelection&) {
    // The picture is moved out, so this callback may run for one layer only.
    ScanImage im = std::move(*picture);
    im.scale = (m.ascender - m.descender) / (im.h == 0 ? 1.0 : double(im.h));
    im.y = m.ascender;
    im.x = std::round((layer.width - im.w * im.scale) / 2);
    layer.image = std::move(im);
    return uint64_t(0);
  });
  // The hint appears only when the edit took place.
  if (r) set_status(s, std::string(kBackgroundPlaced.in(s.lang)));
}

void place_image_from_file(AppState& s) {
  // Checked before the dialog opens, so nobody picks a file that could not be placed.
  if (!active_glyph(s)) return set_status(s, std::string(kOpenGlyph.in(s.lang)));
  auto chosen = open_file_dialog(tr(s.lang, "Placer une image", "Place an image"),
                                 {{"Images", {"png", "jpg", "jpeg", "tif", "tiff", "bmp"}}});
  if (!chosen) return show_error(s, chosen.error());
  // A cancelled dialog is a success holding no path, and ends without a message, unlike the
  // failure above.
  if (!*chosen) return;
  auto bytes = read_file(**chosen);
  if (!bytes) return show_error(s, bytes.error().description);
  place_image_bytes(s, std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
}

}  // namespace quillora
