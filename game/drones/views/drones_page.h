#pragma once
// The Drones tab's page: the three equip slots (empty, filled, locked, or buyable with gems), the
// card of every catalogue drone, and quick equip. Tapping an owned drone opens its info popup, an
// uncrafted one its craft popup; an empty slot asks for a drone (slot-pick mode) and the info
// popup's equip with every slot full asks which drone to replace (replace mode). The page holds
// no game data: every action goes through the drone system and the popups.
#include <cstdint>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/drones/drone_config.h"
#include "game/drones/mining/views/drone_mining_view.h"
#include "game/drones/views/drone_mining_offer_button.h"
#include "game/satellites/views/astronomy_view.h"
#include "game/hud/tab_bar_ui.h"
#include "game/ui/scroll_cue.h"

namespace orv::drones {

// One equip slot of the page.
class DroneEquipSlotUI final : public Component {
 public:
  Signal<DroneEquipSlotUI*> Clicked;
  std::int32_t SlotIndex = 0;
  Ref<ui::Image> IconImage, GlowImage;
  Ref<ui::Label> LevelText, NameText, BuyCostText;
  Ref<GameObject> EmptyState, FilledState, LockedOverlay, BuyOverlay, ReplaceHighlight;
  Ref<ui::Button> Button;
  const DroneDefinition* EquippedDefinition = nullptr;
  bool IsLocked = false, IsBuyable = false;

  void Refresh();
  void RefreshBuyState();
  void SetReplaceHighlight(bool on);
  void PlayBump();
  static DroneEquipSlotUI* Build(Transform* parent, std::int32_t slot);
};

// One drone card of the list.
class DroneElementUI final : public Component {
 public:
  Signal<DroneElementUI*> Clicked;
  const DroneDefinition* Definition = nullptr;
  Ref<ui::Image> IconImage, GlowImage, RarityStrip;
  Ref<ui::Label> LevelText, NameText;
  Ref<GameObject> LockedOverlay, Notification, EquippedBadge;
  Ref<ui::Button> Button;

  void Bind(const DroneDefinition* def);
  void Refresh();
  void SetSlotPickMode(bool on);
  bool Pressable() const;
  static DroneElementUI* Build(Transform* parent);

 private:
  bool slot_pick_ = false, crafted_ = false, equipped_ = false;
};

// The page's two views: the drone collection and, once satellites exist in the game, their panel.
enum class DronesPageView : std::int32_t { Drones = 0, Satellites = 2 };

class DronesPage final : public gameui::TabPageBase {
 public:
  // The Drones and Satellites selector over the body; the satellites tab is locked (and says when it
  // opens) until satellites unlock, and carries the satellites' badge.
  Ref<ui::Button> DronesTabButton, SatellitesTabButton;
  Ref<ui::Label> SatellitesTabText;
  Ref<GameObject> SatellitesTabBadge, DronesRoot, SatellitesRoot;
  void ShowView(DronesPageView view);
  DronesPageView View() const { return view_; }
  // Locks or unlocks the satellites tab and falls back to the drones when they lock.
  void ApplyTabSelector();

  std::vector<Ref<DroneEquipSlotUI>> EquipSlots;
  Ref<Transform> DroneListContent;
  Ref<gameui::ScrollCue> ListCue;
  Ref<ui::Button> QuickEquipButton;
  Ref<GameObject> SlotPickOverlay, ReplaceModeRoot;
  Ref<ui::Button> ReplaceModeCancelButton;
  Ref<ui::Label> ReplaceModeHint, OmniumText, TitleText;
  // What moves between the tall layout (slots above the list) and the wide one (side by side).
  Ref<ui::RectTransform> BodyRect, TitleRect, OmniumRect, SlotsRect, HintRect, HeadingRect, ListRect, QuickEquipRect;
  // The Drones and Satellites selector: over the body when tall, in the title row when wide.
  Ref<ui::RectTransform> TabsRect, SatellitesRect;

  // The mining screen over the page, opened by the Mine button and closed by its back button or
  // when the page hides.
  Ref<ui::Button> MiningButton;
  Ref<ui::RectTransform> MiningButtonRect;
  // The drone-mining offers' button: beside quick equip when tall, under the list when wide.
  Ref<DroneMiningOfferButton> MiningOffer;
  Ref<ui::RectTransform> MiningOfferRect;
  Ref<DroneMiningView> MiningView;
  void OpenMining();
  void CloseMining();
  // The astronomy view over the page, opened by the satellites panel's astronomy button.
  Ref<satellites::AstronomyView> Astronomy;
  void OpenAstronomy(const satellites::SkyConstellation* focus);
  void CloseAstronomy();

  // Lays the page out for its current size; true when the wide layout is in use.
  bool ApplyLayout();
  bool WideLayout() const { return wide_; }

  static GameObject* Build();

  void Init(GameController* controller) override;
  void OnPageShown() override;
  void OnPageHidden() override;
  bool HasNotification() const override;
  void Update() override;
  void OnDestroy() override;

  void RefreshMainRoot();
  void OnSlotClicked(DroneEquipSlotUI* slot);
  void OnElementClicked(DroneElementUI* card);
  void OnQuickEquipClicked();
  void EnterReplaceMode(const DroneDefinition* drone);
  void ExitReplaceMode();
  void EnterSlotPickMode(std::int32_t slot);
  void ExitSlotPickMode();

  bool InReplaceMode() const { return replace_mode_; }
  bool InSlotPickMode() const { return slot_pick_mode_; }
  std::int32_t PendingSlot() const { return pending_slot_; }
  const std::vector<Ref<DroneElementUI>>& Cards() const { return cards_; }

 private:
  void BuildCards();
  void RefreshSlots();
  void OpenInfo(const DroneDefinition* def);
  DroneEquipSlotUI* SlotAt(std::int32_t slot) const;

  std::vector<Ref<DroneElementUI>> cards_;
  bool built_ = false, initialised_ = false;
  bool slot_pick_mode_ = false, replace_mode_ = false;
  std::int32_t pending_slot_ = -1;
  const DroneDefinition* pending_drone_ = nullptr;
  float next_poll_ = 0;
  void SizeCards();
  void ApplyModeHint();
  Vec2 laid_out_size_{-1, -1};
  bool offer_laid_out_ = false;
  float card_w_ = 148, card_h_ = 196;
  bool wide_ = false;
  DronesPageView view_ = DronesPageView::Drones;
};

// Gives the Drones tab its page.
void InstallDroneScreens(std::vector<gameui::TabData>& tabs);

}  // namespace orv::drones
