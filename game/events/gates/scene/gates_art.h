#pragma once
// The run's generated look: a rounded panel and frame, a soft dot, a ring, a chevron and the
// bullets' glow, each an alpha image drawn once in code and kept for the process, plus the ship
// and drone shapes. Real art can replace any of them here without touching the views.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace orv::gates {

class GatesArt {
 public:
  // Alpha images of `s` x `s` pixels, row 0 at the bottom (index row * s + column).
  static std::vector<std::uint8_t> RoundRect(int s, float radius, float stroke);
  static std::vector<std::uint8_t> Dot(int s);
  static std::vector<std::uint8_t> RingImage(int s, float thickness);
  static std::vector<std::uint8_t> ChevronImage(int s);
  // The bullet: red carries the hot core, alpha the body and a faint halo.
  static std::vector<Color32> BulletImage(int s);
  static float RoundRectDistance(float px, float py, float w, float h, float r);
  static float SegmentDistance(float px, float py, float ax, float ay, float bx, float by);

  // Sprites one world unit wide at scale 1; the panel and frame are nine-sliced.
  static const SpritePtr& Panel();
  static const SpritePtr& Frame();
  static const SpritePtr& SoftDot();
  static const SpritePtr& Ring();
  static const SpritePtr& Chevron();
  static const Texture2DPtr& BulletTexture();
  // The ship (an arrowhead) and a drone (a small kite), white, tinted by their renderers.
  static const SpritePtr& Ship();
  static const SpritePtr& Drone();
  // One step a picture above, for making them ahead of the run scene.
  static const std::vector<std::function<void()>>& MakeSteps();
};

}  // namespace orv::gates
