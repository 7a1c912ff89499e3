#pragma once
// The flying rewarded-ad pickup of the main screen: a gem tag over the HUD that RewardedAdPickup
// flies from a broken cell after the ship and off the screen; a tap opens its claim popup. It
// keeps the recent credit income that prices a credit reward. Each copy is the same component on
// its own channel: the main game's and that of a mode played on the main run follow the run (its
// planets, the player's credit income, cleared by a prestige); a mode with a field of its own says
// which ship the copy trails, binds each field's renderer and records the mode's income.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "game/monetisation/rewarded_ad_pickup.h"

namespace orv::run {
class PlanetRenderer;
}

namespace orv::monetisation {

class RewardedAdOfferUI final : public Component {
 public:
  Ref<ui::RectTransform> Rect, FlyRoot, BobChild;
  Ref<ui::Button> OfferButton;
  RewardedAdOfferConfig Config;

  // The pickup over the whole of `hud` with `glyph` on its tag (the main game's gem by default).
  static RewardedAdOfferUI* BuildOnHud(GameObject* hud, int glyph = -1);

  // How one copy plays.
  struct Copy {
    OfferChannel channel = OfferChannel::Main;
    std::function<bool()> playable;
    std::function<std::optional<Vec3>()> ship_world;  // absent: the run driver's ship
    // Binds each planet the run builds and records the player's credit income (cleared by a
    // prestige); false for an event that binds and records itself.
    bool follows_main_run = true;
    bool event = false;  // an event's copy: no pickup before the initial delay after it is entered
  };
  // The main game's copy: while no event mode is shown and the game is not paused.
  static Copy MainCopy();
  // The copy of a mode played on the main run, on the channel that mode registered: while the HUD
  // shows the channel's mode, the player state runs inside the event economy and the ad-ROAS mode
  // is on; it pays the channel's gems and credits.
  static Copy MainRunModeCopy(OfferChannel channel);
  static bool MainRunModeCopyPlayable(OfferChannel channel);

  void Init(double now) { InitCopy(now, MainCopy()); }
  void InitCopy(double now, Copy copy);
  // An event copy with a field of its own: no main-run subscriptions, the channel's daily count.
  void InitEventCopy(double now, OfferChannel channel, std::function<bool()> playable,
                     std::function<std::optional<Vec3>()> ship_world);
  void Bind(run::PlanetRenderer* renderer);
  void DismissLiveOffer();
  RewardedAdPickup* Pickup() const { return pickup_.get(); }
  // A broken cell of the bound planet (also what the grid's listener calls).
  void OnCellDestroyed(int x, int y);
  void OnOfferClicked();

  void Update() override;
  void OnDestroy() override;

 private:
  std::optional<Vec2> WorldToLayout(Vec3 world) const;
  RewardedAdPickup::Services MakeServices(OfferChannel channel);
  void Apply();
  void ClearIncome();

  std::unique_ptr<RewardedAdPickup> pickup_;
  // Income cleared by a prestige, freed some frames later: a minute of payouts is thousands of
  // entries, and the prestige's frame and the next planet's build are the costliest of a run.
  std::unique_ptr<IncomeWindow> cleared_income_;
  std::int64_t free_cleared_at_ = 0;
  Ref<run::PlanetRenderer> renderer_;
  std::vector<ScopedConnection> subs_;
  ScopedConnection grid_sub_;
};

}  // namespace orv::monetisation
