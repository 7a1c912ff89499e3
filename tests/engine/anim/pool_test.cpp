// Object pools: reuse, placement, hooks, delayed returns and destroyed members.
#include <vector>

#include "engine/anim/pool.h"
#include "tests/engine/anim/anim_fixture.h"

namespace orv::anim {
namespace {

using testing::AnimTest;

// Sits on both the pooled root and its child, so the tallies show whether the pool's hooks reach
// the whole hierarchy and whether a spawn or a return fires them once.
struct Hooked : Component, Poolable {
  int spawned = 0, despawned = 0, enables = 0;
  void OnEnable() override { ++enables; }
  void OnSpawned() override { ++spawned; }
  void OnDespawned() override { ++despawned; }
};

class PoolTest : public AnimTest {
 protected:
  // The lambda holds the fixture by pointer and raises built on every run, so built counts
  // constructions, not spawns. The root's local position is (1, 2, 0) rather than zero, so a reset
  // to the template's placement can be told from a reset to the origin.
  Template Counting() {
    return [this] {
      ++built;
      GameObject* go = GameObject::Create("pooled");
      go->transform()->setLocalPosition({1, 2, 0});
      go->AddComponent<Hooked>();
      GameObject::Create("child", go->transform())->AddComponent<Hooked>();
      return go;
    };
  }
  int built = 0;
};

TEST_F(PoolTest, ReusesParkedObjectsAndCallsTheHooks) {
  GameObject* storage = GameObject::Create("storage");
  GameObject* parent = GameObject::Create("parent");
  // The parent stands off the origin so that world and local coordinates differ: world (110, 5, 0)
  // is local (10, 5, 0) under it.
  parent->transform()->setPosition({100, 0, 0});
  ObjectPool pool(Counting(), storage->transform());
  std::vector<GameObject*> heard_spawn, heard_despawn;
  pool.spawned.Connect([&](GameObject* g) { heard_spawn.push_back(g); });
  pool.despawned.Connect([&](GameObject* g) { heard_despawn.push_back(g); });

  GameObject* a = pool.Spawn({110, 5, 0}, 30, parent->transform());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(a->transform()->parent(), parent->transform());
  EXPECT_EQ(a->transform()->position(), Vec3(110, 5, 0));
  EXPECT_NEAR(a->transform()->rotationZ(), 30, 1e-4f);
  auto* hook = a->GetComponent<Hooked>();
  auto* child_hook = a->transform()->GetChild(0)->gameObject()->GetComponent<Hooked>();
  EXPECT_EQ(hook->spawned, 1);
  EXPECT_EQ(child_hook->spawned, 1);
  EXPECT_EQ(pool.CountActive(), 1);

  a->transform()->setLocalScale({0.2f, 0.2f, 1});  // left mid-animation
  EXPECT_TRUE(pool.Despawn(a));
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), storage->transform());
  EXPECT_EQ(hook->despawned, 1);
  EXPECT_EQ(child_hook->despawned, 1);
  EXPECT_FALSE(pool.Despawn(a));  // already parked
  EXPECT_EQ(pool.CountParked(), 1);

  // Taken again: the same object, without building, placed by the template's local transform
  // exactly as a fresh one (not where it was left).
  GameObject* b = pool.Spawn(parent->transform());
  EXPECT_EQ(b, a);
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(b->activeInHierarchy());
  EXPECT_EQ(b->transform()->localPosition(), Vec3(1, 2, 0));
  EXPECT_NEAR(b->transform()->localRotationZ(), 0, 1e-4f);
  EXPECT_EQ(b->transform()->localScale(), Vec3(1, 1, 1));
  EXPECT_EQ(hook->spawned, 2);
  // One enable per spawn: parking switched the object off, and the second spawn switched it on
  // again.
  EXPECT_EQ(hook->enables, 2);
  GameObject* c = pool.Spawn();
  EXPECT_NE(c, b);
  EXPECT_EQ(built, 2);
  // a and b are the same pointer, listed twice because the signal reports spawns, not objects. The
  // refused second Despawn added nothing to heard_despawn.
  EXPECT_EQ((std::vector<GameObject*>{a, b, c}), heard_spawn);
  EXPECT_EQ((std::vector<GameObject*>{a}), heard_despawn);

  GameObject* stranger = GameObject::Create("stranger");
  EXPECT_FALSE(pool.Despawn(stranger));
  EXPECT_FALSE(pool.Owns(stranger));
  pool.DespawnAll();
  EXPECT_EQ(pool.CountActive(), 0);
  EXPECT_EQ(pool.CountParked(), 2);
}

TEST_F(PoolTest, DelayedReturn) {
  ObjectPool pool(Counting());
  GameObject* a = pool.Spawn();
  pool.Despawn(a, 0.5f);
  // Three frames of 0.1 s leave the 0.5 s delay running; three more bring it to 0.6 s, and the
  // object is parked.
  driver.RunFrames(3);
  EXPECT_TRUE(a->activeSelf());
  driver.RunFrames(3);
  EXPECT_FALSE(a->activeSelf());

  // Returned by hand and handed out again before the delay ends: the late return is void.
  GameObject* b = pool.Spawn();
  ASSERT_EQ(b, a);
  pool.Despawn(b, 0.5f);
  driver.RunFrames(1);
  pool.Despawn(b);
  GameObject* again = pool.Spawn();
  ASSERT_EQ(again, a);
  // Eight frames reach 0.9 s after the delayed call, well past its 0.5 s, so a return tied only to
  // the pointer would have parked the object in its new use.
  driver.RunFrames(8);
  EXPECT_TRUE(again->activeSelf());

  // Destroyed while waiting: nothing happens, and the next spawn builds anew.
  pool.Despawn(again, 0.3f);
  Destroy(again);
  driver.RunFrames(5);
  // A destroyed member leaves both tallies, so neither count keeps a place for it.
  EXPECT_EQ(pool.CountActive() + pool.CountParked(), 0);
  GameObject* fresh = pool.Spawn();
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(built, 2);
}

TEST_F(PoolTest, PrewarmAndEmptyTemplate) {
  ObjectPool pool(Counting());
  pool.Prewarm(3);
  EXPECT_EQ(built, 3);
  EXPECT_EQ(pool.CountParked(), 3);
  for (int i = 0; i < 3; ++i) pool.Spawn();
  EXPECT_EQ(built, 3);
  EXPECT_EQ(pool.CountActive(), 3);
  // The three prewarmed objects are all out, so this spawn has to build.
  pool.Spawn();
  EXPECT_EQ(built, 4);

  ObjectPool empty(Template{});
  EXPECT_EQ(empty.Spawn(), nullptr);
  empty.Prewarm(2);
  EXPECT_EQ(empty.CountParked(), 0);
}

}  // namespace
}  // namespace orv::anim
