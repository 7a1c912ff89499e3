#pragma once
// The exoplanet planets on the weapon page while the event is on: one row per built generator in
// index order (name, level, milestone stars, cycle bar, payout, the next level's price on a buy
// button that repeats while held, the info button), then the row that builds the next generator
// or, while its orbit is closed, leads to the upgrades. A row redraws at most every 0.2 s of
// unscaled time after a change; its cycle bar follows every frame. The strip adds a row when a
// generator is built and rebuilds itself when fewer are built than it shows (a prestige).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/events.h"
#include "engine/ui/kit/kit.h"
#include "game/events/exoplanet/screens/exoplanet_screen_models.h"

namespace orv::events {

// Drives a row's buyer from the buy button's pointer: press, the frames of the hold, release.
class ExoplanetHoldButton final : public Component, public ui::PointerDownHandler, public ui::PointerUpHandler {
 public:
  ExoplanetGeneratorBuyer* buyer = nullptr;
  // A purchase happened (levels bought and their milestone toasts).
  Signal<const ExoplanetGeneratorBuyer::Bought&> Bought;

  void OnPointerDown(ui::PointerEventData& e) override;
  void OnPointerUp(ui::PointerEventData& e) override;
  // The button's click (a release over it): one level, unless it ended a hold that repeated.
  void OnClicked();
  void Update() override;
  void OnDisable() override;

 private:
  bool click_armed_ = false;
};

class ExoplanetGeneratorRowUI final : public Component {
 public:
  static constexpr float kRefreshSeconds = 0.2f;
  static constexpr int kStarImages = 5;
  ui::kit::LabelElement NameText, LevelText, PayoutText, BuyButtonText;
  ui::kit::ImageElement CycleBar;
  std::vector<ui::kit::ImageElement> Stars;
  ui::kit::ButtonElement BuyButton, InfoButton;

  void Bind(ExoplanetEvent& event, std::int32_t index);
  std::int32_t Index() const { return index_; }
  void MarkDirty() { dirty_ = true; }
  void Refresh();
  void Update() override;
  void OnDestroy() override;
  // What the row shows now (for its tests and scenarios).
  const ExoplanetGeneratorRowView& Shown() const { return shown_; }
  ExoplanetGeneratorBuyer* Buyer() { return buyer_.get(); }
  // The milestone toast of a buy (the HUD's own while the mode is on).
  static void ShowToasts(const ExoplanetGeneratorBuyer::Bought& bought);

 private:
  ExoplanetEvent* event_ = nullptr;
  std::int32_t index_ = -1;
  std::int32_t level_shown_ = -1;
  bool dirty_ = true;
  float next_refresh_ = 0;
  ExoplanetGeneratorRowView shown_;
  std::unique_ptr<ExoplanetGeneratorBuyer> buyer_;
  std::vector<Connection> links_;
};

class ExoplanetGeneratorUnlockUI final : public Component {
 public:
  ui::kit::ButtonElement UnlockButton;
  ui::kit::LabelElement CostText;

  void Bind(ExoplanetEvent& event);
  void Refresh();
  void OnButtonClicked();
  void OnDestroy() override;
  const ExoplanetUnlockView& Shown() const { return shown_; }

 private:
  ExoplanetEvent* event_ = nullptr;
  ExoplanetUnlockView shown_;
  std::vector<Connection> links_;
};

class ExoplanetGeneratorStripUI final : public Component {
 public:
  static constexpr float kRowHeight = 92, kRowGap = 6;
  void Bind(ExoplanetEvent& event);
  // Adds the rows of newly built generators; rebuilds when fewer are built than shown.
  void Sync();
  void Update() override;
  void OnDestroy() override;
  float Height() const;
  const std::vector<Ref<ExoplanetGeneratorRowUI>>& Rows() const { return rows_; }
  ExoplanetGeneratorUnlockUI* Unlock() const { return unlock_.get(); }
  // The strip on the weapon page: a scrolling list filling `parent`.
  static ExoplanetGeneratorStripUI* Build(Transform* parent, ExoplanetEvent& event);

 private:
  void Rebuild();
  void AddRow(std::int32_t index);
  void Place();

  ExoplanetEvent* event_ = nullptr;
  std::vector<Ref<ExoplanetGeneratorRowUI>> rows_;
  Ref<ExoplanetGeneratorUnlockUI> unlock_;
  std::vector<Connection> links_;
  bool sync_due_ = true;
};

}  // namespace orv::events
