// What lies behind the edited glyph: the picture textures and when they are
// made again, the background image and scan piece with their tints and
// corners, and the ghost of an empty glyph with its caption.
#include <algorithm>

#include "app/theme/theme.h"
#include "app/ui/canvas/canvas_backdrops.h"
#include "canvas_fixture.h"
#include "core/glyphdata/proposals.h"

namespace quillora {
namespace {

using Kind = ui::PaintPrimitive::Kind;

struct FakeUploader : ui::TextureUploader {
  std::optional<ui::TextureHandle> upload(const std::string& name, const GreyImage& image) override {
    names.push_back(name);
    sizes.push_back(image.pixels.size());
    return ++next;
  }
  void release(ui::TextureHandle h) override { released.push_back(h); }
  std::vector<std::string> names;
  std::vector<std::size_t> sizes;
  std::vector<ui::TextureHandle> released;
  ui::TextureHandle next = 0;
};

std::vector<uint8_t> grey_png(uint32_t w, uint32_t h, uint8_t value) {
  GreyImage g{w, h, std::vector<uint8_t>(std::size_t(w) * h, value)};
  return *encode_grey_png(g);
}

TEST(PictureTextures, RemadeWhenTheBytesChangeNotTheirLength) {
  ui::TextureCache cache;
  FakeUploader up;
  int decodes = 0;
  auto texture = [&](const std::vector<uint8_t>& png, bool decodes_ok) {
    return ui::cached_texture(cache, &up, "A#image", "image-A#image", png, [&]() -> std::optional<GreyImage> {
      ++decodes;
      if (!decodes_ok) return std::nullopt;
      return GreyImage{1, 1, {0}};
    });
  };
  // The fake decodes anything: one byte changed stands for another picture of the same length.
  const auto dark = grey_png(4, 4, 0);
  auto light = dark;
  light[30] ^= 0x01;
  EXPECT_EQ(texture(dark, true), 1u);
  EXPECT_EQ(texture(dark, true), 1u);
  EXPECT_EQ(decodes, 1);
  // Same length, other content: a new texture, the old one released.
  EXPECT_EQ(texture(light, true), 2u);
  EXPECT_EQ(up.released, (std::vector<ui::TextureHandle>{1}));
  EXPECT_EQ(up.names, (std::vector<std::string>{"image-A#image", "image-A#image"}));
  // Bytes that do not decode keep the last texture and are tried once only.
  std::vector<uint8_t> broken = light;
  broken[20] ^= 0xFF;
  EXPECT_EQ(texture(broken, false), 2u);
  EXPECT_EQ(texture(broken, false), 2u);
  EXPECT_EQ(decodes, 3);
  // Without an uploader (no window) the cache answers what it has.
  EXPECT_EQ(ui::cached_texture(cache, nullptr, "B", "scan-B", dark, [] { return std::optional<GreyImage>(); }),
            std::nullopt);
}

struct BackdropTest : CanvasTest {
  BackdropTest() {
    editor.tabs = {"H"};
    editor.fit_requested = false;
    editor.zoom = 1;
    editor.pan = {100, 600};
    cache.proposer = [this](const Font&, std::string_view, std::string_view name, const ReferenceProfile*, StemArgument,
                            bool) -> std::optional<GlyphProposal> {
      asked.push_back(std::string(name));
      GlyphProposal g;
      g.layer.width = 480;
      g.layer.contours = {rect_contour(0, 0, 400, 500)};
      g.source = {GhostSource::Kind::Mirror, "d"};
      return g;
    };
    cache.measure_stem = [](const Font&, std::string_view) { return std::optional<double>(); };
  }
  std::vector<ui::PaintPrimitive> paint() {
    const CanvasFrame f = frame({});
    ui::CanvasPainter p(nullptr, {{0, 0}, {1000, 764}});
    PaintContext pc{font, editor, settings, palette, lang, "m01", "", meshes, ++generation};
    pc.textures = &textures;
    pc.uploader = &uploader;
    pc.ghosts = &cache;
    paint_canvas(pc, f, p);
    return p.record();
  }
  ui::Palette palette = ui::palette_for_theme(Theme::Dark);
  GlyphMeshCache meshes;
  uint64_t generation = 0;
  ui::TextureCache textures;
  FakeUploader uploader;
  GhostCache cache;
  std::vector<std::string> asked;
};

TEST_F(BackdropTest, BackgroundImageThenScanPieceUnderTheOutline) {
  Layer& h = edit_glyph(font, 0).layers.at("m01");
  ScanImage image;
  image.w = 4, image.h = 2, image.x = 10, image.y = 300, image.scale = 50;
  image.png = grey_png(4, 2, 30);
  h.image = image;
  h.scan_xform = Affine{1, 0, 0, 1, 0, -100};
  ScanGlyph scan{"H", {}, image};
  font.scans = {scan};
  const auto r = paint();
  std::vector<const ui::PaintPrimitive*> pictures;
  for (const auto& p : r)
    if (p.kind == Kind::Image) pictures.push_back(&p);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0]->colour, (ui::Rgba{255, 255, 255, 110}));
  EXPECT_EQ(pictures[1]->colour, (ui::Rgba{255, 255, 255, 70}));
  // Corners from the top-left, 200 × 100 units; the scan piece 100 lower.
  EXPECT_EQ(pictures[0]->points[0], (ui::Point2{110, 300}));
  EXPECT_EQ(pictures[0]->points[2], (ui::Point2{310, 400}));
  EXPECT_EQ(pictures[1]->points[0], (ui::Point2{110, 400}));
  EXPECT_EQ(uploader.names, (std::vector<std::string>{"image-H#image", "scan-H"}));
  // Both under the outline.
  const auto outline = std::find_if(r.begin(), r.end(), [&](const auto& p) {
    return p.kind == Kind::Polyline && p.width == 1.2f && p.colour == palette.text_strong;
  });
  EXPECT_LT(pictures[1], &*outline);
  // A picture whose size is not the stored one is not shown.
  font.scans.clear();
  h.image->w = 5;
  h.image->png = grey_png(4, 2, 31);
  textures = {};
  const auto again = paint();
  EXPECT_EQ(std::count_if(again.begin(), again.end(), [](const auto& p) { return p.kind == Kind::Image; }), 0);
}

