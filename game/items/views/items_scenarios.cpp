// The gear and chest screens' scenarios over the HUD, on a seeded save of the shipped catalogue:
// the chest button with its count, a Small chest opened to its grid, the inventory grid with
// equipped items, item info, salvage with fodder picked, a blueprint craft and the drop rates.
#include "engine/core/scene.h"
#include "engine/ui/kit/kit.h"
#include "game/core/scenario.h"
#include "game/items/chest_controller.h"
#include "game/items/inventory_auto_equip.h"
#include "game/items/views/chest_hud_button.h"
#include "game/items/views/blueprint_converted_ui.h"
#include "game/items/views/chest_opening_ui.h"
#include "game/items/views/inventory_page.h"
#include "game/items/views/item_popups.h"
#include "game/localization/localization.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_view.h"
#include "game/hud/icons_ui.h"

namespace orv {
namespace {
using namespace items;

// Makes the shipped catalogue the active one. It has to run before a scene is built, because the
// seeding and the popups look items up through ItemCatalog::Active().
const ItemCatalog* Catalog() {
  const ItemCatalog* cat = ShippedItemCatalog(Loc::AssetDir()).get();
  ItemCatalog::SetActive(cat);
  return cat;
}

// Each call makes a fresh instance id, so the same item id can be owned several times as separate
// items, as SeedGear does with hull_prism_armor.
std::string Own(const std::string& id, int level, int xp = 0) {
  InventoryItemModel m{NewGuid(), id, level, xp};
  PlayerData::AddInventoryItem(m);
  return m.InstanceId;
}

// A player some chests in: gear of every slot, two blueprints, the best equipped.
void SeedGear() {
  Catalog();
  PlayerData::Batch([] {
    Own("hull_prism_armor", 7);
    Own("hull_prism_armor", 3);
    Own("hull_alloy_shell", 12, 20);
    Own("hull_scrap_plating", 4);
    Own("hull_riveted_frame", 2);
    Own("hull_scrap_plating", 1);
    Own("reactor_quantum_heart", 5);
    Own("reactor_plasma_core", 9);
    Own("reactor_ion_cell", 3);
    Own("thruster_warp_fins", 2);
    Own("thruster_ion_drive", 6);
    Own("thruster_twin_burners", 8);
    // BlueprintCraft takes the front of the owned blueprints without a check, so at least one must
    // be seeded here.
    PlayerData::AddBlueprint("hull_aegis_bulwark");
    PlayerData::AddBlueprint("reactor_starforge");
  });
  // Runs after the batch so that the choice is made among all the seeded gear, with the catalogue
  // already active.
  InventoryAutoEquip::EquipBest(ItemCatalog::Active());
}

// Builds what the scenarios' callbacks rely on: the popup controller they reach through
// Instance(), its item popup templates, the Inventory tab's page and the chest button.
gameui::GameplayUI* ItemsHud() {
  ui::kit::MakeMainCamera();
  auto* popups = gameui::GamePopupController::Create();
  InstallItemPopupTemplates(*popups);
  std::vector<gameui::TabData> tabs = gameui::DefaultTabs();
  gameui::SetTabPage(tabs, gameui::TabIds::Inventory, [] { return InventoryPage::Build(); });
  gameui::HudViewOptions options;
  options.tabs = std::move(tabs);
  gameui::GameplayUI* hud = gameui::BuildHud(std::move(options));
  hud->Init(nullptr);
  if (hud->Icons) {
    // Held for the scenario's process, as the items feature holds it for its scene; the
    // scenarios' scenes show queued chests only.
    static HookHandles entry;
    // The right-hand side below runs before the assignment replaces the old handles. Without this
    // Clear, a second scene in the same process would register its entry while the first was still
    // held.
    entry.Clear();
    entry = RegisterChestIconEntry(false);
    ChestHudButton* b = BuildChestHudButton(hud->Icons->gameObject());
    hud->Icons->SetButton(kChestIconSlot, b->gameObject());
  }
  return hud;
}

// The callback is moved into the registered builder because it runs when the scene is built, after
// the HUD exists. Player state must be seeded before this call, so that the HUD is built over it.
void OpenScene(const char* name, std::function<void(gameui::GameplayUI*)> then) {
  SceneManager::Register(name, [then = std::move(then)](orv::Scene&) { then(ItemsHud()); });
  SceneManager::LoadScene(name);
}

// The opening panel on the oldest queued chest, after `taps` taps.
void OpenChestPanel(gameui::GameplayUI* hud, int taps) {
  ChestOpeningUI* panel = BuildChestOpeningUI();
  hud->RevealPanels.push_back(Ref<GameObject>(panel->gameObject()));
  ChestType type;
  std::vector<ChestRewardEntry> rewards;
  // Relies on a queued chest to fill type and rewards; both callers grant one before opening the
  // scene.
  ChestController::TryGetNextBatch(type, rewards);
  // The panel also gets the fetching function itself, so it can ask for a further batch without
  // this helper.
  panel->Begin(type, std::move(rewards), &ChestController::TryGetNextBatch);
  for (int i = 0; i < taps; ++i) panel->OnTap();
}

// Gives the earliest match in the owned list, or nullptr when there is none. The result points at
// the list's element, so use it before the owned items change.
const InventoryItemModel* First(const char* item_id) {
  for (const auto& i : PlayerData::OwnedInventoryItems())
    if (i.ItemId == item_id) return &i;
  return nullptr;
}

}  // namespace

ORV_SCENARIO(ChestButton, "chest-button", "the HUD's chest button with three queued chests") {
  ctx.prefs.SetString("loc_language", "en");
  Catalog();
  for (int i = 0; i < 3; ++i) PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  OpenScene("Scenario.ChestButton", [](gameui::GameplayUI* hud) {
    // The button enters its slot only after the HUD's Init, so the slot is refreshed once it is in
    // place.
    if (hud->Icons) hud->Icons->Refresh(kChestIconSlot);
  });
}

ORV_SCENARIO(ChestOpening, "chest-opening", "a Small chest opened: its three cards revealed into the grid") {
  ctx.prefs.SetString("loc_language", "en");
  Catalog();
  // A fixed seed, set before the grant, keeps the rewards the same on each run, whether they are
  // drawn at the grant or at the opening.
  EngineRandom::InitState(11);
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  // Four taps carry the three cards through to the grid; fewer would stop on a single card.
  OpenScene("Scenario.ChestOpening", [](gameui::GameplayUI* hud) { OpenChestPanel(hud, 4); });
}

ORV_SCENARIO(ChestOpeningReveal, "chest-opening-reveal", "a Small chest on its second card, one more chest queued") {
  ctx.prefs.SetString("loc_language", "en");
  Catalog();
  EngineRandom::InitState(5);
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  // Stays in the queue while the panel shows the first chest, which gives the panel its "one more"
  // state.
  PlayerData::GrantChest(ChestType::Small, "planet_complete", nullptr);
  OpenScene("Scenario.ChestOpeningReveal", [](gameui::GameplayUI* hud) { OpenChestPanel(hud, 2); });
}

ORV_SCENARIO(InventoryGrid, "inventory-grid", "the Inventory tab: equipped gear, the hull grid and a blueprint") {
  ctx.prefs.SetString("loc_language", "en");
  SeedGear();
  OpenScene("Scenario.InventoryGrid", [](gameui::GameplayUI* hud) { hud->TabBar->OpenTabByTabId(gameui::TabIds::Inventory); });
}

ORV_SCENARIO(ItemInfo, "item-info", "the info popup of an equipped Epic hull") {
  ctx.prefs.SetString("loc_language", "en");
  SeedGear();
  OpenScene("Scenario.ItemInfo", [](gameui::GameplayUI* hud) {
    hud->TabBar->OpenTabByTabId(gameui::TabIds::Inventory);
    // Two copies are seeded, at levels 7 and 3. The popup shows the one that comes first in the
    // owned list, so the scenario's "equipped" holds only if EquipBest chose that copy.
    const auto* item = First("hull_prism_armor");
    if (item) ItemInfoPopup::Open(ItemCatalog::Active()->Data(item->ItemId), *item);
  });
}

namespace {

// The Inventory tab with the salvage of the Rare hull open; `pick` runs on the popup.
void OpenSalvage(ScenarioContext& ctx, const char* scene, void (*pick)(ItemSalvagePopup&)) {
  ctx.prefs.SetString("loc_language", "en");
  SeedGear();
  // A plain function pointer is copied into the callback, so it outlives this call; in return,
  // callers can pass only lambdas that capture nothing.
  OpenScene(scene, [pick](gameui::GameplayUI* hud) {
    hud->TabBar->OpenTabByTabId(gameui::TabIds::Inventory);
    const auto* item = First("hull_alloy_shell");
    if (!item) return;
    ItemSalvagePopup::Open(ItemCatalog::Active()->Data(item->ItemId), *item, {});
    // The popup is looked up in the controller's object tree after Open, and the pick is skipped
    // when it is not there.
    if (auto* popups = gameui::GamePopupController::Instance())
      if (auto* p = popups->gameObject()->GetComponentInChildren<ItemSalvagePopup>()) pick(*p);
  });
}

}  // namespace

ORV_SCENARIO(ItemSalvage, "item-salvage", "the salvage of a Rare hull with two commons picked") {
  OpenSalvage(ctx, "Scenario.ItemSalvage", [](ItemSalvagePopup& p) {
    // Cards are picked by position, so the two commons of the description depend on which fodder
    // the popup lists first.
    p.Toggle(0);
    p.Toggle(1);
  });
}

ORV_SCENARIO(ItemSalvageDrag, "item-salvage-drag", "the salvage of a Rare hull mid long-press drag: a run of fodder picked from the held card on") {
  // Held on the first card, swept to the fourth (the equipped one stays unpicked).
  OpenSalvage(ctx, "Scenario.ItemSalvageDrag", [](ItemSalvagePopup& p) {
    // The start comes before the range, as in a real drag. Nothing ends the drag, which leaves the
    // popup in its mid-sweep look.
    p.OnDragStarted(0);
    p.OnDragRange(0, 3);
  });
}

ORV_SCENARIO(BlueprintReveal, "blueprint-reveal", "the reveal after crafting a Legendary hull: its name, stats and claim") {
  ctx.prefs.SetString("loc_language", "en");
  SeedGear();
  OpenScene("Scenario.BlueprintReveal", [](gameui::GameplayUI* hud) {
    hud->TabBar->OpenTabByTabId(gameui::TabIds::Inventory);
    BlueprintConvertedUI* reveal = BuildBlueprintConvertedUI();
    hud->RevealPanels.push_back(Ref<GameObject>(reveal->gameObject()));
    // Opens straight from the catalogue's data: no craft runs, so the seeded blueprint and gear
    // are not spent.
    reveal->Open(ItemCatalog::Active()->Data("hull_aegis_bulwark"));
    // Skips the reveal's phases so that the name, stats and claim show without waiting for the
    // animation.
    for (int i = 0; i < 3; ++i) reveal->SkipPhase();
  });
}

ORV_SCENARIO(BlueprintCraft, "blueprint-craft", "the craft of a Legendary hull, its slots auto-filled") {
  ctx.prefs.SetString("loc_language", "en");
  SeedGear();
  OpenScene("Scenario.BlueprintCraft", [](gameui::GameplayUI* hud) {
    hud->TabBar->OpenTabByTabId(gameui::TabIds::Inventory);
    // Copied, so the model stays valid even if the owned list changes while the popup is open.
    const LegendaryBlueprintModel bp = PlayerData::OwnedBlueprints().front();
    BlueprintInfoPopup::Open(*gameui::GamePopupController::Instance(), bp, {}, {}, false);
    if (auto* p = gameui::GamePopupController::Instance()->gameObject()->GetComponentInChildren<BlueprintInfoPopup>()) p->AutoFill();
  });
}

ORV_SCENARIO(ChestRates, "chest-rates", "the drop rates of the Tournament chest") {
  ctx.prefs.SetString("loc_language", "en");
  Catalog();
  // The HUD goes unused here, but building it also creates the popup controller dereferenced
  // below. No chest needs to be queued, as the popup takes only a type.
  OpenScene("Scenario.ChestRates", [](gameui::GameplayUI*) {
    ChestRatesInfoPopup::Open(*gameui::GamePopupController::Instance(), ChestType::Tournament, {}, false);
  });
}

}  // namespace orv
