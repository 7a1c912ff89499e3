#pragma once
// Sprites drawn by code: shapes, gradients, glows and icons built from primitives, rendered on the
// CPU with antialiased edges into RGBA8 textures and cached by what they look like. Every
// generated look lives in sprite_factory.cpp, so real art can replace any of them in one place.
//
// Images are white (or the given colour) with straight alpha; sprites tint them further.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/render/sprite.h"

namespace orv {

enum class IconKind { Coin, Gem, EnergyBolt, Lock, Star, Arrow, Check, Cross, Plus, Gear };

// A CPU image, bottom row first (the texture convention).
struct PixelImage {
  int width = 0, height = 0;
  std::vector<Color32> pixels;
  Color32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A flag of equal stripes with an optional emblem, for stand-ins where real flag art is missing.
struct FlagDesign {
  enum class Emblem { None, Disc, Star, Cross, NordicCross, Diamond, Canton };
  std::vector<Color> stripes;  // top to bottom, or left to right when vertical
  bool vertical = false;
  Emblem emblem = Emblem::None;
  Color emblemColor = Color::white();
  Vec2 emblemAt{0, 0};      // centre, in half-heights from the middle (x spans -1.5 .. 1.5)
  float emblemSize = 0.5f;  // radius in half-heights
};

class SpriteFactory {
 public:
  // Shapes, centred in a square (or the given box) of pixels.
  static SpritePtr Circle(int diameter, const Color& color = Color::white());
  static SpritePtr Ring(int diameter, float thickness_px, const Color& color = Color::white());
  // Nine-sliced: the border is the corner radius, so it stretches to any size without distortion.
  static SpritePtr RoundedRect(int width, int height, float radius_px, const Color& color = Color::white());
  static SpritePtr Triangle(int size, const Color& color = Color::white());  // pointing up
  static SpritePtr Diamond(int size, const Color& color = Color::white());
  static SpritePtr Hexagon(int size, const Color& color = Color::white());   // pointy top
  static SpritePtr Star(int size, int points = 5, float inner_ratio = 0.45f, const Color& color = Color::white());

  // Gradients: linear from bottom to top (or left to right), radial from the centre out.
  static SpritePtr LinearGradient(int width, int height, const Color& from, const Color& to, bool horizontal = false);
  static SpritePtr RadialGradient(int size, const Color& centre, const Color& edge);
  // A soft dot: alpha (1 - r)^falloff from the centre to the edge.
  static SpritePtr Glow(int size, const Color& color = Color::white(), float falloff = 2.f);
  // A soft ring: a glow that peaks at radius_fraction of the half size.
  static SpritePtr GlowRing(int size, float radius_fraction, float softness, const Color& color = Color::white());

  // A rounded panel with an optional outline, nine-sliced for any size.
  static SpritePtr Panel(int radius_px, const Color& fill, float outline_px = 0.f,
                         const Color& outline = Color::clear());

  // The soft shadow of a rounded panel: a rounded box of `radius_px` whose edge fades out over
  // `blur_px`, nine-sliced so it stretches under a panel of any size.
  static SpritePtr SoftShadow(int radius_px, int blur_px, const Color& color = Color::black());

  // The rim of a rounded rectangle alone (transparent inside), nine-sliced.
  static SpritePtr RoundedOutline(int radius_px, float thickness_px, const Color& color = Color::white());

  // Icons in their own colours, multiplied by tint.
  static SpritePtr Icon(IconKind kind, int size, const Color& tint = Color::white());
  // A 3:2 flag `width` pixels wide. Nothing packs flags, so once uploaded a flag keeps its pixels
  // on the GPU alone (Texture2D::KeepOnGpuOnly).
  static SpritePtr Flag(const FlagDesign& design, int width = 96);

  // The image behind a look without making a texture (tools, tests).
  static PixelImage RenderIcon(IconKind kind, int size, const Color& tint = Color::white());

  // Pixels per world unit of the sprites made from now on (100 by default).
  static void SetPixelsPerUnit(float ppu);
  static float PixelsPerUnit();

  static std::size_t CacheSize();
  static void ClearCache();
};

}  // namespace orv
