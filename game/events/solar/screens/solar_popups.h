#pragma once
// The solar event's own popups on the framework's panel frame, redrawn once a frame after any
// change of the run (gems, upgrades, boosts, shop, collector, the system's state) and once a
// second for the countdowns:
//  - the shop: the two bundles and three solar gem packs sold through the store, the x2 and x5
//    credit boosts paid with solar gems;
//  - the ship upgrades, paid with solar gems, one row per configured upgrade;
//  - the collector: what it holds, the time to full, its rate, the bundles' multipliers on gem
//    income and what collecting pays now, the next bundle offered and the collect button;
//  - the boost info: the factors of the event's credit multiplier;
//  - the stop completed: the stop's name and the next, the solar gems paid, the climb on the board
//    and the gaps to the member above and to the next reward band; closing hands the held gems to
//    the HUD's readout.
#include <cstdint>
#include <optional>

#include "engine/core/hook.h"
#include "game/events/framework/views/event_panel_popup.h"
#include "game/events/framework/views/event_rank_climb_ui.h"
#include "game/events/framework/views/event_stage_completed.h"
#include "game/events/solar/screens/solar_screen_models.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

class SolarPopup : public EventPanelPopup {
 public:
  SolarPopup() { Mode = EventModeId::Solar; }
  // The event the popups show (null outside the game and the scenarios).
  static SolarEventSystem* Solar();

 protected:
  void Subscribe() override;
  std::optional<std::int64_t> NowSeconds() const override;
  // Card `i` sells a bundle: its contents, "Active" once owned, the store's price.
  void ShowBundleCard(std::size_t i, const SolarBundleCardView& v);
};

class SolarShopPopup final : public SolarPopup {
 public:
  // Bundle A, bundle B, the small, medium and large packs, x2, x5.
  static constexpr int kCards = 7;
  static Template MakeTemplate();
  void Render() override;
  void OnBuyClicked(std::size_t card);
  const SolarShopView& Shown() const { return shown_; }

 private:
  SolarShopView shown_;
};

class SolarShipUpgradesPopup final : public SolarPopup {
 public:
  static constexpr int kMaxRows = 7;
  static Template MakeTemplate();
  Ref<ui::Label> BalanceText;
  void Render() override;
  void OnBuyClicked(std::size_t row);
  const std::vector<SolarUpgradeRowView>& Shown() const { return shown_; }

 private:
  std::vector<SolarUpgradeRowView> shown_;
};

class SolarCollectorPopup final : public SolarPopup {
 public:
  static Template MakeTemplate();
  Ref<ui::Button> CollectButton;
  void Init(Action on_complete) override;
  void Render() override;
  void OnCollectClicked();
  // Tall: the table over the offer and the collect button. Wide: the table on the left, the offer
  // and the collect button on the right.
  void LayOut(bool wide) override;
  static constexpr Vec2 kTallSize{620, 900}, kWideSize{1200, 600};
  static constexpr int kRows = 7;
  // The collected gems' flight to the HUD's readout (the feature installs it); absent: none.
  static inline Hook<void(std::int64_t gems, Vec2 from)> FlyGems{"SolarCollectorPopup::FlyGems"};
  const SolarCollectorView& Shown() const { return shown_; }

 private:
  SolarCollectorView shown_;
};

class SolarBoostInfoPopup final : public SolarPopup {
 public:
  static Template MakeTemplate();
  void Render() override;
  // The event's ad credit boost (the feature installs it); absent: 1.
  static inline Hook<double()> AdBoost{"SolarBoostInfoPopup::AdBoost"};
};

class SolarStopCompletedPopup final : public SolarPopup,
                                      public gameui::PopupInput<SolarStopResult>,
                                      public EventStageCompletedParts {
 public:
  static Template MakeTemplate();
  // The HUD's gem flight from a screen point with the amount already held, and the release
  // without a flight (the feature installs them); absent: nothing flies, nothing is held.
  static inline Hook<void(std::int64_t gems, Vec2 from)> FlyGems{"SolarStopCompletedPopup::FlyGems"};
  static inline Hook<void(std::int64_t gems)> ReleaseGems{"SolarStopCompletedPopup::ReleaseGems"};

  SolarStopResult Completion;
  // The completed stop's picture, hidden for a stop without one.
  Ref<ui::Image> StopIcon;
  static constexpr float kStopIconSize = 128;

  using EventPopup::SetInput;
  void SetInput(const SolarStopResult& c) override { Completion = c; }
  void Init(Action on_complete) override;
  void Render() override {}
  void LayOut(bool wide) override;
  using EventStageCompletedParts::kTallSize;
  void OnHide() override;
  bool OnDarkImageClicked() override;
  void OnDestroy() override;
  // Plays the climb towards the rank now (ignored below 1 and for the rank already aimed at).
  void AimAt(std::int32_t rank);
  // Closing: the continue button's place is where the gems fly from.
  void Continue();
  std::int32_t Target() const { return StageTarget(); }
  bool Handed() const { return StageGemsHanded(); }

 private:
  static GemHand Hand() { return HandOf(FlyGems, ReleaseGems); }
  Connection board_;
};

struct SolarPopups {
  static const gameui::PopupKind Shop, Upgrades, Collector, BoostInfo, StopCompleted;
  // The popups' templates, held by the caller's handles (its feature entry).
  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups);
  // Remembers the event and sets the templates the factory does not hold (scenarios, tests).
  static void Install(SolarEventSystem& solar, gameui::GamePopupController* popups);
  static void Uninstall();
  // Opens a popup of the mode when none is open; false when it cannot now.
  static bool OpenIfFree(const gameui::PopupKind& kind);
  // The stop-completed popup for the system's last stop; `closed` runs when it goes.
  static bool OpenStopCompleted(std::function<void()> closed);
};

}  // namespace orv::events
