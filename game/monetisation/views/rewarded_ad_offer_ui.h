#pragma once
// The flying rewarded-ad pickup of the main screen: a gem tag over the HUD that RewardedAdPickup
// flies from a broken cell after the ship and off the screen; a tap opens its claim popup. It
// keeps the recent credit income that prices a credit reward. An event mode's copy is the same
// component on the event's channel: the event says when it is playable and which ship it trails,
// binds each field's renderer and records the event's income.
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

  void Init(double now);
  // An event copy: no main-game subscriptions, the channel's daily count.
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

  std::unique_ptr<RewardedAdPickup> pickup_;
  Ref<run::PlanetRenderer> renderer_;
  std::vector<ScopedConnection> subs_;
  ScopedConnection grid_sub_;
};

}  // namespace orv::monetisation