TEST_F(BackdropTest, GhostOfAnEmptyGlyphWithItsCaption) {
  editor.tabs = {"Aacute"};
  // A layer with a component only: no ghost unless always asked for.
  auto texts = [](const std::vector<ui::PaintPrimitive>& r) {
    std::vector<std::string> out;
    for (const auto& p : r)
      if (p.kind == Kind::Text && p.text.rfind("ghost", 0) == 0) out.push_back(p.text);
    return out;
  };
  EXPECT_TRUE(texts(paint()).empty());
  settings.ghost_always = true;
  EXPECT_EQ(texts(paint()), (std::vector<std::string>{"ghost: mirror of d · width 480"}));
  // An empty layer always shows it, above the ascender or the highest anchor.
  settings.ghost_always = false;
  Layer& a = edit_glyph(font, 5).layers.at("m01");
  a.components.clear();
  a.anchors = {{"top", 0, 830}};
  const auto r = paint();
  ASSERT_EQ(texts(r).size(), 1u);
  const auto caption = std::find_if(r.begin(), r.end(), [](const auto& p) { return p.kind == Kind::Text && p.text.rfind("ghost", 0) == 0; });
  EXPECT_FLOAT_EQ(caption->rect.max.y, 600 - 830 - 26);
  EXPECT_FLOAT_EQ(caption->rect.min.x, 100);
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](const auto& p) {
    return p.kind == Kind::Mesh && p.colour == ui::faded(palette.text_strong, 0.08f);
  }));
  // Turned off, or on a board's drawing, none.
  settings.show_ghost = false;
  EXPECT_TRUE(texts(paint()).empty());
  settings.show_ghost = true;
  editor.board_drawing = true;
  EXPECT_TRUE(texts(paint()).empty());
}

