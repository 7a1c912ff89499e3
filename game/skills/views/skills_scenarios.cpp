// The skills' scenarios: the HUD mid-run with three equipped skills (one running with its fill,
// one cooling, one ready) and the skills page with owned, equipped and unowned skills.
#include <functional>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/camera_follow.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/ship_view.h"
#include "wire/save/saved_keys.h"
#include "game/skills/ship_skills.h"
#include "game/skills/active_skills.h"
#include "game/skills/skill_look.h"
#include "game/skills/views/skill_claim_ui.h"
#include "game/skills/views/skills_page.h"
#include "game/skills/views/skills_view_hooks.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

// Each scenario here starts from this save: fifteen copies over five kinds, three of those kinds
// equipped, and gems in hand. It loads the player data itself, so the page scenarios can call it
// without opening the service root.
void SeedSkills() {
  PlayerData::EnsureLoaded();
  // The shipped content, as the run makes it current at its build.
  skills::SkillsContent::Shipped(Loc::AssetDir()).MakeCurrent();
  SkillKind k;
  bool is_new;
  // One grant call gives one copy, so the counts are loop lengths. The two out-parameters are
  // needed by the call and ignored.
  const std::pair<SkillKind, int> copies[] = {{SkillKind::BaseDamage, 3}, {SkillKind::MoveSpeed, 8},
                                              {SkillKind::IncomeMultiplier, 1}, {SkillKind::SystemicOverride, 2},
                                              {SkillKind::CapitalYield, 1}};
  for (const auto& [kind, n] : copies)
    for (int i = 0; i < n; ++i) PlayerData::TryGrantSkill(kind, k, is_new);
  // Runs after the last grant, so the upgrade sees the full copy counts.
  PlayerData::UpgradeAllSkills();
  // SystemicOverride and CapitalYield stay owned but unequipped, which SkillPopup,
  // SkillsPageReplace and SkillIndicators build on. Equipping either here would change what those
  // show.
  for (SkillKind kind : {SkillKind::BaseDamage, SkillKind::MoveSpeed, SkillKind::IncomeMultiplier})
    PlayerData::TryEquipSkill(kind, -1);
  PlayerData::AwardGems(340, "scenario");
}

// The run on planet 3 past onboarding with the seeded skills; `after_build` runs once the first
// planet is built.
void OpenRun(ScenarioContext& ctx, std::function<void(run::PlayerShip&)> after_build) {
  // Language and sector are written before the service root opens, so whatever reads the
  // preferences from then on finds English and sector 3.
  ctx.prefs.SetString("loc_language", "en");
  SavedInts::kSector.Set(ctx.prefs, 3);
  ctx.OpenServiceRoot();
  PlayerData::EnsureLoaded();
  PlayerData::SetOnboardingStage(6);
  // Marked before the scene loads, so the run starts with these three intros already counted as
  // seen.
  for (BlockKind b : {BlockKind::Explosive, BlockKind::Energy, BlockKind::Gold}) PlayerData::MarkSpecialIntroSeen(b);
  SeedSkills();
  // Static because this function returns before the planet is built, and the connection has to
  // outlast it. The handler reaches it without a capture for the same reason.
  static Connection once;
  once = run::PlanetMiningSetup::PlanetBuilt.Connect([after_build = std::move(after_build)](run::PlanetRenderer*) {
    // Disconnects ahead of the checks, so after_build runs at most once. If the first planet
    // arrives with no setup instance or ship, the callback is dropped and does not wait for the
    // next planet.
    once.Disconnect();
    run::PlanetMiningSetup* d = run::PlanetMiningSetup::Instance;
    if (d && d->Ship()) after_build(d->Ship()->Logic());
  });
  // Loaded last, with the handler already connected, so the first planet's signal cannot be
  // missed.
  SceneManager::LoadScene("GameplayScene");
}

}  // namespace

// Income is equipped by the seed and left untouched here, which is what keeps it ready. A kind the
// ship does not carry is skipped by the null test.
ORV_SCENARIO(HudSkills, "hud-skills", "the HUD mid-run with three equipped skills: one running, one cooling, one ready") {
  OpenRun(ctx, [](run::PlayerShip& ship) {
    PlayerData::AwardEnergy(100);
    // Damage has run a third of its time, speed cools with 60 % left, income waits.
    if (ShipSkill* s = ship.FindSkill(SkillKind::BaseDamage))
      s->RestoreState(0, 45, 65, 0, &ship, ship.Planet(), ship.Energy());
    // The damage call above leaves 45 of 65, so 20 are spent, about a third. Here the 36 stands in
    // the first argument and the running values are zero, so the skill cools and does not run.
    if (ShipSkill* s = ship.FindSkill(SkillKind::MoveSpeed))
      s->RestoreState(36, 0, 0, 0, &ship, ship.Planet(), ship.Energy());
  });
}

