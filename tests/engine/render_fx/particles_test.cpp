#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/color_quantise.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/particles.h"

namespace orv {
namespace {

// A quiet system: no shape spread, no rate, long-lived particles, a fixed seed.
ParticleSimulation Quiet() {
  ParticleSimulation ps;
  ps.useAutoRandomSeed = false;
  ps.randomSeed = 1234;
  ps.main.startLifetime = 100.f;
  ps.main.startSpeed = 0.f;
  ps.main.duration = 10.f;
  ps.emission.rateOverTime = 0.f;
  ps.shape.enabled = false;
  return ps;
}

void Advance(ParticleSimulation& ps, float seconds, float dt = 1.f / 60.f) {
  for (float t = 0; t < seconds - 1e-4f; t += dt) ps.Advance(dt);
}

// The emission's generator draws what the standard library's twister draws for the same seed,
// across several refills, from the edge seeds and a spread of others.
TEST(ParticleTwister, DrawsTheStandardTwistersSequence) {
  std::vector<std::uint32_t> seeds = {0u, 1u, 5489u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
  std::uint32_t x = 2463534242u;
  for (int i = 0; i < 200; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    seeds.push_back(x);
  }
  for (const std::uint32_t seed : seeds) {
    std::mt19937 want(seed);
    ParticleTwister got(seed);
    for (int n = 0; n < 3 * ParticleTwister::kWords + 7; ++n)
      ASSERT_EQ(got(), static_cast<std::uint32_t>(want())) << "seed " << seed << " #" << n;
  }
  // Seeded again part way through, as a restart does: the sequence starts over.
  ParticleTwister again(9);
  for (int n = 0; n < 1000; ++n) again();
  again.seed(17);
  std::mt19937 want(17);
  for (int n = 0; n < 2 * ParticleTwister::kWords; ++n) ASSERT_EQ(again(), static_cast<std::uint32_t>(want())) << n;
  // The default seed is the standard engine's.
  ParticleTwister unseeded;
  std::mt19937 standard;
  EXPECT_EQ(unseeded(), static_cast<std::uint32_t>(standard()));
}

TEST(ParticleSimulation, RateLifetimeAndCapacity) {
  struct Case {
    const char* what;
    float rate, lifetime;
    int max_particles;
    float run;
    int expected;
  };
  const Case cases[] = {
      {"rate over one second", 10.f, 100.f, 1000, 1.f, 10},
      {"rate over three seconds", 30.f, 100.f, 1000, 3.f, 90},
      {"steady state: rate times lifetime", 10.f, 0.5f, 1000, 3.f, 5},
      {"capped", 1000.f, 100.f, 50, 1.f, 50},
      {"no capacity", 100.f, 100.f, 0, 1.f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSimulation ps = Quiet();
    ps.emission.rateOverTime = c.rate;
    ps.main.startLifetime = c.lifetime;
    ps.main.maxParticles = c.max_particles;
    ps.Play();
    Advance(ps, c.run);
    EXPECT_NEAR(ps.ParticleCount(), c.expected, 1);
  }
}

TEST(ParticleSimulation, BurstsFireOnTimeAndRepeatEachLoop) {
  ParticleSimulation ps = Quiet();
  ps.main.duration = 2.f;
  ps.emission.bursts.push_back({0.f, 5.f, 1, 0.01f, 1.f});
  ps.emission.bursts.push_back({1.f, 3.f, 2, 0.5f, 1.f});
  ps.emission.bursts.push_back({0.5f, 100.f, 1, 0.01f, 0.f});  // probability 0: never
  ASSERT_EQ(ps.emission.BurstCount(), 3);
  EXPECT_EQ(ps.emission.GetBurst(1).cycleCount, 2);
  ps.Play();
  struct Step {
    float until;
    int count;
  };
  const Step steps[] = {{0.1f, 5}, {0.9f, 5}, {1.1f, 8}, {1.45f, 8}, {1.6f, 11}, {1.9f, 11},
                        {2.1f, 16}, {3.2f, 19}, {3.6f, 22}};
  float now = 0.f;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.until);
    Advance(ps, s.until - now, 0.05f);
    now = s.until;
    EXPECT_EQ(ps.ParticleCount(), s.count);
  }
  // A removed burst no longer fires.
  EXPECT_TRUE(ps.emission.RemoveBurst(1));
  EXPECT_FALSE(ps.emission.RemoveBurst(7));
  ps.Stop(ParticleStopBehavior::StopEmittingAndClear);
  ps.Play();
  Advance(ps, 1.9f, 0.05f);
  EXPECT_EQ(ps.ParticleCount(), 5);
}

TEST(ParticleSimulation, ReadAndWriteLiveParticles) {
  ParticleSimulation ps = Quiet();
  EmitParams at;
  at.position = Vec3(1, 2, 0);
  at.velocity = Vec3(1, 0, 0);
  at.startSize = 0.25f;
  at.startLifetime = 2.f;
  at.startColor = Color(1, 0, 0, 1);
  at.rotation = 30.f;
  at.angularVelocity = 90.f;
  ps.Emit(at, 3);  // not playing: explicit emits still live and move
  ASSERT_EQ(ps.ParticleCount(), 3);
  std::vector<Particle> buf(8);
  ASSERT_EQ(ps.GetParticles(buf), 3);
  EXPECT_EQ(buf[0].position, Vec3(1, 2, 0));
  EXPECT_EQ(buf[0].startSize, 0.25f);
  EXPECT_EQ(buf[0].startColor, Color(1, 0, 0, 1));

  Advance(ps, 1.f, 0.25f);
  ASSERT_EQ(ps.GetParticles(buf), 3);
  EXPECT_NEAR(buf[0].position.x, 2.f, 1e-4);
  EXPECT_NEAR(buf[0].rotation, 120.f, 1e-3);
  EXPECT_NEAR(buf[0].remainingLifetime, 1.f, 1e-4);
  EXPECT_NEAR(buf[0].NormalizedAge(), 0.5f, 1e-4);

  // Steer one, kill one, keep one.
  buf[0].velocity = Vec3(0, -2, 0);
  buf[1].remainingLifetime = 0.f;
  ps.SetParticles(std::span<const Particle>(buf.data(), 3));
  Advance(ps, 0.5f, 0.25f);
  ASSERT_EQ(ps.ParticleCount(), 2);
  EXPECT_NEAR(ps.Particles()[0].position.y, 1.f, 1e-4);
  Advance(ps, 1.f, 0.25f);
  EXPECT_EQ(ps.ParticleCount(), 0);  // both lived out their two seconds

  // Writing more than the capacity keeps the first ones.
  ps.main.maxParticles = 2;
  std::vector<Particle> many(5);
  ps.SetParticles(many);
  EXPECT_EQ(ps.ParticleCount(), 2);
  std::vector<Particle> small(1);
  EXPECT_EQ(ps.GetParticles(small), 1);
}

// However a step's deaths fall (at the front, the back, together, apart), the survivors stay in
// their order, and what is emitted next goes after them, as it does where the dead left room at
// the front of a full store.
TEST(ParticleSimulation, DeathsAnywhereKeepTheSurvivorsInOrder) {
  struct Case {
    const char* what;
    std::vector<int> dying;  // of ten particles, which die on the next step
  };
  const Case cases[] = {
      {"none", {}},
      {"the first", {0}},
      {"the first three", {0, 1, 2}},
      {"near the front", {1, 3}},
      {"the last", {9}},
      {"near the back", {6, 8}},
      {"both ends", {0, 1, 8, 9}},
      {"apart", {1, 4, 5, 8}},
      {"all but one", {0, 1, 2, 3, 4, 6, 7, 8, 9}},
      {"all", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const bool gravity : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(gravity);
      ParticleSimulation ps = Quiet();
      ps.main.gravityModifier = gravity ? 1.f : 0.f;
      ps.main.maxParticles = 20;
      std::vector<Particle> made(10);
      for (std::size_t i = 0; i < made.size(); ++i) {
        made[i].startSize = static_cast<float>(i);  // the particle's name
        made[i].startLifetime = 10.f;
        made[i].remainingLifetime = 5.f;
      }
      for (const int i : c.dying) made[static_cast<std::size_t>(i)].remainingLifetime = 0.01f;
      ps.SetParticles(made);
      // One more, so the store has room to spare past the live ones.
      EmitParams named;
      named.startLifetime = 5.f;
      named.startSize = 10.f;
      ps.Emit(named, 1);
      ps.Advance(0.1f);
      std::vector<float> want;
      for (std::size_t i = 0; i < made.size(); ++i)
        if (std::find(c.dying.begin(), c.dying.end(), static_cast<int>(i)) == c.dying.end())
          want.push_back(static_cast<float>(i));
      want.push_back(10.f);
      auto names = [&] {
        std::vector<float> got;
        for (const Particle& p : ps.Particles()) got.push_back(p.startSize);
        return got;
      };
      EXPECT_EQ(names(), want);
      ASSERT_EQ(ps.ParticleCount(), static_cast<int>(want.size()));
      std::vector<Particle> copied(made.size() + 1);
      ASSERT_EQ(ps.GetParticles(copied), ps.ParticleCount());
      for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(copied[i].startSize, want[i]);
      for (std::size_t i = 0; i + 1 < want.size(); ++i) EXPECT_FLOAT_EQ(ps.Particles()[i].remainingLifetime, 4.9f);

      // A change through the live span lands on the particle it was made to.
      ps.EditParticles()[0].startSize = -1.f;
      EXPECT_EQ(ps.Particles()[0].startSize, -1.f);
      ps.EditParticles()[0].remainingLifetime = 0.f;
      ps.Advance(0.1f);
      want.erase(want.begin());
      EXPECT_EQ(names(), want);
      // Then more: emitted after the survivors, up to the capacity and no further.
      const int room = 20 - static_cast<int>(want.size());
      for (int k = 0; k < 24; ++k) {
        named.startSize = 100.f + static_cast<float>(k);
        ps.Emit(named, 1);
        if (k < room) want.push_back(named.startSize.value());
      }
      EXPECT_EQ(names(), want);
    }
  }
}

TEST(ParticleSimulation, PrewarmSimulateAheadAndPlayStates) {
  ParticleSimulation ps = Quiet();
  ps.main.startLifetime = 2.f;
  ps.main.duration = 4.f;
  ps.emission.rateOverTime = 10.f;
  ps.main.prewarm = true;
  ps.Play();
  EXPECT_NEAR(ps.ParticleCount(), 20, 1);  // as if it had run a whole duration
  EXPECT_TRUE(ps.IsPlaying());

  ParticleSimulation ahead = Quiet();
  ahead.main.startLifetime = 2.f;
  ahead.emission.rateOverTime = 10.f;
  ahead.Simulate(1.f);
  EXPECT_NEAR(ahead.ParticleCount(), 10, 1);
  EXPECT_TRUE(ahead.IsPaused());
  Advance(ahead, 1.f);
  EXPECT_NEAR(ahead.ParticleCount(), 10, 1);  // paused: frozen
  ahead.Play();
  Advance(ahead, 0.5f);
  EXPECT_NEAR(ahead.ParticleCount(), 15, 1);

  // Stop lets particles live out; with clear they go at once.
  ahead.Stop();
  EXPECT_FALSE(ahead.IsEmitting());
  EXPECT_FALSE(ahead.IsStopped());
  const int before = ahead.ParticleCount();
  Advance(ahead, 0.8f);  // the oldest pass their two seconds
  EXPECT_LT(ahead.ParticleCount(), before);
  EXPECT_GT(ahead.ParticleCount(), 0);
  Advance(ahead, 2.f);
  EXPECT_TRUE(ahead.IsStopped());
  EXPECT_FALSE(ahead.IsAlive());
  ahead.Play();
  Advance(ahead, 0.5f);
  ahead.Stop(ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ahead.ParticleCount(), 0);

  // A one-shot system stops emitting at the end of its duration.
  ParticleSimulation once = Quiet();
  once.main.loop = false;
  once.main.duration = 1.f;
  once.emission.rateOverTime = 10.f;
  once.Play();
  Advance(once, 2.f);
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_NEAR(once.ParticleCount(), 10, 1);
  once.Clear();
  EXPECT_TRUE(once.IsStopped());
}

TEST(ParticleSimulation, SeedsRepeatAndStartValuesStayInRange) {
  auto make = [](std::uint32_t seed) {
    ParticleSimulation ps = Quiet();
    ps.randomSeed = seed;
    ps.shape.enabled = true;
    ps.main.startSize = MinMaxCurve(0.2f, 0.4f);
    ps.main.startSpeed = MinMaxCurve(1.f, 3.f);
    ps.main.startColor = MinMaxGradient(Color(0, 0, 0, 1), Color(1, 1, 1, 1));
    ps.Play();
    ps.Emit(50);
    return ps;
  };
  ParticleSimulation a = make(7), b = make(7), c = make(8);
  ASSERT_EQ(a.ParticleCount(), 50);
  bool differs = false, sizes_vary = false;
  for (int i = 0; i < 50; ++i) {
    const Particle& p = a.Particles()[i];
    EXPECT_EQ(p.position, b.Particles()[i].position);
    EXPECT_EQ(p.startSize, b.Particles()[i].startSize);
    differs = differs || !(p.position == c.Particles()[i].position);
    sizes_vary = sizes_vary || p.startSize != a.Particles()[0].startSize;
    EXPECT_GE(p.startSize, 0.2f);
    EXPECT_LE(p.startSize, 0.4f);
    const float speed = p.velocity.magnitude();
    EXPECT_GE(speed, 1.f - 1e-4f);
    EXPECT_LE(speed, 3.f + 1e-4f);
    EXPECT_LE(p.position.magnitude(), 1.f + 1e-4f);  // inside the unit sphere
    // Sphere particles leave along their direction from the centre.
    if (p.position.magnitude() > 1e-3f) {
      EXPECT_NEAR(Vec3::Dot(p.position.normalized(), p.velocity.normalized()), 1.f, 1e-3);
    }
  }
  EXPECT_TRUE(differs);
  EXPECT_TRUE(sizes_vary);
}

// A run started from one seed (the client's --seed) must repeat its auto-seeded particles too.
TEST(ParticleSimulation, AutoSeedsDrawnFromASetSeedRepeatTheRun) {
  auto run = [](std::optional<std::uint32_t> seed) {
    ParticleSimulation::DrawAutoSeedsFrom(seed);
    std::vector<Vec3> out;
    for (int system = 0; system < 3; ++system) {
      ParticleSimulation ps = Quiet();
      ps.useAutoRandomSeed = true;
      ps.shape.enabled = true;
      ps.Play();
      ps.Emit(4);
      for (const Particle& p : ps.Particles()) out.push_back(p.position);
    }
    ParticleSimulation::DrawAutoSeedsFrom(std::nullopt);
    return out;
  };
  const std::vector<Vec3> first = run(5), again = run(5), other = run(6), device = run(std::nullopt);
  ASSERT_EQ(first.size(), 12u);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_NE(first, device);
  // Each system draws its own seed from the sequence, not all the same one.
  EXPECT_FALSE(std::equal(first.begin(), first.begin() + 4, first.begin() + 4));
}

TEST(ParticleSimulation, ShapeSurfaceAndEmitAt) {
  ParticleSimulation ps = Quiet();
  ps.shape.enabled = true;
  ps.shape.radius = 0.02f;
  ps.shape.radiusThickness = 0.f;  // the surface
  ps.main.simulationSpace = ParticleSimulationSpace::World;
  ps.SetEmitterTransform(Matrix4x4::Translate({5, 5, 0}));
  ps.EmitAt({-3, 4, 0}, 20);
  ps.EmitAt({0, 0, 0}, 0);  // nothing
  ASSERT_EQ(ps.ParticleCount(), 20);
  for (const Particle& p : ps.Particles()) EXPECT_NEAR(Vec3::Distance(p.position, {-3, 4, 0}), 0.02f, 1e-5);

  ps.shape.shapeType = ParticleShape::Circle;
  ps.shape.radius = 2.f;
  ps.shape.radiusThickness = 1.f;
  ps.Clear();
  ps.Emit(40);
  for (const Particle& p : ps.Particles()) {
    EXPECT_EQ(p.position.z, 0.f);
    EXPECT_LE(Vec3::Distance(p.position, {5, 5, 0}), 2.f + 1e-4f);
  }
}

// A local system keeps particles in the emitter's space: a world point emitted at lands there
// whatever the emitter was set to before, the same matrix set twice included.
TEST(ParticleSimulation, EmitAtAWorldPointFollowsEveryEmitterSet) {
  ParticleSimulation ps = Quiet();
  ps.main.simulationSpace = ParticleSimulationSpace::Local;
  const Vec3 at{-3, 4, 0};
  const Matrix4x4 moves[] = {Matrix4x4{}, Matrix4x4::Translate({5, 5, 0}), Matrix4x4::Translate({5, 5, 0}),
                             Matrix4x4::Translate({-2, 1, 0}), Matrix4x4{}};
  for (std::size_t k = 0; k < std::size(moves); ++k) {
    SCOPED_TRACE(k);
    ps.SetEmitterTransform(moves[k]);
    ps.Clear();
    ps.EmitAt(at, 1);
    ASSERT_EQ(ps.ParticleCount(), 1);
    EXPECT_TRUE(ps.EmitterTransform() == moves[k]);
    // Held in the emitter's space, shown at the point.
    EXPECT_NEAR(Vec3::Distance(moves[k].MultiplyPoint3x4(ps.Particles()[0].position), at), 0.f, 1e-5f);
    EXPECT_NEAR(Vec3::Distance(ps.WorldPosition(ps.Particles()[0]), at), 0.f, 1e-5f);
  }
}

TEST(ParticleSimulation, WorldParticlesStayWhenTheEmitterMovesLocalOnesFollow) {
  for (auto space : {ParticleSimulationSpace::World, ParticleSimulationSpace::Local}) {
    ParticleSimulation ps = Quiet();
    ps.main.simulationSpace = space;
    ps.SetEmitterTransform(Matrix4x4::Translate({1, 0, 0}));
    ps.Emit(1);
    ps.SetEmitterTransform(Matrix4x4::Translate({4, 0, 0}));
    ps.Advance(0.1f);
    const float x = ps.WorldPosition(ps.Particles()[0]).x;
    EXPECT_NEAR(x, space == ParticleSimulationSpace::World ? 1.f : 4.f, 1e-5);
  }
}

TEST(ParticleSimulation, GravityOrbitalAndRadialMotion) {
  ParticleSimulation g = Quiet();
  g.main.gravityModifier = 1.f;
  g.Emit(1);
  Advance(g, 1.f, 0.001f);
  EXPECT_NEAR(g.Particles()[0].velocity.y, -9.81f, 1e-2);
  EXPECT_NEAR(g.Particles()[0].position.y, -4.905f, 2e-2);

  struct Case {
    float orbital_z, radial;
    Vec3 expected;
  };
  const float half_pi = 1.5707963f;
  const Case cases[] = {
      {half_pi, 0.f, {0, 1, 0}},          // a quarter turn counter-clockwise in one second
      {-half_pi, 0.f, {0, -1, 0}},
      {0.f, -0.5f, {0.5f, 0, 0}},         // pulled half way in
      {0.f, 1.f, {2, 0, 0}},
      {half_pi, -0.5f, {0, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.orbital_z << " " << c.radial);
    ParticleSimulation ps = Quiet();
    ps.velocityOverLifetime.enabled = true;
    ps.velocityOverLifetime.orbitalZ = c.orbital_z;
    ps.velocityOverLifetime.radial = c.radial;
    EmitParams at;
    at.position = Vec3(1, 0, 0);
    ps.Emit(at, 1);
    Advance(ps, 1.f, 0.001f);
    const Vec3 p = ps.Particles()[0].position;
    EXPECT_NEAR(p.x, c.expected.x, 2e-2);
    EXPECT_NEAR(p.y, c.expected.y, 2e-2);
  }

  // Linear velocity over lifetime adds to the particle's own.
  ParticleSimulation lin = Quiet();
  lin.velocityOverLifetime.enabled = true;
  lin.velocityOverLifetime.x = 2.f;
  lin.Emit(1);
  Advance(lin, 1.f, 0.01f);
  EXPECT_NEAR(lin.Particles()[0].position.x, 2.f, 1e-3);
  EXPECT_EQ(lin.Particles()[0].velocity, Vec3());
}

// Drag slows a particle's own velocity by its fraction each second, alone and beside the other
// motions; without it velocities stay as they were.
TEST(ParticleSimulation, DragSlowsParticlesToAStop) {
  struct Case {
    float drag;
    bool falls, noisy;
    float speed_after;  // of a particle started at 4 units a second, after 0.5 s in steps of 0.1 s
  };
  // 4 * (1 - 3 * 0.1)^5 = 0.672; a drag of 20 stops it in the first step.
  for (const Case c : {Case{0, false, false, 4}, Case{3, false, false, 0.67228f}, Case{20, false, false, 0},
                       Case{3, false, true, 0.67228f}}) {
    SCOPED_TRACE(testing::Message() << c.drag << " " << c.noisy);
    ParticleSimulation ps = Quiet();
    ps.main.drag = c.drag;
    ps.noise.enabled = c.noisy;
    EmitParams at;
    at.velocity = Vec3(4, 0, 0);
    ps.Emit(at, 1);
    Advance(ps, 0.5f, 0.1f);
    EXPECT_NEAR(ps.Particles()[0].velocity.magnitude(), c.speed_after, 1e-4);
  }
  // Under gravity the drag holds the fall back: slower than a free fall's 4.9 units in a second.
  ParticleSimulation fall = Quiet();
  fall.main.gravityModifier = 1.f;
  fall.main.drag = 2.f;
  fall.Emit(1);
  Advance(fall, 1.f, 0.01f);
  EXPECT_LT(fall.Particles()[0].velocity.y, 0.f);
  EXPECT_GT(fall.Particles()[0].position.y, -4.f);
}

TEST(ParticleSimulation, AFallIsTheSameAtAnyFrameRate) {
  // One second of gravity from rest, at frame rates from a stutter to a fast display: explicitly
  // emitted at the start, or burst out between two frames and caught up to its moment of birth.
  struct Case {
    const char* what;
    float burst_at;  // < 0: explicit emit at the start
    float fall;      // 0.5 g t^2 over the time since birth
  };
  const Case cases[] = {{"emitted at the start", -1.f, 0.5f * 9.81f},
                        {"burst 0.05 s in", 0.05f, 0.5f * 9.81f * 0.95f * 0.95f}};
  for (const Case& c : cases) {
    for (float fps : {10.f, 30.f, 60.f, 240.f}) {
      SCOPED_TRACE(testing::Message() << c.what << " at " << fps << " fps");
      ParticleSimulation ps = Quiet();
      ps.main.gravityModifier = 1.f;
      if (c.burst_at < 0.f) {
        ps.Emit(1);
      } else {
        ps.emission.bursts.push_back({c.burst_at, 1.f});
        ps.Play();
      }
      Advance(ps, 1.f, 1.f / fps);
      ASSERT_EQ(ps.ParticleCount(), 1);
      const Particle& p = ps.Particles()[0];
      EXPECT_NEAR(p.position.y, -c.fall, 1e-3f);
      EXPECT_NEAR(p.velocity.y, -9.81f * (c.burst_at < 0.f ? 1.f : 0.95f), 1e-3f);
    }
  }
}

TEST(ParticleSimulation, RateEmitsAtTheSameMomentsAtAnyFrameRate) {
  // 19.5 particles a second: the k-th is born at (k + 1) / 19.5 s whatever the frame length, so
  // after one second its age (and its distance at unit speed) is the same at every frame rate.
  for (float fps : {10.f, 30.f, 60.f, 240.f}) {
    SCOPED_TRACE(testing::Message() << fps << " fps");
    ParticleSimulation ps = Quiet();
    ps.emission.rateOverTime = 19.5f;
    ps.main.startSpeed = 1.f;  // straight up: the shape is off
    ps.Play();
    Advance(ps, 1.f, 1.f / fps);
    ASSERT_EQ(ps.ParticleCount(), 19);
    for (int k = 0; k < 19; ++k) {
      const Particle& p = ps.Particles()[static_cast<std::size_t>(k)];
      const float age = 1.f - (k + 1) / 19.5f;
      EXPECT_NEAR(p.startLifetime - p.remainingLifetime, age, 1e-3f) << "particle " << k;
      EXPECT_NEAR(p.position.y, age, 1e-3f) << "particle " << k;
    }
  }
}

TEST(ParticleSimulation, ColourSizeAndAlphaOverLifetime) {
  ParticleSimulation ps = Quiet();
  ps.main.startLifetime = 2.f;
  ps.main.startColor = Color(1, 0.5f, 1, 1);
  ps.main.startSize = 0.5f;
  ps.colorOverLifetime.enabled = true;
  ps.colorOverLifetime.color = Gradient({{Color::white(), 0.f}}, {{0.f, 0.f}, {1.f, 0.25f}, {0.f, 1.f}});
  ps.sizeOverLifetime.enabled = true;
  ps.sizeOverLifetime.size = MinMaxCurve(1.f, AnimationCurve::Piecewise({{0.f, 0.65f}, {0.4f, 1.f}, {1.f, 1.25f}}));
  ps.Emit(1);
  struct Case {
    float run, alpha, size;
  };
  const Case cases[] = {{0.f, 0.f, 0.325f}, {0.5f, 1.f, 0.5f * (0.65f + 0.35f * 0.625f)},
                        {0.8f, 1.f - 0.15f / 0.75f, 0.5f}, {1.f, 1.f - 0.25f / 0.75f, 0.5f * (1.f + 0.25f / 6.f)}};
  float now = 0.f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    Advance(ps, c.run - now, 0.1f);
    now = c.run;
    const Particle& p = ps.Particles()[0];
    const Color col = ps.CurrentColor(p);
    EXPECT_NEAR(col.a, c.alpha, 1e-3);
    EXPECT_NEAR(col.g, 0.5f, 1e-5);
    EXPECT_NEAR(ps.CurrentSize(p), c.size, 1e-3);
  }
}

TEST(ParticleSimulation, NoiseBendsPathsRepeatably) {
  auto run = [](bool with_noise) {
    ParticleSimulation ps = Quiet();
    ps.noise.enabled = with_noise;
    ps.noise.strength = 2.f;
    ps.noise.frequency = 1.3f;
    EmitParams at;
    at.position = Vec3(0.37f, 0.61f, 0);
    at.velocity = Vec3(1, 0, 0);
    ps.Emit(at, 1);
    Advance(ps, 1.f, 0.02f);
    return ps.Particles()[0].position;
  };
  const Vec3 straight = run(false), bent = run(true);
  EXPECT_NEAR(straight.y, 0.61f, 1e-5);
  EXPECT_GT(Vec3::Distance(straight, bent), 1e-3f);
  EXPECT_EQ(bent, run(true));
}

TEST(ParticleSimulation, CopySettingsTakesModulesNotParticles) {
  ParticleSimulation tmpl = Quiet();
  tmpl.main.maxParticles = 3000;
  tmpl.main.startColor = Color(0, 1, 0, 1);
  tmpl.emission.bursts.push_back({0.f, 12.f});
  tmpl.velocityOverLifetime.enabled = true;
  tmpl.Emit(4);
  ParticleSimulation copy;
  copy.CopySettingsFrom(tmpl);
  EXPECT_EQ(copy.ParticleCount(), 0);
  EXPECT_EQ(copy.main.maxParticles, 3000);
  EXPECT_EQ(copy.emission.BurstCount(), 1);
  EXPECT_TRUE(copy.velocityOverLifetime.enabled);
  EXPECT_FALSE(copy.IsPlaying());
  copy.Play();
  copy.Advance(0.01f);
  EXPECT_EQ(copy.ParticleCount(), 12);
  EXPECT_EQ(copy.Particles()[0].startColor, Color(0, 1, 0, 1));
}

// A system's large particle array is kept when it ends and taken by the next system that grows
// as far, whose particles are those fresh storage would have held; small arrays, and large ones
// past the cap, are freed as before.
TEST(ParticleArrays, ALargeArrayGoesToTheNextSystemThatGrowsAsFar) {
  using Held = render_detail::LargeArrays<Particle>;
  Held::Drop();
  auto emit = [](ParticleSimulation& ps) {
    ps.shape.enabled = true;  // every particle somewhere of its own
    ps.main.maxParticles = 5000;
    ps.Play();  // seeded from randomSeed
    ps.Emit(3000);
  };
  std::vector<Particle> want;
  const Particle* block = nullptr;
  {
    ParticleSimulation first = Quiet();
    emit(first);
    want.assign(first.Particles().begin(), first.Particles().end());
    block = first.Particles().data();
    // Growing past 64 KB kept the blocks it left (1024 and 2048 particles).
    EXPECT_EQ(Held::HeldCount(), 2u);
  }
  EXPECT_EQ(Held::HeldCount(), 3u);
  {
    ParticleSimulation second = Quiet();
    emit(second);
    EXPECT_EQ(second.Particles().data(), block);
    ASSERT_EQ(second.Particles().size(), want.size());
    EXPECT_EQ(std::memcmp(second.Particles().data(), want.data(), want.size() * sizeof(Particle)), 0);
    // It took each block it grew into and gave back each it left: the same three are held.
    EXPECT_EQ(Held::HeldCount(), 2u);
  }
  EXPECT_EQ(Held::HeldCount(), 3u);

  Held::Drop();
  std::vector<Particle> small(16);
  Held::Give(std::move(small));
  EXPECT_EQ(Held::HeldCount(), 0u);
  for (std::size_t i = 0; i < Held::kMaxHeld + 3; ++i) {
    std::vector<Particle> large;
    large.reserve(2048);
    Held::Give(std::move(large));
    EXPECT_TRUE(large.empty() && large.capacity() == 0);
  }
  EXPECT_EQ(Held::HeldCount(), std::min(Held::kMaxHeld, Held::kMaxBytes / (2048 * sizeof(Particle))));
  EXPECT_LE(Held::HeldBytes(), Held::kMaxBytes);
  // The smallest that fits is taken, empty; none that fits gives none.
  EXPECT_EQ(Held::Take(1u << 20).capacity(), 0u);
  const std::vector<Particle> taken = Held::Take(1500);
  EXPECT_TRUE(taken.empty() && taken.capacity() == 2048);
  Held::Drop();
  EXPECT_EQ(Held::HeldBytes(), 0u);
}

// Explicit emits on a system component go where its object is now, even before the frame's own
// update caught up with the transform (just created, or moved earlier in the same frame).
TEST(ParticleSystemComponent, EmitsUseTheObjectsCurrentPlace) {
  struct Case {
    const char* what;
    ParticleSimulationSpace space;
    bool at_point;  // EmitAt a world point 5 above the object, else Emit at the emitter
  };
  const Case cases[] = {
      {"world space, at the emitter", ParticleSimulationSpace::World, false},
      {"world space, at a point", ParticleSimulationSpace::World, true},
      {"local space, at the emitter", ParticleSimulationSpace::Local, false},
      {"local space, at a point", ParticleSimulationSpace::Local, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* go = GameObject::Create("Sparks");
    go->transform()->setPosition({10, 0, 0});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.startSpeed = 0.f;
    ps->main.startLifetime = 100.f;
    ps->main.simulationSpace = c.space;
    ps->emission.rateOverTime = 0.f;
    ps->shape.enabled = false;
    const float dy = c.at_point ? 5.f : 0.f;
    auto emit = [&](float x) {
      if (c.at_point)
        ps->EmitAt({x, dy, 0}, 1);
      else
        ps->Emit(1);
    };
    emit(10);  // right after creation
    ps->LateUpdate();
    ASSERT_EQ(ps->ParticleCount(), 1);
    Vec3 first = ps->WorldPosition(ps->Particles()[0]);
    EXPECT_NEAR(first.x, 10.f, 1e-4f);
    EXPECT_NEAR(first.y, dy, 1e-4f);

    go->transform()->setPosition({20, 0, 0});
    emit(20);  // moved this frame, before the system's LateUpdate
    ps->LateUpdate();
    ASSERT_EQ(ps->ParticleCount(), 2);
    Vec3 second = ps->WorldPosition(ps->Particles()[1]);
    EXPECT_NEAR(second.x, 20.f, 1e-4f);
    EXPECT_NEAR(second.y, dy, 1e-4f);
    Engine::Reset();
  }
}

// What a recording drew as quads, squares written out as the quads they stand for.
std::vector<BatchVertex> DrawnQuads(const DrawRecorder& rec) {
  std::vector<BatchVertex> out(rec.Vertices().begin(), rec.Vertices().end());
  for (const Square& s : rec.SquareList()) {
    out.resize(out.size() + 4);
    SquareQuad(s, out.data() + out.size() - 4);
  }
  return out;
}

// A 64 x 64 screen filmed by a camera that sees all of it.
Camera* SmallCamera() {
  Input::SetScreenSize(64, 64);
  GameObject* cam_go = GameObject::Create("Camera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* camera = cam_go->AddComponent<Camera>();
  camera->orthographicSize = 32;
  return camera;
}

// A pass reads each particle once, for its bounds, and draws what it worked out then; whatever
// changed the particles or the emitter after the bounds were taken is drawn as it is now.
TEST(ParticleSystemComponent, DrawnQuadsHaveEachParticlesCurrentSizeAndPlace) {
  Camera* camera = SmallCamera();
  auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.startSpeed = 0.f;
  ps->main.startLifetime = 1.f;
  ps->main.startSize = 2.f;
  ps->emission.rateOverTime = 0.f;
  ps->shape.enabled = false;
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size = MinMaxCurve(1.f, AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f));
  DrawRecorder rec;
  auto expect_sizes = [&] {
    const auto particles = ps->Particles();
    const auto verts = DrawnQuads(rec);
    ASSERT_EQ(verts.size(), 4 * particles.size());
    for (std::size_t i = 0; i < particles.size(); ++i) {
      SCOPED_TRACE(i);
      const BatchVertex& from = verts[4 * i];
      const BatchVertex& to = verts[4 * i + 2];
      EXPECT_NEAR(std::hypot(to.x - from.x, to.y - from.y), ps->CurrentSize(particles[i]) * std::sqrt(2.f), 1e-4f);
      const Vec3 at = ps->WorldPosition(particles[i]);
      EXPECT_NEAR(0.5f * (from.x + to.x), at.x, 1e-4f);
      EXPECT_NEAR(0.5f * (from.y + to.y), at.y, 1e-4f);
    }
  };
  ps->Emit(3);
  ps->Advance(0.25f);
  rec.RecordCamera(*camera);
  expect_sizes();

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"more particles", [&] { ps->Emit(2); }},
      {"older particles", [&] { ps->Advance(0.25f); }},
      {"replaced particles", [&] {
         std::vector<Particle> kept(ps->Particles().begin(), ps->Particles().begin() + 1);
         ps->SetParticles(kept);
       }},
      {"the emitter moved", [&] { ps->SetEmitterTransform(Matrix4x4::Translate({3.f, -2.f, 0.f})); }},
  };
  // Bounds taken, then the particles change before a submission of the system alone.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    (void)ps->WorldBounds();
    step.change();
    rec.Begin(*camera, camera->ViewBounds());
    ps->Submit(rec);
    rec.Finish();
    expect_sizes();
  }
  // The size curve changed between passes: the next pass draws the new sizes.
  ps->sizeOverLifetime.size = MinMaxCurve(0.5f);
  rec.RecordCamera(*camera);
  expect_sizes();
  Engine::Reset();
}

