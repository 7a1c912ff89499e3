// Tween timing on the frame loop: delays, loops, time kinds, kill and restart, target lifetime,
// punches and shakes, and sequences.
#include <string>
#include <vector>

#include "engine/platform/random.h"
#include "tests/engine/anim/anim_fixture.h"

namespace orv::anim {
namespace {

using testing::AnimTest;

constexpr float kTol = 1e-4f;

// The callbacks hold this, so a Probe must stay where it is and outlive the tween's calls. The
// linear ease makes expected values plain arithmetic: end 10 over 1 s gives 1 per 0.1 s frame.
struct Probe {
  float value = 0;
  int starts = 0, updates = 0, steps = 0, completes = 0, kills = 0;
  Tween Make(float end, float duration) {
    return To([this] { return value; }, [this](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear)
        .OnStart([this] { ++starts; })
        .OnUpdate([this] { ++updates; })
        .OnStepComplete([this] { ++steps; })
        .OnComplete([this] { ++completes; })
        .OnKill([this] { ++kills; });
  }
};

TEST_F(AnimTest, TimingAcrossFrames) {
  // make builds the tween on a fresh Probe for each row, and frames are 0.1 s steps. For the
  // endless yoyo, 103 frames are 10.3 s: 20 full cycles of 0.5 s, then 0.3 s into a forward one,
  // so 0.6. For the incremental row, 0.7 s is one cycle plus 0.4 of the next, added to the first
  // cycle's end: 1.4.
  struct Case {
    const char* what;
    std::function<Tween(Probe&)> make;
    int frames;
    float value;
    int steps;
    int completes;
    bool active;
  } cases[] = {
      {"first frame", [](Probe& p) { return p.Make(10, 1); }, 1, 1, 0, 0, true},
      {"half way", [](Probe& p) { return p.Make(10, 1); }, 5, 5, 0, 0, true},
      {"done and auto-killed", [](Probe& p) { return p.Make(10, 1); }, 12, 10, 1, 1, false},
      {"inside the delay", [](Probe& p) { return p.Make(10, 1).SetDelay(0.5f); }, 4, 0, 0, 0, true},
      {"after the delay", [](Probe& p) { return p.Make(10, 1).SetDelay(0.5f); }, 7, 2, 0, 0, true},
      {"restart loops, second cycle", [](Probe& p) { return p.Make(1, 0.5f).SetLoops(3); }, 7, 0.4f, 1, 0, true},
      {"restart loops, end", [](Probe& p) { return p.Make(1, 0.5f).SetLoops(3); }, 16, 1, 3, 1, false},
      {"yoyo, way back", [](Probe& p) { return p.Make(1, 0.5f).SetLoops(2, LoopType::Yoyo); }, 7, 0.6f, 1, 0, true},
      {"yoyo ends at the start", [](Probe& p) { return p.Make(1, 0.5f).SetLoops(2, LoopType::Yoyo); }, 11, 0, 2, 1,
       false},
      {"incremental", [](Probe& p) { return p.Make(1, 0.5f).SetLoops(2, LoopType::Incremental); }, 7, 1.4f, 1, 0,
       true},
      {"incremental end", [](Probe& p) { return p.Make(1, 0.5f).SetLoops(2, LoopType::Incremental); }, 11, 2, 2, 1,
       false},
      {"endless yoyo", [](Probe& p) { return p.Make(1, 0.5f).SetLoops(-1, LoopType::Yoyo); }, 103, 0.6f, 20, 0, true},
      {"zero duration", [](Probe& p) { return p.Make(4, 0); }, 1, 4, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows such as the endless yoyo leave a live tween whose callbacks point at that row's Probe,
    // which is gone by now; without this the next frames would still call them.
    Tweens::Clear();
    Probe p;
    Tween t = c.make(p);
    driver.RunFrames(c.frames);
    EXPECT_NEAR(p.value, c.value, 1e-3f);
    EXPECT_EQ(p.steps, c.steps);
    EXPECT_EQ(p.completes, c.completes);
    EXPECT_EQ(t.IsActive(), c.active);
    // Zero starts are expected only for the row still inside its delay. The yoyo that ends at the
    // start also has value 0, but its two steps tell it apart; looping rows expect one start
    // however many cycles ran.
    EXPECT_EQ(p.starts, c.value == 0 && c.steps == 0 ? 0 : 1);
  }
}

TEST_F(AnimTest, EndlessLoopsKeepTheirPaceAfterDaysOfPlay) {
  struct Case {
    const char* what;
    LoopType type;
    float after_quarter_second;
  } cases[] = {
      {"restart", LoopType::Restart, 0.25f},
      {"yoyo on an odd cycle", LoopType::Yoyo, 0.75f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tweens::Clear();
    Probe p;
    Tween t = p.Make(1, 1).SetLoops(-1, c.type);
    // About a week of a pulsing badge, then ordinary frames.
    Tweens::Update(600001.0f, 600001.0f);
    // The jump ends exactly on a cycle boundary with 600001 cycles done, an odd number, so the
    // yoyo now runs backwards: 15 steps of 1/60 s give 1 - 0.25 = 0.75. Floats near 600001 are
    // 0.0625 apart, so adding 1/60 to such a total would change nothing and the value would stand
    // still.
    for (int i = 0; i < 15; ++i) Tweens::Update(1.0f / 60, 1.0f / 60);
    EXPECT_NEAR(p.value, c.after_quarter_second, 1e-2f);
    EXPECT_TRUE(t.IsActive());
  }
}

TEST_F(AnimTest, ScaledAndUnscaledTime) {
  Probe scaled, unscaled;
  scaled.Make(1, 1);
  unscaled.Make(1, 1).SetUpdate(true);
  Time::setTimeScale(0.5f);
  driver.RunFrames(6);
  EXPECT_NEAR(scaled.value, 0.3f, kTol);
  EXPECT_NEAR(unscaled.value, 0.6f, kTol);
  Time::setTimeScale(0.0f);  // paused game: only unscaled tweens move
  driver.RunFrames(5);
  EXPECT_NEAR(scaled.value, 0.3f, kTol);
  EXPECT_EQ(unscaled.completes, 1);
}

// Makes one tween on its first Update.
struct Maker : Component {
  Probe* probe = nullptr;
  Tween made;
  void Update() override {
    // An empty handle tests false, so the first Update makes the tween and the second leaves it
    // alone.
    if (!made) made = probe->Make(1, 1);
  }
};

TEST_F(AnimTest, NewTweenStartsOnTheNextFrameAndReadsItsStartThen) {
  // The maker exists before the tween runner, so it updates first in every frame.
  Probe q;
  // Update dereferences probe, so it must be set before the first frame runs.
  GameObject::Create("maker")->AddComponent<Maker>()->probe = &q;
  Probe p;
  p.value = 2;
  Tween t = p.Make(12, 1);
  p.value = 4;  // changed before the first step: the tween starts from here
  EXPECT_EQ(p.updates, 0);
  driver.RunFrames(1);
  // Start 4, end 12, a tenth of the way: 4 + 0.8. A start read at creation would give 2 + 1 = 3.
  EXPECT_NEAR(p.value, 4.8f, kTol);
  // Made inside the frame before the runner's turn, it still waits for the next frame.
  EXPECT_EQ(q.updates, 0);
  driver.RunFrames(1);
  // One step, not two: 0.2 would mean the tween had already advanced in the frame that made it.
  EXPECT_NEAR(q.value, 0.1f, kTol);
}

TEST_F(AnimTest, KillCompleteRestartAndPause) {
  Probe a;
  Tween ta = a.Make(10, 1);
  driver.RunFrames(3);
  // A plain Kill freezes the value at 3 and skips OnComplete, yet OnKill still runs, once.
  ta.Kill();
  driver.RunFrames(3);
  EXPECT_NEAR(a.value, 3, kTol);
  EXPECT_EQ(a.completes, 0);
  EXPECT_EQ(a.kills, 1);
  EXPECT_FALSE(ta.IsActive());
  ta.Kill();  // again: nothing
  EXPECT_EQ(a.kills, 1);

  Probe b;
  Tween tb = b.Make(10, 1).SetLoops(2, LoopType::Yoyo);
  driver.RunFrames(3);
  tb.Kill(true);  // jumps to the end of its last cycle: the start value for an even yoyo
  EXPECT_NEAR(b.value, 0, kTol);
  EXPECT_EQ(b.completes, 1);
  EXPECT_EQ(b.kills, 1);

  Probe c;
  Tween tc = c.Make(10, 1).SetAutoKill(false);
  driver.RunFrames(11);
  EXPECT_TRUE(tc.IsComplete());
  EXPECT_TRUE(tc.IsActive());
  tc.Restart();
  EXPECT_NEAR(c.value, 0, kTol);
  driver.RunFrames(4);
  EXPECT_NEAR(c.value, 4, kTol);
  tc.Pause();
  driver.RunFrames(3);
  EXPECT_NEAR(c.value, 4, kTol);
  tc.Play();
  // Time spent paused is not made up: one frame moves 4 to 5.
  driver.RunFrames(1);
  EXPECT_NEAR(c.value, 5, kTol);
  tc.Goto(0.25f);
  EXPECT_NEAR(c.value, 2.5f, kTol);
  EXPECT_FALSE(tc.IsPlaying());
  tc.Complete();
  EXPECT_NEAR(c.value, 10, kTol);
  // One completion comes from running to the end and one from Complete; Restart and Goto add none.
  EXPECT_EQ(c.completes, 2);

  // Empty handles and killed tweens ignore every call.
  Tween none;
  none.SetEase(Ease::OutBack).SetLoops(3).Kill(true);
  EXPECT_FALSE(none.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 1);  // only the kept tween remains
}

TEST_F(AnimTest, DestroyedTargetGetsNoCallback) {
  struct Case {
    const char* what;
    bool destroy_in_update;
  } cases[] = {{"destroyed between frames", false}, {"destroyed by its own update callback", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tweens::Clear();
    GameObject* go = GameObject::Create("target");
    Transform* tr = go->transform();
    int updates = 0, completes = 0, kills = 0;
    Tween t = LocalMoveX(tr, 10, 1).OnUpdate([&] {
      ++updates;
      if (c.destroy_in_update && updates == 2) Destroy(go);
    });
    t.OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    driver.RunFrames(2);
    if (!c.destroy_in_update) Destroy(go);
    driver.RunFrames(20);
    // Destroy takes effect late in a frame, after the tweens have stepped: called between frames,
    // it lets one more update through (3), while from the second update it lands before the third
    // (2).
    EXPECT_EQ(updates, c.destroy_in_update ? 2 : 3);
    EXPECT_EQ(completes, 0);
    // Losing the target ends the tween without OnKill, unlike Kill.
    EXPECT_EQ(kills, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
  // Killing by target.
  GameObject* go = GameObject::Create("k");
  Scale(go->transform(), 2, 1);
  Rotate(go->transform(), 90, 1);
  EXPECT_TRUE(Tweens::IsTweening(go));
  // The tweens were made on the transform but are found by its GameObject. No frame has run, so
  // completing them has to carry them from start to end within this call.
  EXPECT_EQ(Tweens::Kill(go, true), 2);
  EXPECT_NEAR(go->transform()->localRotationZ(), 90, kTol);
  EXPECT_NEAR(go->transform()->localScale().x, 2, kTol);
  EXPECT_FALSE(Tweens::IsTweening(go));
}

TEST_F(AnimTest, EasesAndCurvesShapeTheValue) {
  Probe p;
  p.Make(1, 1).SetEase(Ease::OutQuad);
  Probe q;
  q.Make(1, 1).SetEase([](float t) { return t < 0.5f ? 0.0f : 1.0f; });
  driver.RunFrames(5);
  EXPECT_NEAR(p.value, 0.75f, kTol);
  EXPECT_NEAR(q.value, 1.0f, kTol);  // 0.5 lies on the step
  driver.RunFrames(1);
  Probe d;
  To([&] { return d.value; }, [&](float v) { d.value = v; }, 1, 1);
  driver.RunFrames(5);
  // No ease was set, so the expected value is computed from kDefaultEase itself and follows that
  // constant if it changes.
  EXPECT_NEAR(d.value, Evaluate(kDefaultEase, 0.5f), kTol);
}

TEST_F(AnimTest, PunchAndShakeSettleOnTheStart) {
  GameObject* go = GameObject::Create("p");
  Transform* tr = go->transform();
  tr->setLocalScale({1, 1, 1});
  Tween punch = PunchScale(tr, {0.12f, 0.12f, 0.12f}, 0.8f, 4, 0.5f);
  driver.RunFrames(1);  // u = 0.125: the first swing's peak
  // The swing shrinks as 1 - u: at 0.1 of 0.8 s, u is 0.125 and 0.875 of the 0.12 strength is
  // left.
  EXPECT_NEAR(tr->localScale().x, 1 + 0.12f * 0.875f, kTol);
  driver.RunFrames(2);  // u = 0.375: the first swing back, halved by the elasticity
  EXPECT_NEAR(tr->localScale().x, 1 - 0.12f * 0.3125f, kTol);
  driver.RunFrames(10);
  EXPECT_EQ(tr->localScale(), Vec3(1, 1, 1));
  EXPECT_FALSE(punch.IsActive());

  EngineRandom::InitState(7);
  tr->setLocalPosition({5, 5, 0});
  float max_offset = 0;
  bool moved = false;
  Tween shake = ShakePosition(tr, 1.0f, {2, 3, 0}, 10, 90, true);
  for (int i = 0; i < 9; ++i) {
    driver.RunFrames(1);
    const Vec3 d = tr->localPosition() - Vec3{5, 5, 0};
    // Each axis is divided by its own strength, 2 and 3, so one bound of 1 holds for both.
    max_offset = std::max(max_offset, std::max(std::abs(d.x) / 2, std::abs(d.y) / 3));
    moved = moved || d.sqrMagnitude() > 1e-6f;
  }
  EXPECT_TRUE(moved);
  EXPECT_LE(max_offset, 1.0f + kTol);
  driver.RunFrames(3);
  EXPECT_EQ(tr->localPosition(), Vec3(5, 5, 0));
}

// ---------------------------------------------------------------- sequences

TEST_F(AnimTest, SequenceToastTimeline) {
  // A toast: fade in and slide from 0, hold, fade out from 2.0 s, then a completion.
  float alpha = 0, y = -50;
  int done = 0;
  auto seq = NewSequence();
  seq.Insert(0, To([&] { return alpha; }, [&](float v) { alpha = v; }, 1, 0.5f).SetEase(Ease::Linear))
      .Join(To([&] { return y; }, [&](float v) { y = v; }, 0, 0.5f).SetEase(Ease::Linear))
      .Insert(2.0f, To([&] { return alpha; }, [&](float v) { alpha = v; }, 0, 0.3f).SetEase(Ease::Linear));
  seq.OnComplete([&] { ++done; });
  EXPECT_NEAR(seq.Duration(), 2.3f, kTol);
  struct Step {
    // Frames are counted from the previous row, so the rows fall at 0.2, 0.5, 2.0, 2.1 and 2.3 s.
    // At 2.1 s the fade-out is a third through: 1 - 1/3 = 2/3, which needs it to start from the 1
    // reached earlier, not from the 0 alpha had when the tween was made.
    int frames;
    float alpha, y;
  } steps[] = {{2, 0.4f, -30}, {3, 1, 0}, {15, 1, 0}, {1, 2.0f / 3, 0}, {2, 0, 0}};
  for (const auto& s : steps) {
    driver.RunFrames(s.frames);
    EXPECT_NEAR(alpha, s.alpha, 2e-3f) << Time::time();
    EXPECT_NEAR(y, s.y, 2e-3f) << Time::time();
  }
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(AnimTest, SequenceAppendStartsFromThePreviousEnd) {
  float v = 0;
  std::vector<std::string> calls;
  auto seq = NewSequence();
  seq.Append(To([&] { return v; }, [&](float x) { v = x; }, 1, 1).SetEase(Ease::Linear))
      .AppendCallback([&] { calls.push_back("mid"); })
      .AppendInterval(0.5f)
      .Append(To([&] { return v; }, [&](float x) { v = x; }, 3, 1).SetEase(Ease::Linear))
      .InsertCallback(0.2f, [&] { calls.push_back("early"); })
      .AppendCallback([&] { calls.push_back("end"); });
  // The sum is 1 + 0.5 + 1: callbacks take no time, and the one inserted at 0.2 s does not move
  // the append point.
  EXPECT_NEAR(seq.Duration(), 2.5f, kTol);
  driver.RunFrames(12);  // 1.2 s: in the interval
  EXPECT_NEAR(v, 1, kTol);
  // Callbacks run by their place on the timeline, not in the order they were added.
  EXPECT_EQ(calls, (std::vector<std::string>{"early", "mid"}));
  driver.RunFrames(8);  // 2.0 s: half of the second tween, which started from 1
  EXPECT_NEAR(v, 2, 2e-3f);
  driver.RunFrames(6);
  EXPECT_NEAR(v, 3, kTol);
  EXPECT_EQ(calls, (std::vector<std::string>{"early", "mid", "end"}));
}

TEST_F(AnimTest, SequenceLoopsKillAndMembers) {
  float v = 0;
  int calls = 0, completes = 0;
  auto seq = NewSequence();
  Tween member = To([&] { return v; }, [&](float x) { v = x; }, 1, 0.5f).SetEase(Ease::Linear);
  seq.Append(member).AppendCallback([&] { ++calls; });
  seq.SetLoops(2).OnComplete([&] { ++completes; });
  driver.RunFrames(7);  // 0.7 s: 0.2 s into the second cycle, which started over from 0
  EXPECT_NEAR(v, 0.4f, 2e-3f);
  EXPECT_EQ(calls, 1);
  driver.RunFrames(5);
  EXPECT_NEAR(v, 1, kTol);
  EXPECT_EQ(calls, 2);
  // The callback runs in both cycles, but OnComplete waits for the whole sequence.
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(member.IsActive());  // killed with its sequence

  // Kill(true) finishes every member at once; Kill() leaves them where they are.
  float a = 0, b = 0;
  auto s2 = NewSequence();
  s2.Append(To([&] { return a; }, [&](float x) { a = x; }, 5, 1)).Append(To([&] { return b; }, [&](float x) { b = x; }, 7, 1));
  driver.RunFrames(3);
  // At 0.3 s the second member has not begun, yet it too must land on its end value.
  s2.Kill(true);
  EXPECT_NEAR(a, 5, kTol);
  EXPECT_NEAR(b, 7, kTol);
  float c = 0;
  auto s3 = NewSequence();
  s3.Append(To([&] { return c; }, [&](float x) { c = x; }, 5, 1).SetEase(Ease::Linear));
  driver.RunFrames(2);
  s3.Kill();
  driver.RunFrames(5);
  EXPECT_NEAR(c, 1, kTol);

  // A member killed on its own drops out; the rest of the sequence plays on.
  float d = 0, e = 0;
  auto s4 = NewSequence();
  Tween first = To([&] { return d; }, [&](float x) { d = x; }, 1, 0.5f);
  s4.Append(first).Join(To([&] { return e; }, [&](float x) { e = x; }, 1, 0.5f));
  driver.RunFrames(1);
  first.Kill();
  driver.RunFrames(6);
  EXPECT_LT(d, 0.5f);
  EXPECT_NEAR(e, 1, kTol);
  // The remaining member still has to finish: 0.7 s is past its 0.5 s, so the sequence ends by
  // itself.
  EXPECT_FALSE(s4.IsActive());
}

TEST_F(AnimTest, SequenceTiedToATargetStopsSilently) {
  GameObject* go = GameObject::Create("toast");
  int calls = 0, completes = 0;
  auto seq = NewSequence();
  seq.AppendInterval(0.3f).AppendCallback([&] { ++calls; }).AppendInterval(0.3f).AppendCallback([&] { ++calls; });
  seq.SetTarget(go).OnComplete([&] { ++completes; });
  // The callbacks sit at 0.3 and 0.6 s. Four frames pass the first; the destruction lands in the
  // fifth, at 0.5 s, before the second is due.
  driver.RunFrames(4);
  EXPECT_EQ(calls, 1);
  Destroy(go);
  driver.RunFrames(10);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(AnimTest, DelayedCallAndValueTween) {
  int fired = 0;
  DelayedCall(0.35f, [&] { ++fired; });
  std::vector<float> seen;
  Value(10, 20, 0.2f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  driver.RunFrames(3);
  EXPECT_EQ(fired, 0);
  driver.RunFrames(1);
  EXPECT_EQ(fired, 1);
  // The setter runs once per step, at 0.1 and 0.2 s, and neither at creation nor after the end;
  // the ASSERT guards the indexing below.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[0], 15, 1e-3f);
  EXPECT_NEAR(seen[1], 20, 1e-3f);
}

}  // namespace
}  // namespace orv::anim
