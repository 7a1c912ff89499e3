// The gear and chests' entries of the gameplay scene's feature list. "items-screens" runs before
// the HUD is built: the Inventory tab's page and the popup templates. "items" runs after it: the
// catalogue, the planet reward, the gear's bonuses, the chest button and the opening panel.
#include "game/features/gameplay_features.h"
#include "game/features/gameplay_parts.h"
#include "game/items/chest_controller.h"
#include "game/items/daily_free_chest.h"
#include "game/items/item_catalog.h"
#include "game/items/item_stat_calculator.h"
#include "game/items/views/blueprint_converted_ui.h"
#include "game/items/views/chest_hud_button.h"
#include "game/items/views/chest_opening_ui.h"
#include "game/items/views/inventory_page.h"
#include "game/items/views/item_art.h"
#include "game/items/views/item_popups.h"
#include "game/items/views/items_view_hooks.h"
#include "game/localization/localization.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/seams/planet_completion_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_view.h"
#include "game/hud/icons_ui.h"

namespace orv::items {
namespace {

using progression::OnboardingController;

// Each call makes a separate set of handles. A feature's install and teardown lambdas copy the
// same shared_ptr, so teardown clears exactly what install added, even though the feature function
// has long returned.
std::shared_ptr<HookHandles> Held() { return std::make_shared<HookHandles>(); }

ORV_GAMEPLAY_FEATURE(ItemsScreens) {
  auto held = Held();
  return {.name = "items-screens",
          .install =
              [held](features::GameplayParts& parts) {
                // The page goes in as a builder function, not as a built page. Nothing from this
                // call goes into held, so the teardown below does not undo it.
                if (parts.tabs) gameui::SetTabPage(*parts.tabs, gameui::TabIds::Inventory, [] { return InventoryPage::Build(); },
                                                      ItemArt::WarmSteps());
                // Tabs and popups are tested separately: a scene that has just one of them still
                // gets its part.
                if (parts.popups) *held += InstallItemPopups(*parts.popups);
              },
          .teardown = [held] { held->Clear(); }};
}

ORV_GAMEPLAY_FEATURE(Items) {
  auto held = Held();
  // Signal connections are kept apart from the hook handles because teardown ends them
  // differently, with an explicit Disconnect on each.
  auto links = std::make_shared<std::vector<Connection>>();
  return {.name = "items",
          .after = {"hud", "onboarding-offline"},
          .install =
              [held, links](features::GameplayParts& parts) {
                // Must come first: the stat recompute further down reads ItemCatalog::Active()
                // during this install, and the later callbacks read it when they run. The
                // catalogue is handed over as a raw pointer, which teardown sets back to null.
                ItemCatalog::SetActive(ShippedItemCatalog(Loc::AssetDir()).get());
                ChestService::SetConfig(LoadChestConfig(Loc::AssetDir()));
                auto& h = *held;
                h += run::PlanetCompletionHooks::GrantReward.Install(&ChestController::GrantPlanetReward);
                // The catalogue is looked up on each call rather than captured, so the bonus
                // follows whichever one is active then.
                h += InventoryItemStatCalculator::MiningProfitBonusHandler.Install(
                    [] { return ItemStatCalculator::GetTotalMiningProfitBonus(ItemCatalog::Active()); });
                h += ChestControllerHooks::ConsumePlanetChestSuppression.Install(
                    [] { return OnboardingController::ConsumePlanetChestSuppression(); });
                h += ItemsViewHooks::ShouldPointChestButton.Install([] { return OnboardingController::ShouldPointChestButton(); });
                h += ItemsViewHooks::ShouldPointEquipBest.Install(
                    [] { return OnboardingController::ShouldPointInventoryEquipBest(); });
                h += ItemsViewHooks::EquipBestPressed.Install([] { OnboardingController::NotifyInventoryEquipBestPressed(); });
                h += ItemsViewHooks::IsInventoryUnlocked.Install([] { return OnboardingController::IsInventorySectionUnlocked(); });
                h += ItemsViewHooks::IsSkillsRevealed.Install([] { return OnboardingController::IsSkillsFeatureRevealed(); });
                h += ItemsViewHooks::ChestOpeningClosed.Install([] { OnboardingController::NotifyChestOpeningClosed(); });
                // The controller is looked up when a warning is raised. With no instance at that
                // moment the text is dropped.
                h += ItemsViewHooks::ShowWarning.Install([](const std::string& text) {
                  if (auto* popups = gameui::GamePopupController::Instance()) popups->ShowWarning(text);
                });
                // The inventory tab's badge for new gear, and the shop tab's for today's free chest
                // (asked again on the HUD's minute: the day turns by itself).
                h += gameui::HudTabs::Badge(gameui::TabIds::Inventory, {.shown = [] { return PlayerData::HasNewItems(); }});
                h += gameui::HudTabs::Badge(gameui::TabIds::Shop, {.shown = [] { return DailyFreeChest::IsAvailable(); }});
                // The badges' shown functions are pulled, not pushed: these two signals only
                // announce that the tabs changed, and carry no count or state.
                links->push_back(PlayerData::NewItemsChanged.Connect([] { gameui::HudTabs::Changed(); }));
                links->push_back(DailyFreeChest::Changed.Connect([] { gameui::HudTabs::Changed(); }));
                // An ordered comparison, so Completed itself and any stage that sorts after it
                // count as done.
                h += DailyFreeChest::OnboardingDone.Install(
                    [] { return OnboardingController::CurrentStage() >= progression::Stage::Completed; });
                links->push_back(OnboardingController::Changed.Connect([] { ItemsViewHooks::OnboardingChanged.Emit(); }));
                // The gear's bonuses follow every change of what is equipped.
                RecomputeInventoryStats(ItemCatalog::Active());
                // The connection only covers later changes, which is why the full recompute above
                // runs once first. Changes go through the in-run variant, while install and
                // on_build use the plain one.
                links->push_back(PlayerData::InventoryChanged.Connect([] { RecomputeInventoryStatsInRun(ItemCatalog::Active()); }));

                ChestOpeningUI* panel = BuildChestOpeningUI();
                // The hook holds a Ref, not the raw pointer, and tests it on each call: once the
                // panel is gone, a request to open does nothing. Rewards and the next-batch
                // provider arrive by value and are moved on into Begin.
                h += ChestControllerHooks::BeginOpening.Install(
                    [ref = Ref<ChestOpeningUI>(panel)](ChestType t, std::vector<ChestRewardEntry> r, ChestBatchProvider next) {
                      if (ChestOpeningUI* p = ref.get()) p->Begin(t, std::move(r), std::move(next));
                    });
                // Without a HUD the opening panel is still built and hooked up. Only its place in
                // RevealPanels, the blueprint panel and the chest button are skipped.
                if (gameui::GameplayUI* hud = parts.hud) {
                  hud->RevealPanels.push_back(Ref<GameObject>(panel->gameObject()));
                  hud->RevealPanels.push_back(Ref<GameObject>(BuildBlueprintConvertedUI()->gameObject()));
                  if (hud->Icons) {
                    // The free chest waits for the first steps of play to end.
                    h += RegisterChestIconEntry(true);
                    // Onboarding progress can change whether the chest icon shows, so its slot is
                    // told on each change.
                    links->push_back(OnboardingController::Changed.Connect([] { gameui::HudIcons::Changed(kChestIconSlot); }));
                    ChestHudButton* button = BuildChestHudButton(hud->Icons->gameObject());
                    // Uses the same slot id as the change notice above; the two must stay in step.
                    hud->Icons->SetButton(kChestIconSlot, button->gameObject());
                  }
                }
              },
          .on_build = [](run::PlanetRenderer*) { RecomputeInventoryStats(ItemCatalog::Active()); },
          .teardown =
              [held, links] {
                // Order matters: hooks and connections go before the stats are reset and the
                // catalogue is nulled, so an inventory change can't trigger a recompute against a
                // null catalogue.
                held->Clear();
                for (auto& c : *links) c.Disconnect();
                // The vector is shared with install and outlives this call, so it is emptied to
                // keep a later install from piling onto dead connections.
                links->clear();
                InventoryStats::Reset();
                ItemCatalog::SetActive(nullptr);
              }};
}

}  // namespace
}  // namespace orv::items
