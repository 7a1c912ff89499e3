#include "game/events/terraform/scene/terraform_field_view.h"

#include <vector>

#include "engine/render/tilemap.h"
#include "game/run/views/run_look.h"

namespace orv::terraform {

void TerraformFieldView::Init(std::unique_ptr<TerraformField> field) {
  field_ = std::move(field);
  TerraformField& f = *field_;
  const TerraformLayout& l = f.Layout();
  const int size = l.Size();
  const auto cells = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);

  // Barren blocks in their dead colours; the renderer's flash colour is the cell's alive one.
  std::vector<Color> base(cells, Color::clear()), flash(cells, Color::clear());
  for (std::size_t i = 0; i < cells; ++i) {
    if (!l.IsPlanet(static_cast<int>(i))) continue;
    base[i] = l.DeadColor(static_cast<int>(i)).ToColor();
    flash[i] = l.AliveColor(static_cast<int>(i)).ToColor();
  }
  auto* r = gameObject()->AddComponent<run::PlanetRenderer>();
  r->ShimmerPeriod = 0;  // no special blocks on a terraform planet
  // One cell a world unit, the whole grid in the window (this object is the followed point).
  r->Attach(&f.Grid(), static_cast<float>(size) * 0.5f, size, Ref<Transform>(transform()));
  r->SetRegionColors(std::move(base), std::move(flash));
  r->Refresh(0);
  renderer_ = r;

  // The life layer: tile (x, y) covers grid cell (x, y).
  const float c = r->CellSize();
  GameObject* grid = GameObject::Create("LifeGrid", transform());
  grid->transform()->setLocalPosition({-static_cast<float>(size) * c * 0.5f, -static_cast<float>(size) * c * 0.5f, 0});
  grid->AddComponent<orv::Grid>()->cellSize = {c, c, 1};
  auto layer = [&](const char* name, int order, SpritePtr tile) {
    auto* g = GameObject::Create(name, grid->transform())->AddComponent<CellGridRenderer>();
    g->Resize(size, size);
    g->SetSortingOrder(order);
    g->DefineTile(1, std::move(tile));
    return g;
  };
  CellGridRenderer* inside = layer("LifeInside", 0, run::RunLook::InsideTile(c));
  CellGridRenderer* stroke = layer("LifeStroke", 1, run::RunLook::StrokeTile(c));
  life_inside_ = inside;
  life_stroke_ = stroke;
  // Every planet cell carries the outline, dead or alive; the living ones their colour.
  for (std::size_t i = 0; i < cells; ++i) {
    const int cell = static_cast<int>(i);
    if (!l.IsPlanet(cell)) continue;
    stroke->SetCell(cell % size, cell / size, 1, Color32(255, 255, 255, 255));
    if (f.IsAlive(cell)) Paint(cell);
  }
}

void TerraformFieldView::Paint(int cell) {
  CellGridRenderer* inside = life_inside_.get();
  if (!inside || !field_) return;
  const int size = field_->Layout().Size();
  inside->SetCell(cell % size, cell / size, 1, field_->CellColor(cell));
}

void TerraformFieldView::LateUpdate() {
  if (!field_) return;
  for (const int cell : field_->TakePainted()) Paint(cell);
}

void TerraformFieldView::OnDestroy() {
  // The renderer draws the field's grid, which goes with this view. Going with its object, the
  // renderer has its own OnDestroy and the grid lives until both are deleted; a renderer left
  // behind lets go of the grid now.
  if (run::PlanetRenderer* r = renderer_.get(); r && !r->destroyPending()) r->Attach(nullptr, 0, 0, {});
}

}  // namespace orv::terraform
