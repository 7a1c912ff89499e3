#pragma once
// The asteroid field's minimap on the HUD: one pixel per cell of the field's rectangle, letterboxed
// to the image's proportions, solid cells in their region's flash colour toned down, broken cells
// cleared pixel by pixel (a full repaint only for a new field or when the solid count drifted),
// uploaded at most once a frame, with a marker per ship in its hull colour. A tap shows the whole
// field for a moment (the session's overview).
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "game/events/asteroid/asteroid_field_generator.h"

namespace orv::events {

class AsteroidField;
class AsteroidSession;

class AsteroidMinimapUI final : public Component {
 public:
  static constexpr float kRegionTone = 0.66f;

  // The field rectangle centred in an area with the image's proportions (w / h; 1 unless both
  // are above 0).
  static AsteroidFieldGenerator::IntRect Letterbox(const AsteroidFieldGenerator::IntRect& field, float image_w,
                                                   float image_h);

  // Builds the image and the tap target under this object's rect; binds to the session's fields.
  void Bind(AsteroidSession* session);
  void Unbind();
  void OnFieldBuilt(AsteroidField& field);

  const Texture2DPtr& Texture() const { return tex_; }
  const AsteroidFieldGenerator::IntRect& Shown() const { return rect_; }
  int Uploads() const { return uploads_; }
  int FullRepaints() const { return repaints_; }
  int ShownMarkers() const;
  // The pixel of a cell (transparent outside the texture).
  Color32 PixelOf(std::int32_t x, std::int32_t y) const;

  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Repaint();
  void PlaceShips();

  AsteroidSession* session_ = nullptr;
  AsteroidField* field_ = nullptr;
  Ref<ui::RawImage> image_;
  std::vector<Ref<ui::Image>> markers_;
  Texture2DPtr tex_;
  std::vector<Color32> pixels_;
  AsteroidFieldGenerator::IntRect rect_;
  bool dirty_ = false;
  std::int32_t drawn_solid_ = -1;
  int uploads_ = 0, repaints_ = 0;
  Connection destroyed_, built_;
};

}  // namespace orv::events
