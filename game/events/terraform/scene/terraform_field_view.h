#pragma once
// The terraform planet on screen: the field's barren blocks drawn by the run's planet renderer in
// their dead colours, and a life layer over the grid that paints each cell in its alive colour as
// it wakes. Owns the field (kept until the view is deleted, so the renderer beside it never draws
// a freed grid); its object is the planet's centre.
#include <memory>

#include "engine/core/game_object.h"
#include "engine/render/cell_grid_renderer.h"
#include "game/events/terraform/terraform_field.h"
#include "game/run/views/planet_renderer.h"

namespace orv::terraform {

class TerraformFieldView final : public Component {
 public:
  // Takes the field; its object is named "TerraformField <number>" by the caller.
  void Init(std::unique_ptr<TerraformField> field);
  TerraformField* Field() const { return field_.get(); }
  run::PlanetRenderer* Renderer() const { return renderer_.get(); }
  CellGridRenderer* LifeLayer() const { return life_inside_.get(); }

  // Paints the cells the field woke this frame.
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Paint(int cell);

  std::unique_ptr<TerraformField> field_;
  Ref<run::PlanetRenderer> renderer_;
  Ref<CellGridRenderer> life_inside_, life_stroke_;
};

}  // namespace orv::terraform
