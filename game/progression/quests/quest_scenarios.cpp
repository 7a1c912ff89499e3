// The quest screens' scenarios: the popup on its daily tab and on its achievements tab, over a
// strip of the HUD with the quest button, with seeded progress, one row to claim and one claimed.
#include "engine/core/scene.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/localization/localization.h"
#include "game/progression/quests/daily_quest_popup.h"
#include "game/progression/quests/quest_system.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"

namespace orv {

namespace {
namespace kit = ui::kit;
using progression::DailyQuestPopup;
using progression::QuestSystem;

// Progress on every shipped daily metric, so whichever tasks the day rolled show a spread.
void SeedDaily() {
  // The order matters: Configure rolls today's set, which ClaimDaily checks, and NotePlayed sets
  // today_login before the claim is tried.
  QuestSystem::Configure(progression::LoadQuestConfig(Loc::AssetDir()));
  QuestSystem::NotePlayed();
  QuestSystem::ClaimDaily("login");
  const std::pair<const char*, double> metrics[] = {
      {"today_ads_watched", 1},        {"today_blocks_destroyed", 212}, {"today_damage_dealt", 1800},
      {"today_credits_earned", 1450},  {"today_credits_spent", 300},    {"today_weapon_upgrades", 4},
      {"today_planets_completed", 1},  {"today_playtime_sec", 270},     {"today_skills_activated", 2},
      {"today_gems_spent", 5},
  };
  for (const auto& [key, value] : metrics) Metrics::SetValue(key, value);
  Metrics::Tick();
}

void SeedAchievements() {
  // ClaimAchievement refuses everything while this flag is off, which is its default, so it is
  // raised before any tier is claimed.
  QuestSystem::AchievementsEnabled = true;
  SeedDaily();
  const std::pair<const char*, double> metrics[] = {
      {"lifetime_blocks_destroyed", 1450}, {"lifetime_planets_completed", 3}, {"lifetime_weapon_upgrades", 8},
      {"lifetime_playtime_sec", 620},      {"login_streak_days", 31},         {"lifetime_daily_tasks_completed", 3},
  };
  // Runs after SeedDaily because it overwrites counters that seeding touched: NotePlayed sets
  // login_streak_days and a successful daily claim adds to lifetime_daily_tasks_completed.
  for (const auto& [key, value] : metrics) Metrics::SetValue(key, value);
  Metrics::AddBig("lifetime_credits_earned", BigDouble(4800.0));
  Metrics::MarkDistinct("distinct_weapons_unlocked", 0);
  // Blocks: the first tier claimed, the second waiting; the streak claimed to the last tier.
  QuestSystem::ClaimAchievement("blocks");
  QuestSystem::ClaimAchievement("planets");
  // One call claims one tier and makes the next one active, so three tiers take three calls. A
  // call whose tier is not met returns false and changes nothing.
  for (int i = 0; i < 3; ++i) QuestSystem::ClaimAchievement("streak");
  Metrics::Tick();
}

// Registers the scene's builder under the name, loads it, and only then creates the popup
// controller and opens the popup over it. Progress must be seeded before this call, since the
// screens read the quest state as it stands.
void OpenScene(const char* name, bool achievements) {
  SceneManager::Register(name, [](Scene&) {
    ui::kit::MakeMainCamera();
    ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
    const kit::Palette& pal = kit::Theme::Current().palette;
    auto top = kit::Panel(hud, "TopBar").Anchors({0, 1}, {1, 1}).Pivot({0.5f, 1}).Size(-40, 104).Pos(0, -20);
    kit::Label(top, kit::SpriteTag(kIconGem) + " " + std::to_string(PlayerData::Gems()), kit::TextStyle::Number)
        .Fill(ui::Padding{32, 32, 0, 0})
        .Align(ui::HAlign::Right)
        .Color(pal.gems);
    kit::Element column = kit::Rect(hud, "IconColumn").Anchor({0, 1}).Size(104, 104).Pos(24, -150);
    // Built directly and not through PlaceQuestButton, so the onboarding check and the icon slot's
    // registration play no part in what is shown.
    progression::BuildDailyQuestButton(column.transform());
  });
  SceneManager::LoadScene(name);
  gameui::GamePopupController::Create();
  progression::InstallQuestScreens(nullptr);
  auto* popups = gameui::GamePopupController::Instance();
  popups->Open(DailyQuestPopup::Kind, {}, false);
  // The tab is picked after Open because the popup has to exist before it can be found; if none is
  // found, the tab is left as it was.
  if (achievements) {
    if (auto* p = FindObjectOfType<DailyQuestPopup>()) p->SelectTab(DailyQuestPopup::Tab::Achievements);
  }
}

}  // namespace

ORV_SCENARIO(QuestsDaily, "quests-daily", "the quests popup on the daily tab: one task claimed, one to claim, the rest in progress") {
  // The language is set before anything is seeded or built, so the texts do not depend on an
  // earlier preference.
  ctx.prefs.SetString("loc_language", "en");
  SeedDaily();
  OpenScene("Scenario.QuestsDaily", false);
}

ORV_SCENARIO(QuestsAchievements, "quests-achievements",
             "the quests popup on the achievements tab: a tier to claim, tiers in progress, one achievement complete") {
  ctx.prefs.SetString("loc_language", "en");
  // SeedAchievements runs SeedDaily itself, so the daily tab behind this one is filled as well.
  SeedAchievements();
  OpenScene("Scenario.QuestsAchievements", true);
}

}  // namespace orv