Gradient FixedFade(const Color& c) {
  Gradient g({{c, 0.f}, {c, 0.5f}}, {{1.f, 0.f}, {0.6f, 0.5f}, {0.1f, 1.f}});
  g.mode = GradientMode::Fixed;
  return g;
}

// However the lifetime modules are set (off, the same for every particle, or varying), each drawn
// quad has its particle's own colour and size.
TEST(ParticleSystemComponent, DrawnQuadsFollowTheLifetimeModulesInEveryMode) {
  Camera* camera = SmallCamera();
  const Color amber(1.f, 0.6f, 0.2f, 0.7f);
  AnimationCurve flat = AnimationCurve::Constant(0.f, 1.f, 0.8f);
  struct Case {
    const char* what;
    bool size_on;
    MinMaxCurve size;
    bool color_on;
    MinMaxGradient color;
  };
  const Case cases[] = {
      {"both off", false, MinMaxCurve(3.f), false, MinMaxGradient(Color(0, 0, 0, 0))},
      {"constants", true, MinMaxCurve(0.8f), true, MinMaxGradient(amber)},
      {"flat curve, one-colour gradient", true, MinMaxCurve(1.5f, flat), true, MinMaxGradient(Gradient::TwoColors(amber, amber))},
      {"random between constants", true, MinMaxCurve(0.5f, 1.5f), true, MinMaxGradient(amber, Color::white())},
      {"varying over life", true, MinMaxCurve(1.f, AnimationCurve::Linear(0.f, 1.f, 1.f, 0.2f)), true,
       MinMaxGradient(Gradient::TwoColors(amber, Color(0.f, 0.f, 1.f, 0.1f)))},
      {"two flat curves", true, MinMaxCurve(1.f, flat, AnimationCurve::Constant(0.f, 1.f, 0.4f)), true,
       MinMaxGradient(Gradient::TwoColors(amber, amber), Gradient::TwoColors(Color::white(), Color::white()))},
      {"a spark's fade", false, MinMaxCurve(1.f), true,
       MinMaxGradient(Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, {{1.f, 0.f}, {0.f, 1.f}}))},
      {"a mote's fade and shrink", true, MinMaxCurve(1.f, AnimationCurve({{0.f, 1.f}, {1.f, 0.35f}})), true,
       MinMaxGradient(Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, {{1.f, 0.f}, {1.f, 0.6f}, {0.f, 1.f}}))},
      {"a stepped curve, a fixed fade of one colour", true,
       MinMaxCurve(2.f, AnimationCurve{{0.f, 1.f, 0.f, std::numeric_limits<float>::infinity()}, {1.f, 0.5f, 0.f, 0.f}}), true,
       MinMaxGradient(FixedFade(amber))},
      {"keys inside the life", true, MinMaxCurve(1.f, AnimationCurve({{0.f, 1.f}, {0.3f, 0.4f}, {1.f, 0.9f}})), true,
       MinMaxGradient(Gradient({{amber, 0.1f}, {Color::cyan(), 0.6f}}, {{0.9f, 0.2f}, {0.3f, 0.8f}}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    ps->useAutoRandomSeed = false;
    ps->randomSeed = 77;
    ps->main.playOnAwake = false;
    ps->main.startSpeed = 0.f;
    ps->main.startLifetime = MinMaxCurve(1.f, 3.f);
    ps->main.startSize = MinMaxCurve(1.f, 2.f);
    ps->main.startColor = MinMaxGradient(Color(1, 1, 1, 1), Color(0.2f, 0.4f, 0.6f, 0.5f));
    ps->emission.rateOverTime = 0.f;
    ps->shape.radius = 10.f;
    ps->sizeOverLifetime.enabled = c.size_on;
    ps->sizeOverLifetime.size = c.size;
    ps->colorOverLifetime.enabled = c.color_on;
    ps->colorOverLifetime.color = c.color;
    // Enough particles that a pass works through them in more than one block, the alike burst
    // below falling across the first block's end.
    ps->Emit(126);
    // A burst of alike particles (one age, one start) beside them: drawn with the looks the
    // particle before them had.
    EmitParams alike;
    alike.startLifetime = 2.f;
    alike.startSize = 1.5f;
    alike.startColor = amber;
    ps->Emit(alike, 4);
    ps->Advance(0.5f);
    DrawRecorder rec;
    rec.RecordCamera(*camera);
    const auto particles = ps->Particles();
    const auto verts = DrawnQuads(rec);
    ASSERT_EQ(verts.size(), 4 * particles.size());
    EXPECT_EQ(rec.SquareList().size(), particles.size()) << "upright particles go as squares";
    // Submitted as quads, the same particles give the same vertices to the bit.
    ParticleSystem::SetDrawAsSquares(false);
    DrawRecorder as_quads;
    as_quads.RecordCamera(*camera);
    ParticleSystem::SetDrawAsSquares(true);
    EXPECT_TRUE(as_quads.SquareList().empty());
    ASSERT_EQ(as_quads.Vertices().size(), verts.size());
    EXPECT_EQ(std::memcmp(as_quads.Vertices().data(), verts.data(), verts.size() * sizeof(BatchVertex)), 0);
    for (std::size_t i = 0; i < particles.size(); ++i) {
      SCOPED_TRACE(i);
      const Color32 want = render_detail::QuantiseColor(ps->CurrentColor(particles[i]));
      for (int k = 0; k < 4; ++k) EXPECT_TRUE(verts[4 * i + k].color == want) << k;
      const BatchVertex& from = verts[4 * i];
      const BatchVertex& to = verts[4 * i + 2];
      EXPECT_NEAR(std::hypot(to.x - from.x, to.y - from.y), ps->CurrentSize(particles[i]) * std::sqrt(2.f), 1e-4f);
    }
    DestroyImmediate(ps->gameObject());
  }
  Engine::Reset();
}

// The squares and bounds a pass works out several particles at a time are, to the bit, what each
// particle's own looks and place give, over lifetimes and places at the edges: no lifetime, one
// not a number or infinite, more left than given, none left, a place not a number or a negative
// zero; over more particles than a block, and a last run shorter than the width taken at once.
TEST(ParticleSystemComponent, DrawnSquaresAndBoundsAreEachParticlesToTheBit) {
  Camera* camera = SmallCamera();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Life {
    float start, left;
  };
  const Life lives[] = {{1.f, 0.25f}, {0.f, 0.5f}, {-1.f, 0.5f}, {kNaN, 0.5f}, {1.f, 2.f},
                        {1.f, -0.5f}, {1.f, kNaN}, {kInf, 3.f},  {2.f, 2.f},  {3.f, 0.7f}};
  auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.maxParticles = 1000;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size = MinMaxCurve(1.5f, AnimationCurve::Linear(0.f, 1.f, 1.f, 0.2f));
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color =
      MinMaxGradient(Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, {{1.f, 0.f}, {1.f, 0.6f}, {0.f, 1.f}}));
  for (int count : {131, 7}) {
    SCOPED_TRACE(count);
    std::vector<Particle> made(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      Particle& p = made[static_cast<std::size_t>(i)];
      const Life& life = lives[static_cast<std::size_t>(i) % std::size(lives)];
      p.startLifetime = life.start;
      p.remainingLifetime = life.left;
      p.position = {static_cast<float>(i % 13) - 6.f, 5.f - static_cast<float>(i % 7), static_cast<float>(i % 3)};
      p.velocity = {kNaN, kNaN, kNaN};  // read beside the place, never part of it
      p.startSize = 0.5f + 0.01f * static_cast<float>(i);
      p.startColor = Color(1.f, 0.5f, 0.25f, 0.8f);
      p.rotation = i % 2 ? -0.f : 0.f;  // a negative zero does not turn a particle
    }
    made[3].position.x = kNaN;
    made[4].position = {-0.f, -0.f, -0.f};
    ps->SetParticles(made);

    const Bounds b = ps->WorldBounds();
    Vec3 lo = ps->transform()->position(), hi = lo;
    float biggest = 0.f;
    for (const Particle& p : ps->Particles()) {
      lo = {std::min(lo.x, p.position.x), std::min(lo.y, p.position.y), std::min(lo.z, p.position.z)};
      hi = {std::max(hi.x, p.position.x), std::max(hi.y, p.position.y), std::max(hi.z, p.position.z)};
      biggest = std::max(biggest, ps->CurrentSize(p));
    }
    Bounds want = Bounds::FromMinMax(lo, hi);
    want.extents += Vec3(0.7072f * biggest, 0.7072f * biggest, 0.f);
    EXPECT_EQ(std::memcmp(&b, &want, sizeof(Bounds)), 0);

    DrawRecorder rec;
    rec.RecordCamera(*camera);
    const auto squares = rec.SquareList();
    ASSERT_EQ(squares.size(), made.size()) << "upright particles go as squares";
    for (std::size_t i = 0; i < squares.size(); ++i) {
      SCOPED_TRACE(i);
      const Particle& p = ps->Particles()[i];
      Square want_square;
      want_square.x = p.position.x;
      want_square.y = p.position.y;
      want_square.z = p.position.z;
      want_square.half = 0.5f * ps->CurrentSize(p);
      want_square.color = render_detail::QuantiseColor(ps->CurrentColor(p));
      EXPECT_EQ(std::memcmp(&squares[i], &want_square, sizeof(Square)), 0);
    }
  }
  // One particle turned, however small its turn or wherever it sits: the system goes as quads.
  for (const float turn : {kNaN, -1e-30f}) {
    std::vector<Particle> made(ps->Particles().begin(), ps->Particles().end());
    made.back().rotation = turn;
    ps->SetParticles(made);
    DrawRecorder rec;
    rec.RecordCamera(*camera);
    EXPECT_TRUE(rec.SquareList().empty());
    EXPECT_EQ(rec.Vertices().size(), 4 * made.size());
  }
  Engine::Reset();
}

TEST(MinMaxCurve, EvaluatesEveryMode) {
  EXPECT_EQ(MinMaxCurve(3.f).Evaluate(0.7f, 0.1f), 3.f);
  EXPECT_EQ(MinMaxCurve(2.f, 4.f).Evaluate(0.f, 0.25f), 2.5f);
  EXPECT_EQ(MinMaxCurve(2.f, AnimationCurve::Linear(0, 0, 1, 1)).Evaluate(0.5f), 1.f);
  EXPECT_EQ(MinMaxCurve(1.f, AnimationCurve::Constant(0, 1, 1), AnimationCurve::Constant(0, 1, 3)).Evaluate(0.f, 0.5f), 2.f);
  MinMaxCurve scaled(2.f, 4.f);
  scaled.multiplier = 0.5f;
  EXPECT_EQ(scaled.Evaluate(0.f, 1.f), 2.f);
  EXPECT_EQ(scaled.MaxValue(), 2.f);
  EXPECT_EQ(MinMaxGradient(Color(0, 0, 0, 0), Color(1, 1, 1, 1)).Evaluate(0.f, 0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
}

}  // namespace
}  // namespace orv
