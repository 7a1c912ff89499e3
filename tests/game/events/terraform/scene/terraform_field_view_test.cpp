// The field on screen without a window: woken cells painted on the life layer, and the planet
// renderer never left drawing a freed grid, whichever way the view goes.
#include "game/events/terraform/scene/terraform_field_view.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace orv::terraform {
namespace {

class FieldViewTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }
  TerraformFieldView* Make() {
    auto* view = GameObject::Create("TerraformField 1")->AddComponent<TerraformFieldView>();
    view->Init(TerraformField::Build(1, TerraformLayout::Fallback(32, caps, {}, Color(0.1f, 0.1f, 0.1f, 1), 300), caps,
                                     std::vector<int>{5, 0}));
    return view;
  }
  std::vector<int> caps = {10, 10};
};

TEST_F(FieldViewTest, PaintsSavedAndWokenCells) {
  TerraformFieldView* view = Make();
  TerraformField& f = *view->Field();
  CellGridRenderer* life = view->LifeLayer();
  ASSERT_NE(life, nullptr);
  const int size = f.Layout().Size();
  const auto& order = f.Layout().Order(0);
  const int saved = f.Shown(0);
  ASSERT_GT(saved, 0);
  auto tile = [&](int cell) { return life->GetTile(cell % size, cell / size); };
  EXPECT_EQ(tile(order[0]), 1);
  EXPECT_EQ(life->GetColor32(order[0] % size, order[0] / size), f.CellColor(order[0]));
  EXPECT_EQ(tile(order[static_cast<std::size_t>(saved)]), 0);
  f.Step(1, std::vector<int>{10, 0});
  Engine::Tick(1.0 / 60);  // the late frame paints
  EXPECT_EQ(tile(order.back()), 1);
  EXPECT_EQ(tile(f.Layout().Order(1).front()), 0);
  EXPECT_EQ(view->Renderer()->Grid(), &f.Grid());
}

TEST_F(FieldViewTest, RendererLetsGoOfTheGrid) {
  // The whole object: view and renderer go together.
  TerraformFieldView* view = Make();
  const run::MiningGrid* grid = &view->Field()->Grid();
  Destroy(view->gameObject());
  Engine::Tick(1.0 / 60);
  EXPECT_EQ(run::PlanetRenderer::ForGrid(grid), nullptr);
  // The view alone: the renderer stays and draws nothing.
  view = Make();
  grid = &view->Field()->Grid();
  Ref<run::PlanetRenderer> renderer(view->Renderer());
  Destroy(view);
  Engine::Tick(1.0 / 60);
  ASSERT_NE(renderer.get(), nullptr);
  EXPECT_EQ(renderer->Grid(), nullptr);
  EXPECT_EQ(run::PlanetRenderer::ForGrid(grid), nullptr);
  Engine::Tick(1.0 / 60);  // a late frame with the grid gone
}

}  // namespace
}  // namespace orv::terraform