TEST_F(BackdropTest, BoardItemsBehindTheDrawing) {
  editor = board_editor_state();
  editor.tabs = {"H"};
  editor.fit_requested = false;
  editor.zoom = 0.08f;
  editor.pan = {500, 400};
  Board board;
  Staff staff;
  staff.x = 100;
  Picture loud, quiet;
  loud.image.w = quiet.image.w = 2, loud.image.h = quiet.image.h = 2;
  loud.image.png = quiet.image.png = grey_png(2, 2, 100);
  loud.opacity = 1.5, quiet.opacity = -0.2;
  GlyphCopy copy{"n", "gone", 1000, 0, 2, false};
  GlyphCopy missing{"nothing", "m01", 0, 0, 1, false};
  board.items = {staff, Guide{0, 0, 90, false}, loud, quiet, copy, missing};
  auto paint_board = [&] {
    const CanvasFrame f = frame({});
    ui::CanvasPainter p(nullptr, {{0, 0}, {1000, 764}});
    PaintContext pc{font, editor, settings, palette, lang, "m01", "", meshes, 1};
    pc.textures = &textures;
    pc.uploader = &uploader;
    pc.board = &board;
    paint_canvas(pc, f, p);
    return p.record();
  };
  auto labels = [](const std::vector<ui::PaintPrimitive>& r) {
    return std::count_if(r.begin(), r.end(), [](const auto& p) { return p.kind == Kind::Text && p.text == "cap"; });
  };
  // At 0.08 the staff's lines show without labels; above, with them.
  auto r = paint_board();
  EXPECT_EQ(labels(r), 0);
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [&](const auto& p) { return p.kind == Kind::Line && p.colour == palette.dim_line; }), 5);
  editor.zoom = 0.1f;
  r = paint_board();
  EXPECT_EQ(labels(r), 1);
  // The vertical guide in the board colour through the origin, across the view.
  const auto guide = std::find_if(r.begin(), r.end(), [](const auto& p) {
    return p.kind == Kind::Line && p.colour == ui::Rgba{0x4A, 0xC8, 0xDE, 255};
  });
  ASSERT_NE(guide, r.end());
  EXPECT_NEAR(guide->points[0].x, 500, 1e-3);
  EXPECT_LT(guide->points[1].y, 0);
  // Opacity clamped: 1.5 fully opaque, -0.2 fully transparent; one texture per item.
  std::vector<uint8_t> alphas;
  for (const auto& p : r)
    if (p.kind == Kind::Image) alphas.push_back(p.colour.a);
  EXPECT_EQ(alphas, (std::vector<uint8_t>{255, 0}));
  EXPECT_EQ(uploader.names, (std::vector<std::string>{"board-image-2", "board-image-3"}));
  // The copy of n under a master the font no longer has: the current master's n at twice 0.1.
  const auto mesh = std::find_if(r.begin(), r.end(), [&](const auto& p) {
    return p.kind == Kind::Mesh && p.colour == palette.text_muted && p.points[0].x == 600;
  });
  ASSERT_NE(mesh, r.end());
  EXPECT_FLOAT_EQ(mesh->radius, 0.2f);
}

TEST(GhostCaption, NamesTheReferenceFontAndItsLicence) {
  Ghost g;
  g.proposal.layer.width = 512.4;
  g.proposal.source = {GhostSource::Kind::Reference, "", 700};
  ReferenceProfile free;
  free.family = "Inter";
  free.licence = "This Font Software is licensed under the SIL Open Font License, Version 1.1.";
  EXPECT_EQ(ghost_caption(Lang::En, g, &free), "ghost: Inter, weight 700 · OFL (free) · width 512");
  ReferenceProfile paid;
  paid.family = "Paid";
  paid.copyright = "Copyright 2020 Foundry. All rights reserved.";
  EXPECT_EQ(ghost_caption(Lang::Fr, g, &paid), "fantôme\u00A0: Paid, graisse 700 · chasse 512");
}

}  // namespace
}  // namespace quillora