ORV_SCENARIO(SkillsTab, "skills-tab", "the Items tab's Skills sub-tab in the run, as the skill bar's empty slot opens it") {
  OpenRun(ctx, [](run::PlayerShip&) {
    // With no hook installed the run stays on screen without the page.
    if (skills::SkillsViewHooks::OpenSkillsPage) skills::SkillsViewHooks::OpenSkillsPage();
  });
}

ORV_SCENARIO(SkillsPage, "skills-page", "the skills page: six slots with three equipped, owned and unowned skill cards, roll, upgrade and equip best") {
  ctx.prefs.SetString("loc_language", "en");
  // The save is seeded before the scene's builder runs, so the page is built over the finished
  // state.
  SeedSkills();
  SceneManager::Register("SkillsPageScene", [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    skills::SkillsPage::Build(canvas->transform());
  });
  SceneManager::LoadScene("SkillsPageScene");
}

namespace {

// The skills page alone on a HUD canvas; `then` runs on the built page.
void OpenPage(ScenarioContext& ctx, std::function<void(skills::SkillsPage&)> then) {
  ctx.prefs.SetString("loc_language", "en");
  SeedSkills();
  // The callback runs inside the scene's builder, straight after Build, so it must not count on
  // the page having had an Update. It is moved into the builder because that can outlive this
  // call.
  SceneManager::Register("SkillsPageScene", [then = std::move(then)](Scene&) {
    ui::kit::MakeMainCamera();
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    GameObject* go = skills::SkillsPage::Build(canvas->transform());
    if (auto* page = go->GetComponent<skills::SkillsPage>()) then(*page);
  });
  SceneManager::LoadScene("SkillsPageScene");
}

}  // namespace

ORV_SCENARIO(SkillPopup, "skill-popup", "the skills page with the popup of an owned Epic skill: its stats and the equip button") {
  OpenPage(ctx, [](skills::SkillsPage& page) {
    // Searches by kind because the card order depends on rarity and copies, so a fixed index would
    // break when the seed changes. An empty card yields no kind and never matches.
    for (std::size_t i = 0; i < page.Cards.size(); ++i)
      if (page.CardKind(i) == SkillKind::SystemicOverride) page.OnCardClicked(i);
  });
}

ORV_SCENARIO(SkillsPageReplace, "skills-page-replace", "the skills page in replace mode: six equipped, the slots lit for the new skill") {
  OpenPage(ctx, [](skills::SkillsPage& page) {
    // Three more equips on top of the seed's three fill all six slots, which replace mode is
    // about. The first two kinds were owned already and gain a copy; StackingDamage is not in the
    // seed.
    for (SkillKind k : {SkillKind::SystemicOverride, SkillKind::CapitalYield, SkillKind::StackingDamage}) {
      SkillKind got;
      bool is_new;
      PlayerData::TryGrantSkill(k, got, is_new);
      PlayerData::TryEquipSkill(k, -1);
    }
    SkillKind got;
    bool is_new;
    // The seventh kind is granted but not equipped, so it is the one waiting for a slot.
    PlayerData::TryGrantSkill(SkillKind::SpecialBlockAmp, got, is_new);
    // The page was built before these grants, so it is brought up to date before the mode starts.
    page.Refresh();
    page.EnterReplaceMode(SkillKind::SpecialBlockAmp);
  });
}

ORV_SCENARIO(SkillsPageSlotPick, "skills-page-slot-pick", "the skills page in slot-pick mode after tapping an empty slot") {
  // Index 5 is the last of the six slots, and the seed equips three skills, so the tap lands on an
  // empty one.
  OpenPage(ctx, [](skills::SkillsPage& page) { page.OnSlotClicked(5); });
}

ORV_SCENARIO(SkillClaim, "skill-claim", "the reveal after a roll, fully typed with its claim button") {
  ctx.prefs.SetString("loc_language", "en");
  SeedSkills();
  SceneManager::Register("SkillClaimScene", [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    skills::SkillClaimUI* claim = skills::BuildSkillClaimUI(canvas->transform());
    claim->Open(SkillKind::MoveSpeed);
    // Skipping needs an opened claim, and it brings the text to its end so the capture does not
    // depend on timing.
    claim->Skip();
  });
  SceneManager::LoadScene("SkillClaimScene");
}

