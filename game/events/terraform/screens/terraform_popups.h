#pragma once
// The terraform event's own popups on the framework's panel frame, redrawn a frame after any
// change of the run (POP, Terra Gems, stations, upgrades, boosts, store, collector):
//  - The shop: the two bundles and three Terra Gem packs at the store's prices (a product the
//    store does not sell reads "Not available" and cannot be bought), the x2 and x5 boosts paid in
//    Terra Gems. Outside the joined running window's run every buy is off.
//  - The upgrades: the five Terra Gem upgrades.
//  - A station's figures, refreshed every 0.2 s.
//  - The boosts: the POP multiplier's factors and the rewarded-ad boost, whose button asks for
//    confirmation first (the ad ladder's popup); the boost starts only from a watched ad.
//  - The collector: what it holds, its rate, the bundle offer and the collect button, once.
// A tap on a button that is off says why. The set remembers the event between Install and
// Uninstall; the opens do nothing over another popup.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/hook.h"
#include "game/events/framework/views/event_panel_popup.h"
#include "game/events/terraform/screens/terraform_screen_models.h"
#include "game/ui/game_popup_controller.h"

namespace orv::events {

class TerraformPopup : public EventPanelPopup {
 public:
  TerraformPopup() { Mode = EventModeId::Terraform; }
  static TerraformEvent* Event();

 protected:
  void Subscribe() override;
  std::optional<std::int64_t> NowSeconds() const override;
  // The shared frame with the title (none when empty), its timer line hidden.
  static kit::ImageElement Frame(TerraformPopup* popup, GameObject* root, Vec2 size, const char* title);
  // Card `i` sells a store product: its price, or "Not available".
  void ShowProductCard(std::size_t i, const TerraformProductCard& c);
  // A tap on card `i`'s button while it is off tells `reason()`.
  void TellWhyOff(std::size_t i, std::function<std::string()> reason);
};

class TerraformShopPopup final : public TerraformPopup {
 public:
  // Bundle A, bundle B, the small, medium and large packs, x2, x5.
  static constexpr int kCards = 7;
  static Template MakeTemplate();
  void Init(Action on_complete) override;
  void Render() override;
  void OnBuyClicked(std::size_t card);
  const TerraformShopView& Shown() const { return shown_; }

 private:
  TerraformShopView shown_;
};

class TerraformUpgradesPopup final : public TerraformPopup {
 public:
  static constexpr int kRows = kTerraformUpgradeKinds;
  static Template MakeTemplate();
  Ref<ui::Label> BalanceText;
  void Init(Action on_complete) override;
  void Render() override;
  void OnUpgradeClicked(std::size_t row);
  const std::vector<TerraformUpgradeRowView>& Shown() const { return shown_; }

 private:
  std::vector<TerraformUpgradeRowView> shown_;
};

class TerraformGeneratorInfoPopup final : public TerraformPopup, public gameui::PopupInput<std::int32_t> {
 public:
  static constexpr float kRefreshSeconds = 0.2f;
  static Template MakeTemplate();
  std::int32_t Station = 0;
  Ref<ui::Label> DescriptionText;
  using EventPopup::SetInput;
  void SetInput(const std::int32_t& station) override { Station = station; }
  void Render() override;
  void Update() override;
  const IdleGeneratorInfoView& Shown() const { return shown_; }

 private:
  IdleGeneratorInfoView shown_;
  float next_refresh_ = 0;
};

class TerraformBoostInfoPopup final : public TerraformPopup {
 public:
  static constexpr int kRows = 6;
  static Template MakeTemplate();
  void Init(Action on_complete) override;
  void Render() override;
  // The ad card's button: the ladder's confirmation, whose watched ad starts the boost.
  bool OnAdClicked();
  const TerraformAdBoostView& ShownAd() const { return ad_; }

 private:
  TerraformAdBoostView ad_;
};

class TerraformCollectorPopup final : public TerraformPopup {
 public:
  static constexpr Vec2 kTallSize{620, 900}, kWideSize{1200, 600};
  static constexpr int kRows = 7;
  static Template MakeTemplate();
  Ref<ui::Button> CollectButton;
  void Init(Action on_complete) override;
  void Render() override;
  void LayOut(bool wide) override;
  // Pays what is stored once; false when nothing whole was stored.
  bool OnCollectClicked();
  const TerraformCollectorView& Shown() const { return shown_; }
  // Where the collected Terra Gems fly from (the event screen's readout is theirs to fly to).
  static inline Hook<void(std::int64_t gems, Vec2 from)> FlyGems{"TerraformCollectorPopup::FlyGems"};

 private:
  TerraformCollectorView shown_;
};

// The rewarded-ad boost's confirmation: the ladder's popup, paying the run's ad boost once its ad
// was watched. False when it cannot open now.
bool OpenTerraformAdBoost(TerraformEvent& event);

struct TerraformPopups {
  static const gameui::PopupKind Shop, Upgrades, GeneratorInfo, BoostInfo, Collector;

  [[nodiscard]] static HookHandles InstallTemplates(gameui::GamePopupController& popups);
  // Remembers the event; sets the templates the factory does not hold (scenarios, tests).
  static void Install(TerraformEvent& event, gameui::GamePopupController* popups);
  static void Uninstall();
  static TerraformEvent* Event();

  // False without a controller, without the event or over another popup (the station's figures
  // open over the rows' page only).
  static bool OpenShop();
  static bool OpenUpgrades();
  static bool OpenBoostInfo();
  static bool OpenCollector();
  static bool OpenGeneratorInfo(std::int32_t station);
};

}  // namespace orv::events
