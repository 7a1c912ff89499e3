// The skills' scenarios: the HUD mid-run with three equipped skills (one running with its fill,
// one cooling, one ready) and the skills page with owned, equipped and unowned skills.
#include <functional>

#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/run/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/ship_view.h"
#include "game/state/saved_keys.h"
#include "game/skills/skill_look.h"
#include "game/skills/views/skills_page.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

void SeedSkills() {
  PlayerData::EnsureLoaded();
  SkillKind k;
  bool is_new;
  const std::pair<SkillKind, int> copies[] = {{SkillKind::BaseDamage, 3}, {SkillKind::MoveSpeed, 8},
                                              {SkillKind::IncomeMultiplier, 1}, {SkillKind::SystemicOverride, 2},
                                              {SkillKind::CapitalYield, 1}};
  for (const auto& [kind, n] : copies)
    for (int i = 0; i < n; ++i) PlayerData::TryGrantSkill(kind, k, is_new);
  PlayerData::UpgradeAllSkills();
  for (SkillKind kind : {SkillKind::BaseDamage, SkillKind::MoveSpeed, SkillKind::IncomeMultiplier})
    PlayerData::TryEquipSkill(kind, -1);
  PlayerData::AwardGems(340, "scenario");
}

// The run on planet 3 past onboarding with the seeded skills; `after_build` runs once the first
// planet is built.
void OpenRun(ScenarioContext& ctx, std::function<void(run::PlayerShip&)> after_build) {
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, 3);
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  PlayerData::SetOnboardingStage(6);
  for (BlockKind b : {BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold}) PlayerData::MarkSpecialIntroSeen(b);
  SeedSkills();
  static Connection once;
  once = run::PlanetMiningSetup::PlanetBuilt.Connect([after_build = std::move(after_build)](run::PlanetRenderer*) {
    once.Disconnect();
    run::PlanetMiningSetup* d = run::PlanetMiningSetup::Instance;
    if (d && d->Ship()) after_build(d->Ship()->Logic());
  });
  SceneManager::LoadScene("GameplayScene");
}

}  // namespace

ORV_SCENARIO(HudSkills, "hud-skills", "the HUD mid-run with three equipped skills: one running, one cooling, one ready") {
  OpenRun(ctx, [](run::PlayerShip& ship) {
    PlayerData::AwardEnergy(100);
    // Damage has run a third of its time, speed cools with 60 % left, income waits.
    if (ShipSkill* s = ship.FindSkill(SkillKind::BaseDamage))
      s->RestoreState(0, 45, 65, 0, &ship, ship.Planet(), ship.Energy());
    if (ShipSkill* s = ship.FindSkill(SkillKind::MoveSpeed))
      s->RestoreState(36, 0, 0, 0, &ship, ship.Planet(), ship.Energy());
  });
}

ORV_SCENARIO(SkillsPage, "skills-page", "the skills page: six slots with three equipped, owned and unowned skill cards, roll, upgrade and equip best") {
  ctx.prefs.SetString("loc_language", "en");
  SeedSkills();
  SceneManager::Register("SkillsPageScene", [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    skills::SkillsPage::Build(canvas->transform());
  });
  SceneManager::LoadScene("SkillsPageScene");
}

// One scenario per aura style: the run with one active skill drawn in that style, the camera
// close on the ship.
namespace {

struct AuraStyleScenarios {
  AuraStyleScenarios() {
    const std::pair<skills::SkillAuraStyle, const char*> styles[] = {
        {skills::SkillAuraStyle::Ring, "ring"},       {skills::SkillAuraStyle::Orbit, "orbit"},
        {skills::SkillAuraStyle::Sheath, "sheath"},   {skills::SkillAuraStyle::Trail, "trail"},
        {skills::SkillAuraStyle::Scan, "scan"},       {skills::SkillAuraStyle::HullGlow, "hull-glow"},
        {skills::SkillAuraStyle::Magic, "magic"},
    };
    for (const auto& [style, name] : styles) {
      Scenarios::Add({std::string("skill-aura-") + name, std::string("the ship mid-run with an active skill in the ") + name + " aura",
                      [style = style](ScenarioContext& ctx) { OpenAura(ctx, style); }});
    }
  }
  static void OpenAura(ScenarioContext& ctx, skills::SkillAuraStyle style) {
    OpenRun(ctx, [style](run::PlayerShip& ship) {
      auto fx = std::make_shared<skills::SkillFxConfig>();
      fx->PopulateDefaults();
      fx->Entries[0].Style = style;
      fx->Entries[0].Radius = 0.7f;
      skills::SkillFxConfig::Current = fx;
      if (ShipSkill* s = ship.FindSkill(SkillKind::BaseDamage)) s->RestoreState(0, 50, 65, 0, &ship, ship.Planet(), ship.Energy());
    });
  }
};
const AuraStyleScenarios aura_style_scenarios;

}  // namespace
}  // namespace orv
