#pragma once
// The satellite popups: the satellite's info (its stats, equip or unequip, or the constellation
// that wins it) and the observatory (its production, bonuses and multipliers, the collection, and
// the next satellite offer). Both are built by code as the popup factory's templates.
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/satellites/satellite_config.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/popup.h"
#include "game/ui/popup_panel_fit.h"

namespace orv::ui {
class Button;
class Label;
class Image;
}  // namespace orv::ui
namespace orv::gameui {
class GamePopupController;
}
namespace orv::widgets {
class NotificationUI;
}

namespace orv::satellites {

// The satellite popups' templates, held by the caller's handles (the feature entry).
[[nodiscard]] HookHandles InstallSatellitePopups(gameui::GamePopupController& popups);
// Sets them where they are unset, kept by the canvas: the satellite screens call it before they
// open one, so a screen built without the feature list (scenarios) still opens its popups.
void InstallSatellitePopupTemplates(gameui::GamePopupController& popups);
// Opens the info popup of a satellite; `on_astronomy` runs after it closed through its
// astronomy button. False when no popup could open.
bool ShowConstellationCompletePopup(const SkyConstellation* constellation);
bool ShowSatelliteInfoPopup(const SatelliteDefinition* satellite,
                            std::function<void(const SatelliteDefinition*)> on_astronomy,
                            gameui::Popup::Action on_complete = {});

class SatelliteInfoPopup final : public gameui::Popup {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static constexpr float kUnlockedHeight = 200, kLockedHeight = 240;
  static Template MakeTemplate();
  const SatelliteDefinition* Satellite = nullptr;
  std::function<void(const SatelliteDefinition*)> OnAstronomyRequested;

  Ref<ui::Label> NameText, RarityText, StatsText, EquipButtonText, LockedText;
  Ref<GameObject> Figure, LockedOverlay, LockedRoot, Content;
  Ref<ui::Button> EquipButton, AstronomyButton, CloseButton;

  void Init(Action on_complete) override;
  void Refresh();
  void OnEquipClicked();
  void OnAstronomyClicked();
  void OnCloseClicked();

 private:
  ScopedConnection changed_;
};

// Shown when a keystone completes a constellation: its name, the satellite it brings with that
// satellite's stats, and whether it went into orbit or waits in the collection (then with Equip).
class ConstellationCompletePopup final : public gameui::Popup {
 public:
  static Template MakeTemplate(const SkyConstellation* constellation);
  const SkyConstellation* Constellation = nullptr;
  Ref<ui::Label> ConstellationText, NameText, StatsText, StatusText;  // ConstellationText: the title
  Ref<GameObject> Figure;
  Ref<ui::Button> EquipButton, CloseButton;

  void Init(Action on_complete) override;
  void Refresh();

 private:
  ScopedConnection changed_;
};

class ObservatoryPopup final : public gameui::Popup {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();
  Ref<ui::Label> CapacityText, RateText, TimeToFullText, StarBonusText, SatelliteBonusText, OfferMultText,
      LargeOfferMultText, TotalMultText, TotalRewardText;
  Ref<ui::Button> CollectButton, CloseButton;
  Ref<widgets::NotificationUI> CollectNotification;
  // The offer card shows the next offer the player does not own (none after both).
  Ref<GameObject> OfferCard;
  Ref<ui::Label> OfferTitleText, OfferMultiplierText, OfferCurrencyText, OfferGemsText;
  Ref<ui::Button> OfferButton;
  // Tall: the rows over the offer card and the collect button. On a screen wider than tall, where
  // the tall panel would scale its type under the floor, the rows stand left of the card and the
  // button.
  static constexpr Vec2 kTallSize{660, 1060}, kWideSize{1252, 680};
  Ref<gameui::PopupPanelFit> Fit;
  Ref<ui::RectTransform> PanelRect, RowsRect, OfferRect, CollectRect;
  bool Wide() const { return wide_; }

  void Init(Action on_complete) override;
  void Update() override;
  void LateUpdate() override;
  void Refresh();
  void OnCollectClicked();
  void OnCloseClicked();
  int refreshCount() const { return refreshes_; }

 private:
  ScopedConnection changed_, boosts_;
  bool wide_ = false, laid_out_ = false;
  std::int64_t last_second_ = -1;
  int refreshes_ = 0;
};

}  // namespace orv::satellites
