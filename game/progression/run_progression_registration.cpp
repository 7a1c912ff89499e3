// What the progression installs at start for the run driver: the prestige tuning and the quests
// loaded with the run's content and set at every build, the quests stepped with the run, and the
// run's rebuild at the end of a prestige or a travel.
#include <memory>
#include <string>

#include "game/progression/prestige_catalogue.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/progression/quests/quest_config.h"
#include "game/progression/quests/quest_tracker.h"
#include "game/seams/progression_hooks.h"

namespace orv::progression {
namespace {

struct RunTuning final : RunProgressionConfig {
  std::shared_ptr<const PrestigeConfig> prestige;
  std::shared_ptr<const QuestConfig> quests;
};

const RunTuning* TuningOf(const RunProgressionConfig* config) { return dynamic_cast<const RunTuning*>(config); }

HookHandles Install() {
  HookHandles h;
  RunProgression::Handlers& run = RunProgression::Installed;
  h += run.load.Install([](const std::string& assets_dir) -> std::shared_ptr<const RunProgressionConfig> {
    auto tuning = std::make_shared<RunTuning>();
    tuning->prestige = ShippedPrestigeConfig(assets_dir);
    tuning->quests = LoadQuestConfig(assets_dir);
    return tuning;
  });
  h += run.attach.Install([](std::function<void()> rebuild) {
    PrestigeUpgrades::Install();
    return PrestigeSystem::Installed.rebuild_run.Install(std::move(rebuild));
  });
  h += run.configure.Install([](const RunProgressionConfig* config) {
    const RunTuning* t = TuningOf(config);
    PrestigeSystem::Config = t ? t->prestige.get() : nullptr;
  });
  h += run.planet_built.Install([](const RunProgressionConfig* config, run::MiningGrid* grid) {
    const RunTuning* t = TuningOf(config);
    QuestTracker::Init(t ? t->quests : nullptr);
    QuestTracker::OnPlanetBuilt(grid);
  });
  h += run.planet_completed.Install([] { QuestTracker::OnPlanetCompleted(); });
  h += run.tick.Install([](float dt) { QuestTracker::Tick(dt); });
  h += run.resume_quests.Install([] { QuestTracker::Suspended = false; });
  return h;
}

const HookHandles kRunProgression = Install();

}  // namespace
}  // namespace orv::progression
