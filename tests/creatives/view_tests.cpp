// The creative on the engine: its objects are made by a build and all gone after teardown, and
// a restart from any state rebuilds the same scene.
#include <functional>

#include <gtest/gtest.h>

#include "creatives/view/creative_view.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"

namespace orv::creatives {
namespace {

int CountObjects(Transform* t) {
  int n = 1;
  for (int i = 0; i < t->childCount(); ++i) n += CountObjects(t->GetChild(i));
  return n;
}
int SceneObjects() {
  int n = 0;
  for (GameObject* go : SceneManager::GetActiveScene()->GetRootGameObjects()) n += CountObjects(go->transform());
  return n;
}

CreativeConfig Clip() {
  auto r = ReadCreative(R"({
    "Field": {"Style": 5, "Width": 30, "Height": 30, "CellSize": 0.2, "CenterOffset": [0, 6]},
    "Weapons": {"Gun": {"FireRate": 10}, "Beam": {"Kind": 1}},
    "StartWeapon": "Gun", "WeaponPool": ["Gun", "Beam"],
    "Charge": {"SecondsToFull": 1}, "Demo": {"AutoPlay": true},
    "Gates": [{"Position": [0, 2]}, {"Position": [0, 3]}]
  })");
  EXPECT_TRUE(r.config) << r.error;
  return *r.config;
}

class CreativeScene : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }
  FixedStepDriver driver{1.0 / 30.0};
};

TEST_F(CreativeScene, TeardownRemovesEverythingTheBuildMade) {
  GameObject* root = GameObject::Create("Creative");
  auto* runner = root->AddComponent<CreativeRunner>();
  const int before = SceneObjects();
  runner->Run(Clip());
  driver.RunFrames(45);  // shots in flight, sparks, the cards on show
  ASSERT_TRUE(runner->Director()->Panel()->IsOpen());
  EXPECT_GT(SceneObjects(), before + 1);
  runner->Teardown();
  driver.RunFrames(1);
  EXPECT_EQ(runner->BuiltObjects(), 0);
  EXPECT_EQ(root->transform()->childCount(), 0);
  // Only what the scene keeps for the next build: the camera and the interface's event system.
  EXPECT_EQ(SceneObjects(), before + 2);
  for (const char* name : {"Field", "FX", "Fragments", "CreativeUI", "WeaponCard"}) EXPECT_EQ(GameObject::Find(name), nullptr);
  EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(CreativeScene, ARestartWhileTheCardsShowBuildsTheSameScene) {
  GameObject* root = GameObject::Create("Creative");
  auto* runner = root->AddComponent<CreativeRunner>();
  runner->Run(Clip());
  driver.RunFrames(2);
  const int built = SceneObjects();
  driver.RunFrames(43);
  ASSERT_TRUE(runner->Director()->Panel()->IsOpen());
  runner->Restart();
  driver.RunFrames(2);
  EXPECT_EQ(SceneObjects(), built);
  EXPECT_EQ(runner->Director()->PickStep(), 0);
  EXPECT_FALSE(runner->Director()->Panel()->IsOpen());
  EXPECT_EQ(Time::timeScale(), 1);
  // The field's meshes show the whole rebuilt field again, two triangles a cell.
  int indices = 0;
  for (auto* r : FindObjectsOfType<MeshRenderer>())
    if (r->gameObject()->name() == "Fill") indices += r->GetMesh()->DrawIndexCount();
  EXPECT_EQ(indices, 30 * 30 * 6);
}

}  // namespace
}  // namespace orv::creatives
