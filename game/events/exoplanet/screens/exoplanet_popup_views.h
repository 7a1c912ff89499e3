#pragma once
// The exoplanet event's popups on the shared panel frame.
//  - The shop: the two bundles and three time warps sold through the store, the x2 and x5
//    boosters paid with main gems or a free use; a paid warp closes it.
//  - The storage greeting after a long absence: the time away, the credits stored (and a hint
//    when the storage was full), the bundle offer; both its buttons collect once and close, the
//    backdrop does not.
//  - The prestige: the run's lifetime credits, the points a prestige pays before and after the
//    bundles' multipliers, the bundle offer and the prestige button.
//  - The upgrades, paid with points; New Orbit opens the next planet's orbit.
//  - A generator's figures, refreshed every 0.2 s.
#include <cstdint>
#include <optional>

#include "game/events/exoplanet/screens/exoplanet_popup.h"

namespace orv::events {

class ExoplanetShopPopup final : public ExoplanetPopup {
 public:
  // Bundle A, bundle B, x2, x5, the small, medium and large warps.
  static constexpr int kCards = 7;
  static Template MakeTemplate();
  void Init(Action on_complete) override;
  void Render() override;
  void OnBuyClicked(std::size_t card);
  void OnDestroy() override;
  const ExoplanetShopView& Shown() const { return shown_; }

 private:
  ExoplanetShopView shown_;
  Connection warp_paid_;
};

class ExoplanetStoragePopup final : public ExoplanetPopup {
 public:
  static Template MakeTemplate();
  // From Init until the popup is gone: the return flow neither collects nor opens another.
  static bool IsOpen() { return open_; }
  Ref<ui::Label> DescriptionText;
  Ref<ui::Button> CollectButton;
  void Init(Action on_complete) override;
  void Render() override;
  // Only the first call counts: the store is paid and the popup closes.
  void CollectAndClose();
  void OnDestroy() override;
  bool Closing() const { return closing_; }

 private:
  bool closing_ = false;
  bool counted_ = false;
  static inline bool open_ = false;
};

class ExoplanetPrestigePopup final : public ExoplanetPopup {
 public:
  static Template MakeTemplate();
  Ref<ui::Button> PrestigeButton;
  Ref<ui::Label> DescriptionText;
  void Init(Action on_complete) override;
  void Render() override;
  void OnPrestigeClicked();
  void LayOut(bool wide) override;
  static constexpr Vec2 kTallSize{640, 980}, kWideSize{1200, 640};
};

class ExoplanetUpgradesPopup final : public ExoplanetPopup {
 public:
  static constexpr int kRows = 4;
  static Template MakeTemplate();
  Ref<ui::Label> BalanceText;
  void Render() override;
  void OnUpgradeClicked(std::size_t row);
  const std::vector<ExoplanetUpgradeRowView>& Shown() const { return shown_; }

 private:
  std::vector<ExoplanetUpgradeRowView> shown_;
};

class ExoplanetGeneratorInfoPopup final : public ExoplanetPopup, public gameui::PopupInput<std::int32_t> {
 public:
  static constexpr float kRefreshSeconds = 0.2f;
  static Template MakeTemplate();
  std::int32_t Generator = 0;
  Ref<ui::Label> DescriptionText;
  using EventPopup::SetInput;
  void SetInput(const std::int32_t& generator) override { Generator = generator; }
  void Render() override;
  void Update() override;

 private:
  float next_refresh_ = 0;
};

}  // namespace orv::events
