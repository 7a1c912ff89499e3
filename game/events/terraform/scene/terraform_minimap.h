#pragma once
// The terraform planet's minimap: one texel per grid cell of the square around the planet (a
// cell to spare on each side), living cells in their alive colour, barren planet cells in the
// planet's barren colour lifted and toned down, everything else empty. A cell coming alive writes
// its one texel; the texture is uploaded at most once a frame, late. A planet of the same size
// reuses the texture.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "game/events/terraform/scene/terraform_field_view.h"

namespace orv::events {

class TerraformMinimapUI final : public Component {
 public:
  float RegionTone = 0.66f;
  Color EmptyColor{0, 0, 0, 0};

  // The barren colour as the map draws it: per channel min(c x 2.2 + 0.08, 1) x tone, opaque.
  static Color BarrenTone(Color barren, float tone);

  // The card and the raw image filling this object's rect (once).
  void Build();
  // The field shown from now on, its planet's barren colour; repaints at once.
  void OnFieldBuilt(terraform::TerraformFieldView& field, Color barren);
  void Unbind();
  void Repaint();

  const Texture2DPtr& Texture() const { return tex_; }
  int Side() const { return side_; }
  int X0() const { return x0_; }
  int Y0() const { return y0_; }
  // Texel (column j, row i, row 0 at the bottom); transparent outside.
  Color32 TexelAt(int j, int i) const;
  int Uploads() const { return uploads_; }
  int TexturesMade() const { return made_; }

  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnCellAlive(int x, int y);

  Ref<terraform::TerraformFieldView> field_;
  Ref<ui::RawImage> image_;
  Texture2DPtr tex_;
  std::vector<Color32> pixels_;
  Color32 barren_{}, empty_{};
  int x0_ = 0, y0_ = 0, side_ = 0;
  bool dirty_ = false;
  // What changed since the last upload: every texel after a repaint, else the cells come alive.
  bool dirty_all_ = false;
  TextureRegion dirty_rect_{};
  std::vector<Color32> block_;
  int uploads_ = 0, made_ = 0;
  Connection destroyed_;
};

}  // namespace orv::events
