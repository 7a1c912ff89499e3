#include "game/state/save_scheduler.h"

#include <map>

#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/clock.h"
#include "engine/platform/prefs.h"
#include "game/core/perf_probe.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

struct SchedulerState {
  bool dirty = false;
  double due = -1;
  std::function<double()> clock;
  std::map<int, SaveScheduler::Writer> writers;
  Ref<SaveScheduler::Runner> runner;
};

SchedulerState& S() {
  static SchedulerState s;
  return s;
}

// The real clock, not the unscaled one: that is clamped per frame, so slow frames would stretch the
// save window to several times its length.
double Now() { return S().clock ? S().clock() : Time::realtimeSinceStartupAsDouble(); }

}  // namespace

void SaveScheduler::RegisterWriter(int slot, Writer writer) {
  if (slot <= kMetricsWriter || !writer) return;  // the first two are built in
  S().writers[slot] = std::move(writer);
}

void SaveScheduler::UnregisterWriter(int slot) { S().writers.erase(slot); }

void SaveScheduler::Attach(std::function<double()> unscaled_now) { S().clock = std::move(unscaled_now); }

void SaveScheduler::Detach() { S().clock = nullptr; }

bool SaveScheduler::InPlayMode() { return static_cast<bool>(S().clock) || Application::isPlaying; }

bool SaveScheduler::IsDirty() { return S().dirty; }

double SaveScheduler::DueTime() { return S().due; }

void SaveScheduler::MarkDirty() {
  auto& s = S();
  s.dirty = true;
  if (!InPlayMode()) {
    Flush();
    return;
  }
  // Later marks never push the write further away.
  if (s.due < 0) s.due = Now() + Interval;
  if (EnsureRunner)
    EnsureRunner();
  else if (Application::isPlaying)
    Runner::Ensure();
}

void SaveScheduler::Tick() {
  auto& s = S();
  if (s.dirty && s.due >= 0 && Now() >= s.due) Flush();
}

void SaveScheduler::Flush() {
  auto& s = S();
  if (!s.dirty) return;
  s.dirty = false;
  s.due = -1;
  const double start = clock::MonotonicSeconds();
  bool wrote = false;
  // Every writer is called, also after an earlier one wrote.
  wrote = PlayerData::WritePendingToPrefs() || wrote;
  wrote = Metrics::WritePendingToPrefs() || wrote;
  // A writer may register or unregister writers; iterate over a copy.
  const auto writers = s.writers;
  for (const auto& [slot, writer] : writers) wrote = writer() || wrote;
  if (wrote) {
    Prefs().Save();
    PerfProbe::MarkFrame("save");
  }
  PerfProbe::LastFlushMs = static_cast<float>((clock::MonotonicSeconds() - start) * 1000.0);
  ++PerfProbe::FlushCount;
}

void SaveScheduler::Discard() {
  S().dirty = false;
  S().due = -1;
}

void SaveScheduler::Runner::Ensure() {
  auto& s = S();
  if (s.runner.get()) return;
  GameObject* go = GameObject::Create(kObjectName);
  DontDestroyOnLoad(go);
  Runner* runner = go->AddComponent<Runner>();
  s.runner = runner;
  runner->scene_changed_ =
      SceneManager::activeSceneChanged.Connect(runner, [](Scene*, Scene*) { SaveScheduler::OnActiveSceneChanged(); });
}

SaveScheduler::Runner* SaveScheduler::Runner::Instance() { return S().runner.get(); }

void SaveScheduler::Runner::OnDestroy() {
  auto& s = S();
  if (s.runner.get() != this) return;
  s.runner = nullptr;
  scene_changed_.Disconnect();
  OnRunnerDestroyed();
}

}  // namespace orv
