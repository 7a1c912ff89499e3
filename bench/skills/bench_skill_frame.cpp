// What the skills add to a simulation frame of the main run: the default ship mining the largest
// planet without skills, then with six equipped skills all active (their ticks, the registry's
// products read per shot, per move and per paid block, the broken blocks passed to the stacking,
// revenue and conversion kinds) plus the HUD skill bar's six slots and energy readout computed
// as its late frame does, and the ship's auras, indicators and event marks stepped as their late
// frames do (no drawing). Budget: the skills add at most 0.1 ms to a frame (release).
#include <benchmark/benchmark.h>

#include "bench/run/main_run_fixture.h"
#include "game/skills/ship_skills.h"
#include "game/skills/skill_bar_model.h"
#include "game/skills/active_skills.h"
#include "game/skills/skill_loadout_config.h"
#include "game/skills/views/skill_aura_fx.h"
#include "game/skills/views/skill_event_fx.h"
#include "game/skills/views/skill_indicator_view.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

struct Run : bench::MainRunFixture {
  bool skills = false;
  skills::SkillAuraFx* aura = nullptr;
  skills::SkillIndicatorView* indicators = nullptr;
  skills::SkillEventFx* marks = nullptr;
  float t = 0;

  explicit Run(bool with_skills) : MainRunFixture(5), skills(with_skills) {
    PlayerData::EnsureLoaded();
    skills::ActiveSkills::Install();
    Build();
    AddLaserAndLance(2000);
    if (!skills) return;
    // Six kinds that last the whole measurement, so every frame has six active skills.
    auto cfg_skills = std::make_shared<skills::SkillLoadoutConfig>();
    for (auto* c : {&cfg_skills->BaseDamage, &cfg_skills->MoveSpeed, &cfg_skills->IncomeMultiplier})
      c->DurationBase = 1e9f;
    cfg_skills->StackingDamage.DurationBase = 1e9f;
    cfg_skills->RevenueProc.DurationBase = 1e9f;
    cfg_skills->SpecialBlockGen.DurationBase = 1e9f;
    cfg_skills->SpecialBlockGen.CountBase = 1000000;
    skills::SkillLoadoutConfig::Current = cfg_skills;
    SkillKind k;
    bool n;
    for (SkillKind kind : {SkillKind::BaseDamage, SkillKind::StackingDamage, SkillKind::MoveSpeed,
                           SkillKind::RevenueProc, SkillKind::IncomeMultiplier, SkillKind::SpecialBlockGen}) {
      PlayerData::TryGrantSkill(kind, k, n);
      PlayerData::TryEquipSkill(kind, -1);
    }
    skills::ShipSkills::Build(ship);
    PlayerData::MaxEnergy = 0;
    PlayerData::AwardEnergy(1000000);
    for (SkillKind kind : {SkillKind::BaseDamage, SkillKind::StackingDamage, SkillKind::MoveSpeed,
                           SkillKind::RevenueProc, SkillKind::IncomeMultiplier, SkillKind::SpecialBlockGen})
      ship.TryActivateSkill(kind);
    // The ship view's skill parts, as the run build adds them.
    GameObject* view = GameObject::Create("Ship");
    aura = skills::SkillAuraFx::On(view, &ship);
    indicators = skills::SkillIndicatorView::On(view, &ship);
    marks = skills::SkillEventFx::On(view);
  }
  void Build() {
    // The registry hears a break before the router pays it, as in the run.
    BuildPlanet([this](run::MiningGrid& g) {
      if (skills) skills::ActiveSkills::BindGrid(&g);
    });
  }
  void Frame() {
    BeginFrame();
    EndFrame();
    if (!skills) return;
    // The bar's late frame.
    for (std::int32_t i = 0; i < PlayerData::kMaxEquippedSkills; ++i)
      benchmark::DoNotOptimize(skills::SkillBarModel::Slot(i, &ship, energy.get()));
    benchmark::DoNotOptimize(skills::SkillBarModel::EnergyText(PlayerData::Energy(), PlayerData::MaxEnergy));
    // The auras', indicators' and marks' late frames.
    t += bench::MainRunFixture::kDt;
    aura->Step(bench::MainRunFixture::kDt);
    indicators->Step(bench::MainRunFixture::kDt);
    marks->TickCasts(bench::MainRunFixture::kDt);
  }
};

void RunFrame(benchmark::State& state, bool with_skills) {
  Run r(with_skills);
  bench::MeasureFrames(state, r, [&] { r.Frame(); }, [&] { r.Build(); });
  state.counters["active_skills"] = static_cast<double>(skills::ActiveSkills::All().size());
}

void BM_RunFrame_NoSkills(benchmark::State& state) { RunFrame(state, false); }
void BM_RunFrame_SixActiveSkillsAndBar(benchmark::State& state) { RunFrame(state, true); }

BENCHMARK(BM_RunFrame_NoSkills)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunFrame_SixActiveSkillsAndBar)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
