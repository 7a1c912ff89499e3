// The sound service's per-frame cost in a busy run: every weapon kind firing and hitting, dozens of
// block breaks and the sustained loops asked for each frame, then the service's own frame pass.
// Silent audio, so this is the bookkeeping alone (what the limits save the mixer is not counted).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/core.h"
#include "game/shell/audio_controller.h"

namespace orv {
namespace {

struct Busy {
  Busy() {
    Engine::Reset();
    AudioSettings silent;
    silent.open_device = false;
    AudioSystem::Init(silent);
    audio = GameObject::Create("Audio")->AddComponent<AudioController>();
    audio->Config = std::make_shared<const AudioConfig>(AudioConfig::Shipped());
    driver.RunFrames(1);
  }
  ~Busy() {
    Engine::Reset();
    AudioSystem::Shutdown();
  }
  AudioController* audio = nullptr;
  FixedStepDriver driver{1.0 / 60.0};
};

void BM_BusyRunFrame(benchmark::State& state) {
  Busy b;
  const int breaks = static_cast<int>(state.range(0));
  const BlockKind kinds[] = {BlockKind::Normal, BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold,
                             BlockKind::Exotic};
  for (auto _ : state) {
    for (AttackKind k : kAllAttackKinds) {
      b.audio->PlayWeaponFire(k);
      b.audio->PlayWeaponImpact(k);
      b.audio->SetWeaponLoop(k, true);
    }
    for (int i = 0; i < breaks; ++i) b.audio->PlayBlockBreak(kinds[i % 5]);
    b.driver.RunFrames(1);
  }
  state.counters["one_shots_alive"] = b.audio->GameplayAudioSource()->PlayingOneShots();
}
BENCHMARK(BM_BusyRunFrame)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

// The service's pass alone on an idle frame (click detection, loop keep-alive, expiry).
void BM_IdleFrame(benchmark::State& state) {
  Busy b;
  for (auto _ : state) b.driver.RunFrames(1);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