ORV_SCENARIO(SkillIndicators, "skill-indicators", "the ship mid-run with three labelled skills running: damage x, income x CR and the bank's $") {
  OpenRun(ctx, [](run::PlayerShip& ship) {
    PlayerData::TryEquipSkill(SkillKind::CapitalYield, -1);  // the equip change rebuilds the ship's skills
    // Looked up after the equip above, since state restored on the earlier skill objects would be
    // lost in the rebuild. Each has 50 of 65 left.
    for (SkillKind k : {SkillKind::BaseDamage, SkillKind::IncomeMultiplier, SkillKind::CapitalYield})
      if (ShipSkill* s = ship.FindSkill(k)) s->RestoreState(0, 50, 65, 0, &ship, ship.Planet(), ship.Energy());
  });
}

namespace {

// Raises the proc and conversion events near the ship on a steady beat, as a running proc skill
// and a conversion skill would, so any captured frame shows their marks.
class SkillEventBeat final : public Component {
 public:
  // Time gathers only while a ship exists. The timer restarts from zero and does not carry the
  // excess over, so a long frame gives one beat, not several.
  void Update() override {
    run::PlanetMiningSetup* d = run::PlanetMiningSetup::Instance;
    if (!d || !d->Ship()) return;
    const Vec3 p = d->Ship()->transform()->position();
    t_ += Time::deltaTime();
    if (t_ < 0.45f) return;
    t_ = 0;
    // The side flips each beat. With the ship at x 0, the first beat puts the proc at -1.2, the
    // cast at 1.4 and the converted block at -0.9; the second mirrors them.
    const float side = (n_++ % 2) ? 1.0f : -1.0f;
    skills::ActiveSkills::RevenueProc.Emit({p.x + 1.2f * side, p.y + 0.6f}, 10);
    skills::ActiveSkills::SpecialConvertCast.Emit({p.x - 1.4f * side, p.y - 1.1f}, 0.4f);
    skills::ActiveSkills::SpecialBlockConverted.Emit({p.x + 0.9f * side, p.y - 1.3f}, BlockKind::Gold);
  }

 private:
  // Starts 0.05 seconds short of a beat, so the first marks come almost at once.
  float t_ = 0.4f;
  int n_ = 0;
};

}  // namespace

ORV_SCENARIO(SkillProc, "skill-proc", "the ship mid-run with revenue procs popping gold at their blocks and conversions casting magenta") {
  OpenRun(ctx, [](run::PlayerShip&) { GameObject::Create("SkillEventBeat")->AddComponent<SkillEventBeat>(); });
}

// One scenario per aura style: the run with one active skill drawn in that style, the camera
// close on the ship.
namespace {

// The constructor registers a scenario for each listed style, named by prefix and suffix, such as
// skill-aura-ring. A new style needs a row in the table to get one.
struct AuraStyleScenarios {
  AuraStyleScenarios() {
    const std::pair<skills::SkillAuraStyle, const char*> styles[] = {
        {skills::SkillAuraStyle::Ring, "ring"},       {skills::SkillAuraStyle::Orbit, "orbit"},
        {skills::SkillAuraStyle::Sheath, "sheath"},   {skills::SkillAuraStyle::Trail, "trail"},
        {skills::SkillAuraStyle::Scan, "scan"},       {skills::SkillAuraStyle::HullGlow, "hull-glow"},
        {skills::SkillAuraStyle::Magic, "magic"},
    };
    for (const auto& [style, name] : styles) {
      // The style is copied into the callback, which runs long after the loop has ended.
      Scenarios::Add({std::string("skill-aura-") + name, std::string("the ship mid-run with an active skill in the ") + name + " aura",
                      [style = style](ScenarioContext& ctx) { OpenAura(ctx, style); }});
    }
  }
  static void OpenAura(ScenarioContext& ctx, skills::SkillAuraStyle style) {
    OpenRun(ctx, [style](run::PlayerShip& ship) {
      auto fx = std::make_shared<skills::SkillFxConfig>();
      fx->PopulateDefaults();
      // Just the first default entry is restyled, so the chosen style shows only if that entry is
      // the one BaseDamage draws with.
      fx->Entries[0].Style = style;
      fx->Entries[0].Radius = 0.7f;
      // Made current before the skill is set running, so the restyled entry is in place by then.
      skills::SkillFxConfig::Current = fx;
      if (ShipSkill* s = ship.FindSkill(SkillKind::BaseDamage)) s->RestoreState(0, 50, 65, 0, &ship, ship.Planet(), ship.Energy());
      // Close on the ship, so each style's lines read at a phone's size.
      if (run::CameraFollow* cam = run::CameraFollow::Active) {
        cam->BaseOrthoSize = 2.4f;
        // The three zooms share one value, so moving between them does not change the framing.
        cam->RestZoom = cam->CombatZoom = cam->MinZoom = 1;
      }
    });
  }
};
// Exists for its constructor, which runs during static initialization; without this object none of
// the aura scenarios is registered.
const AuraStyleScenarios aura_style_scenarios;

}  // namespace
}  // namespace orv
