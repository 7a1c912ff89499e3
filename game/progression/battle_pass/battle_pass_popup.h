#pragma once
// The battle pass on screen: the HUD button with its badge, and the popup that lists the ladder
// one row per tier (free rewards, the tier's galaxy and planet, premium rewards) over a progress
// bar, with the premium pass's buy button. The ladder grows with the galaxies, so the popup keeps
// only the rows that fit the view plus a margin and re-binds them while it scrolls.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/render/sprite.h"
#include "engine/ui/controls.h"
#include "game/hud/hud_icons.h"
#include "engine/ui/graphic.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"
#include "game/ui/widgets/pointers.h"

namespace orv::gameui {
class GameplayUI;
}

namespace orv::progression {

// What the popup asks of the chests' looks (prices and purchases go through StoreFront).
struct BattlePassStore {
  // The opening colour of a chest kind (none: the visual's own tint).
  static inline Hook<std::optional<Color>(ChestType)> ChestColor{"BattlePassStore::ChestColor"};
};

// The state colours of the cells, shared by the level cell and the reward cells.
struct BattlePassCellColors {
  Color Claimable{0.078f, 0.624f, 0.992f, 1};
  Color Claimed{0.698f, 0.698f, 0.698f, 1};
  Color NotReached{0.169f, 0.169f, 0.169f, 1};
};

// The tint an icon of a reward type is drawn in.
Color IconTintOf(BattlePassRewardType type, const BattlePassRewardVisual* visual);

class BattlePassLevelUI final : public Component {
 public:
  Ref<ui::Label> LabelText;
  Ref<ui::Image> Background;
  Color ClaimableColor = BattlePassCellColors{}.Claimable;
  Color ClaimedColor = BattlePassCellColors{}.Claimed;
  Color NotReachedColor = BattlePassCellColors{}.NotReached;
  SpritePtr ClaimableSprite, NotReachedSprite;

  void Bind(const BattlePassTier& tier, const std::string& label);
};

class BattlePassRewardUI final : public Component {
 public:
  struct RewardSlot {
    Ref<GameObject> Root;
    Ref<ui::Image> Icon;
    Ref<ui::Label> AmountText;
    // The drawn chest (body and lid), shown in place of the icon for chest rewards.
    Ref<GameObject> ChestRoot;
    Ref<ui::Image> ChestBody, ChestLid;
  };
  Ref<ui::Button> Button;
  Ref<ui::Image> Background;
  std::vector<RewardSlot> Slots;
  Ref<GameObject> ClaimedBadge, LockedBadge;
  Ref<widgets::NotificationUI> Notification;
  Color ClaimableColor = BattlePassCellColors{}.Claimable;
  Color ClaimedColor = BattlePassCellColors{}.Claimed;
  Color NotReachedColor = BattlePassCellColors{}.NotReached;
  SpritePtr ClaimableFreeSprite, ClaimablePremiumSprite, NotReachedSprite;

  void Bind(int tier_index, const BattlePassTier& tier, bool premium);
  void OnClicked();

  int tierIndex() const { return tier_index_; }
  bool premium() const { return premium_; }
  int slotFills() const { return slot_fills_; }

 private:
  void ShowRewards(const BattlePassRewards& rewards);
  void Wire();
  bool wired_ = false;
  int tier_index_ = -1;
  bool premium_ = false;
  std::int64_t shown_tier_ = -1;  // the key whose rewards the slots show
  int slot_fills_ = 0;
};

class BattlePassRowUI final : public Component {
 public:
  Ref<BattlePassRewardUI> Free;
  Ref<BattlePassLevelUI> Level;
  Ref<BattlePassRewardUI> Premium;
  void Bind(int tier_index, const BattlePassTier& tier, const std::string& label);
};

class BattlePassPopup final : public gameui::Popup {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();
  // One row of the ladder (free cell, level cell, premium cell), as the template builds it.
  static Template MakeRowTemplate(float row_height);

  Ref<ui::Button> CloseButton, BuyButton;
  Ref<ui::ScrollView> ScrollRect;
  Template RowPrefab;
  Ref<ui::Label> PriceText, TitleText, FreePassText, PremiumPassText;
  Ref<ui::RectTransform> FillTrack, FillBar;

  float RowHeight = 150;
  float Spacing = 80;
  float TopPadding = 100;
  float BottomPadding = 100;
  int BufferRows = 1;

  void Init(Action on_complete) override;
  void Close();
  void OnBuyClicked();
  void Start() override;
  void LateUpdate() override;

  // What tests read.
  int poolSize() const { return static_cast<int>(pool_.size()); }
  const std::vector<int>& slotTiers() const { return slot_tier_; }
  const std::vector<Ref<BattlePassRowUI>>& pool() const { return pool_; }
  int bindCount() const { return binds_; }
  float pitch() const { return RowHeight + Spacing; }
  // Positions of the content (down from the top) and the layout's entry points.
  float contentY() const;
  void SetContentY(float y);
  void Solve();
  void Relayout(bool force);
  void ScrollToFocus();
  void RefreshFill();

 private:
  void LabelTexts();
  void OnChanged();
  void RefreshPremium();
  void RefreshPrice();
  void SetBarLength(ui::RectTransform* bar, float length);

  std::vector<Ref<BattlePassRowUI>> pool_;
  std::vector<int> slot_tier_;
  std::vector<BattlePassTier> tiers_;
  std::vector<std::string> labels_;
  Ref<ui::RectTransform> content_, viewport_;
  int first_row_ = -1;
  float solved_view_h_ = -1;
  bool scrolled_to_focus_ = false;
  bool subscribed_ = false;
  int binds_ = 0;
};

class BattlePassButtonUI final : public Component {
 public:
  Ref<ui::Button> Button;
  Ref<widgets::NotificationUI> Notification;

  void Open();
  void RefreshNotification();
  void Start() override;
  void OnEnable() override;

 private:
  bool started_ = false;
};

// Builds the HUD's battle pass button under `parent` (an icon button with its badge, about 112
// units square); the HUD places it in its icon column and shows it while the pass is enabled.
BattlePassButtonUI* BuildBattlePassButton(ui::kit::Parent parent);
// The pass button's slot in the HUD's icon column.
inline constexpr gameui::IconSlot kBattlePassIconSlot = gameui::IconSlot::Head4;
// Claims the slot, builds the button there, shown while the pass is enabled and onboarding has
// revealed it; the handles end the claim. Nothing without the HUD's column or with the slot taken.
[[nodiscard]] HookHandles PlaceBattlePassButton(gameui::GameplayUI* hud);

// Loads the catalogue and gives the popup factory the battle pass popup's template where none is,
// kept by the canvas: screens built without the feature list (scenarios, tests).
void InstallBattlePassScreens(gameui::GamePopupController* popups, const std::string& assets_dir);
// The ladder popup's template, held by the caller's handles (the feature entry).
[[nodiscard]] HookHandles InstallBattlePassPopups(gameui::GamePopupController& popups);

}  // namespace orv::progression
