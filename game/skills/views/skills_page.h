#pragma once
// The skills screen: the six equip slots, a card per skill kind (owned skills first by rarity and
// copies, unowned ones as empty cards), and the roll, upgrade-all and equip-best buttons. A tap on
// an owned card equips it in the next free slot or, when equipped, takes it off; a tap on a slot
// takes its skill off. It is the Inventory tab's page until an inventory page hosts it as its
// skills sub-tab (see InstallSkillsScreens).
#include <vector>

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/state/records.h"
#include "game/ui/hud/tab_bar_ui.h"

namespace orv::skills {

class SkillsPage final : public gameui::TabPageBase {
 public:
  struct Card {
    Ref<ui::Button> Button;
    Ref<ui::Image> Plate, Icon, CopiesFill;
    Ref<ui::Label> Name, Rarity, Copies;
    Ref<GameObject> Equipped;
  };
  struct Slot {
    Ref<ui::Button> Button;
    Ref<ui::Image> Plate, Icon;
    Ref<GameObject> Empty;
  };

  std::vector<Card> Cards;
  std::vector<Slot> Slots;
  Ref<ui::Button> RollButton, UpgradeButton, EquipBestButton;
  Ref<ui::Label> RollText, GemsText;
  Ref<GameObject> UpgradeBadge, EquipBestBadge;

  // A page object (for a tab, or under `parent` for a host page).
  static GameObject* Build(Transform* parent = nullptr);

  void OnEnable() override;
  void OnPageShown() override { Refresh(); }
  bool HasNotification() const override;
  void Refresh();

 private:
  void CardTapped(std::size_t index);
  void SlotTapped(std::size_t index);
  void Roll();
  std::vector<SkillKind> order_;  // kinds by card, owned first
};

// The skills page as the Inventory tab's page while no other page holds that tab; the inventory
// page, once built, takes the tab and shows SkillsPage::Build(its sub-tab) and installs
// HudHooks::OpenSkillsSubTab, which the HUD's empty skill slots call.
void InstallSkillsScreens(std::vector<gameui::TabData>& tabs);

}  // namespace orv::skills
