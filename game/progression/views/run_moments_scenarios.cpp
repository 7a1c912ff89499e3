// The run's big moments in turn on the frame-budget case: a clear, a travel, a prestige and a
// travel back, for a profile of the client that sees their frames.
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/core/perf_probe.h"
#include "game/core/scenario.h"
#include "game/progression/prestige_system.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/run_scenarios.h"

namespace orv {

namespace {

// Every kPeriod frames the next of the run's big moments, in turn: the planet cleared at once
// (its completion and the next planet's build), a travel to galaxy 2, a prestige there and a
// travel back to galaxy 1 (each a reset, a save and a rebuild). kGiveBack frames after each reset
// the player owns the ten kinds again, so the frames between stay those of the full weapon list
// and the reset's own frames are not also buying nine weapons, as no player's are.
class RunMoments final : public Component {
 public:
  static constexpr int kPeriod = 300;
  static constexpr int kGiveBack = 30;

 private:
  void Update() override {
    ++frame_;
    if (frame_ == give_back_at_) run::OwnMainGameKinds(200);
    if (frame_ % kPeriod != 0) return;
    switch ((frame_ / kPeriod) % 4) {
      case 1:
        // The scenario's own loop: every cell broken in one frame, each through the game's break
        // handling, as no player's frame does; marked so the frame stats read it apart.
        PerfProbe::MarkFrame("scenario-clear");
        if (auto* setup = run::PlanetMiningSetup::Instance; setup && setup->Planet() && setup->Planet()->Grid()) {
          run::MiningGrid& g = *setup->Planet()->Grid();
          for (int y = 0; y < g.Size(); ++y)
            for (int x = 0; x < g.Size(); ++x)
              if (g.IsSolid(x, y)) g.ForceDestroy(x, y);
        }
        break;
      case 2:
        run::SectorProgress::UnlockGalaxy(2);
        if (PrestigeSystem::TravelToGalaxy(2, 1.0f)) give_back_at_ = frame_ + kGiveBack;
        break;
      case 3:
        PrestigeSystem::PerformPrestigeInto(run::SectorProgress::Galaxy(), 1.0f, true, false);
        give_back_at_ = frame_ + kGiveBack;
        break;
      default:
        if (PrestigeSystem::TravelToGalaxy(1, 1.0f)) give_back_at_ = frame_ + kGiveBack;
        break;
    }
  }
  int frame_ = 0;
  int give_back_at_ = -1;
};

}  // namespace

// The run's big moments one after another from the frame-budget case: for a profile of the
// client that sees their frames too, not only the steady ones.
ORV_SCENARIO(RunAllKindsMoments, "run-all-kinds-moments",
             "the ten weapon kinds on the largest planet, then in turn a clear, travels and a prestige") {
  GameObject* driver = GameObject::Create("RunMoments");
  DontDestroyOnLoad(driver);
  driver->AddComponent<RunMoments>();
  run::OpenAllKinds();
}

}  // namespace orv
