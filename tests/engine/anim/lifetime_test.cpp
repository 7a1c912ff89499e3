// Tweens and pools against object lifetimes: what a tween does while its target is inactive,
// callbacks whose owner is gone, the animation phase's place in the frame, and pooled objects
// that must not be reached by what their previous use started.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/pool.h"
#include "tests/engine/anim/anim_fixture.h"

namespace orv::anim {
namespace {

using testing::AnimTest;
using Lines = std::vector<std::string>;

TEST_F(AnimTest, LinkBehaviourWhileTheTargetIsInactive) {
  struct Case {
    const char* name;
    LinkBehaviour link;
    bool parent_off;      // switch the parent off instead of the target
    int frames_off;       // 0: off and on again within one frame
    float x_after;        // after 5 steps, the switch, and 30 more frames on
    bool alive_after_off;
  };
  const Case cases[] = {
      {"keep playing", LinkBehaviour::KeepPlaying, false, 3, 10, true},
      {"pause while inactive", LinkBehaviour::PauseWhileInactive, false, 3, 10, true},
      {"pause, parent off", LinkBehaviour::PauseWhileInactive, true, 3, 10, true},
      {"kill", LinkBehaviour::KillOnInactive, false, 3, 5, false},
      {"kill, parent off", LinkBehaviour::KillOnInactive, true, 3, 5, false},
      {"kill, off and on in one frame", LinkBehaviour::KillOnInactive, false, 0, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tweens::Clear();
    GameObject* parent = GameObject::Create("parent");
    GameObject* go = GameObject::Create("target", parent->transform());
    int kills = 0, completes = 0;
    Tween t = LocalMoveX(go->transform(), 10, 1)
                  .SetEase(Ease::Linear)
                  .SetLink(c.link)
                  .OnKill([&] { ++kills; })
                  .OnComplete([&] { ++completes; });
    driver.RunFrames(5);  // made outside a frame: 5 steps of 0.1 s
    ASSERT_NEAR(go->transform()->localPosition().x, 5, 1e-3f);
    GameObject* switched = c.parent_off ? parent : go;
    switched->SetActive(false);
    if (c.frames_off == 0) switched->SetActive(true);
    driver.RunFrames(c.frames_off == 0 ? 1 : c.frames_off);
    EXPECT_EQ(t.IsActive(), c.alive_after_off);
    // Paused: held where it was while off.
    if (c.link == LinkBehaviour::PauseWhileInactive) {
      EXPECT_NEAR(go->transform()->localPosition().x, 5, 1e-3f);
    }
    switched->SetActive(true);
    driver.RunFrames(30);
    EXPECT_NEAR(go->transform()->localPosition().x, c.x_after, 1e-3f);
    EXPECT_EQ(kills, 1);  // an ended tween is killed too (auto-kill)
    EXPECT_EQ(completes, c.alive_after_off ? 1 : 0);
  }
}

TEST_F(AnimTest, ASequenceLinkedToAPopupStopsWhenThePopupCloses) {
  GameObject* popup = GameObject::Create("popup");
  Lines heard;
  Sequence seq = NewSequence();
  seq.Append(Scale(popup->transform(), 1, 0.3f))
      .AppendInterval(1)
      .AppendCallback([&] { heard.push_back("auto close"); })
      .SetTarget(popup, LinkBehaviour::KillOnInactive);
  driver.RunFrames(3);
  popup->SetActive(false);
  popup->SetActive(true);  // reopened in the same frame: the old sequence still ends
  driver.RunFrames(30);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_TRUE(heard.empty());
}

class Owner : public Component {};

TEST_F(AnimTest, CallbacksWithAGoneOwnerAreSkippedWhileTheTweenPlaysOn) {
  GameObject* target = GameObject::Create("target");
  auto* owner = GameObject::Create("owner")->AddComponent<Owner>();
  Lines heard;
  Tween t = LocalMoveX(target->transform(), 10, 0.5f)
                .SetEase(Ease::Linear)
                .OnUpdate(owner, [&] { heard.push_back("update"); })
                .OnComplete(owner, [&] { heard.push_back("complete"); })
                .OnKill([&] { heard.push_back("kill (no owner)"); });
  Sequence seq = NewSequence();
  seq.AppendInterval(0.5f)
      .AppendCallback(owner, [&] { heard.push_back("seq owned"); })
      .AppendCallback([&] { heard.push_back("seq free"); });
  driver.RunFrames(1);
  EXPECT_EQ(heard, (Lines{"update"}));
  heard.clear();
  DestroyImmediate(owner->gameObject());
  driver.RunFrames(10);
  EXPECT_NEAR(target->transform()->localPosition().x, 10, 1e-3f);
  EXPECT_EQ(heard, (Lines{"kill (no owner)", "seq free"}));
  EXPECT_FALSE(t.IsActive());
}

// Notes where in the frame it is and what the tweened value reads there.
class Reader : public Component {
 public:
  Reader(std::string tag, const float* value) : tag_(std::move(tag)), value_(value) {}
  void Update() override { seen.push_back(tag_ + " update " + std::to_string(static_cast<int>(*value_ * 10))); }
  void LateUpdate() override { seen.push_back(tag_ + " late " + std::to_string(static_cast<int>(*value_ * 10))); }
  static inline Lines seen;

 private:
  std::string tag_;
  const float* value_;
};

TEST_F(AnimTest, TweensAdvanceBetweenUpdateAndLateUpdateWhateverTheCreationOrder) {
  float value = 0;
  Reader::seen.clear();
  GameObject::Create("early")->AddComponent<Reader>("early", &value);
  Tween t = To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  GameObject::Create("late")->AddComponent<Reader>("late", &value);
  driver.RunFrames(1);
  EXPECT_EQ(Reader::seen, (Lines{"early update 0", "late update 0", "early late 1", "late late 1"}));
  EXPECT_TRUE(Engine::SystemInstalled(Engine::Phase::Animation));
  // No object of the scene runs the tweens any more.
  EXPECT_EQ(SceneManager::persistentScene()->rootCount(), 0);
}

// A pooled pop-up text: rises, then its sequence hands it back to the pool.
class PopupTextTest : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    pool = std::make_unique<ObjectPool>([] {
      GameObject* go = GameObject::Create("text");
      GameObject::Create("shadow", go->transform());
      return go;
    });
  }
  void TearDown() override {
    pool.reset();
    AnimTest::TearDown();
  }
  GameObject* Show() {
    GameObject* go = pool->Spawn();
    Sequence seq = NewSequence();
    seq.Append(LocalMoveY(go->transform(), 5, 0.5f))
        .Join(Scale(go->transform()->GetChild(0), 2, 0.5f))
        .AppendCallback([this, go] { pool->Despawn(go); });
    return go;
  }
  std::unique_ptr<ObjectPool> pool;
};

TEST_F(PopupTextTest, AReusedTextIsNotDespawnedByItsPreviousSequence) {
  GameObject* first = Show();
  driver.RunFrames(3);
  // Returned early (the screen closed), then taken again for a new text.
  ASSERT_TRUE(pool->Despawn(first));
  GameObject* again = pool->Spawn();
  ASSERT_EQ(again, first);
  Tween fresh = LocalMoveX(again->transform(), 3, 2.0f);
  driver.RunFrames(10);  // well past where the old sequence would have despawned it
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(pool->CountActive(), 1);
  EXPECT_TRUE(fresh.IsActive());
  // The shadow's tween died with the old sequence: its scale is where the despawn left it.
  EXPECT_LT(again->transform()->GetChild(0)->localScale().x, 2.0f);
}

TEST_F(PopupTextTest, DespawnKillsTheTweensOfTheObjectAndItsChildrenOnly) {
  GameObject* text = pool->Spawn();
  GameObject* bystander = GameObject::Create("bystander");
  Tween own = Scale(text->transform(), 2, 1);
  Tween child = Rotate(text->transform()->GetChild(0), 90, 1);
  Tween other = Scale(bystander->transform(), 2, 1);
  int kills = 0;
  own.OnKill([&] { ++kills; });
  driver.RunFrames(2);
  ASSERT_TRUE(pool->Despawn(text));
  EXPECT_FALSE(own.IsActive());
  EXPECT_FALSE(child.IsActive());
  EXPECT_TRUE(other.IsActive());
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(Tweens::KillTree(bystander), 1);
  EXPECT_EQ(Tweens::KillTree(bystander), 0);
}

TEST_F(PopupTextTest, TextsRunTheirWholeCourseThroughThePool) {
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 4; ++i) Show();
    driver.RunFrames(10);
    EXPECT_EQ(pool->CountActive(), 0) << round;
    EXPECT_EQ(pool->CountParked(), 4) << round;
  }
  // An object destroyed while parked is never handed out.
  GameObject* a = pool->Spawn();
  pool->Despawn(a);
  DestroyImmediate(a);
  GameObject* b = pool->Spawn();
  EXPECT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ(pool->CountActive(), 1);
  EXPECT_EQ(pool->CountParked(), 2);
}

}  // namespace
}  // namespace orv::anim
